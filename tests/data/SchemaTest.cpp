#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "QtPrinters.h"
#include "RecordingDialogService.h"
#include "SuiteDatabase.h"
#include "TempInstall.h"
#include "data/TdmPrinc.h"

using namespace quarvo;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

namespace {

class SchemaTest : public quarvo::test::SuiteDatabaseTest {
 protected:
  static QSqlQuery Exec(const QString& sql) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
  }
};

TEST_F(SchemaTest, SeedsExactlyTheParameterRows) {
  const QList<QStringList> esperado = {
      {"Certificado", "SSLLib", "4"},
      {"Certificado", "CryptLib", "3"},
      {"Certificado", "HttpLib", "2"},
      {"Certificado", "XmlSignLib", "4"},
      {"Certificado", "Caminho", " "},
      {"Certificado", "Senha", " "},
      {"Certificado", "NumSerie", " "},
      {"Geral", "AtualizarXML", "1"},
      {"Geral", "ExibirErroSchema", "1"},
      {"Geral", "FormatoAlerta", "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."},
      {"Geral", "FormaEmissao", "0"},
      {"Geral", "VersaoDF", "1"},
      {"Geral", "RetirarAcentos", "1"},
      {"Geral", "Salvar", "1"},
      {"WebService", "UF", "MG"},
      {"WebService", "Ambiente", "1"},
      {"WebService", "Visualizar", "0"},
      {"WebService", "SalvarSOAP", "0"},
      {"WebService", "AjustarAut", "0"},
      {"WebService", "Aguardar", "3"},
      {"WebService", "Tentativas", "5"},
      {"WebService", "Intervalo", "2"},
      {"WebService", "TimeOut", "5000"},
      {"WebService", "SSLType", "5"},
      {"Proxy", "Host", ""},
      {"Proxy", "Porta", ""},
      {"Proxy", "User", ""},
      {"Proxy", "Pass", ""},
      {"Arquivos", "Salvar", "1"},
      {"Arquivos", "PastaMensal", "1"},
      {"Arquivos", "AddLiteral", "1"},
      {"Arquivos", "EmissaoPathGNRE", "0"},
      {"Arquivos", "SalvarPathEvento", "1"},
      {"Arquivos", "SepararPorCNPJ", "0"},
      {"Arquivos", "SepararPorModelo", "0"},
      {"Arquivos", "PathGNRE", ""},
      {"Geral", "DirArqXml", "/home"},
      {"Geral", "CodReceitaEnvLote", "100102"},
  };
  QSqlQuery q = Exec("select GRUPO, PARAM, VALOR from PARAM");
  QList<QStringList> lidas;
  while (q.next()) lidas.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
  std::sort(lidas.begin(), lidas.end());
  QList<QStringList> ordenado = esperado;
  std::sort(ordenado.begin(), ordenado.end());
  EXPECT_EQ(lidas, ordenado);

  // The script holds the rows in this order.
  const QString script = TBancoDados::ScriptCriacao();
  qsizetype pos = 0;
  for (const auto& linha : esperado) {
    const qsizetype achado = script.indexOf("VALUES ('" + linha[0] + "', '" + linha[1] + "', ", pos);
    ASSERT_GT(achado, pos) << linha.join('/').toStdString();
    pos = achado;
  }

  for (const char* tabela : {"EMITENTE", "EMITENTE_UF", "LOTE_ENVIO", "LOTE_ENVIO_ITENS", "LOTE_ENVIO_RET",
                             "LOTE_ENVIO_RET_PDF", "NOTAS", "NOTAS_TIPO"}) {
    QSqlQuery c = Exec(QString("select count(*) from %1").arg(tabela));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toInt(), 0) << tabela;
  }
}

TEST_F(SchemaTest, EveryTableHasItsColumnsInOrder) {
  const QMap<QString, QStringList> tabelas = {
      {"EMITENTE",
       {"ID", "NOME", "CNPJ_CPF", "INSC_ESTADUAL", "UF", "DATA_CRIACAO", "DATA_ALTERACAO", "ENDERECO",
        "COD_MUNIC", "CEP", "FONE", "ENDERECO_NUMERO", "BAIRRO", "ENDERECO_COMPL", "CIDADE"}},
      {"EMITENTE_UF",
       {"ID", "ID_EMITENTE", "UF", "INSC_ESTADUAL", "DATA_CRIACAO", "DATA_ALTERACAO", "COD_PRODUTO",
        "COD_DET_RECEITA"}},
      {"ENVIO_TENTATIVA",
       {"ID", "DATA_HORA", "AMBIENTE", "SERVICO", "ESTADO", "RESUMO_CORPO", "ESTACAO", "ID_LOTE",
        "DATA_HORA_FIM", "OBS", "CONEXAO"}},
      {"ENVIO_TENTATIVA_NOTA", {"ID_TENTATIVA", "ID_NOTA", "LIBERADA", "NOTA_RESERVADA"}},
      {"LOTE_ENVIO",
       {"ID", "DATA", "AMBIENTE", "COD_ENVIO", "COD_RETORNO", "NUM_RECIBO", "NUM_PROTOCOLO", "STATUS"}},
      {"LOTE_ENVIO_ITENS",
       {"ID", "ID_LOTE_ENVIO", "NUM_CONTROLE", "SITUACAO", "IDENTIFICADOR", "INFO_COMPL", "XML"}},
      {"LOTE_ENVIO_RET", {"ID", "COD_RETORNO", "XML_RET", "JSON_PROTOCOLO"}},
      {"LOTE_ENVIO_RET_PDF", {"ID", "ID_LOTE_ENVIO_RET", "PDF"}},
      {"NOTAS",
       {"ID",
        "CHAVE_NFE",
        "DATA_EMISSAO",
        "EMITENTE_CNPJ_CPF",
        "VALOR_NOTA",
        "IMPORTADO_EM",
        "DEST_CNPJ_CPF",
        "DEST_INSC_ESTADUAL",
        "DEST_NOME",
        "DEST_COD_MUNIC",
        "VALOR_ICMS_UF_DEST",
        "VALOR_FCP",
        "ID_NOTAS_TIPO",
        "ID_EMITENTE",
        "NUMERO_NF",
        "SERIE_NF",
        "DEST_UF",
        "SITUACAO_GUIA",
        "ID_LOTE",
        "DEST_ENDERECO"}},
      {"NOTAS_TIPO", {"ID", "DESCRICAO"}},
      {"PARAM", {"GRUPO", "PARAM", "VALOR"}},
      {"REGRAS_UF", {"UF", "AMBIENTE", "RECEITA", "DATA_CONSULTA", "XML", "DATA_AVISO"}},
      {"VERSAO_ESQUEMA", {"VERSAO"}},
  };
  QSqlQuery q = Exec(
      "select trim(RDB$RELATION_NAME), trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
      "where RDB$SYSTEM_FLAG = 0 order by RDB$RELATION_NAME, RDB$FIELD_POSITION");
  QMap<QString, QStringList> lidas;
  while (q.next()) lidas[q.value(0).toString()] << q.value(1).toString();
  EXPECT_EQ(lidas, tabelas);

  // Columns marked WIN1252 use the Portuguese collation; the others the UTF8 default.
  QSqlQuery cs = Exec(
      "select trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME), trim(c.RDB$COLLATION_NAME) "
      "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
      "join RDB$COLLATIONS c on c.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
      " and c.RDB$COLLATION_ID = coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, 0) "
      "where rf.RDB$SYSTEM_FLAG = 0 and f.RDB$FIELD_TYPE = 37");
  QMap<QString, QString> colacao;
  while (cs.next()) colacao[cs.value(0).toString()] = cs.value(1).toString();
  for (const char* c :
       {"EMITENTE.NOME", "EMITENTE.BAIRRO", "EMITENTE.CIDADE", "EMITENTE_UF.UF", "LOTE_ENVIO.NUM_RECIBO",
        "NOTAS.DEST_UF", "NOTAS.DEST_ENDERECO", "PARAM.GRUPO", "PARAM.PARAM", "PARAM.VALOR"})
    EXPECT_EQ(colacao.value(c), "WIN_PTBR") << c;
  for (const char* c : {"EMITENTE.CNPJ_CPF", "NOTAS.CHAVE_NFE", "NOTAS.DEST_NOME", "LOTE_ENVIO.AMBIENTE"})
    EXPECT_EQ(colacao.value(c), "UTF8") << c;

  QSqlQuery gen =
      Exec("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where RDB$SYSTEM_FLAG = 0 order by 1");
  QStringList geradores;
  while (gen.next()) geradores << gen.value(0).toString();
  EXPECT_EQ(geradores, QStringList({"ID_EMITENTE", "ID_ENVIO_TENTATIVA", "ID_LOTE_ENVIO", "ID_NOTAS"}));

  QSqlQuery idx = Exec(
      "select trim(s.RDB$FIELD_NAME) from RDB$INDICES i join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = "
      "i.RDB$INDEX_NAME where i.RDB$INDEX_NAME = 'NOTAS_IDX_CHAVE' order by s.RDB$FIELD_POSITION");
  QStringList campos;
  while (idx.next()) campos << idx.value(0).toString();
  EXPECT_EQ(campos, QStringList({"CHAVE_NFE", "ID_NOTAS_TIPO"}));
}

TEST_F(SchemaTest, PrimaryKeysAndTheKeylessPdfTable) {
  QSqlQuery pk = Exec(
      "select trim(RDB$CONSTRAINT_NAME) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_TYPE = 'PRIMARY "
      "KEY' "
      "order by 1");
  QStringList nomes;
  while (pk.next()) nomes << pk.value(0).toString();
  EXPECT_EQ(nomes,
            QStringList({"PK_EMITENTE", "PK_EMITENTE_UF", "PK_ENVIO_TENTATIVA", "PK_ENVIO_TENTATIVA_NOTA",
                         "PK_LOTE_ENVIO", "PK_LOTE_ENVIO_ITENS", "PK_LOTE_ENVIO_RET", "PK_NOTAS",
                         "PK_NOTAS_TIPO", "PK_PARAM", "PK_REGRAS_UF"}));

  // Group and key compare under the Portuguese collation: letter case does not make a new key.
  for (const char* dup : {"insert into PARAM values ('Geral', 'Salvar', '0')",
                          "insert into PARAM values ('geral', 'SALVAR', '0')"}) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    EXPECT_FALSE(q.exec(dup)) << dup;
    EXPECT_TRUE(q.lastError().text().contains("PK_PARAM")) << q.lastError().text().toStdString();
  }

  for (int i = 0; i < 3; ++i)
    Exec("insert into LOTE_ENVIO_RET_PDF (ID, ID_LOTE_ENVIO_RET, PDF) values (0, 7, 'x')");
  QSqlQuery c = Exec("select count(*) from LOTE_ENVIO_RET_PDF where ID = 0 and ID_LOTE_ENVIO_RET = 7");
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.value(0).toInt(), 3);
}

}  // namespace
