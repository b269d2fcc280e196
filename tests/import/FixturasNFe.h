/*
 * Builds small NF-e and event XML texts for tests and writes them to disk. NFeFixture keeps every
 * field as a string with a default, so a test changes only what it checks; Xml() joins the fields
 * in a fixed element order and wraps them in nfeProc unless semProc is set. The two Gravar
 * overloads write bytes or UTF-8 text, creating the folder and optionally setting the file time.
 * GravarArquivosRuins uses both to lay out a set of unreadable files.
 */
#pragma once
// Small NF-e and event documents written by the tests, with only the fields
// the program reads. Empty members leave their element out.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <utility>

namespace quarvo::test {

struct NFeFixture {
  QString chave = QStringLiteral("35240512345678000190550010000001231000001234");
  QString nNF = QStringLiteral("123");
  QString serie = QStringLiteral("1");
  QString dhEmi = QStringLiteral("2024-05-02T15:52:07-03:00");
  // Empty by default, so only dhEmi is written in ide unless a test fills this one.
  QString dEmi;
  QString emitCNPJ = QStringLiteral("12345678000190");
  QString emitCPF;
  QString emitIE = QStringLiteral("111222333");
  QString emitNome = QStringLiteral("Emitente Teste Ltda");
  QString emitLgr = QStringLiteral("Av. Paulista");
  QString emitNro = QStringLiteral("1000");
  QString emitCpl;
  QString emitBairro = QStringLiteral("Bela Vista");
  QString emitCMun = QStringLiteral("3550308");
  QString emitMun = QStringLiteral("Sao Paulo");
  QString emitUF = QStringLiteral("SP");
  QString emitCEP = QStringLiteral("01310100");
  QString emitFone = QStringLiteral("1133334444");
  QString destCNPJ = QStringLiteral("98765432000110");
  QString destCPF;
  QString destNome = QStringLiteral("Destinatario Exemplo SA");
  QString destIE = QStringLiteral("0620012345");
  QString destLgr = QStringLiteral("Rua A");
  QString destNro = QStringLiteral("10");
  QString destCpl;
  QString destBairro = QStringLiteral("Centro");
  QString destCMun = QStringLiteral("3106200");
  QString destUF = QStringLiteral("MG");
  QString vNF = QStringLiteral("1234.56");
  QString vICMSUFDest = QStringLiteral("20.33");
  QString vFCPUFDest = QStringLiteral("5.07");
  // Joined to chave in the Id attribute: the defaults give
  // Id="NFe35240512345678000190550010000001231000001234".
  QString prefixoId = QStringLiteral("NFe");
  bool semProc = false;  // bare NFe root, no distribution wrapper

  // Example: El("nNF", "123") gives "<nNF>123</nNF>" and El("dEmi", "") gives an empty string. The
  // value goes in as given, with no escaping.
  static QString El(const char* nome, const QString& v) {
    return v.isEmpty() ? QString() : QStringLiteral("<%1>%2</%1>").arg(QLatin1String(nome), v);
  }

  // The order is ide, emit (address, then IE), dest (address, then IE), then ICMSTot with
  // vFCPUFDest, vICMSUFDest and vNF.
  QString Xml() const {
    const QString nfe =
        QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"%1%2\">").arg(prefixoId, chave) +
        "<ide>" + El("serie", serie) + El("nNF", nNF) + El("dhEmi", dhEmi) + El("dEmi", dEmi) + "</ide>" +
        "<emit>" + El("CNPJ", emitCNPJ) + El("CPF", emitCPF) + El("xNome", emitNome) + "<enderEmit>" +
        El("xLgr", emitLgr) + El("nro", emitNro) + El("xCpl", emitCpl) + El("xBairro", emitBairro) +
        El("cMun", emitCMun) + El("xMun", emitMun) + El("UF", emitUF) + El("CEP", emitCEP) + El("fone", emitFone) +
        "</enderEmit>" + El("IE", emitIE) + "</emit>" +
        "<dest>" + El("CNPJ", destCNPJ) + El("CPF", destCPF) + El("xNome", destNome) + "<enderDest>" +
        El("xLgr", destLgr) + El("nro", destNro) + El("xCpl", destCpl) + El("xBairro", destBairro) +
        El("cMun", destCMun) + El("UF", destUF) + "</enderDest>" + El("IE", destIE) + "</dest>" +
        "<total><ICMSTot>" + El("vFCPUFDest", vFCPUFDest) + El("vICMSUFDest", vICMSUFDest) + El("vNF", vNF) +
        "</ICMSTot></total></infNFe></NFe>";
    if (semProc) return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + nfe;
    // The wrapped form puts the NFe inside nfeProc and adds a protNFe whose cStat is 100.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\n  ") +
           nfe + QStringLiteral("\n  <protNFe versao=\"4.00\"><infProt><cStat>100</cStat></infProt></protNFe>\n</nfeProc>\n");
  }
};

// chave and tpEvento each appear twice, in evento and in retEvento, so both always match.
inline QString EventoXml(const QString& chave, const QString& tpEvento = QStringLiteral("110111"),
                         const QString& cStat = QStringLiteral("135")) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
             "<evento versao=\"1.00\"><infEvento><chNFe>%1</chNFe><tpEvento>%2</tpEvento></infEvento></evento>"
             "<retEvento versao=\"1.00\"><infEvento><cStat>%3</cStat><chNFe>%1</chNFe><tpEvento>%2</tpEvento>"
             "</infEvento></retEvento></procEventoNFe>\n")
      .arg(chave, tpEvento, cStat);
}

// Writes `conteudo` (UTF-8) to `caminho`, creating its folder; sets the
// last-write time when given.
inline void Gravar(const QString& caminho, const QByteArray& conteudo, const QDateTime& gravacao = {}) {
  // mkpath creates every missing parent folder, so deep paths such as "<pasta>/ruins/x.xml" need
  // no set-up.
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(conteudo);
  // Only a valid gravacao sets the time; the default {} keeps the time the write gave.
  if (gravacao.isValid()) f.setFileTime(gravacao, QFileDevice::FileModificationTime);
  f.close();
}
inline void Gravar(const QString& caminho, const QString& conteudo, const QDateTime& gravacao = {}) {
  Gravar(caminho, conteudo.toUtf8(), gravacao);
}

// One file of each kind that cannot be read as a document, under `pasta`
// (sub-folder "ruins"): truncated, not XML, binary, empty, over the size
// limit (a sparse file), nested beyond the parser's depth limit and an
// issue date in month 13. Returns the full paths.
inline QStringList GravarArquivosRuins(const QString& pasta, const QDateTime& gravacao = {}) {
  const QString dir = pasta + QStringLiteral("/ruins/");
  NFeFixture mes13;
  mes13.chave = QStringLiteral("35241312345678000190550010000009991000009990");
  // Apart from the key, only the month in dhEmi differs from the default document.
  mes13.dhEmi = QStringLiteral("2024-13-02T10:00:00-03:00");
  QByteArray profundo;
  // Each turn wraps the whole text again, so after 5000 turns it is "<a>" 5000 times, then "</a>"
  // 5000 times: a depth of 5000.
  for (int i = 0; i < 5000; ++i) profundo.prepend("<a>").append("</a>");
  const QList<std::pair<QString, QByteArray>> arquivos = {
      {QStringLiteral("truncado.xml"), NFeFixture().Xml().toUtf8().left(400)},
      {QStringLiteral("texto.xml"), QByteArrayLiteral("isto nao e um documento XML\n")},
      {QStringLiteral("binario.xml"), QByteArray("\x00\x01\x02\xff\xfePK\x03\x04", 10)},
      {QStringLiteral("vazio.xml"), QByteArray()},
      {QStringLiteral("profundo.xml"), "<?xml version=\"1.0\"?>" + profundo},
      {QStringLiteral("mes13.xml"), mes13.Xml().toUtf8()},
  };
  QStringList caminhos;
  for (const auto& [nome, conteudo] : arquivos) {
    Gravar(dir + nome, conteudo, gravacao);
    caminhos << dir + nome;
  }
  QFile grande(dir + QStringLiteral("grande.xml"));
  grande.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // Grown with resize and no data written: 33 × 1024 × 1024 = 34,603,008 bytes. Gravar is not used
  // here because it would need all those bytes in memory.
  grande.resize(33LL * 1024 * 1024);
  if (gravacao.isValid()) grande.setFileTime(gravacao, QFileDevice::FileModificationTime);
  grande.close();
  caminhos << grande.fileName();
  // Seven paths: the six from the list, in that order, then grande.xml.
  return caminhos;
}

}  // namespace quarvo::test
