/*
 * Builds the single-record data set that the guide template reads from one returned guide, turning
 * raw values into printable ones. Documents are masked by kind, leading zeros are dropped, dates
 * become QDate or null, the reference period becomes a label and a missing total is summed from
 * its parts. The guia helpers hold these field rules. CarregaDados redefines every field, appends
 * one record, sets each field in turn and writes the record last, while the constructor registers
 * the data set and seeds the report and PDF options.
 */
#include "TdmZeltGNREFR.h"

#include <QDate>
#include <algorithm>

#include "common/Aparar.h"
#include "document/GNRERetorno.h"

namespace zelt {

using relatorio::TTipoCampoDados;

namespace guia {

// Bytes are counted, so a masked document counts too: "123.456.789-01" has 14 characters and gives
// 2.
int TipoDocPorTamanho(const std::string& ADoc) { return ADoc.size() == 11 ? 1 : ADoc.size() == 14 ? 2 : 3; }

std::string SemZerosAEsquerda(const std::string& s) {
  const auto i = s.find_first_not_of('0');
  // "00120" gives "120", and a string of only zeros, or an empty one, gives an empty string.
  return i == std::string::npos ? std::string() : s.substr(i);
}

namespace {

// Punctuation put between the characters of a document, by position.
std::string Mascarar(const std::string& doc, const char* mascara) {
  std::string r;
  size_t i = 0;
  // Each '0' of the mask takes the next document character and any other mask character is copied
  // as is. The loop stops when the document runs out, so "12345" under the CPF mask gives
  // "123.45", and characters beyond the mask are appended unchanged.
  for (const char* m = mascara; *m && i < doc.size(); ++m) r += *m == '0' ? doc[i++] : *m;
  return r + doc.substr(i);
}

}  // namespace

std::string FormatarDocumento(const std::string& ADoc, int ATipo) {
  switch (ATipo) {
    case 1: return Mascarar(ADoc, "000.000.000-00");
    case 2: return Mascarar(ADoc, "00.000.000/0000-00");  // letters of the new CNPJ keep their place
    case 3: return SemZerosAEsquerda(ADoc);
    default: return {};
  }
}

std::string PerMesAnoRef(const std::string& APeriodo, const std::string& AMesAno) {
  std::string r;
  const std::string periodo = Aparar(APeriodo);
  if (!periodo.empty()) {
    bool ok = false;
    const int n = QString::fromStdString(periodo).toInt(&ok);
    // A period such as "A" throws.
    if (!ok) throw EConversaoGuia("\"" + periodo + "\" não é um número inteiro válido");
    static const char* const rotulos[] = {"Mensal", "1a Quinzena", "2a Quinzena", "1o Decêndio", "2o Decêndio",
                                          "3o Decêndio"};
    // A number outside 0 to 5 gets no label but still gets the "-".
    if (n >= 0 && n <= 5) r = rotulos[n];
    r += '-';
  }
  // Without month and year the bare label is printed, not a lone "/".
  if (Aparar(AMesAno).empty()) return r.empty() ? r : r.substr(0, r.size() - 1);
  // The month is the first two characters and the year the last four. Period "0" with "032024"
  // gives "Mensal-03/2024", and an empty period gives "03/2024".
  return r + AMesAno.substr(0, 2) + "/" + (AMesAno.size() > 4 ? AMesAno.substr(AMesAno.size() - 4) : AMesAno);
}

}  // namespace guia

namespace {

// Guide dates come as dd/mm/yyyy (10 characters; the stored XML's ISO form
// yyyy-mm-dd is also taken) or ddmmyyyy. An empty or zero date is no date.
QVariant Data(const std::string& texto) {
  const QString t = QString::fromStdString(texto);
  // This is also true for an empty string or for "00/00/0000", since only non-zero digits count.
  if (std::all_of(t.begin(), t.end(), [](QChar c) { return !c.isDigit() || c == u'0'; })) return {};
  QDate d;
  if (t.size() == 10) {
    d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  } else {
    // Any length other than 10 is split as ddmmyyyy: "15032024" becomes "15/03/2024".
    d = QDate::fromString(t.mid(0, 2) + u'/' + t.mid(2, 2) + u'/' + t.mid(4), QStringLiteral("dd/MM/yyyy"));
  }
  if (!d.isValid()) throw EConversaoGuia("\"" + texto + "\" não é uma data válida");
  if (d == QDate(1899, 12, 30)) return {};  // the zero date of an absent element
  return d;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TdmZeltGNREFR::TdmZeltGNREFR(TZeltGNREGuiaClass* AOwner) : GNREGuiaClassOwner(AOwner) {
  frxReport.RegistrarDados(&cdsGuia);
  frxReport.Impressora = QStringLiteral("Default");
  frxReport.PermitirEdicaoPreview = false;
  frxReport.ZoomPreview = 1.0;
  // The PDF flags are copied at their values at construction, and ImprimirGuiaPDF copies them
  // again before each export so later changes take effect.
  frxPDFExport.Fundo = IncorporarBackgroundPdf;
  frxPDFExport.FontesIncorporadas = IncorporarFontesPdf;
  frxPDFExport.MostrarProgresso = true;
  frxPDFExport.PerguntarSobrescrever = false;
  frxPDFExport.QualidadeImagem = 95;
}

void TdmZeltGNREFR::CarregaDados() {
  using T = TTipoCampoDados;
  // Closing and clearing first lets each call define the fields afresh, so no value of an earlier
  // guide survives.
  cdsGuia.Fechar();
  cdsGuia.LimparDefinicoes();
  const struct {
    const char* nome;
    T tipo;
    int tamanho;
  } campos[] = {
      {"Ambiente", T::Inteiro, 0},           {"SequencialGuia", T::Inteiro, 0},
      {"UFFavorecida", T::Texto, 2},         {"CodReceita", T::Inteiro, 0},
      {"TipoDocEmitente", T::Inteiro, 0},    {"DocEmitente", T::Texto, 18},
      {"RazaoSocialEmitente", T::Texto, 60}, {"EnderecoEmitente", T::Texto, 60},
      {"MunicipioEmitente", T::Texto, 50},   {"UFEmitente", T::Texto, 2},
      {"CEPEmitente", T::Texto, 8},          {"TelefoneEmitente", T::Texto, 11},
      {"TipoDocDestinatario", T::Inteiro, 0}, {"DocDestinatario", T::Texto, 18},
      {"MunicipioDestinatario", T::Texto, 50}, {"Produto", T::Texto, 255},
      {"NumDocOrigem", T::Texto, 44},        {"Convenio", T::Texto, 30},
      {"InfoComplementares", T::Texto, 300}, {"DataVencimento", T::Data, 0},
      {"DataLimitePagamento", T::Data, 0},   {"PeriodoReferencia", T::Texto, 1},
      {"PerMesAnoRef", T::Texto, 25},        {"MesAnoReferencia", T::Texto, 6},
      {"Parcela", T::Texto, 2},              {"ValorPrincipal", T::Real, 0},
      {"ValorGNRE", T::Real, 0},             {"AtualizacaoMonetaria", T::Real, 0},
      {"Juros", T::Real, 0},                 {"Multa", T::Real, 0},
      {"RepresentacaoNumerica", T::Texto, 48}, {"CodigoBarras", T::Texto, 54},
      {"QtdeVias", T::Inteiro, 0},           {"NumeroControle", T::Texto, 16},
      {"IdentificadorGuia", T::Texto, 10},   {"Reservado", T::Texto, 126},
      {"ValorFECP", T::Real, 0},
      {"QrCodePayload", T::Texto, 512},  // PIX "copia e cola", when the service sent one
  };
  // Text fields take their size, and the others pass 0.
  for (const auto& c : campos) cdsGuia.DefinirCampo(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
  cdsGuia.CriarVazio();
  // The single record exists even without a guide, so the template fills with empty fields rather
  // than finding no record.
  cdsGuia.Acrescentar();
  if (!GNRE) {
    cdsGuia.Gravar();
    return;
  }
  const TGNRERetorno& g = *GNRE;
  auto set = [&](const char* campo, const QVariant& v) { cdsGuia.Atribuir(QString::fromLatin1(campo), v); };

  set("Ambiente", g.InfoCabec.Ambiente);
  set("SequencialGuia", g.SequencialGuia);
  set("UFFavorecida", Q(g.UFFavorecida));
  set("CodReceita", g.CodReceita);
  // A type of 0 is replaced by one guessed from the document's length.
  const int tipoEmit = g.TipoDocEmitente != 0 ? g.TipoDocEmitente : guia::TipoDocPorTamanho(g.DocEmitente);
  set("TipoDocEmitente", tipoEmit);
  set("DocEmitente", Q(guia::FormatarDocumento(g.DocEmitente, tipoEmit)));
  set("RazaoSocialEmitente", Q(g.RazaoSocialEmitente));
  set("EnderecoEmitente", Q(g.EnderecoEmitente));
  set("MunicipioEmitente", Q(g.MunicipioEmitenteNome));
  set("UFEmitente", Q(g.UFEmitente));
  set("CEPEmitente", Q(g.CEPEmitente));
  set("TelefoneEmitente", Q(guia::SemZerosAEsquerda(g.TelefoneEmitente)));
  set("TipoDocDestinatario", g.TipoDocDestinatario);
  set("DocDestinatario", Q(guia::FormatarDocumento(g.DocDestinatario, g.TipoDocDestinatario)));
  set("MunicipioDestinatario", Q(g.MunicipioDestinatarioNome));
  set("Produto", Q(g.Produto));
  set("NumDocOrigem", Q(guia::SemZerosAEsquerda(g.NumDocOrigem)));
  set("Convenio", Q(g.Convenio));
  set("InfoComplementares", Q(g.InfoComplementares));
  // A date that does not convert throws here, before Gravar, so the record is left unwritten.
  const QVariant vencimento = Data(g.DataVencimento);
  set("DataVencimento", vencimento);
  // A guide without its own payment deadline is payable until it falls due.
  const QVariant limite = g.DataLimitePagamento == "00000000" ? vencimento : Data(g.DataLimitePagamento);
  set("DataLimitePagamento", limite.isNull() ? vencimento : limite);
  set("PeriodoReferencia", Q(g.PeriodoReferencia));
  set("PerMesAnoRef", Q(guia::PerMesAnoRef(g.PeriodoReferencia, g.MesAnoReferencia)));
  set("MesAnoReferencia", Q(g.MesAnoReferencia));
  set("Parcela", QString::number(g.Parcela));
  set("ValorPrincipal", g.ValorPrincipal.ToDouble());
  // The text form carries no total: it is the sum of its parts.
  const Currency total = g.valorGNRE.IsZero() ? g.ValorPrincipal + g.AtualizacaoMonetaria + g.Juros + g.Multa
                                              : g.valorGNRE;
  set("ValorGNRE", total.ToDouble());
  set("AtualizacaoMonetaria", g.AtualizacaoMonetaria.ToDouble());
  set("Juros", g.Juros.ToDouble());
  set("Multa", g.Multa.ToDouble());
  set("RepresentacaoNumerica", Q(g.RepresentacaoNumerica));
  set("CodigoBarras", Q(g.CodigoBarras));
  set("QtdeVias", g.QtdeVias);
  set("NumeroControle", Q(g.NumeroControle));
  set("IdentificadorGuia", Q(g.IdentificadorGuia));
  set("Reservado", Q(g.Reservado));
  set("ValorFECP", g.ValorFECP.ToDouble());
  set("QrCodePayload", Q(g.qrcodePayload));
  // The record is written only after every field is set.
  cdsGuia.Gravar();
}

}  // namespace zelt
