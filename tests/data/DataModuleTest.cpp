/*
 * Tests start-up of the data module against a throwaway install: creating a missing database
 * through the isql tool, connecting to an existing one, and reporting each failure. A failure
 * reaches the user only through MostrarFalhasInicio, so each test hands DataModuleCreate's result
 * to it and then inspects what the RecordingDialogService captured. The fixture pins the clock, so
 * every log line carries the same timestamp and can be compared exactly. Tests that need an
 * existing database first run one module in its own scope, so it is destroyed before the module
 * under test opens the same files.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlQuery>

#include "QtPrinters.h"
#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "common/Clock.h"
#include "data/TdmPrinc.h"

using namespace quarvo;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

namespace {

class DataModuleTest : public ::testing::Test {
 protected:
  // Pinning the clock makes every log prefix read "2024-05-02 15:52:07", whatever order or speed
  // the steps run in.
  void SetUp() override { zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 5, 2, 15, 52, 7)); }
  // Clearing the fixed time here keeps the pinned clock from leaking into tests that expect the
  // real time.
  void TearDown() override { zelt::Clock::SetFixed(std::nullopt); }

  // Reads a whole file as raw bytes; if the file cannot be opened, the result is empty rather than
  // an error.
  QByteArray LerArquivo(const QString& nome) {
    QFile f(nome);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
};

TEST_F(DataModuleTest, MissingDatabaseIsCreatedThroughTheToolAndConnected) {
  TempInstall inst;
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);

  EXPECT_TRUE(dialogos.mensagens.empty()) << dialogos.mensagens.front().texto.toStdString();
  EXPECT_TRUE(dm.Banco().Conectado());
  EXPECT_TRUE(QFileInfo::exists(inst.Banco()));
  // The generated script is a temporary file and must be removed once the database exists.
  EXPECT_FALSE(QFileInfo::exists(inst.Dir() + "/DADOS/CreateDb.sql"));
  EXPECT_EQ(inst.LinhasLog(), QStringList({
                                  "2024-05-02 15:52:07 - Iniciando criação do banco de dados...",
                                  "2024-05-02 15:52:07 - Gerando o script de criação do banco de dados",
                                  "2024-05-02 15:52:07 - Banco de dados criado com sucesso.",
                                  "2024-05-02 15:52:07 - Conectando ao banco de dados Embedded...",
                                  "2024-05-02 15:52:07 - Conectado.",
                              }));
}

TEST_F(DataModuleTest, ExistingDatabaseOnlyConnects) {
  TempInstall inst;
  RecordingDialogService dialogos;
  { MostrarFalhasInicio(TdmPrinc(inst.Dir()).DataModuleCreate(), dialogos); }
  // Removing the log leaves only the second start's lines, proving that an existing file skips
  // every creation step.
  QFile::remove(inst.Log());

  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  EXPECT_TRUE(dm.Banco().Conectado());
  EXPECT_EQ(inst.LinhasLog(), QStringList({"2024-05-02 15:52:07 - Conectando ao banco de dados Embedded...",
                                           "2024-05-02 15:52:07 - Conectado."}));
}

TEST_F(DataModuleTest, ScriptQuotesTheDatabaseNameInEveryPlaceholder) {
  TempInstall inst;
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  dm.PrepararCaminhos();
  // GerarScriptCriacao returns the path of the file it wrote, not the text. The quote in O'Brien
  // must be doubled to O''Brien inside the SQL literal, or the statement would end early.
  const QString script = QString::fromUtf8(LerArquivo(dm.Banco().GerarScriptCriacao("/tmp/O'Brien/X.FDB")));
  EXPECT_TRUE(script.contains("CREATE DATABASE '/tmp/O''Brien/X.FDB'\n"));
  // Every occurrence of the placeholder must be replaced, whatever its letter case.
  EXPECT_FALSE(script.contains(":DATABASE_NAME", Qt::CaseInsensitive));
  EXPECT_TRUE(script.startsWith("SET SQL DIALECT 3;"));
}

TEST_F(DataModuleTest, MissingToolIsReportedWithItsPathAndTheConnectionFails) {
  TempInstall inst(/*comIsql=*/false);
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);

  const QString isql = inst.Dir() + "/isql";
  // Exactly two messages, in order: a warning naming the absent tool, then the connection error
  // that follows from it.
  ASSERT_EQ(dialogos.mensagens.size(), 2u);
  EXPECT_EQ(dialogos.mensagens[0].tipo, "aviso");
  EXPECT_EQ(dialogos.mensagens[0].texto, "Arquivo \"" + isql + "\" não localizado");
  EXPECT_EQ(dialogos.mensagens[1].tipo, "erro");
  EXPECT_TRUE(dialogos.mensagens[1].texto.startsWith("Não foi possível conectar ao banco de dados"));
  EXPECT_TRUE(
      inst.LinhasLog().contains("2024-05-02 15:52:07 - Erro: arquivo \"" + isql + "\" não localizado"));
  EXPECT_FALSE(dm.Banco().Conectado());
}

TEST_F(DataModuleTest, FailedCreationShowsTheToolOutputAndLeavesNoHalfDatabase) {
  TempInstall inst(/*comIsql=*/false);
  // A tool that creates the file and then fails, as isql does on a bad statement.
  QFile tool(inst.Dir() + "/isql");
  tool.open(QIODevice::WriteOnly);
  tool.write(
      "#!/bin/sh\ntouch \"$(dirname \"$3\")/QUARVO_GNRE.FDB\"\necho 'Statement failed, SQLSTATE = "
      "42000'\nexit 1\n");
  tool.close();
  tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  ASSERT_GE(dialogos.mensagens.size(), 1u);
  EXPECT_EQ(dialogos.mensagens[0].texto,
            "Erro ao executar o comando de criação do banco de dados: \nStatement failed, SQLSTATE = 42000");
  // The half-made file left by the failing tool must be deleted so the next start does not take it
  // for a real database.
  EXPECT_FALSE(QFileInfo::exists(inst.Banco()));
  EXPECT_FALSE(dm.Banco().Conectado());
}

TEST_F(DataModuleTest, CorruptDatabaseIsReportedAndLeftUntouched) {
  TempInstall inst;
  QDir().mkpath(inst.Dir() + "/DADOS");
  QFile f(inst.Banco());
  f.open(QIODevice::WriteOnly);
  // 8192 filler bytes are not a database; the test checks they are still byte for byte the same
  // afterwards, so a bad file is never recreated over.
  f.write(QByteArray(8192, 'x'));
  f.close();

  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  ASSERT_EQ(dialogos.Textos("erro").size(), 1);
  EXPECT_TRUE(
      dialogos.Textos("erro")[0].startsWith("Não foi possível conectar ao banco de dados \"" + inst.Banco()));
  EXPECT_EQ(LerArquivo(inst.Banco()), QByteArray(8192, 'x'));
}

TEST_F(DataModuleTest, DatabaseHeldByAnotherProgramIsReported) {
  TempInstall inst;
  RecordingDialogService dialogos;
  { MostrarFalhasInicio(TdmPrinc(inst.Dir()).DataModuleCreate(), dialogos); }

  // Another process keeps the database open (the tool waits on its input).
  QProcess outro;
  outro.start(TempInstall::IsqlDoSistema(), {"-q", inst.Banco()});
  ASSERT_TRUE(outro.waitForStarted());
  outro.write("select count(*) from PARAM;\n");
  // Waiting for output proves the other process really has the database open before the module
  // tries to connect.
  ASSERT_TRUE(outro.waitForReadyRead(10000));

  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  // Closing its input lets the other tool reach end of input and exit, releasing the database for
  // the later start.
  outro.closeWriteChannel();
  outro.waitForFinished();
  ASSERT_EQ(dialogos.Textos("erro").size(), 1);
  EXPECT_TRUE(dialogos.Textos("erro")[0].startsWith("Não foi possível conectar ao banco de dados"));
  EXPECT_FALSE(dm.Banco().Conectado());

  // Once the other program is gone, everything stored is still there.
  TdmPrinc depois(inst.Dir());
  MostrarFalhasInicio(depois.DataModuleCreate(), dialogos);
  ASSERT_TRUE(depois.Banco().Conectado());
  // The value written at creation is still readable, so the refused connection changed nothing
  // stored.
  EXPECT_EQ(depois.Parametros().Ler("WebService", "UF", ""), "MG");
}

TEST_F(DataModuleTest, UnwritableFoldersGiveClearMessages) {
  {
    TempInstall inst;
    // A plain file named DADOS blocks creating the folder of the same name.
    QFile bloqueio(inst.Dir() + "/DADOS");  // a file where the folder should be
    bloqueio.open(QIODevice::WriteOnly);
    bloqueio.close();
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    ASSERT_FALSE(dialogos.Textos("erro").isEmpty());
    EXPECT_TRUE(dialogos.Textos("erro")[0].contains("não foi possível criar a pasta"));
  }
  {
    TempInstall inst;
    QFile bloqueio(inst.Dir() + "/log");
    bloqueio.open(QIODevice::WriteOnly);
    bloqueio.close();
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    // With a file in the place of the log folder, the only error is the log one; the database
    // itself still starts.
    ASSERT_EQ(dialogos.Textos("erro").size(), 1);
    EXPECT_TRUE(dialogos.Textos("erro")[0].startsWith("Não foi possível gravar o arquivo de log"));
  }
}

TEST_F(DataModuleTest, LogLinesInCallOrderWithinOneSecond) {
  TempInstall inst;
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  dm.PrepararCaminhos();
  dm.GravarLog("primeira");
  dm.GravarLog("segunda ç");
  EXPECT_EQ(LerArquivo(inst.Log()),
            QByteArray("2024-05-02 15:52:07 - primeira\r\n2024-05-02 15:52:07 - segunda \xC3\xA7\r\n"));
}

}  // namespace
