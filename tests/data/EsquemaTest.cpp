// Schema versions: a database made by the first release (the creation script
// alone, no version) is upgraded in place at start-up and keeps its rows; a
// database newer than the program is refused and left untouched.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "data/BancoDados.h"
#include "data/EsquemaBanco.h"
#include "data/TdmPrinc.h"

using namespace quarvo;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

namespace {

// The database as the first release made it: its creation script run by the tool, then some rows.
void CriarBancoDaPrimeiraVersao(const TempInstall& inst) {
  QDir().mkpath(inst.Dir() + "/DADOS");
  QString script = TBancoDados::ScriptCriacao();
  // Replaces the placeholder with the install's database path in single quotes, matching every
  // letter case, as the first release's script expected.
  script.replace(":DATABASE_NAME", "'" + inst.Banco() + "'", Qt::CaseInsensitive);
  script +=
      "\nINSERT INTO EMITENTE (ID, NOME, CNPJ_CPF, INSC_ESTADUAL, UF) "
      "VALUES (1, 'EMPRESA', '11222333000181', '123456', 'SP');\n"
      "INSERT INTO NOTAS (ID, CHAVE_NFE, EMITENTE_CNPJ_CPF, VALOR_NOTA, DEST_CNPJ_CPF, VALOR_ICMS_UF_DEST, "
      "VALOR_FCP, "
      "ID_NOTAS_TIPO, ID_EMITENTE, NUMERO_NF, SERIE_NF, DEST_UF) VALUES (1, "
      "'35260311222333000181550010000001231000000011', '11222333000181', 1000, '04252011000110', 12.34, "
      "2.46, 1, 1, "
      "'123', '1', 'MG');\n"
      "INSERT INTO LOTE_ENVIO (ID, DATA, AMBIENTE, COD_ENVIO, NUM_RECIBO, STATUS) "
      "VALUES (1, CURRENT_TIMESTAMP, '2', '100', '2600000000001', 0);\n"
      "COMMIT;\n";
  const QString arquivo = inst.Dir() + "/v1.sql";
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(script.toLocal8Bit());
  f.close();
  QProcess isql;
  // Merging stderr into stdout means a failing run reports the tool's error text through the
  // assertion message below.
  isql.setProcessChannelMode(QProcess::MergedChannels);
  isql.start(TempInstall::IsqlDoSistema(), {"-q", "-i", arquivo});
  // A run that has not finished within 60 seconds fails the test instead of hanging.
  ASSERT_TRUE(isql.waitForFinished(60000));
  ASSERT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString();
}

// Counts the rows of a table; -1 means the query returned no row, for example because the table
// does not exist.
int Contar(const TdmPrinc& dm, const QString& tabela) {
  QSqlQuery q(dm.Banco().ConexaoAtiva());
  q.exec("select count(*) from " + tabela);
  return q.next() ? q.value(0).toInt() : -1;
}

TEST(EsquemaTest, BancoDaPrimeiraVersaoEAtualizadoGuardaAsLinhasEAbre) {
  TempInstall inst;
  CriarBancoDaPrimeiraVersao(inst);
  int parametros = 0;
  {
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    ASSERT_TRUE(dm.Banco().Conectado())
        << (dialogos.mensagens.empty() ? "" : dialogos.mensagens.front().texto.toStdString());
    EXPECT_TRUE(dialogos.mensagens.empty());
    // After the upgrade, the stored schema number must equal the program's, and no table the
    // program expects may be missing.
    EXPECT_EQ(TEsquemaBanco::VersaoBanco(dm.Banco().ConexaoAtiva()), TEsquemaBanco::VersaoPrograma());
    EXPECT_TRUE(dm.Banco().TabelasFaltando().isEmpty());
    EXPECT_EQ(Contar(dm, "EMITENTE"), 1);
    EXPECT_EQ(Contar(dm, "NOTAS"), 1);
    EXPECT_EQ(Contar(dm, "LOTE_ENVIO"), 1);
    // A table added by a later schema exists after the upgrade but starts empty, so 0 here rather
    // than -1.
    EXPECT_EQ(Contar(dm, "ENVIO_TENTATIVA"), 0);
    // The row count is kept to check that a second start seeds no parameters again.
    parametros = Contar(dm, "PARAM");
    EXPECT_GT(parametros, 0);
  }
  // The upgrade runs in one pass and logs its start once, from schema 1 to the current one.
  EXPECT_TRUE(inst.LinhasLog().filter("Atualizando o banco de dados do esquema 1 para o esquema").size() ==
              1);

  // A second start finds nothing to do.
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  ASSERT_TRUE(dm.Banco().Conectado());
  EXPECT_EQ(Contar(dm, "PARAM"), parametros);
  // Still one upgrade line in the whole log, so the second start performed no upgrade.
  EXPECT_EQ(inst.LinhasLog().filter("Atualizando o banco de dados").size(), 1);
}

TEST(EsquemaTest, BancoMaisNovoQueOProgramaERecusadoEFicaComoEstava) {
  TempInstall inst;
  {
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    ASSERT_TRUE(dm.Banco().Conectado());
    QSqlQuery q(dm.Banco().ConexaoAtiva());
    // Marking the database as schema 99, newer than any the program knows, must make the next
    // start refuse it.
    ASSERT_TRUE(q.exec("update VERSAO_ESQUEMA set VERSAO = 99"));
  }
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  EXPECT_FALSE(dm.Banco().Conectado());
  ASSERT_EQ(dialogos.Textos("erro").size(), 1);
  EXPECT_TRUE(dialogos.Textos("erro").first().contains("versão mais nova do programa (esquema 99"))
      << dialogos.Textos("erro").first().toStdString();
  // The refused file is still present, not deleted or recreated.
  EXPECT_TRUE(QFileInfo::exists(inst.Banco()));
}

TEST(EsquemaTest, NotasEEmitentesRepetidosDeUmBancoAntigoSaoUnidosEAChaveFicaUnica) {
  TempInstall inst;
  {
    // A database of schema 2: no unique key, two rows of one NF-e, an
    // attempt in doubt holding the row that goes.
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    ASSERT_TRUE(dm.Banco().Conectado());
    QSqlQuery q(dm.Banco().ConexaoAtiva());
    // Turns a freshly made database back into schema 2: drops the unique keys, the reservation
    // column, the connection column and REGRAS_UF, then lowers the stored version. Each statement
    // must succeed, or the later checks would test the wrong starting state.
    for (const char* sql :
         {"ALTER TABLE EMITENTE DROP CONSTRAINT UQ_EMITENTE_CNPJ_CPF",
          "ALTER TABLE NOTAS DROP CONSTRAINT UQ_NOTAS_CHAVE",
          "ALTER TABLE ENVIO_TENTATIVA_NOTA DROP CONSTRAINT UQ_ENVIO_NOTA_RESERVADA",
          "ALTER TABLE ENVIO_TENTATIVA_NOTA DROP NOTA_RESERVADA", "ALTER TABLE ENVIO_TENTATIVA DROP CONEXAO",
          "DROP TABLE REGRAS_UF", "update VERSAO_ESQUEMA set VERSAO = 2"})
      ASSERT_TRUE(q.exec(sql)) << sql << q.lastError().text().toStdString();
    const QString nota =
        "INSERT INTO NOTAS (ID, CHAVE_NFE, EMITENTE_CNPJ_CPF, VALOR_NOTA, DEST_CNPJ_CPF, VALOR_ICMS_UF_DEST, "
        "VALOR_FCP, ID_NOTAS_TIPO, ID_EMITENTE, NUMERO_NF, SERIE_NF, DEST_UF, SITUACAO_GUIA, ID_LOTE) VALUES "
        "(%1, '%2', '11222333000181', 1000, '04252011000110', 12.34, 2.46, 1, 1, '%3', '1', 'MG', %4, %5)";
    const QString chave = "35260311222333000181550010000001231000000011";
    for (const QString& sql :
         {nota.arg(1).arg(chave).arg("123").arg("null").arg("null"),
          nota.arg(2).arg(chave).arg("123").arg("'0'").arg(7),
          nota.arg(3).arg("35260311222333000181550010000001241000000011").arg("124").arg("null").arg("null"),
          QString(
              "INSERT INTO ENVIO_TENTATIVA (ID, DATA_HORA, SERVICO, ESTADO) VALUES (1, CURRENT_TIMESTAMP, "
              "'GNRE', 'em-duvida')"),
          QString("INSERT INTO ENVIO_TENTATIVA_NOTA (ID_TENTATIVA, ID_NOTA) VALUES (1, 1)"),
          QString("INSERT INTO ENVIO_TENTATIVA_NOTA (ID_TENTATIVA, ID_NOTA) VALUES (1, 3)"),
          // The issuer twice too, the copy with the third note and a registration of its own.
          QString("INSERT INTO EMITENTE (ID, NOME, CNPJ_CPF, INSC_ESTADUAL, UF) VALUES (1, 'EMPRESA', "
                  "'11222333000181', '1', 'SP')"),
          QString("INSERT INTO EMITENTE (ID, NOME, CNPJ_CPF, INSC_ESTADUAL, UF) VALUES (2, 'EMPRESA', "
                  "'11222333000181', '1', 'SP')"),
          QString("UPDATE NOTAS SET ID_EMITENTE = 2 WHERE ID = 3"),
          QString("INSERT INTO EMITENTE_UF (ID, ID_EMITENTE, UF) VALUES (1, 1, 'MG')"),
          QString("INSERT INTO EMITENTE_UF (ID, ID_EMITENTE, UF) VALUES (2, 2, 'MG')"),
          QString("INSERT INTO EMITENTE_UF (ID, ID_EMITENTE, UF) VALUES (3, 2, 'RJ')")})
      ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
  }
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  ASSERT_TRUE(dm.Banco().Conectado())
      << (dialogos.mensagens.empty() ? "" : dialogos.mensagens.front().texto.toStdString());
  EXPECT_EQ(TEsquemaBanco::VersaoBanco(dm.Banco().ConexaoAtiva()), TEsquemaBanco::VersaoPrograma());
  // Three notes with two distinct keys leave two rows after the merge.
  EXPECT_EQ(Contar(dm, "NOTAS"), 2);
  auto valor = [&](const QString& sql) {
    QSqlQuery q(dm.Banco().ConexaoAtiva());
    q.exec(sql);
    return q.next() ? q.value(0).toString() : QString("?");
  };
  // The row with the guide stays and takes the attempt; the reservation is filled.
  EXPECT_EQ(valor("select list(ID_NOTA || ':' || coalesce(NOTA_RESERVADA, 0)) from (select ID_NOTA, "
                  "NOTA_RESERVADA from ENVIO_TENTATIVA_NOTA order by ID_NOTA)"),
            "2:2,3:3");
  // The kept row is the one that carried the guide data, so its status and lot survive as "0/7".
  EXPECT_EQ(valor("select SITUACAO_GUIA || '/' || ID_LOTE from NOTAS where NUMERO_NF = '123'"), "0/7");
  EXPECT_EQ(inst.LinhasLog()
                .filter("Nota de chave 35260311222333000181550010000001231000000011 gravada 2 vezes: os "
                        "registros 1 foram unidos ao registro 2.")
                .size(),
            1);
  // Issuer 2 merged into issuer 1: its MG row duplicated issuer 1's and is gone, while its RJ row
  // moves over, leaving rows 1 and 3.
  EXPECT_EQ(
      valor(
          "select list(ID || ':' || ID_EMITENTE || ':' || UF) from (select * from EMITENTE_UF order by ID)"),
      "1:1:MG,3:1:RJ");
  EXPECT_EQ(valor("select list(distinct ID_EMITENTE) from NOTAS"), "1");
  EXPECT_EQ(Contar(dm, "EMITENTE"), 1);
  EXPECT_EQ(inst.LinhasLog()
                .filter("Emitente 11222333000181 gravado 2 vezes: os registros 2 foram unidos ao registro 1.")
                .size(),
            1);
  QSqlQuery q(dm.Banco().ConexaoAtiva());
  // After the upgrade the unique key is back, so a new note using note 3's key must be rejected by
  // UQ_NOTAS_CHAVE.
  EXPECT_FALSE(
      q.exec("INSERT INTO NOTAS (ID, CHAVE_NFE, EMITENTE_CNPJ_CPF, VALOR_NOTA, DEST_CNPJ_CPF, "
             "VALOR_ICMS_UF_DEST, VALOR_FCP, ID_NOTAS_TIPO, ID_EMITENTE, DEST_UF) VALUES (9, "
             "'35260311222333000181550010000001241000000011', '1', 1, '1', 1, 1, 1, 1, 'MG')"));
  EXPECT_TRUE(q.lastError().text().contains("UQ_NOTAS_CHAVE")) << q.lastError().text().toStdString();
}

}  // namespace
