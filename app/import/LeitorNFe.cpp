/*
 * Turns one XML file into a file list row. CarregarArquivoTexto reads the bytes under a size limit
 * and Decodificar picks their encoding. CarregarXmlDocumento cleans the text and parses it into
 * FDoc. LerXmlNFe then looks for `infNFe` and passes to LerNFe, or to LerEvento when the root is
 * `procEventoNFe`. LerNFe and the public readers all work from FInfNFe, which the last LerXmlNFe
 * call set, so they must follow such a call; every failure leaves as std::runtime_error built by
 * Falhar.
 */
#include "LeitorNFe.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <stdexcept>

#include "common/Win1252.h"
#include "text/Rotinas.h"

namespace quarvo {
namespace {

// toStdString gives UTF-8 bytes, which is why LerXmlNFe reads the message back with
// QString::fromUtf8.
[[noreturn]] void Falhar(const QString& msg) { throw std::runtime_error(msg.toStdString()); }

QString Citado(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The encoding named by the XML declaration at the start of `bytes`, if any.
QString EncodingDeclarado(const QByteArray& bytes) {
  // Compiled once. Only the first 256 bytes are scanned, read as Latin-1, which suffices for the
  // ASCII declaration. For `<?xml version="1.0" encoding="ISO-8859-1"?>` it captures `ISO-8859-1`;
  // a declaration without `encoding` yields an empty name.
  static const QRegularExpression re(
      QStringLiteral(R"(^\s*<\?xml\s[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:\-]+)["'])"));
  const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(256)));
  return m.hasMatch() ? m.captured(1) : QString();
}

QString Decodificar(const QByteArray& bytes, const QString& nomeArquivo) {
  // A byte-order mark decides first.
  if (auto porBom = QStringConverter::encodingForData(bytes)) {
    QStringDecoder dec(*porBom, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return dec.decode(bytes);
  }
  // The name is lowered first, so `UTF-8` and `utf-8` match alike. No declaration at all means
  // UTF-8, and ASCII is read the same way because it is a subset of UTF-8.
  const QString nome = EncodingDeclarado(bytes).toLower();
  if (nome.isEmpty() || nome == QLatin1String("utf-8") || nome == QLatin1String("utf8") ||
      nome == QLatin1String("us-ascii") || nome == QLatin1String("ascii"))
    return QString::fromUtf8(bytes);
  if (nome == QLatin1String("windows-1252") || nome == QLatin1String("cp1252")) {
    // Windows-1252 goes through the zelt converter to UTF-8 and only then into a QString.
    const std::string utf8 = zelt::Win1252ToUtf8(std::string_view(bytes.constData(), bytes.size()));
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  }
  if (nome == QLatin1String("iso-8859-1") || nome == QLatin1String("latin1") || nome == QLatin1String("latin-1") ||
      nome == QLatin1String("iso_8859-1"))
    return QString::fromLatin1(bytes);
  // Any other name is left to Qt's own converters; a name Qt does not know ends the read with a
  // message that quotes the file, so LerXmlNFe rethrows it unchanged.
  if (auto enc = QStringConverter::encodingForName(nome.toLatin1().constData())) {
    QStringDecoder dec(*enc);
    return dec.decode(bytes);
  }
  Falhar(QStringLiteral("O arquivo %1 usa a codificação %2, que o programa não conhece.")
             .arg(Citado(nomeArquivo), Citado(nome)));
}

// Trims every control character and blank (code 32 and below) at both ends,
// not only the whitespace QString::trimmed knows: NF-e files carry stray control characters.
QString AparadoControle(const QString& s) {
  // Example: "\r\n <a/>\x01" becomes "<a/>"; a text made only of such characters becomes empty.
  qsizetype ini = 0, fim = s.size();
  while (ini < fim && s.at(ini).unicode() <= 32) ++ini;
  while (fim > ini && s.at(fim - 1).unicode() <= 32) --fim;
  return s.mid(ini, fim - ini);
}

// Texts longer than their file list field are cut to its width.
QString Cortar(const QString& s, int largura) { return s.size() > largura ? s.left(largura) : s; }

QString CnpjOuCpf(const TXmlNo& no) {
  // CPF is read only when the CNPJ text is empty, so a node carrying both keeps the CNPJ.
  QString v = no.Filho("CNPJ").Texto();
  return v.isEmpty() ? no.Filho("CPF").Texto() : v;
}

}  // namespace

QString CarregarArquivoTexto(const QString& nomeArquivo) {
  QFile f(nomeArquivo);
  if (!f.open(QIODevice::ReadOnly))
    Falhar(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(Citado(nomeArquivo), f.errorString()));
  // The size is checked before anything is read. The MB figures use integer division, so a 33.5 MB
  // file is reported as 33 MB.
  if (f.size() > kTamanhoMaximoXml)
    Falhar(QStringLiteral("O arquivo %1 tem %2 MB; o limite para um documento XML é %3 MB.")
               .arg(Citado(nomeArquivo))
               .arg(f.size() / (1024 * 1024))
               .arg(kTamanhoMaximoXml / (1024 * 1024)));
  // Read at most one byte beyond the limit: a file that grows meanwhile is
  // still refused.
  const QByteArray bytes = f.read(kTamanhoMaximoXml + 1);
  if (bytes.size() > kTamanhoMaximoXml)
    Falhar(QStringLiteral("O arquivo %1 passa do limite de %2 MB para um documento XML.")
               .arg(Citado(nomeArquivo))
               .arg(kTamanhoMaximoXml / (1024 * 1024)));
  // Checked after the read, because a short read alone does not tell an error from the end of the
  // file.
  if (f.error() != QFileDevice::NoError)
    Falhar(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(Citado(nomeArquivo), f.errorString()));
  return Decodificar(bytes, nomeArquivo);
}

void CarregarXmlDocumento(TXmlDocumento& doc, const QString& texto) {
  doc.Limpar();
  // LimparTextoXml runs first, so the trimming acts on the already cleaned text.
  doc.Carregar(AparadoControle(LimparTextoXml(texto)));
}

bool TLeitorNFe::LerXmlNFe(const QString& nomeArquivo, TRegArquivo& reg) {
  // Cleared first so that a failure never leaves a node of the previous document behind.
  FInfNFe = {};
  try {
    CarregarXmlDocumento(FDoc, CarregarArquivoTexto(nomeArquivo));
    const TXmlNo raiz = FDoc.Raiz();
    // `infNFe` is looked for under the root's first child, not under the root itself.
    FInfNFe = raiz.PrimeiroFilho().Filho("infNFe");
    if (FInfNFe.Existe()) return LerNFe(reg);
    // Both an event and any other document return false; only a recognised event changes `reg`.
    if (raiz.NomeLocal() == QLatin1String("procEventoNFe")) LerEvento(reg);
    return false;
  } catch (const std::runtime_error& e) {
    const QString msg = QString::fromUtf8(e.what());
    FDoc.Limpar();
    FInfNFe = {};
    // Messages of the file layer already name the file.
    if (msg.contains(nomeArquivo)) throw;
    Falhar(QStringLiteral("Erro ao ler o arquivo %1: %2").arg(Citado(nomeArquivo), msg));
  }
}

bool TLeitorNFe::LerNFe(TRegArquivo& reg) const {
  // Read everything first: an invalid date leaves the row untouched.
  const QDate emissao = LerDataEmissao();
  const TXmlNo ide = FInfNFe.Filho("ide");
  const TXmlNo emitente = FInfNFe.Filho("emit");
  const TXmlNo enderEmit = emitente.Filho("enderEmit");
  const TXmlNo dest = FInfNFe.Filho("dest");
  const TXmlNo enderDest = dest.Filho("enderDest");
  const TXmlNo tot = FInfNFe.Caminho("total/ICMSTot");

  // Example: a 12-character `nNF` keeps its first 9 characters.
  reg.NUM_NF = Cortar(ide.Filho("nNF").Texto(), 9);
  reg.SERIE_NF = Cortar(ide.Filho("serie").Texto(), 3);
  reg.DATA_EMISSAO = emissao;
  reg.EMITENTE_CNPJ_CPF = Cortar(CnpjOuCpf(emitente), 14);
  reg.EMITENTE_INSC_ESTADUAL = Cortar(emitente.Filho("IE").Texto(), 20);
  reg.EMITENTE_NOME = Cortar(emitente.Filho("xNome").Texto(), 100);
  reg.EMITENTE_ENDERECO = Cortar(enderEmit.Filho("xLgr").Texto(), 100);
  reg.EMITENTE_ENDERECO_NUMERO = Cortar(enderEmit.Filho("nro").Texto(), 10);
  reg.EMITENTE_ENDERECO_COMPL = Cortar(enderEmit.Filho("xCpl").Texto(), 60);
  reg.EMITENTE_BAIRRO = Cortar(enderEmit.Filho("xBairro").Texto(), 100);
  reg.EMITENTE_COD_MUNIC = Cortar(enderEmit.Filho("cMun").Texto(), 10);
  reg.EMITENTE_CIDADE = Cortar(enderEmit.Filho("xMun").Texto(), 100);
  reg.EMITENTE_UF = Cortar(enderEmit.Filho("UF").Texto(), 2);
  reg.EMITENTE_CEP = Cortar(enderEmit.Filho("CEP").Texto(), 9);
  reg.EMITENTE_FONE = Cortar(enderEmit.Filho("fone").Texto(), 15);
  reg.DEST_CNPJ_CPF = Cortar(CnpjOuCpf(dest), 14);
  reg.DEST_NOME = Cortar(dest.Filho("xNome").Texto(), 100);
  reg.DEST_INSC_ESTADUAL = Cortar(dest.Filho("IE").Texto(), 20);
  reg.DEST_COD_MUNIC = Cortar(enderDest.Filho("cMun").Texto(), 10);
  reg.DEST_UF = Cortar(enderDest.Filho("UF").Texto(), 2);
  reg.DEST_ENDERECO = Cortar(MontarEnderecoDest(), 240);
  reg.VALOR_NOTA = StrToCurrPonto(tot.Filho("vNF").Texto());
  reg.VALOR_ICMS_UF_DEST = StrToCurrPonto(tot.Filho("vICMSUFDest").Texto());
  reg.VALOR_FCP = StrToCurrPonto(tot.Filho("vFCPUFDest").Texto());
  // The key is the `Id` attribute without its "NFe" prefix, cut to 50.
  reg.CHAVE_NFE = Cortar(ExtrairChaveNFe(), 50);
  return true;
}

void TLeitorNFe::LerEvento(TRegArquivo& reg) const {
  const TXmlNo inf = FDoc.Raiz().Caminho("retEvento/infEvento");
  // Both texts must match exactly; any other event or status leaves the row untouched.
  if (inf.Filho("tpEvento").Texto() != QLatin1String("110111") || inf.Filho("cStat").Texto() != QLatin1String("135"))
    return;
  reg.CHAVE_NFE = Cortar(inf.Filho("chNFe").Texto(), 50);
  reg.NF_CANCELADA = QStringLiteral("S");
  // Unmarking here keeps the event row out of an import even before TratarNotasCanceladas runs.
  reg.SELEC = false;
}

QDate TLeitorNFe::LerDataEmissao() const {
  const TXmlNo ide = FInfNFe.Filho("ide");
  // `dhEmi` is preferred; `dEmi` is read only when `dhEmi` is empty.
  QString texto = ide.Filho("dhEmi").Texto();
  if (texto.isEmpty()) texto = ide.Filho("dEmi").Texto();
  // Only the first 10 characters count: year at positions 0–3, month at 5–6, day at 8–9. The
  // characters at 4 and 7 are never checked.
  if (texto.size() > 10) texto.truncate(10);
  int ano = 0, mes = 0, dia = 0;
  if (texto.size() == 10) {
    bool okA, okM, okD;
    ano = texto.mid(0, 4).trimmed().toInt(&okA);
    mes = texto.mid(5, 2).trimmed().toInt(&okM);
    dia = texto.mid(8, 2).trimmed().toInt(&okD);
    if (!(okA && okM && okD)) ano = mes = dia = 0;
  }
  // Missing, short or non-numeric text gives DataZero, never a null date. A text that parses but
  // is partly zero, say month 0 with a real year and day, is not all zero and fails below.
  if (ano == 0 && mes == 0 && dia == 0) return DataZero();
  const QDate data(ano, mes, dia);
  if (!data.isValid()) Falhar(QStringLiteral("%1 não é uma data de emissão válida.").arg(Citado(texto)));
  return data;
}

QString TLeitorNFe::MontarEnderecoDest() const {
  const TXmlNo ender = FInfNFe.Caminho("dest/enderDest");
  // Example: "Rua A", "10", "sala 2", "Centro" give "Rua A, 10 sala 2 - Centro". An empty part
  // drops its separator too, but an empty `xLgr` still leaves a leading ", ".
  QString s = ender.Filho("xLgr").Texto();
  if (const QString nro = ender.Filho("nro").Texto(); !nro.isEmpty()) s += QStringLiteral(", ") + nro;
  if (const QString cpl = ender.Filho("xCpl").Texto(); !cpl.isEmpty()) s += QLatin1Char(' ') + cpl;
  if (const QString bairro = ender.Filho("xBairro").Texto(); !bairro.isEmpty()) s += QStringLiteral(" - ") + bairro;
  return s;
}

QString TLeitorNFe::ExtrairChaveNFe() const {
  const QString id = FInfNFe.Atributo("Id");
  // "NFe123" gives "123"; a bare "NFe", or an Id without the prefix, is returned as it is.
  if (id.size() > 3 && id.startsWith(QLatin1String("NFe"))) return id.mid(3);
  return id;
}

}  // namespace quarvo
