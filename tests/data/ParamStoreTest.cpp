/*
 * Tests the parameter store reached through the data module: reading text, integers and flags with
 * defaults, writing rows, the environment code and service settings. Most tests use the database
 * and data module prepared by the suite fixture (dm, inst), so values written in one test are read
 * back through the same store. Persistence is checked by opening a second data module on the same
 * install and reading the same keys.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "QtPrinters.h"
#include "RecordingDialogService.h"
#include "SuiteDatabase.h"
#include "TempInstall.h"
#include "data/Parametros.h"
#include "data/TdmPrinc.h"

using namespace quarvo;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

namespace {

class ParamStoreTest : public quarvo::test::SuiteDatabaseTest {
 protected:
  // Counts PARAM rows for one group and name; the store must keep at most one row per key, so
  // values above 1 would mean a duplicate.
  static int ContarLinhas(const QString& grupo, const QString& param) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    q.prepare("select count(*) from PARAM where GRUPO = ? and PARAM = ?");
    q.addBindValue(grupo);
    q.addBindValue(param);
    q.exec();
    q.next();
    return q.value(0).toInt();
  }
};

TEST_F(ParamStoreTest, ReadRules) {
  dm->Parametros().Gravar("Teste", "Espaco", " ");
  dm->Parametros().Gravar("Teste", "Letra", "S");
  dm->Parametros().Gravar("Teste", "Abc", "abc");
  dm->Parametros().Gravar("Teste", "Vazio", "");
  dm->Parametros().Gravar("Teste", "Negativo", "-12");
  struct Caso {
    const char* grupo;
    const char* param;
    int padraoInt;
    bool padraoBool;
    int inteiro;
    bool booleano;
  };
  // Columns: group, name, integer default, flag default, then the expected integer and flag. For
  // example, "S" with default true reads as false, because only "1" counts as true, while an empty
  // value or a missing row gives back both defaults.
  const Caso casos[] = {
      {"Certificado", "SSLLib", 0, false, 4, false},    // seed "4"
      {"Geral", "Salvar", 0, false, 1, true},           // seed "1"
      {"WebService", "Visualizar", 7, true, 0, false},  // seed "0"
      {"Teste", "Espaco", 9, true, 9, false},           // one space: not an integer, not "1"
      {"Teste", "Letra", 3, true, 3, false},
      {"Teste", "Abc", 0, true, 0, false},
      {"Teste", "Vazio", 5, true, 5, true},  // empty value takes the default
      {"Teste", "Negativo", 0, false, -12, false},
      {"Teste", "Ausente", 42, true, 42, true},  // missing row takes the default
      {"geral", "salvar", 8, false, 8, false},   // lookups compare letter case exactly
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.grupo) + "/" + c.param);
    EXPECT_EQ(dm->Parametros().LerInt(c.grupo, c.param, c.padraoInt), c.inteiro);
    EXPECT_EQ(dm->Parametros().LerBool(c.grupo, c.param, c.padraoBool), c.booleano);
  }
  EXPECT_EQ(dm->Parametros().Ler("Teste", "Ausente", "padrão"), "padrão");
  // The text read returns a lone space unchanged; only the integer read falls back to its default
  // for it.
  EXPECT_EQ(dm->Parametros().Ler("Teste", "Espaco", "padrão"), " ");
  EXPECT_EQ(dm->Parametros().LerBool("Teste", "Ausente", false), false);
}

TEST_F(ParamStoreTest, WriteAppendsOnceThenUpdatesAndPersists) {
  dm->Parametros().Gravar("Novo", "Chave", "Ação 1");
  EXPECT_EQ(ContarLinhas("Novo", "Chave"), 1);
  // Writing an integer over the same key updates the one existing row instead of adding a second.
  dm->Parametros().Gravar("Novo", "Chave", 25);
  EXPECT_EQ(ContarLinhas("Novo", "Chave"), 1);
  EXPECT_EQ(dm->Parametros().LerInt("Novo", "Chave", 0), 25);
  dm->Parametros().Gravar("Novo", "Flag", true);
  dm->Parametros().Gravar("Novo", "Texto", "Configurações ç");

  // Stored as Windows-1252: one byte per character.
  QSqlQuery q(dm->Banco().ConexaoAtiva());
  // octet_length counts bytes: "Configurações ç" has 15 characters, so 15 bytes in Windows-1252
  // against 18 in UTF-8, where ç, õ and ç each take two.
  ASSERT_TRUE(q.exec("select octet_length(VALOR) from PARAM where GRUPO = 'Novo' and PARAM = 'Texto'"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), QString("Configurações ç").size());

  // A second data module on the same database sees what was written, accents intact.
  RecordingDialogService outros;
  TdmPrinc outro(inst->Dir());
  MostrarFalhasInicio(outro.DataModuleCreate(), outros);
  EXPECT_EQ(outro.Parametros().Ler("Novo", "Chave", ""), "25");
  // A flag written as true is stored as the text "1".
  EXPECT_EQ(outro.Parametros().Ler("Novo", "Flag", ""), "1");
  EXPECT_EQ(outro.Parametros().Ler("Novo", "Texto", ""), "Configurações ç");
}

TEST_F(ParamStoreTest, EnvironmentCode) {
  // In the traced cases the code is "2" only for a stored 1; a stored 0, a non-number or a missing
  // database all give "1".
  EXPECT_EQ(dm->Parametros().CodAmbiente(), "2");  // seed: homologation
  dm->Parametros().Gravar("WebService", "Ambiente", 0);
  EXPECT_EQ(dm->Parametros().CodAmbiente(), "1");
  dm->Parametros().Gravar("WebService", "Ambiente", "x");
  EXPECT_EQ(dm->Parametros().CodAmbiente(), "1");
  dm->Parametros().Gravar("WebService", "Ambiente", 1);
  EXPECT_EQ(dm->Parametros().CodAmbiente(), "2");

  // An install without the tool gets no database, so the second module reads every parameter from
  // defaults.
  TempInstall vazio(false);  // no database: every read takes its default
  RecordingDialogService d;
  TdmPrinc semBanco(vazio.Dir());
  MostrarFalhasInicio(semBanco.DataModuleCreate(), d);
  EXPECT_EQ(semBanco.Parametros().CodAmbiente(), "1");
}

}  // namespace

TEST_F(ParamStoreTest, BlankServiceRowsLeaveTheBuiltInValue) {
  dm->Parametros().Gravar("Servicos", "UrlDareProducao", " ");
  dm->Parametros().Gravar("Servicos", "ApiKeyDareProducao", "");
  dm->Parametros().Gravar("Servicos", "UrlDareHomologacao", "https://127.0.0.1:9/dare");
  // A row that holds only blanks or is empty leaves its field unset (nullopt), so the built-in
  // address or key stays in force; a non-blank row overrides it.
  const TConfigServicos s = dm->Parametros().Servicos();
  EXPECT_FALSE(s.UrlDareProducao.has_value());
  EXPECT_FALSE(s.ApiKeyDareProducao.has_value());
  EXPECT_EQ(s.UrlDareHomologacao.value_or(""), "https://127.0.0.1:9/dare");
}
