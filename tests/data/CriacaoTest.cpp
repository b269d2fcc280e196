/*
 * Start-up creation of the database is tested with a real isql. A tool killed after running part
 * of the creation script leaves no database file behind, and the next start with the real tool
 * removes a leftover ".tmp" and creates a complete database. A database file holding only some of
 * the tables is refused with a message that names every missing table, and the file is kept.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlQuery>

#include "QtPrinters.h"
#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "data/TdmPrinc.h"

using namespace quarvo;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

namespace {

// A stand-in tool that runs the real one on the script up to the end of the
// first table, then dies as a killed process would.
void InstalarFerramentaQueMorre(const TempInstall& inst) {
  // The tool is written into the installation, which was made without one, so the data module runs
  // this script when it creates the database.
  QFile tool(inst.Dir() + "/isql");
  tool.open(QIODevice::WriteOnly);
  // The sed cuts the script given as third argument from the EMITENTE_UF table to its end, so only
  // the earlier tables are created and committed; kill -9 of the shell itself then ends it as a
  // killed process.
  tool.write(QString("#!/bin/sh\n"
                     "sed '/^CREATE TABLE EMITENTE_UF/,$d' \"$3\" > \"$3.parte\"\n"
                     "echo 'COMMIT;' >> \"$3.parte\"\n"
                     "\"%1\" -q -i \"$3.parte\"\n"
                     "kill -9 $$\n")
                 .arg(TempInstall::IsqlDoSistema())
                 .toUtf8());
  tool.close();
  // Owner-only execute bit, so the data module can start the file as a program.
  tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(CriacaoTest, ToolDyingHalfwayLeavesNoDatabaseAndTheNextStartCreatesOne) {
  TempInstall inst(/*comIsql=*/false);
  InstalarFerramentaQueMorre(inst);
  {
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    EXPECT_FALSE(dm.Banco().Conectado());
    ASSERT_FALSE(dialogos.Textos("erro").isEmpty());
    EXPECT_TRUE(
        dialogos.Textos("erro")[0].startsWith("Erro ao executar o comando de criação do banco de dados: \n"));
  }
  // With the data module gone, no database file is left at the final path.
  EXPECT_FALSE(QFileInfo::exists(inst.Banco()));

  // A leftover of a start killed while creating is removed, not used.
  QFile sobra(inst.Banco() + ".tmp");
  sobra.open(QIODevice::WriteOnly);
  sobra.write("meio");
  sobra.close();
  // The real tool replaces the dying one, so this start can create the database.
  QFile::remove(inst.Dir() + "/isql");
  QFile::link(TempInstall::IsqlDoSistema(), inst.Dir() + "/isql");

  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  EXPECT_TRUE(dialogos.mensagens.empty()) << dialogos.mensagens.front().texto.toStdString();
  ASSERT_TRUE(dm.Banco().Conectado());
  EXPECT_TRUE(dm.Banco().TabelasFaltando().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(inst.Banco() + ".tmp"));
  // The new database answers MG for WebService/UF, not the empty fallback passed to Ler.
  EXPECT_EQ(dm.Parametros().Ler("WebService", "UF", ""), "MG");
}

TEST(CriacaoTest, DatabaseMissingTablesIsReportedByName) {
  TempInstall inst;
  QDir().mkpath(inst.Dir() + "/DADOS");
  // A database with only EMITENTE is made by hand, so every other expected table is missing.
  QProcess isql;
  isql.start(TempInstall::IsqlDoSistema(), {"-q"});
  ASSERT_TRUE(isql.waitForStarted());
  isql.write(QString("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                     "CREATE TABLE EMITENTE (ID INTEGER NOT NULL);\nCOMMIT;\n")
                 .arg(inst.Banco())
                 .toUtf8());
  isql.closeWriteChannel();
  ASSERT_TRUE(isql.waitForFinished());
  ASSERT_TRUE(QFileInfo::exists(inst.Banco()));

  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  EXPECT_FALSE(dm.Banco().Conectado());
  ASSERT_EQ(dialogos.Textos("erro").size(), 1);
  const QString msg = dialogos.Textos("erro")[0];
  // The missing tables come in alphabetical order, joined by commas.
  EXPECT_TRUE(
      msg.startsWith("O banco de dados \"" + inst.Banco() +
                     "\" está incompleto: faltam as tabelas "
                     "EMITENTE_UF, LOTE_ENVIO, LOTE_ENVIO_ITENS, LOTE_ENVIO_RET, LOTE_ENVIO_RET_PDF, NOTAS, "
                     "NOTAS_TIPO, PARAM."))
      << msg.toStdString();
  EXPECT_TRUE(msg.contains("remova o arquivo"));
  // No "Conectado." in the log means the connection was never reported as made.
  EXPECT_FALSE(inst.LinhasLog().join("\n").contains("Conectado."));
  EXPECT_TRUE(QFileInfo::exists(inst.Banco()));  // left for the user to deal with
}

}  // namespace
