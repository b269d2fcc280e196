/*
 * Tests TLeitorNFe::LerXmlNFe. It reads one XML file into a TRegArquivo and returns whether the
 * file was a note. Most cases take the default NFeFixture, change one field, and write it into a
 * temporary directory through the Ler helpers. The tests cover how each field is taken and
 * normalised, documents that are not notes, how the character encoding is chosen, failures thrown
 * as std::runtime_error naming the file, size and entity limits, and real sample files when the
 * reference directory exists.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>

#include "FixturasNFe.h"
#include "QtPrinters.h"
#include "TestPaths.h"
#include "import/LeitorNFe.h"

using namespace quarvo;
using quarvo::test::EventoXml;
using quarvo::test::Gravar;
using quarvo::test::NFeFixture;

namespace {

class LeitorNFeTest : public ::testing::Test {
 protected:
  // The same name is reused, so each call overwrites the previous doc.xml.
  QString Arquivo(const QString& nome, const QByteArray& conteudo) {
    const QString caminho = FDir.filePath(nome);
    Gravar(caminho, conteudo);
    return caminho;
  }
  // Reads `conteudo` into a fresh row; `nfe` tells whether it counted as a note.
  TRegArquivo Ler(const QByteArray& conteudo, bool* nfe = nullptr) {
    TRegArquivo r;
    // Any exception from the reader goes to the caller; the FailuresNameTheFile test relies on
    // this.
    const bool lida = FLeitor.LerXmlNFe(Arquivo(QStringLiteral("doc.xml"), conteudo), r);
    if (nfe) *nfe = lida;
    return r;
  }
  // The fixture is always written as UTF-8 here; the encoding test builds its own bytes.
  TRegArquivo Ler(const NFeFixture& f) { return Ler(f.Xml().toUtf8()); }

  QTemporaryDir FDir;
  TLeitorNFe FLeitor;
};

// The default fixture plus a complement, with every field checked. A note comes out marked, with
// NF_CANCELADA empty. The destination address joins street, number and district as "Rua A, 10 -
// Centro".
TEST_F(LeitorNFeTest, ReadsEveryFieldOfAnAuthorisedNFe) {
  NFeFixture f;
  f.emitCpl = QStringLiteral("Sala 5");
  bool nfe = false;
  const TRegArquivo r = Ler(f.Xml().toUtf8(), &nfe);
  EXPECT_TRUE(nfe);
  EXPECT_TRUE(r.SELEC);
  EXPECT_EQ(r.CHAVE_NFE, "35240512345678000190550010000001231000001234");
  EXPECT_EQ(r.NUM_NF, "123");
  EXPECT_EQ(r.SERIE_NF, "1");
  EXPECT_EQ(r.DATA_EMISSAO, QDate(2024, 5, 2));
  EXPECT_EQ(r.EMITENTE_CNPJ_CPF, "12345678000190");
  EXPECT_EQ(r.EMITENTE_INSC_ESTADUAL, "111222333");
  EXPECT_EQ(r.EMITENTE_NOME, "Emitente Teste Ltda");
  EXPECT_EQ(r.EMITENTE_ENDERECO, "Av. Paulista");
  EXPECT_EQ(r.EMITENTE_ENDERECO_NUMERO, "1000");
  EXPECT_EQ(r.EMITENTE_ENDERECO_COMPL, "Sala 5");
  EXPECT_EQ(r.EMITENTE_BAIRRO, "Bela Vista");
  EXPECT_EQ(r.EMITENTE_COD_MUNIC, "3550308");
  EXPECT_EQ(r.EMITENTE_CIDADE, "Sao Paulo");
  EXPECT_EQ(r.EMITENTE_UF, "SP");
  EXPECT_EQ(r.EMITENTE_CEP, "01310100");
  EXPECT_EQ(r.EMITENTE_FONE, "1133334444");
  EXPECT_EQ(r.DEST_CNPJ_CPF, "98765432000110");
  EXPECT_EQ(r.DEST_NOME, "Destinatario Exemplo SA");
  EXPECT_EQ(r.DEST_INSC_ESTADUAL, "0620012345");
  EXPECT_EQ(r.DEST_COD_MUNIC, "3106200");
  EXPECT_EQ(r.DEST_UF, "MG");
  EXPECT_EQ(r.DEST_ENDERECO, "Rua A, 10 - Centro");
  EXPECT_EQ(r.VALOR_NOTA, zelt::Currency::FromRaw(12345600));
  EXPECT_EQ(r.VALOR_ICMS_UF_DEST, zelt::Currency::FromRaw(203300));
  EXPECT_EQ(r.VALOR_FCP, zelt::Currency::FromRaw(50700));
  EXPECT_TRUE(r.NF_CANCELADA.isEmpty());
}

// Each case changes one fixture field and reads one field back as text. The address cases show the
// layout: street, ", " number, " " complement, " - " district, so with no number and no district
// only "Rua A" remains. A short or non-numeric date yields the zero date 1899-12-30 instead of an
// error. NUM_NF is cut to nine characters, so "12345678901" becomes "123456789". In the name, ã, ç
// and é fold to plain letters, while è becomes a blank.
TEST_F(LeitorNFeTest, FieldRules) {
  struct Caso {
    const char* nome;
    std::function<void(NFeFixture&)> ajuste;
    std::function<QString(const TRegArquivo&)> campo;
    QString esperado;
  };
  // Four decimals, so a zero amount reads "0.0000".
  auto valor = [](zelt::Currency c) { return QString::fromStdString(c.Format(4)); };
  const Caso casos[] = {
      {"issuer with a CPF and no CNPJ", [](NFeFixture& f) { f.emitCNPJ.clear(); f.emitCPF = "12345678909"; },
       [](const TRegArquivo& r) { return r.EMITENTE_CNPJ_CPF; }, "12345678909"},
      {"recipient with a CPF", [](NFeFixture& f) { f.destCNPJ.clear(); f.destCPF = "11144477735"; },
       [](const TRegArquivo& r) { return r.DEST_CNPJ_CPF; }, "11144477735"},
      {"empty xCpl leaves the complement empty", [](NFeFixture& f) { f.emitCpl.clear(); },
       [](const TRegArquivo& r) { return r.EMITENTE_ENDERECO_COMPL; }, ""},
      {"address with complement", [](NFeFixture& f) { f.destCpl = "Apto 1"; },
       [](const TRegArquivo& r) { return r.DEST_ENDERECO; }, "Rua A, 10 Apto 1 - Centro"},
      {"address without number and district", [](NFeFixture& f) { f.destNro.clear(); f.destBairro.clear(); },
       [](const TRegArquivo& r) { return r.DEST_ENDERECO; }, "Rua A"},
      {"vNF with a comma is not a number", [](NFeFixture& f) { f.vNF = "1,5"; },
       [&](const TRegArquivo& r) { return valor(r.VALOR_NOTA); }, "0.0000"},
      {"missing vFCPUFDest gives 0", [](NFeFixture& f) { f.vFCPUFDest.clear(); },
       [&](const TRegArquivo& r) { return valor(r.VALOR_FCP); }, "0.0000"},
      {"dEmi when dhEmi is missing", [](NFeFixture& f) { f.dhEmi.clear(); f.dEmi = "2010-11-30"; },
       [](const TRegArquivo& r) { return r.DATA_EMISSAO.toString(Qt::ISODate); }, "2010-11-30"},
      {"short date gives the zero date", [](NFeFixture& f) { f.dhEmi = "2024-5-2"; },
       [](const TRegArquivo& r) { return r.DATA_EMISSAO.toString(Qt::ISODate); }, "1899-12-30"},
      {"date parts that are not numbers give the zero date", [](NFeFixture& f) { f.dhEmi = "2024-AB-02T10:00:00"; },
       [](const TRegArquivo& r) { return r.DATA_EMISSAO.toString(Qt::ISODate); }, "1899-12-30"},
      {"missing date gives the zero date", [](NFeFixture& f) { f.dhEmi.clear(); },
       [](const TRegArquivo& r) { return r.DATA_EMISSAO.toString(Qt::ISODate); }, "1899-12-30"},
      {"key without the NFe prefix is kept whole", [](NFeFixture& f) { f.prefixoId = "ID"; f.chave = "123"; },
       [](const TRegArquivo& r) { return r.CHAVE_NFE; }, "ID123"},
      {"accented letters become plain, others a blank", [](NFeFixture& f) { f.destNome = "Ação Çé è"; },
       [](const TRegArquivo& r) { return r.DEST_NOME; }, "Acao Ce  "},
      {"texts are cut to their field width", [](NFeFixture& f) { f.nNF = "12345678901"; },
       [](const TRegArquivo& r) { return r.NUM_NF; }, "123456789"},
      {"UF cut to two letters", [](NFeFixture& f) { f.destUF = "MGX"; },
       [](const TRegArquivo& r) { return r.DEST_UF; }, "MG"},
  };
  // Each case gets a fresh fixture, so one case's change never carries into the next.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    NFeFixture f;
    c.ajuste(f);
    EXPECT_EQ(c.campo(Ler(f)), c.esperado);
  }
}

// With an Id of exactly "NFe", nothing is removed; the prefix is dropped only from a longer Id.
TEST_F(LeitorNFeTest, KeyPrefixNeedsMoreThanThreeCharacters) {
  NFeFixture f;
  f.chave.clear();  // Id="NFe"
  EXPECT_EQ(Ler(f).CHAVE_NFE, "NFe");
}

// LerXmlNFe returns false for all of these, and no number or date is filled. Only a registered
// cancellation event sets the key and NF_CANCELADA "S" and unmarks the row. A refused
// cancellation, a correction letter, a bare NFe root and unrelated XML leave the row blank and
// marked.
TEST_F(LeitorNFeTest, DocumentsThatAreNotNotes) {
  struct Caso {
    const char* nome;
    QByteArray xml;
    QString chave;
    QString cancelada;
    bool selec;
  };
  NFeFixture bare;
  bare.semProc = true;
  const QString k = QStringLiteral("35150162013294000143550010000000011000000018");
  const Caso casos[] = {
      {"bare NFe root", bare.Xml().toUtf8(), "", "", true},
      {"cancellation registered", EventoXml(k).toUtf8(), k, "S", false},
      {"cancellation refused (155)", EventoXml(k, "110111", "155").toUtf8(), "", "", true},
      {"correction letter", EventoXml(k, "110110", "135").toUtf8(), "", "", true},
      {"other XML", "<?xml version=\"1.0\"?><config><a>1</a></config>", "", "", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Starting at true proves that the reader itself reported false.
    bool nfe = true;
    const TRegArquivo r = Ler(c.xml, &nfe);
    EXPECT_FALSE(nfe);
    EXPECT_EQ(r.CHAVE_NFE, c.chave);
    EXPECT_EQ(r.NF_CANCELADA, c.cancelada);
    EXPECT_EQ(r.SELEC, c.selec);
    EXPECT_TRUE(r.NUM_NF.isEmpty());
    EXPECT_TRUE(r.DATA_EMISSAO.isNull());
  }
}

// The same name is written in six byte forms, and every form must read as "Sao Joao". The UTF-16
// case carries a declaration that claims UTF-8, so the byte order mark must take precedence over
// the declaration. The toLatin1 cases work because every character of "São João" fits in one byte.
TEST_F(LeitorNFeTest, DecodesByByteOrderMarkThenDeclarationThenUtf8) {
  NFeFixture f;
  f.destNome = QStringLiteral("São João");
  const QString utf8Xml = f.Xml();
  QString latin1Xml = utf8Xml;
  latin1Xml.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
  QString cp1252Xml = utf8Xml;
  cp1252Xml.replace("encoding=\"UTF-8\"", "encoding=\"windows-1252\"");
  QString semDeclaracao = utf8Xml;
  semDeclaracao.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
  QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  struct Caso {
    const char* nome;
    QByteArray bytes;
  };
  const Caso casos[] = {
      {"UTF-8 without mark", utf8Xml.toUtf8()},
      {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + utf8Xml.toUtf8()},
      {"UTF-16 with mark, declaration saying UTF-8", utf16(utf8Xml)},
      {"ISO-8859-1 declared", latin1Xml.toLatin1()},
      {"windows-1252 declared", cp1252Xml.toLatin1()},
      {"no declaration", semDeclaracao.toUtf8()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(Ler(c.bytes).DEST_NOME, "Sao Joao");
  }
}

// Each input must throw a message that holds the file path and a phrase for the kind of failure,
// and must leave the row as it was. Each of the nine nested entities holds ten references to the
// one before, so l9 would expand to 10^9 copies of "lol", about 3 GB; it must be reported as badly
// formed instead. Month 13 throws, unlike the short dates in FieldRules.
TEST_F(LeitorNFeTest, FailuresNameTheFileAndNeverHang) {
  QString bomba = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE b [\n<!ENTITY l0 \"lol\">\n");
  for (int i = 1; i < 10; ++i)
    bomba += QStringLiteral("<!ENTITY l%1 \"%2\">\n").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
  bomba += QStringLiteral("]>\n<b>&l9;</b>\n");
  NFeFixture mes13;
  mes13.dhEmi = QStringLiteral("2024-13-02T10:00:00");
  struct Caso {
    const char* nome;
    QByteArray bytes;
    const char* trecho;
  };
  const Caso casos[] = {
      {"empty file", "", "vazio"},
      {"blanks only", " \r\n\t ", "vazio"},
      {"not XML", "isto não é XML", "XML mal formado"},
      {"not well-formed", "<nfeProc><NFe></nfeProc>", "XML mal formado"},
      {"entity loop", bomba.toUtf8(), "XML mal formado"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-mystery\"?><a/>", "codificação"},
      {"month 13", mes13.Xml().toUtf8(), "data de emissão"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TRegArquivo r;
    r.NOMEARQ = "doc.xml";
    const QString caminho = Arquivo("doc.xml", c.bytes);
    try {
      FLeitor.LerXmlNFe(caminho, r);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const QString msg = QString::fromUtf8(e.what());
      EXPECT_TRUE(msg.contains(caminho)) << msg.toStdString();
      EXPECT_TRUE(msg.contains(QString::fromUtf8(c.trecho))) << msg.toStdString();
    }
    EXPECT_TRUE(r.CHAVE_NFE.isEmpty());
    EXPECT_EQ(r.NOMEARQ, "doc.xml");
  }
}

// The sparse file is one byte over kTamanhoMaximoXml. Refusing it within a second shows the size
// is checked before any content is read.
TEST_F(LeitorNFeTest, MissingAndHugeFilesAreRefusedBeforeReading) {
  TRegArquivo r;
  EXPECT_THROW(FLeitor.LerXmlNFe(FDir.filePath("nao-existe.xml"), r), std::runtime_error);
  // A sparse file: large on the directory, no time spent writing it.
  const QString grande = FDir.filePath("grande.xml");
  QFile f(grande);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_TRUE(f.resize(kTamanhoMaximoXml + 1));
  f.close();
  QElapsedTimer t;
  t.start();
  try {
    FLeitor.LerXmlNFe(grande, r);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("limite"));
  }
  EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(LeitorNFeTest, EntityReferencesAreNeverExpanded) {
  // One 100 kB entity used 10,000 times would be a gigabyte once expanded.
  const QString grande = QString(100'000, QLatin1Char('A'));
  const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE nfeProc [<!ENTITY a \"%1\">]>\n"
                                     "<nfeProc><NFe><infNFe Id=\"NFe1234\"><ide><nNF>7&a;</nNF></ide></infNFe></NFe>"
                                     "<x>%2</x></nfeProc>")
                          .arg(grande, QStringLiteral("&a;").repeated(10'000));
  QElapsedTimer t;
  t.start();
  bool nfe = false;
  const TRegArquivo r = Ler(xml.toUtf8(), &nfe);
  EXPECT_TRUE(nfe);
  // The entity reference inside nNF is dropped, not expanded, so "7&a;" reads as "7", and the
  // document still counts as a note.
  EXPECT_EQ(r.NUM_NF, "7");
  EXPECT_LT(t.elapsed(), 2000);
}

// Real documents from public test fixtures.
class AmostrasReaisTest : public LeitorNFeTest {
 protected:
  // Skips rather than fails when the sample directory is absent.
  void SetUp() override {
    if (!QDir(Amostra("")).exists()) GTEST_SKIP() << "reference samples not found in " << QUARVO_REFERENCE_DIR;
  }
  // The macro is a string literal, so the path prefix is formed by literal concatenation at
  // compile time.
  static QString Amostra(const QString& nome) { return QStringLiteral(QUARVO_REFERENCE_DIR "/samples/") + nome; }
};

// Expected values for three sample notes. Amounts are raw ten-thousandths, so 3472800 is 347.28.
// The last loop requires every character of the names and address to be 126 or below, which means
// the accents were folded away.
TEST_F(AmostrasReaisTest, NotesAreReadAsTheRulesSay) {
  struct Caso {
    const char* arquivo;
    const char* chave;
    const char* numero;
    const char* serie;
    QDate emissao;
    int64_t vNF, vICMSUFDest, vFCP;  // ten-thousandths
    const char* destCnpjCpf;
    const char* destUf;
    const char* destEndereco;
    const char* emitente;
  };
  const Caso casos[] = {
      // CPF recipient with a complement.
      {"nfe/nfelib_35180834128745000152550010000474281920007498-nfe.xml",
       "35180834128745000152550010000474281920007498", "47428", "1", QDate(2018, 8, 7), 3472800, 203300, 0,
       "68161525650", "MG", "RUA DA PAZ, 1 Apto 1 - CALAFATE", "34128745000152"},
      // All of the ICMS share to the destination.
      {"nfe/nfelib_42211275277525000178550030000276771368212013-procNFe.xml",
       "42211275277525000178550030000276771368212013", "27677", "3", QDate(2021, 12, 15), 196060300, 8643400, 0,
       "35029428895", "SP", "Rua D, 165 - Itamambuca", "75277525000178"},
      // Issuer identified by CPF; no DIFAL totals at all.
      {"nfe/unimake_31260655555555555555558900999999991888888880-procNfe.xml",
       "31260655555555555555558900999999991888888880", "99999999", "890", QDate(2026, 6, 16), 29958900, 0, 0,
       "22222222222222", "MG", "AAAAAAAAAAA, 33 - AAAAAAAA", "11111111111"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.arquivo);
    TRegArquivo r;
    EXPECT_TRUE(FLeitor.LerXmlNFe(Amostra(c.arquivo), r));
    EXPECT_EQ(r.CHAVE_NFE, c.chave);
    EXPECT_EQ(r.NUM_NF, c.numero);
    EXPECT_EQ(r.SERIE_NF, c.serie);
    EXPECT_EQ(r.DATA_EMISSAO, c.emissao);
    EXPECT_EQ(r.VALOR_NOTA.Raw(), c.vNF);
    EXPECT_EQ(r.VALOR_ICMS_UF_DEST.Raw(), c.vICMSUFDest);
    EXPECT_EQ(r.VALOR_FCP.Raw(), c.vFCP);
    EXPECT_EQ(r.DEST_CNPJ_CPF, c.destCnpjCpf);
    EXPECT_EQ(r.DEST_UF, c.destUf);
    EXPECT_EQ(r.DEST_ENDERECO, c.destEndereco);
    EXPECT_EQ(r.EMITENTE_CNPJ_CPF, c.emitente);
    EXPECT_FALSE(r.DEST_NOME.isEmpty());
    for (const QString& t : {r.DEST_NOME, r.DEST_ENDERECO, r.EMITENTE_NOME})
      for (QChar ch : t) EXPECT_LE(ch.unicode(), 126) << t.toStdString();
  }
}

// Every file in the nfe folder must read. Files with "_bare" in the name must not count as notes.
// The others need a 44-character key, and that key must appear in the file name whenever the name
// holds a 44-digit run.
TEST_F(AmostrasReaisTest, EveryNoteSampleReadsAndBareRootsAreNotRecognised) {
  const QStringList arquivos = QDir(Amostra("nfe")).entryList({"*.xml"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(arquivos.isEmpty());
  for (const QString& a : arquivos) {
    SCOPED_TRACE(a.toStdString());
    TRegArquivo r;
    const bool nfe = FLeitor.LerXmlNFe(Amostra("nfe/" + a), r);
    EXPECT_EQ(nfe, !a.contains("_bare"));
    if (nfe) {
      EXPECT_EQ(r.CHAVE_NFE.size(), 44);
      EXPECT_TRUE(a.contains(r.CHAVE_NFE) || !a.contains(QRegularExpression("\\d{44}")));
      EXPECT_FALSE(r.DEST_UF.isEmpty());
    } else {
      EXPECT_TRUE(r.CHAVE_NFE.isEmpty());
    }
  }
}

// All of these return false. Only the three registered cancellations set the key, NF_CANCELADA "S"
// and an unmarked row. Correction letters and the query reply leave the row empty and marked.
TEST_F(AmostrasReaisTest, OnlyRegisteredCancellationsAreRecognised) {
  struct Caso {
    const char* arquivo;
    const char* chave;  // empty: not a cancellation
  };
  const Caso casos[] = {
      {"events/brdanfe_nfe_simples_nacional_cancellation_event.xml", "35150162013294000143550010000000011000000018"},
      {"events/brdanfe_with_three_pages_cancellation_event.xml", "35150162013294000143550010000000011000000017"},
      {"events/unimake_DERIVED_31220807400075000109550090000001391343361946_110111_01-procEventoNFe.xml",
       "31220807400075000109550090000001391343361946"},
      {"events/spedda_proccce.xml", ""},
      {"events/spedda_110110-53181011028793000173550010000066701204276800-1-procEventoNfe.xml", ""},
      {"events/brdanfe_cce.xml", ""},
      {"events/unimake_retConsSitNFe2_cancelada_hom.xml", ""},  // a query reply, not a procEventoNFe root
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.arquivo);
    TRegArquivo r;
    EXPECT_FALSE(FLeitor.LerXmlNFe(Amostra(c.arquivo), r));
    EXPECT_EQ(r.CHAVE_NFE, c.chave);
    // Testing the first character tells a cancellation case apart from an empty key.
    EXPECT_EQ(r.NF_CANCELADA, *c.chave ? "S" : "");
    EXPECT_EQ(r.SELEC, !*c.chave);
  }
}

}  // namespace
