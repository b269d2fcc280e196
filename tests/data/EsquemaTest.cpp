// Schema versions: a database made by the first release (the creation script
// alone, no version) is upgraded in place at start-up and keeps its rows; a
// database newer than the program is refused and left untouched.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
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
  isql.setProcessChannelMode(QProcess::MergedChannels);
  isql.start(TempInstall::IsqlDoSistema(), {"-q", "-i", arquivo});
  ASSERT_TRUE(isql.waitForFinished(60000));
  ASSERT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString();
}

int Contar(const TdmPrinc& dm, const QString& tabela) {
  QSqlQuery q(dm.Banco().Conexao());
  q.exec("select count(*) from " + tabela);
  return q.next() ? q.value(0).toInt() : -1;
}

TEST(EsquemaTest, BancoDaPrimeiraVersaoEAtualizadoGuardaAsLinhasEAbre) {
  TempInstall inst;
  CriarBancoDaPrimeiraVersao(inst);
  int parametros = 0;
  {
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir(), dialogos);
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.Banco().Conectado())
        << (dialogos.mensagens.empty() ? "" : dialogos.mensagens.front().texto.toStdString());
    EXPECT_TRUE(dialogos.mensagens.empty());
    EXPECT_EQ(TEsquemaBanco::VersaoBanco(dm.Banco().Conexao()), TEsquemaBanco::VersaoPrograma());
    EXPECT_TRUE(dm.Banco().TabelasFaltando().isEmpty());
    EXPECT_EQ(Contar(dm, "EMITENTE"), 1);
    EXPECT_EQ(Contar(dm, "NOTAS"), 1);
    EXPECT_EQ(Contar(dm, "LOTE_ENVIO"), 1);
    EXPECT_EQ(Contar(dm, "ENVIO_TENTATIVA"), 0);
    parametros = Contar(dm, "PARAM");
    EXPECT_GT(parametros, 0);
  }
  EXPECT_TRUE(inst.LinhasLog().filter("Atualizando o banco de dados do esquema 1 para o esquema").size() ==
              1);

  // A second start finds nothing to do.
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir(), dialogos);
  dm.DataModuleCreate();
  ASSERT_TRUE(dm.Banco().Conectado());
  EXPECT_EQ(Contar(dm, "PARAM"), parametros);
  EXPECT_EQ(inst.LinhasLog().filter("Atualizando o banco de dados").size(), 1);
}

TEST(EsquemaTest, BancoMaisNovoQueOProgramaERecusadoEFicaComoEstava) {
  TempInstall inst;
  {
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir(), dialogos);
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.Banco().Conectado());
    QSqlQuery q(dm.Banco().Conexao());
    ASSERT_TRUE(q.exec("update VERSAO_ESQUEMA set VERSAO = 99"));
  }
  RecordingDialogService dialogos;
  TdmPrinc dm(inst.Dir(), dialogos);
  dm.DataModuleCreate();
  EXPECT_FALSE(dm.Banco().Conectado());
  ASSERT_EQ(dialogos.Textos("erro").size(), 1);
  EXPECT_TRUE(dialogos.Textos("erro").first().contains("versão mais nova do programa (esquema 99"))
      << dialogos.Textos("erro").first().toStdString();
  EXPECT_TRUE(QFileInfo::exists(inst.Banco()));
}

}  // namespace
