/*
 * Checks the note selection that builds a lot against one database filled once for the whole
 * suite: a single SP issuer, notes imported through TImportacaoNotas, and one note marked as
 * having a processed guide. Each test creates its own TSelecaoNotas on the suite's dm and
 * dialogos. Recorded dialog messages are cleared before each test, so warnings and errors can be
 * compared exactly. The selection tests call CarregarEmitente before AbrirNotas, then read the
 * notes model from dm->Notas().Lista().
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "QtPrinters.h"
#include "SuiteDatabase.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"
#include "lots/SelecaoNotas.h"

using namespace quarvo;

namespace {

// Issue date of every note except one BA note dated the next day. The opening tests use it as the
// period start and, in most cases, as the period end.
const QDate kDia(2024, 5, 2);
// Exact warning expected for any rejected UF choice. The \r line break is part of the compared
// text.
const QString kSp = QStringLiteral("O envio de Lote para o estado de São Paulo é feito por uma Api própria.\r"
                                   "Favor selecionar somente a UF de São Paulo para o envio do Lote.");

class SelecaoNotasTest : public quarvo::test::SuiteDatabaseTest {
 protected:
  // Runs once, so every test sees the same 64 notes: 1 + 60 MG, 2 BA and 1 SP. NOTAS and EMITENTE
  // are emptied first, so the counts do not depend on rows left from earlier runs.
  static void SetUpTestSuite() {
    SuiteDatabaseTest::SetUpTestSuite();
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    q.exec("delete from NOTAS");
    q.exec("delete from EMITENTE");
    dm->Emitentes().AbrirEmitente();
    // One SP issuer: 60 notes to MG, 2 to BA, 1 to SP (its own UF), and one
    // MG note whose guide was processed.
    TListaArquivos lista;
    QList<TRegArquivo> linhas;
    // Builds one row per note. The key is a fixed prefix followed by n zero-padded to 19 digits,
    // so each n gives a distinct key.
    auto nota = [&](int n, const QString& uf, QDate data = kDia) {
      TRegArquivo r;
      r.CHAVE_NFE = QStringLiteral("3524050000000000000055001%1").arg(n, 19, 10, QChar('0'));
      r.NUM_NF = QString::number(n);
      r.SERIE_NF = "1";
      r.DATA_EMISSAO = data;
      r.EMITENTE_CNPJ_CPF = "12345678000190";
      r.EMITENTE_NOME = "Emitente SP";
      r.EMITENTE_UF = "SP";
      r.EMITENTE_CIDADE = "Sao Paulo";
      r.DEST_CNPJ_CPF = "98765432000110";
      r.DEST_UF = uf;
      linhas << r;
    };
    nota(64, "MG");  // first, so that it sorts among the first fifty by ID
    for (int i = 1; i <= 60; ++i) nota(i, "MG");
    nota(61, "BA");
    // The second BA note falls on the next day, so it only shows when the period end moves
    // forward.
    nota(62, "BA", kDia.addDays(1));
    nota(63, "SP");
    lista.Adicionar(linhas);
    TImportacaoNotas imp(*dm, lista, *dialogos);
    imp.ImportarNotas();
    imp.AguardarFim();
    // Gives note 64 a processed guide. The mark-all test finds it by SituacaoGuia "0", and
    // AbrirNotas hides it unless processed notes are requested.
    dm->Notas().GravarStatusNotas("64", "1", "MG", "0", 1);
    // After the deletes and the import only this issuer exists, so row 0 is the SP issuer of every
    // note.
    idEmitente = dm->Emitentes().Lista()->Linha(0).Id;
  }
  void SetUp() override { dialogos->mensagens.clear(); }

  static inline int idEmitente = 0;
};

// SP is accepted only on its own. Empty or blank lists, and lists mixing SP with another UF, are
// refused with kSp. Lists without SP pass with no warning.
TEST_F(SelecaoNotasTest, UfChoiceKeepsSaoPauloAlone) {
  struct Caso {
    const char* ufs;
    bool aceito;
  };
  const Caso casos[] = {{"", false}, {"  ", false}, {"SP", true}, {"AL,SP", false}, {"SP,MG", false},
                        {"AL,BA", true}, {"MG", true}};
  TSelecaoNotas sel(*dm, *dialogos);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ufs);
    dialogos->mensagens.clear();
    EXPECT_EQ(sel.ValidarUfsSP(c.ufs), c.aceito);
    EXPECT_EQ(dialogos->Textos("aviso"), c.aceito ? QStringList() : QStringList{kSp});
  }
}

// A null, empty, non-numeric or unknown Id each fails with its own warning. A valid Id fills
// DadosEmitente with the stored issuer's Id, document, UF and city.
TEST_F(SelecaoNotasTest, IssuerMustBeChosenAndFound) {
  struct Caso {
    QVariant valor;
    const char* aviso;
  };
  const Caso casos[] = {
      {QVariant(), "Informe o Emitente."},
      {QVariant(""), "Informe o Emitente."},
      {QVariant("abc"), "Falha na localização do Emitente (Id inválido)."},
      {QVariant(999999), "Falha na localização do Emitente (registro não localizado)."},
  };
  TSelecaoNotas sel(*dm, *dialogos);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.aviso);
    dialogos->mensagens.clear();
    EXPECT_FALSE(sel.CarregarEmitente(c.valor));
    EXPECT_EQ(dialogos->Textos("aviso"), QStringList{QString::fromUtf8(c.aviso)});
  }
  EXPECT_TRUE(sel.CarregarEmitente(idEmitente));
  EXPECT_EQ(sel.DadosEmitente().Id, idEmitente);
  EXPECT_EQ(sel.DadosEmitente().CNPJ_CPF, "12345678000190");
  EXPECT_EQ(sel.DadosEmitente().UF, "SP");
  EXPECT_EQ(sel.DadosEmitente().Cidade, "Sao Paulo");
}

// AbrirNotas returns the number of rows found. By default it leaves out notes to the issuer's own
// UF and notes with a processed guide; each flag adds its group back. TextoContagem turns 0 into
// the no-records text and 61 into "61 registros encontrados.".
TEST_F(SelecaoNotasTest, OpeningHidesSameUfAndProcessedNotesUnlessAsked) {
  TSelecaoNotas sel(*dm, *dialogos);
  ASSERT_TRUE(sel.CarregarEmitente(idEmitente));
  struct Caso {
    const char* ufs;
    bool mesmaUf, processadas;
    QDate fim;
    int esperado;
  };
  const Caso casos[] = {
      {"", false, false, kDia, 61},      // 60 MG + 1 BA of that day
      {"", true, false, kDia, 62},       // plus the note to SP, the issuer's own UF
      {"", false, true, kDia, 62},       // plus the processed note
      {"MG", false, false, kDia, 60},
      {"SP", false, false, kDia, 0},     // SP is the issuer's UF
      {"SP", true, false, kDia, 1},
      {"BA", false, false, kDia.addDays(1), 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ufs);
    EXPECT_EQ(sel.AbrirNotas(kDia, c.fim, c.ufs, c.mesmaUf, c.processadas), c.esperado);
  }
  EXPECT_EQ(TSelecaoNotas::TextoContagem(0), "Nenhum registro encontrado para o período informado.");
  EXPECT_EQ(TSelecaoNotas::TextoContagem(61), "61 registros encontrados.");
}

// With processed notes included there are 61 MG rows. Sorting by ID puts note 64, imported first,
// among rows 0 to 49.
TEST_F(SelecaoNotasTest, MarkAllMarksRowsOneToFiftyOnly) {
  TSelecaoNotas sel(*dm, *dialogos);
  ASSERT_TRUE(sel.CarregarEmitente(idEmitente));
  ASSERT_EQ(sel.AbrirNotas(kDia, kDia, "MG", false, true), 61);
  TNotasModel& notas = *dm->Notas().Lista();
  notas.Ordenar(notas.Coluna("ID"));
  // With nothing marked the check fails and asks the user to select notes.
  EXPECT_FALSE(sel.ExisteNotaSelecionada());
  EXPECT_EQ(dialogos->Textos("aviso"), QStringList{"Selecione as Notas Fiscais para geração do Lote."});
  int processada = -1;
  for (int i = 0; i < notas.rowCount(); ++i)
    if (notas.Linha(i).SituacaoGuia == "0") processada = i;
  ASSERT_GE(processada, 0);
  ASSERT_LT(processada, 50);

  // Marking all touches only rows 0 to 49 and skips the processed row, so 49 rows end up marked.
  sel.MarcarDesmarcarTodos(true);
  for (int i = 0; i < notas.rowCount(); ++i) EXPECT_EQ(notas.Selec(i), i < 50 && i != processada) << i;
  EXPECT_EQ(notas.QtdeNotasSelec(), 49);
  EXPECT_TRUE(sel.ExisteNotaSelecionada());

  // One more by click: the 50th is taken, the 51st silently refused.
  sel.AlternarSelecao(55, true);
  sel.AlternarSelecao(56, true);
  EXPECT_TRUE(notas.Selec(55));
  EXPECT_FALSE(notas.Selec(56));
  EXPECT_TRUE(dialogos->Textos("erro").isEmpty());

  // Clearing all also drops the row added by click.
  sel.MarcarDesmarcarTodos(false);
  EXPECT_EQ(notas.QtdeNotasSelec(), 0);
}

// Rows 50 to 59 are marked first, which counts 10 toward the limit. Marking all then adds only 40,
// stops at 50 and shows the limit error.
TEST_F(SelecaoNotasTest, MarkAllStopsAtTheLimitWithItsMessage) {
  TSelecaoNotas sel(*dm, *dialogos);
  ASSERT_TRUE(sel.CarregarEmitente(idEmitente));
  ASSERT_EQ(sel.AbrirNotas(kDia, kDia, "MG", false, false), 60);
  TNotasModel& notas = *dm->Notas().Lista();
  for (int i = 50; i < 60; ++i) sel.AlternarSelecao(i, true);
  sel.MarcarDesmarcarTodos(true);
  EXPECT_EQ(dialogos->Textos("erro"), QStringList{"A quantidade máxima de Notas por Lote é 50."});
  EXPECT_EQ(notas.QtdeNotasSelec(), 50);
}

}  // namespace
