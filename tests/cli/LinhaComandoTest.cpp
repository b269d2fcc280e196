// The command line as the real program: import counts, the notes list
// against the selection tab, lots sent to the stand-in portal and recorded,
// results queried, guides written as PDF, usage, exit codes and the lock.
#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>

#include "FixturasNFe.h"
#include "InstalacaoCli.h"
#include "ZipTeste.h"
#include "cli/AjudaCli.h"
#include "cli/DialogosCli.h"
#include "core/TravaBanco.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "gui/Startup.h"
#include "lots/SelecaoNotas.h"
#include "security/DFeSSL.h"
#include "text/Rotinas.h"

namespace quarvo::test {
namespace {

using zelt::testing::TGuiaProcessada;
using zelt::testing::TPortalGNREFalso;

const QString kCnpjFormatado = "11.222.333/0001-81";

QString Hoje() { return QDate::currentDate().toString(Qt::ISODate); }

// An NF-e of the test issuer (SP) emitted today.
NFeFixture Nota(const QString& numero, const QString& uf) {
  NFeFixture n;
  n.chave = QString("3526031122233300018155001") + numero.rightJustified(9, u'0') + "1000000011";
  n.nNF = numero;
  n.dhEmi = QDate::currentDate().toString(Qt::ISODate) + "T10:00:00-03:00";
  n.emitCNPJ = zelt::testing::kCnpj;
  n.emitNome = "EMPRESA TESTE LTDA";
  n.destUF = uf;
  n.destIE = uf == "MG" ? "0623079040081" : "";
  return n;
}

// "I2/5:<digits>" for every bar code the scanner finds in a PDF ("" without the tools).
QStringList CodigosDoPdf(const QString& pdf, const QString& pasta) {
  auto ha = [](const char* f) { return std::system((std::string("command -v ") + f + " >/dev/null").c_str()) == 0; };
  if (!ha("pdftoppm") || !ha("zbarimg")) return {""};
  const QString base = pasta + "/pagina";
  if (std::system(("pdftoppm -r 300 -png '" + pdf + "' '" + base + "'").toStdString().c_str()) != 0) return {};
  QStringList r;
  for (const QString& png : QDir(pasta).entryList({"pagina*.png"}, QDir::Files, QDir::Name)) {
    QProcess z;
    z.start("zbarimg", {"-q", "-Sdisable", "-Si25.enable", pasta + "/" + png});
    z.waitForFinished();
    r << QString::fromUtf8(z.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  return r;
}

class LinhaComandoTest : public ::testing::Test {
 protected:
  // The fixture tree: three notes to MG, one to RJ, one in the issuer's own
  // UF, one to MG cancelled by its event, and a file that is not an NF-e.
  QString GravarArvore() {
    const QString pasta = inst.Dir() + "/xml";
    Gravar(pasta + "/101.xml", Nota("101", "MG").Xml());
    Gravar(pasta + "/102.xml", Nota("102", "MG").Xml());
    Gravar(pasta + "/mes/103.xml", Nota("103", "RJ").Xml());
    Gravar(pasta + "/mes/104.xml", Nota("104", "SP").Xml());
    Gravar(pasta + "/mes/dia/105.xml", Nota("105", "MG").Xml());
    Gravar(pasta + "/mes/dia/105-canc.xml", EventoXml(Nota("105", "MG").chave));
    Gravar(pasta + "/leiame.xml", QString("<?xml version=\"1.0\"?><outro/>"));
    return pasta;
  }

  void Importar() {
    const TExecucaoCli r = inst.Executar({"importar", GravarArvore()});
    ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  }

  QStringList Filtro(const QString& ufs = {}) const {
    QStringList a{"--emitente", kCnpjFormatado, "--de", Hoje(), "--ate", Hoje()};
    if (!ufs.isEmpty()) a << "--ufs" << ufs;
    return a;
  }

  InstalacaoCli inst;
};

TEST_F(LinhaComandoTest, AjudaListaTodoComandoEVersao) {
  const TExecucaoCli ajuda = inst.Executar({"--help"});
  EXPECT_EQ(ajuda.Codigo, 0);
  for (const char* c : {"importar", "notas", "enviar", "consultar", "guias", "versao"}) {
    EXPECT_TRUE(cli::Comandos().contains(QString(c)));
    EXPECT_TRUE(ajuda.Saida.contains(QString("\n  ") + c)) << c;
  }
  for (const char* codigo : {"0  concluído", "1  recusa", "2  uso incorreto", "3  falha de ambiente"})
    EXPECT_TRUE(ajuda.Saida.contains(QString::fromUtf8(codigo))) << codigo;
  EXPECT_TRUE(ajuda.Saida.contains("--interativo"));

  const TExecucaoCli versao = inst.Executar({"versao"});
  EXPECT_EQ(versao.Codigo, 0);
  EXPECT_EQ(versao.Saida, QString("Quarvo_GNRE " QUARVO_VERSION "\n"));

  const TExecucaoCli notas = inst.Executar({"notas", "--help"});
  EXPECT_EQ(notas.Codigo, 0);
  EXPECT_TRUE(notas.Saida.startsWith("Uso: Quarvo_GNRE notas --emitente CNPJ")) << notas.Saida.toStdString();
}

// "versao --pastas" names the folders in use: beside a copy of the program,
// or, once a package's mark is there, the user's data folder, where a
// command then creates the database and the log.
TEST_F(LinhaComandoTest, VersaoPastasMostraAsPastasEmUso) {
  const TExecucaoCli portatil = inst.Executar({"versao", "--pastas"});
  EXPECT_EQ(portatil.Codigo, 0);
  EXPECT_TRUE(portatil.Saida.contains("\nPasta de dados: " + inst.Dir() + " (ao lado do programa)\n"))
      << portatil.Saida.toStdString();

  QTemporaryDir xdg;
  QFile marca(inst.Dir() + "/instalado-por-pacote");
  ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
  marca.close();
  qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
  qputenv("QUARVO_CONF_SISTEMA", (xdg.path() + "/nenhum.conf").toUtf8());
  const TExecucaoCli pacote = inst.Executar({"versao", "--pastas"});
  const TExecucaoCli importar = inst.Executar({"importar", GravarArvore(), "--json"});
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("QUARVO_CONF_SISTEMA");
  const QString dados = xdg.path() + "/quarvo-gnre";
  EXPECT_TRUE(pacote.Saida.contains("\nPasta de dados: " + dados + " (pasta de dados do usuário)\n"))
      << pacote.Saida.toStdString();
  EXPECT_TRUE(pacote.Saida.contains("\nBanco de dados: " + dados + "/DADOS/QUARVO_GNRE.FDB\n"));
  EXPECT_EQ(importar.Codigo, 0) << importar.Erros.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(importar.Saida.toUtf8()).object()["inseridas"].toInt(), 4);
  EXPECT_TRUE(QFileInfo::exists(dados + "/DADOS/QUARVO_GNRE.FDB"));
  EXPECT_TRUE(QFileInfo::exists(dados + "/log/quarvo.log"));
}

TEST_F(LinhaComandoTest, UsoIncorretoSai2ComMensagem) {
  const struct {
    QStringList args;
    const char* mensagem;
  } casos[] = {
      {{"exportar"}, "Comando desconhecido: exportar."},
      {{"notas"}, "Informe a opção --emitente."},
      {{"notas", "--emitente", "1", "--de", "2024-13-01", "--ate", "2024-01-01"}, "Data inválida em --de"},
      {{"notas", "--emitente", "1", "--de", "2024-02-01", "--ate", "2024-01-01"}, "anterior"},
      {{"notas", "--emitente", "1", "--de", "2024-01-01", "--ate", "2024-01-02", "--ufs", "MG,XX"}, "UF inválida"},
      {{"enviar", "--emitente", "1", "--de", "2024-01-01", "--ate", "2024-01-02", "--todas"}, "Opção desconhecida"},
      {{"consultar"}, "Falta o argumento LOTE."},
      {{"consultar", "abc"}, "Número de lote inválido"},
      {{"consultar", "1", "2"}, "Argumento a mais: 2."},
      {{"guias", "1"}, "Informe a opção --pdf."},
      {{"guias", "1", "--pdf"}, "A opção --pdf precisa de um valor."},
      {{"importar", "/nao/existe"}, "Diretório não localizado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const TExecucaoCli r = inst.Executar(c.args);
    EXPECT_EQ(r.Codigo, 2);
    EXPECT_TRUE(r.Erros.contains(QString::fromUtf8(c.mensagem))) << r.Erros.toStdString();
    EXPECT_TRUE(r.Saida.isEmpty());
  }
}

TEST_F(LinhaComandoTest, ImportarMostraAsContagens) {
  const QString pasta = GravarArvore();
  TExecucaoCli r = inst.Executar({"importar", pasta, "--json"});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  QJsonObject o = QJsonDocument::fromJson(r.Saida.toUtf8()).object();
  EXPECT_EQ(o["inseridas"].toInt(), 4);
  EXPECT_EQ(o["alteradas"].toInt(), 0);
  EXPECT_EQ(o["canceladas"].toInt(), 1);
  EXPECT_EQ(inst.Valor("select count(*) from NOTAS").toInt(), 4);
  EXPECT_EQ(inst.Valor("select count(*) from EMITENTE").toInt(), 1);

  // A second run finds the same notes stored: only their addresses are refreshed.
  r = inst.Executar({"importar", pasta});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  EXPECT_TRUE(r.Saida.contains("0 registros inseridos\n4 registros alterados.")) << r.Saida.toStdString();
  EXPECT_EQ(inst.Valor("select count(*) from NOTAS").toInt(), 4);

  // Only files written from --desde on are read.
  r = inst.Executar({"importar", pasta, "--desde", QDate::currentDate().addDays(1).toString(Qt::ISODate), "--json"});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  o = QJsonDocument::fromJson(r.Saida.toUtf8()).object();
  EXPECT_EQ(o["inseridas"].toInt() + o["alteradas"].toInt(), 0);
}

TEST_F(LinhaComandoTest, ImportarIgnoraArquivosIlegiveisENomeiaCadaUm) {
  const QString pasta = GravarArvore();
  const QStringList ruins = GravarArquivosRuins(pasta);
  TExecucaoCli r = inst.Executar({"importar", pasta});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  EXPECT_TRUE(r.Saida.contains("4 registros inseridos\n0 registros alterados\n7 arquivos ignorados."))
      << r.Saida.toStdString();
  for (const QString& arquivo : ruins)
    EXPECT_TRUE(r.Erros.contains("Arquivo ignorado: " + arquivo + ": "))
        << arquivo.toStdString() << r.Erros.toStdString();
  EXPECT_EQ(inst.Valor("select count(*) from NOTAS").toInt(), 4);

  r = inst.Executar({"importar", pasta, "--json"});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.Saida.toUtf8()).object();
  EXPECT_EQ(o["alteradas"].toInt(), 4);
  QStringList arquivos;
  for (const QJsonValue v : o["ignorados"].toArray()) {
    arquivos << v["arquivo"].toString();
    EXPECT_TRUE(v["motivo"].toString().contains(QFileInfo(v["arquivo"].toString()).fileName()))
        << v["motivo"].toString().toStdString();
  }
  arquivos.sort();
  QStringList esperados = ruins;
  esperados.sort();
  EXPECT_EQ(arquivos, esperados);
}

// The program killed in the middle of an import leaves a database that the
// validation tool finds clean, and importing again completes it.
TEST_F(LinhaComandoTest, ImportarInterrompidoDeixaBancoConsistenteEOutroImportarCompleta) {
  constexpr int kNotas = 4000;
  const QString pasta = inst.Dir() + "/muitas";
  for (int i = 0; i < kNotas; ++i)
    Gravar(pasta + QString("/p%1/%2.xml").arg(i / 500).arg(i), Nota(QString::number(1000 + i), "MG").Xml());
  QProcess p;
  p.setProgram(inst.Dir() + "/Quarvo_GNRE");
  p.setArguments({"importar", pasta});
  p.setWorkingDirectory(inst.Dir());
  p.start();
  ASSERT_TRUE(p.waitForStarted());
  // The database file grows as the import writes its batches (start-up
  // writes only a few pages); the kill comes once a good share is written,
  // while later batches are being written.
  const qint64 tamanhoInicial = QFileInfo(inst.Banco()).size();
  constexpr qint64 kCrescimento = 1024 * 1024;  // about half of what the whole import writes
  // waitForFinished lets QProcess see the program end; a plain sleep would spin forever.
  while (QFileInfo(inst.Banco()).size() < tamanhoInicial + kCrescimento && !p.waitForFinished(2)) {
  }
  ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
  ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
  p.waitForFinished();

  QProcess gfix;
  gfix.start("gfix", {"-v", "-full", "-user", "SYSDBA", inst.Banco()});
  ASSERT_TRUE(gfix.waitForFinished(60000));
  EXPECT_EQ(gfix.exitCode(), 0);
  // Pages the killed process had allocated for its open batch are left
  // unreferenced: the validation counts them as page warnings (space that
  // "gfix -mend" reclaims), never as errors.
  const QString validacao = QString::fromUtf8(gfix.readAllStandardOutput() + gfix.readAllStandardError());
  for (const QString& linha : validacao.split('\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(!linha.contains("Number of") || linha.contains("warnings")) << validacao.toStdString();
  const int gravadas = inst.Valor("select count(*) from NOTAS").toInt();
  std::printf("%d of %d notes stored when the import was killed\n", gravadas, kNotas);
  EXPECT_LT(gravadas, kNotas);
  // Every stored note has its issuer row.
  EXPECT_EQ(inst.Valor("select count(*) from NOTAS N where not exists (select 1 from EMITENTE E where E.ID = "
                       "N.ID_EMITENTE)")
                .toInt(),
            0);

  const TExecucaoCli r = inst.Executar({"importar", pasta, "--json"});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.Saida.toUtf8()).object();
  EXPECT_EQ(o["inseridas"].toInt(), kNotas - gravadas);
  EXPECT_EQ(o["alteradas"].toInt(), gravadas);
  EXPECT_EQ(inst.Valor("select count(*) from NOTAS").toInt(), kNotas);
  EXPECT_EQ(inst.Valor("select count(distinct CHAVE_NFE) from NOTAS").toInt(), kNotas);
}

TEST_F(LinhaComandoTest, NotasIgualAABaDeSelecao) {
  Importar();
  const struct {
    QStringList extras;
    QString ufsDaAba;  // the UFs checked on the tab for the same choice
    bool mesmaUf, processadas;
  } casos[] = {
      {{}, "MG,RJ", false, false},  // without --ufs: every UF of the notes but SP
      {{"--ufs", "mg"}, "MG", false, false},
      {{"--ufs", "RJ,MG", "--incluir-processadas"}, "MG,RJ", false, true},
      {{"--ufs", "SP", "--incluir-mesma-uf"}, "SP", true, false},
      {{"--ufs", "SP"}, "SP", false, false},  // the issuer's own UF: nothing unless asked
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.extras.join(' ').toStdString());
    const TExecucaoCli r = inst.Executar(QStringList{"notas"} + Filtro() + c.extras + QStringList{"--json"});
    ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
    QStringList daLinha;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.Saida.toUtf8()).array())
      daLinha << v["numero"].toString() + "/" + v["destUf"].toString();
    const QStringList daAba = inst.Parametros([&](TdmPrinc& dm) {
      RecordingDialogService d;
      TSelecaoNotas selecao(dm, d);
      const std::optional<int> linha = dm.Emitentes().Lista()->LocalizarCnpjCpf(zelt::testing::kCnpj);
      EXPECT_TRUE(linha && selecao.CarregarEmitente(dm.Emitentes().Lista()->Linha(*linha).Id));
      selecao.AbrirNotas(QDate::currentDate(), QDate::currentDate(), c.ufsDaAba, c.mesmaUf, c.processadas);
      QStringList l;
      for (int i = 0; i < dm.Notas().Lista()->rowCount(); ++i)
        l << dm.Notas().Lista()->Linha(i).NumeroNf + "/" + dm.Notas().Lista()->Linha(i).DestUf;
      return l;
    });
    EXPECT_EQ(daLinha, daAba);
  }
  // The table names the count as the tab does.
  const TExecucaoCli tabela = inst.Executar(QStringList{"notas"} + Filtro("MG"));
  EXPECT_TRUE(tabela.Saida.contains("Chave NF-e")) << tabela.Saida.toStdString();
  EXPECT_TRUE(tabela.Saida.endsWith("2 registros encontrados.\n")) << tabela.Saida.toStdString();
  // SP goes alone.
  EXPECT_EQ(inst.Executar(QStringList{"notas"} + Filtro("SP,MG")).Codigo, 2);
  // An issuer never imported is a refusal.
  EXPECT_EQ(inst.Executar({"notas", "--emitente", "99888777000166", "--de", Hoje(), "--ate", Hoje()}).Codigo, 1);
}

TEST_F(LinhaComandoTest, EnviarRegistraLoteEResultadoEGuiasGravaOPdf) {
  Importar();
  inst.Portal->DefinirRecibo(100, "Lote recebido com Sucesso", "2600000000077");
  inst.Portal->DefinirGuias({{"0", "2026000000000017", "0000010101"}, {"0", "2026000000000025", "0000010201"}});
  const TExecucaoCli r = inst.Executar(QStringList{"enviar"} + Filtro("MG"));
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString() << r.Saida.toStdString();
  const int id = inst.Valor("select ID from LOTE_ENVIO").toInt();
  EXPECT_EQ(inst.Valor("select count(*) from LOTE_ENVIO").toInt(), 1);
  EXPECT_EQ(inst.Valor("select NUM_RECIBO || '/' || COD_ENVIO || '/' || STATUS from LOTE_ENVIO").toString(),
            "2600000000077/100/1");
  EXPECT_EQ(inst.Valor(QString("select COD_RETORNO from LOTE_ENVIO_RET where ID = %1").arg(id)).toString(), "402");
  for (const char* numero : {"101", "102"})
    EXPECT_EQ(inst.Valor(QString("select SITUACAO_GUIA || ':' || ID_LOTE from NOTAS where NUMERO_NF = '%1'")
                             .arg(numero)).toString(),
              QString("0:%1").arg(id)) << numero;
  EXPECT_EQ(inst.Valor("select count(*) from NOTAS where SITUACAO_GUIA is not null").toInt(), 2);
  EXPECT_TRUE(r.Saida.contains(QString("Lote %1: recibo 2600000000077").arg(id))) << r.Saida.toStdString();
  EXPECT_TRUE(r.Saida.contains("Resultado: 402")) << r.Saida.toStdString();
  EXPECT_TRUE(r.Saida.contains("0-Processada com sucesso")) << r.Saida.toStdString();
  EXPECT_EQ(inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 1u);
  // The log file holds the engine's lines, as with the window.
  EXPECT_FALSE(inst.LinhasLog().filter("Recibo: 2600000000077").isEmpty());

  const QString pdf = inst.Dir() + "/saida/guias.pdf";
  const TExecucaoCli g = inst.Executar({"guias", QString::number(id), "--pdf", pdf});
  ASSERT_EQ(g.Codigo, 0) << g.Erros.toStdString();
  EXPECT_EQ(g.Saida, pdf + "\n");
  ASSERT_TRUE(QFile::exists(pdf));
  const QStringList codigos = CodigosDoPdf(pdf, inst.Dir() + "/saida");
  if (codigos == QStringList{""}) GTEST_SKIP() << "pdftoppm ou zbarimg ausente";
  EXPECT_TRUE(codigos.contains("I2/5:2026000000000017" + QString(28, '2'))) << codigos.join(' ').toStdString();
  EXPECT_TRUE(codigos.contains("I2/5:2026000000000025" + QString(28, '2'))) << codigos.join(' ').toStdString();
}

TEST_F(LinhaComandoTest, LoteEmProcessamentoEConsultarDepois) {
  Importar();
  inst.Portal->DefinirRecibo(100, "Lote recebido com Sucesso", "2600000000088");
  inst.Portal->DefinirResultados({401});
  inst.Portal->DefinirGuias({{"0", "2026000000000017", "0000010101"}, {"1", "", "0000010201"}});
  TExecucaoCli r = inst.Executar(QStringList{"enviar", "--json"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 1) << r.Erros.toStdString();
  const QJsonArray lotes = QJsonDocument::fromJson(r.Saida.toUtf8()).array();
  ASSERT_EQ(lotes.size(), 1) << r.Saida.toStdString();
  const int id = lotes[0]["id"].toInt();
  EXPECT_EQ(lotes[0]["recibo"].toString(), "2600000000088");
  EXPECT_EQ(lotes[0]["codRetorno"].toString(), "401");
  EXPECT_TRUE(r.Erros.contains("ainda está em processamento")) << r.Erros.toStdString();
  EXPECT_TRUE(inst.Valor("select count(*) from NOTAS where SITUACAO_GUIA is not null").toInt() == 0);

  // Later the portal has it: one guide processed, one refused.
  inst.Portal->DefinirResultados({402});
  r = inst.Executar({"consultar", QString::number(id)});
  EXPECT_EQ(r.Codigo, 1) << r.Erros.toStdString();
  EXPECT_EQ(inst.Valor(QString("select COD_RETORNO from LOTE_ENVIO_RET where ID = %1").arg(id)).toString(), "402");
  EXPECT_EQ(inst.Valor("select SITUACAO_GUIA from NOTAS where NUMERO_NF = '101'").toString(), "0");
  EXPECT_EQ(inst.Valor("select SITUACAO_GUIA from NOTAS where NUMERO_NF = '102'").toString(), "1");
  EXPECT_TRUE(r.Saida.contains("1-Invalidada pelo Portal")) << r.Saida.toStdString();

  // Only the processed guide is written.
  const QString pdf = inst.Dir() + "/g.pdf";
  EXPECT_EQ(inst.Executar({"guias", QString::number(id), "--pdf", pdf}).Codigo, 0);
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(inst.Executar({"consultar", "999"}).Codigo, 1);
  EXPECT_EQ(inst.Executar({"guias", "999", "--pdf", pdf}).Codigo, 1);
}

TEST_F(LinhaComandoTest, LoteRecusadoSai1SemRegistro) {
  Importar();
  inst.Portal->DefinirRecibo(104, "Lote rejeitado pelo portal", "");
  const TExecucaoCli r = inst.Executar(QStringList{"enviar"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 1) << r.Erros.toStdString();
  EXPECT_TRUE(r.Erros.contains("*** ERRRO ***")) << r.Erros.toStdString();
  EXPECT_TRUE(r.Saida.contains("Lote 1 de 1 não enviado.")) << r.Saida.toStdString();
  EXPECT_EQ(inst.Valor("select count(*) from LOTE_ENVIO").toInt(), 0);
}

TEST_F(LinhaComandoTest, FalhasDeAmbienteSaem3) {
  Importar();
  // No certificate: the engine fails before the portal answers.
  inst.Parametros([](TdmPrinc& dm) { dm.Parametros().Gravar("Certificado", "Caminho", "/nao/existe.pfx"); });
  TExecucaoCli r = inst.Executar(QStringList{"enviar"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 3) << r.Erros.toStdString();
  EXPECT_EQ(inst.Portal->QuantidadeRecebida(), 0u);

  // The portal is gone: no network.
  inst.Parametros([&](TdmPrinc& dm) { dm.Parametros().Gravar("Certificado", "Caminho", inst.Pfx); });
  inst.Portal.reset();
  r = inst.Executar(QStringList{"enviar"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 3) << r.Erros.toStdString();
  EXPECT_EQ(inst.Valor("select count(*) from LOTE_ENVIO").toInt(), 0);
}

TEST_F(LinhaComandoTest, SegundaInstanciaRecusada) {
  Importar();
  {
    TTravaBanco outra(inst.Dir());
    ASSERT_TRUE(outra.Obtida());
    const TExecucaoCli r = inst.Executar(QStringList{"notas"} + Filtro("MG"));
    EXPECT_EQ(r.Codigo, 3);
    EXPECT_TRUE(r.Erros.contains("O banco de dados já está em uso por outro processo do Gerador de GNRE"))
        << r.Erros.toStdString();

    // The window is refused alike, before it touches the database.
    RecordingDialogService dialogos;
    TInicio inicio = Iniciar(inst.Dir(), dialogos);
    EXPECT_FALSE(inicio.janela);
    EXPECT_FALSE(inicio.dm);
    EXPECT_EQ(inicio.codigoSaida, 1);
    ASSERT_EQ(dialogos.Textos("erro").size(), 1);
    EXPECT_TRUE(dialogos.Textos("erro")[0].startsWith("O banco de dados já está em uso"));
  }
  // Released: the next command runs.
  EXPECT_EQ(inst.Executar(QStringList{"notas"} + Filtro("MG")).Codigo, 0);
}

TEST_F(LinhaComandoTest, PerguntaSemRespostaNaoEspera) {
  // The support password is the window's only question with text input:
  // the command line answers it from the option or refuses at once.
  cli::TDialogosCli recusa({});
  EXPECT_FALSE(recusa.PedirSenha("Senha", "Senha Quarvo"));
  EXPECT_FALSE(recusa.Confirmar("Continuar?"));
  EXPECT_EQ(recusa.Recusadas().size(), 2);
  cli::TRespostasCli respostas;
  respostas.ConfirmarTudo = true;
  respostas.SenhaSuporte = "abc";
  respostas.Pin = "1234";
  cli::TDialogosCli opcoes(respostas);
  EXPECT_TRUE(opcoes.Confirmar("Continuar?"));
  EXPECT_EQ(opcoes.PedirSenha("Senha", "Senha Quarvo").value_or(""), "abc");
  zelt::TPedidoPIN pedido;
  EXPECT_EQ(opcoes.PedirPIN(pedido).value_or(""), "1234");
  pedido.PINErradoAntes = true;  // never offered twice to the token
  EXPECT_FALSE(opcoes.PedirPIN(pedido));
  EXPECT_TRUE(opcoes.Recusadas().size() == 1);
}

}  // namespace
}  // namespace quarvo::test

namespace quarvo::test {
namespace {

// A DARE reply item as the service writes it.
std::string ItemDare(const std::string& controle) {
  return R"({"numeroControleDarePrincipal":")" + controle +
         R"(","codigoBarra44":"85810000000160001851124059000208373920241101","codigoBarra48":"858100000005160001851128405900020837739202411044","dataVencimento":"2024-03-15T00:00:00","valorTotal":12.60})";
}

TEST_F(LinhaComandoTest, EnviarSPEmiteDareEGuiasGravaOsPdfs) {
  // An issuer in MG selling to SP: those notes go to the DARE service.
  const QString pasta = inst.Dir() + "/xml-sp";
  for (const char* numero : {"201", "202"}) {
    NFeFixture n = Nota(numero, "SP");
    n.emitUF = "MG";
    n.emitCMun = "3106200";
    Gravar(pasta + "/" + numero + ".xml", n.Xml());
  }
  ASSERT_EQ(inst.Executar({"importar", pasta}).Codigo, 0);

  teste::TCertificadoTeste cert = InstalacaoCli::Pki().Pki.EmitirServidor();
  teste::TRespostaTeste resposta;
  resposta.Corpo = R"({"itensParaGeracao":[)" + ItemDare("240590002083731") + "," + ItemDare("240590002083732") +
                   R"(],"erro":{"estaOk":true,"mensagens":[]},"zipDownload":")" +
                   teste::ZipBase64({{"DocumentoDare_1.pdf", "%PDF-a"}, {"DocumentoDare_2.pdf", "%PDF-b"}})
                       .toStdString() +
                   "\"}";
  teste::TServidorTeste dare(teste::TOpcoesServidor{true, cert.CadeiaPem, cert.ChavePem, ""},
                             [&](const teste::TRequisicaoRecebida&) { return resposta; });
  inst.Parametros([&](TdmPrinc& dm) {
    dm.Parametros().Gravar("Servicos", "UrlDareHomologacao", QString::fromStdString(dare.Url("/dare-icms")));
  });

  TExecucaoCli r = inst.Executar(QStringList{"enviar", "--json"} + Filtro("SP"));
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  const QJsonArray lotes = QJsonDocument::fromJson(r.Saida.toUtf8()).array();
  ASSERT_EQ(lotes.size(), 1) << r.Saida.toStdString();
  EXPECT_EQ(lotes[0]["tipo"].toString(), "DARE-SP");
  EXPECT_EQ(lotes[0]["guias"].toArray().size(), 2);
  const int id = lotes[0]["id"].toInt();
  EXPECT_EQ(inst.Valor("select COD_ENVIO from LOTE_ENVIO").toString(), "DARE-SP");
  EXPECT_EQ(inst.Valor(QString("select count(*) from NOTAS where SITUACAO_GUIA = '0' and ID_LOTE = %1").arg(id)).toInt(),
            2);
  EXPECT_EQ(inst.Portal->QuantidadeRecebida(), 0u);  // the GNRE portal is never called for SP

  // "consultar" shows what is recorded; "guias" writes the lot's PDFs, numbered.
  r = inst.Executar({"consultar", QString::number(id)});
  EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  EXPECT_TRUE(r.Saida.contains("DARE-SP")) << r.Saida.toStdString();
  const QString pdf = inst.Dir() + "/dare.pdf";
  r = inst.Executar({"guias", QString::number(id), "--pdf", pdf});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  EXPECT_EQ(r.Saida, inst.Dir() + "/dare_1.pdf\n" + inst.Dir() + "/dare_2.pdf\n");
  QFile segundo(inst.Dir() + "/dare_2.pdf");
  ASSERT_TRUE(segundo.open(QIODevice::ReadOnly));
  EXPECT_EQ(segundo.readAll(), "%PDF-b");
}

TEST_F(LinhaComandoTest, MaisDe50NotasVaoEmLotesDe50) {
  const QString pasta = inst.Dir() + "/xml-muitas";
  for (int i = 0; i < 51; ++i) Gravar(pasta + QString("/%1.xml").arg(300 + i), Nota(QString::number(300 + i), "MG").Xml());
  ASSERT_EQ(inst.Executar({"importar", pasta}).Codigo, 0);
  // The stand-in portal answers every lot alike; what matters is what it received.
  inst.Portal->DefinirRecibo(100, "Lote recebido com Sucesso", "2600000000101");
  inst.Portal->DefinirResultados({402});
  const TExecucaoCli r = inst.Executar(QStringList{"enviar", "--json"} + Filtro("MG"));
  const auto recebidas = inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao);
  ASSERT_EQ(recebidas.size(), 2u) << r.Erros.toStdString();
  // Opening and closing tag of each guide's identifier, whatever the layout.
  auto guias = [](const std::string& corpo) {
    int n = 0;
    for (std::size_t p = corpo.find("identificadorGuia"); p != std::string::npos;
         p = corpo.find("identificadorGuia", p + 1))
      ++n;
    return n / 2;
  };
  EXPECT_EQ(guias(recebidas[0].Corpo), 50);
  EXPECT_EQ(guias(recebidas[1].Corpo), 1);
  EXPECT_EQ(QJsonDocument::fromJson(r.Saida.toUtf8()).array().size(), 2) << r.Saida.toStdString();
}

// ---- a lot that may have reached the portal is never resent silently ----

// The notes as "notas --json" lists them.
QJsonArray NotasJson(const InstalacaoCli& inst, const QStringList& filtro) {
  const TExecucaoCli r = inst.Executar(QStringList{"notas", "--json"} + filtro);
  EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  return QJsonDocument::fromJson(r.Saida.toUtf8()).array();
}

TEST_F(LinhaComandoTest, EnvioSemRespostaFicaForaAteOUsuarioPedir) {
  Importar();
  inst.Parametros([](TdmPrinc& dm) { dm.Parametros().Gravar("WebService", "TimeOut", 1000); });
  inst.Portal->DefinirTempoRecepcao(4000);  // takes the lot, then stalls
  TExecucaoCli r = inst.Executar(QStringList{"enviar"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 3) << r.Erros.toStdString();
  ASSERT_EQ(inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 1u);
  EXPECT_EQ(inst.Valor("select ESTADO from ENVIO_TENTATIVA").toString(), "em-duvida");
  const QJsonArray notas = NotasJson(inst, Filtro("MG"));
  ASSERT_FALSE(notas.isEmpty());
  for (const QJsonValue& n : notas) {
    const QJsonObject envio = n.toObject()["envioSemResposta"].toObject();
    EXPECT_EQ(envio["estado"].toString(), "em-duvida") << n.toObject()["numero"].toString().toStdString();
    EXPECT_FALSE(envio["dataHora"].toString().isEmpty());
  }

  // Without the option nothing is posted, the notes are named and the exit is a refusal.
  inst.Portal->DefinirTempoRecepcao(0);
  r = inst.Executar(QStringList{"enviar"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 1) << r.Erros.toStdString();
  EXPECT_EQ(inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 1u);
  EXPECT_TRUE(r.Erros.contains("Nota 101 série 1 (MG) deixada fora do lote: envio sem resposta em "))
      << r.Erros.toStdString();
  EXPECT_TRUE(r.Erros.contains("--reenviar-sem-resposta")) << r.Erros.toStdString();

  // With it, the lot goes and the notes are no longer held back.
  r = inst.Executar(QStringList{"enviar", "--reenviar-sem-resposta"} + Filtro("MG"));
  EXPECT_EQ(inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 2u) << r.Erros.toStdString();
  EXPECT_EQ(inst.Valor("select count(*) from LOTE_ENVIO").toInt(), 1);
  for (const QJsonValue& n : NotasJson(inst, Filtro("MG")))
    EXPECT_TRUE(n.toObject()["envioSemResposta"].isNull());
}

TEST_F(LinhaComandoTest, ProgramaMortoDuranteOEnvioDeixaAsNotasEmDuvida) {
  Importar();
  inst.Parametros([](TdmPrinc& dm) { dm.Parametros().Gravar("WebService", "TimeOut", 60000); });
  inst.Portal->DefinirTempoRecepcao(8000);  // the portal holds its reply
  QProcess p;
  p.setProgram(inst.Dir() + "/Quarvo_GNRE");
  p.setArguments(QStringList{"enviar"} + Filtro("MG"));
  p.setWorkingDirectory(inst.Dir());
  p.start();
  ASSERT_TRUE(p.waitForStarted());
  for (int i = 0; i < 600 && inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).empty(); ++i)
    QThread::msleep(100);
  ASSERT_EQ(inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 1u);
  p.kill();  // SIGKILL: no chance to record anything
  p.waitForFinished();

  const QJsonArray notas = NotasJson(inst, Filtro("MG"));
  ASSERT_FALSE(notas.isEmpty());
  for (const QJsonValue& n : notas)
    EXPECT_EQ(n.toObject()["envioSemResposta"].toObject()["estado"].toString(), "em-duvida");

  // "tentativas" lists it; once the user says it never reached the portal, the notes are free.
  TExecucaoCli r = inst.Executar({"tentativas", "--json"});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  const QJsonArray tentativas = QJsonDocument::fromJson(r.Saida.toUtf8()).array();
  ASSERT_EQ(tentativas.size(), 1);
  const int id = tentativas[0].toObject()["id"].toInt();
  EXPECT_EQ(tentativas[0].toObject()["notas"].toArray().size(), notas.size());
  r = inst.Executar({"tentativas", "--nao-chegou", QString::number(id)});
  EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  for (const QJsonValue& n : NotasJson(inst, Filtro("MG")))
    EXPECT_TRUE(n.toObject()["envioSemResposta"].isNull());
  EXPECT_EQ(inst.Executar({"tentativas", "--nao-chegou", QString::number(id)}).Codigo, 1);
}

// "regras" fetches and compares the UFs' rules; "enviar" leaves out the guides that break them.
TEST_F(LinhaComandoTest, RegrasComparaComATabelaEEnviarDeixaForaAsGuiasForaDasRegras) {
  Importar();
  // MG lists a document type other than the program's (10): a difference, and no MG guide can go.
  zelt::testing::TReceitaConfigFalsa outroTipo;
  outroTipo.TiposDocOrigem = {22};
  inst.Portal->DefinirConfigUF("MG", {450, {outroTipo}, {}, 0});
  TExecucaoCli r = inst.Executar({"regras", "--atualizar", "--ufs", "MG", "--json"});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  const QJsonArray regras = QJsonDocument::fromJson(r.Saida.toUtf8()).array();
  ASSERT_EQ(regras.size(), 1) << r.Saida.toStdString();
  EXPECT_EQ(regras[0]["uf"].toString(), "MG");
  EXPECT_EQ(regras[0]["receita"].toInt(), 100102);
  EXPECT_EQ(regras[0]["estado"]["receita"]["tiposDocumentoOrigem"].toArray(), QJsonArray({22}));
  EXPECT_EQ(regras[0]["programa"]["tipoDocumentoOrigem"].toInt(), 10);
  ASSERT_EQ(regras[0]["divergencias"].toArray().size(), 1);
  EXPECT_TRUE(regras[0]["divergencias"][0].toString().contains("tipo de documento de origem 10"));

  r = inst.Executar(QStringList{"enviar"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 1) << r.Erros.toStdString();
  EXPECT_TRUE(
      r.Erros.contains("Nota 101, série 1, UF MG - tipo do documento de origem: encontrado 10; a UF espera "
                       "o código 22."))
      << r.Erros.toStdString();
  EXPECT_TRUE(inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).empty());

  // One MG guide per lot: the second stays out, the first goes once the user says yes.
  inst.Portal->DefinirConfigUF("MG", {450, {zelt::testing::TReceitaConfigFalsa{}}, {}, 1});
  ASSERT_EQ(inst.Executar({"regras", "--atualizar"}).Codigo, 0);
  r = inst.Executar(QStringList{"enviar"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 1) << r.Erros.toStdString();
  EXPECT_TRUE(r.Erros.contains("--sim")) << r.Erros.toStdString();
  EXPECT_TRUE(inst.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).empty());
  inst.Portal->DefinirGuias({{"0", "2026000000000017", "0000010101"}});
  r = inst.Executar(QStringList{"enviar", "--sim", "--json"} + Filtro("MG"));
  EXPECT_EQ(r.Codigo, 1) << r.Erros.toStdString();
  const QJsonArray lotes = QJsonDocument::fromJson(r.Saida.toUtf8()).array();
  ASSERT_EQ(lotes.size(), 1) << r.Saida.toStdString();
  ASSERT_EQ(lotes[0]["notasForaDasRegras"].toArray().size(), 1);
  EXPECT_EQ(lotes[0]["notasForaDasRegras"][0]["numero"].toString(), "102");
  EXPECT_EQ(inst.Valor("select SITUACAO_GUIA from NOTAS where NUMERO_NF = '101'").toString(), "0");
  EXPECT_TRUE(inst.Valor("select SITUACAO_GUIA from NOTAS where NUMERO_NF = '102'").isNull());

  // A failed fetch keeps the copy, says how old it is, and exits 3.
  inst.Portal->DefinirFalhaConfigUF("MG");
  r = inst.Executar({"regras", "--atualizar", "--ufs", "mg"});
  EXPECT_EQ(r.Codigo, 3) << r.Erros.toStdString();
  EXPECT_TRUE(r.Erros.contains("usada a cópia guardada de")) << r.Erros.toStdString();
  EXPECT_TRUE(r.Saida.contains("MG ")) << r.Saida.toStdString();
  EXPECT_EQ(inst.Executar({"regras", "--ufs", "XX"}).Codigo, 2);
}

}  // namespace
}  // namespace quarvo::test
