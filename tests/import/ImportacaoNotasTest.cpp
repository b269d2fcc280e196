/*
 * Tests TImportacaoNotas against the suite database. Each test fills a TListaArquivos with rows,
 * runs an import, and waits for it with AguardarFim. It then checks the result in three places:
 * the messages kept by the recording dialog service, the SIT_REG letter and colour of each list
 * row, and counts queried straight from NOTAS and EMITENTE. SetUp empties both tables and reopens
 * the issuer data set, so every count in a test is absolute.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "QtPrinters.h"
#include "SuiteDatabase.h"
#include "common/Clock.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"

using namespace quarvo;

namespace {

// Builds a complete importable row. SELEC keeps its default, which the tests treat as marked;
// NothingMarkedReportsZeros clears it to unmark a row.
TRegArquivo Nota(const QString& chave, const QString& numero, const QString& cnpjEmitente = "12345678000190") {
  TRegArquivo r;
  r.NOMEARQ = chave + ".xml";
  r.SIT_REG = "N";
  r.CHAVE_NFE = chave;
  r.NUM_NF = numero;
  r.SERIE_NF = "1";
  r.DATA_EMISSAO = QDate(2024, 5, 2);
  // Raw amounts are in ten-thousandths: 12345600 is 1234.5600, the VALOR_NOTA that the reimport
  // test reads back as 1234.56.
  r.VALOR_NOTA = zelt::Currency::FromRaw(12345600);
  r.VALOR_ICMS_UF_DEST = zelt::Currency::FromRaw(203300);
  r.VALOR_FCP = zelt::Currency::FromRaw(50700);
  r.EMITENTE_CNPJ_CPF = cnpjEmitente;
  r.EMITENTE_NOME = "Emitente " + cnpjEmitente;
  r.EMITENTE_UF = "SP";
  r.DEST_CNPJ_CPF = "98765432000110";
  r.DEST_NOME = "Destinatario";
  r.DEST_UF = "MG";
  r.DEST_ENDERECO = "Rua A, 10 - Centro";
  return r;
}

class ImportacaoNotasTest : public quarvo::test::SuiteDatabaseTest {
 protected:
  // NOTAS is emptied before EMITENTE, so no note row is left pointing at a removed issuer.
  // AbrirEmitente then reloads the in-memory issuer list so it matches the empty table, which
  // DatabaseErrorStopsAtThatRow checks through LocalizarCnpjCpf.
  void SetUp() override {
    dialogos->mensagens.clear();
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    q.exec("delete from NOTAS");
    q.exec("delete from EMITENTE");
    dm->Emitentes().AbrirEmitente();
  }
  // Returns only the messages of this run, each as "tipo: texto". The EXPECT_TRUE checks that the
  // import started.
  QStringList Importar() {
    dialogos->mensagens.clear();
    TImportacaoNotas imp(*dm, FLista, *dialogos);
    EXPECT_TRUE(imp.ImportarNotas());
    imp.AguardarFim();
    QStringList l;
    for (const auto& m : dialogos->mensagens) l << m.tipo + ": " + m.texto;
    return l;
  }
  // Reads the first column of the first row straight from the connection, so the check does not
  // depend on any model cache.
  static QVariant Valor(const QString& sql) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    q.exec(sql);
    q.next();
    return q.value(0);
  }
  // Situation letters in list order. As these tests show, a row stays "N" until imported, becomes
  // "I" when inserted and "E" when an existing note was updated.
  QStringList SitReg() const {
    QStringList l;
    for (const TRegArquivo& r : FLista.Linhas()) l << r.SIT_REG;
    return l;
  }

  TListaArquivos FLista;
};

// Of the four rows, only the two with a key that are not cancelled are imported. A second run over
// the same still-marked list finds both keys and updates them, so the counts stay at 2 and 2.
TEST_F(ImportacaoNotasTest, InsertsThenUpdatesOnReimport) {
  TRegArquivo cancelada = Nota("35000000000000000000000000000000000000000003", "3");
  cancelada.NF_CANCELADA = "S";  // red rows are never imported, even marked
  TRegArquivo naoNFe;
  naoNFe.NOMEARQ = "outro.xml";
  naoNFe.SIT_REG = "N";
  FLista.Adicionar({Nota("35000000000000000000000000000000000000000001", "1"),
                    Nota("35000000000000000000000000000000000000000002", "2", "11222333000144"), cancelada,
                    naoNFe});
  // With no ignored files, the summary has only two parts joined by "\r"; the ignored-files part
  // appears only in ManyBatches.
  EXPECT_EQ(Importar(), QStringList({"informacao: 2 registros inseridos,\r0 registros alterados."}));
  EXPECT_EQ(SitReg(), QStringList({"I", "I", "N", "N"}));
  EXPECT_EQ(FLista.CorLinha(0), TListaArquivos::Cor::Importada);
  EXPECT_EQ(FLista.CorLinha(2), TListaArquivos::Cor::Cancelada);
  EXPECT_EQ(Valor("select count(*) from NOTAS").toInt(), 2);
  EXPECT_EQ(Valor("select count(*) from EMITENTE").toInt(), 2);
  EXPECT_EQ(dm->Notas().Lista()->rowCount(), 0);  // the notes data set is left closed

  EXPECT_EQ(Importar(), QStringList({"informacao: 0 registros inseridos,\r2 registros alterados."}));
  EXPECT_EQ(SitReg(), QStringList({"E", "E", "N", "N"}));
  EXPECT_TRUE(FLista.Linha(0).SELEC);  // imported rows stay marked
  EXPECT_EQ(Valor("select count(*) from NOTAS").toInt(), 2);
  EXPECT_EQ(Valor("select count(*) from EMITENTE").toInt(), 2);
}

// Within one run, the second row with the same key is an update, so both tables end with its data
// and there is still only one issuer.
TEST_F(ImportacaoNotasTest, SameKeyTwiceInsertsOnceAndUpdatesOnce) {
  TRegArquivo segunda = Nota("35000000000000000000000000000000000000000001", "1");
  segunda.DEST_ENDERECO = "Rua B, 20";
  segunda.EMITENTE_NOME = "Nome Novo";
  FLista.Adicionar({Nota("35000000000000000000000000000000000000000001", "1"), segunda});
  EXPECT_EQ(Importar(), QStringList({"informacao: 1 registros inseridos,\r1 registros alterados."}));
  EXPECT_EQ(Valor("select DEST_ENDERECO from NOTAS").toString(), "Rua B, 20");
  // The issuer row holds the data of the last note imported for it.
  EXPECT_EQ(Valor("select NOME from EMITENTE").toString(), "Nome Novo");
  EXPECT_EQ(Valor("select count(*) from EMITENTE").toInt(), 1);
}

// After GravarStatusNotas, a reimport rewrites the address but must not overwrite SITUACAO_GUIA,
// ID_LOTE or VALOR_NOTA. The new value of 1 is dropped and 1234.56 stays.
TEST_F(ImportacaoNotasTest, ReimportKeepsGuideSituationAndAmounts) {
  FLista.Adicionar({Nota("35000000000000000000000000000000000000000001", "1")});
  Importar();
  dm->Notas().GravarStatusNotas("1", "1", "MG", "0", 77);
  TRegArquivo mudada = Nota("35000000000000000000000000000000000000000001", "1");
  mudada.DEST_ENDERECO = "Rua Nova, 5";
  mudada.VALOR_NOTA = zelt::Currency::FromUnits(1);
  // Clearing the list leaves only the changed row to import.
  FLista.LimparListaArquivos();
  FLista.Adicionar({mudada});
  EXPECT_EQ(Importar(), QStringList({"informacao: 0 registros inseridos,\r1 registros alterados."}));
  EXPECT_EQ(Valor("select SITUACAO_GUIA || '/' || ID_LOTE || '/' || VALOR_NOTA || '/' || DEST_ENDERECO from NOTAS")
                .toString(),
            "0/77/1234.56/Rua Nova, 5");
}

// An empty list and a list whose only row is unmarked both give the zero summary and write
// nothing.
TEST_F(ImportacaoNotasTest, NothingMarkedReportsZeros) {
  EXPECT_EQ(Importar(), QStringList({"informacao: 0 registros inseridos,\r0 registros alterados."}));
  TRegArquivo desmarcada = Nota("35000000000000000000000000000000000000000001", "1");
  desmarcada.SELEC = false;
  FLista.Adicionar({desmarcada});
  EXPECT_EQ(Importar(), QStringList({"informacao: 0 registros inseridos,\r0 registros alterados."}));
  EXPECT_EQ(Valor("select count(*) from NOTAS").toInt(), 0);
}

// The 300-character address makes the second insert fail. The first note stays committed and
// marked "I". The failing row and the row after it stay "N", a single error message is shown, and
// Terminada reports false. The failing note's new issuer is missing from both the table and the
// in-memory list.
TEST_F(ImportacaoNotasTest, DatabaseErrorStopsAtThatRowAndKeepsWhatWasWritten) {
  // The failing note brings a new issuer: it must go back with the note.
  TRegArquivo longa = Nota("35000000000000000000000000000000000000000002", "2", "11222333000181");
  longa.DEST_ENDERECO = QString(300, 'x');  // longer than its column
  FLista.Adicionar({Nota("35000000000000000000000000000000000000000001", "1"), longa,
                    Nota("35000000000000000000000000000000000000000003", "3")});
  bool semErro = true;
  TImportacaoNotas imp(*dm, FLista, *dialogos);
  QObject::connect(&imp, &TImportacaoNotas::Terminada, [&](bool ok) { semErro = ok; });
  imp.ImportarNotas();
  imp.AguardarFim();
  EXPECT_FALSE(semErro);
  ASSERT_EQ(dialogos->mensagens.size(), 1u);
  EXPECT_EQ(dialogos->mensagens[0].tipo, "erro");
  EXPECT_FALSE(dialogos->mensagens[0].texto.isEmpty());
  EXPECT_EQ(SitReg(), QStringList({"I", "N", "N"}));
  EXPECT_EQ(Valor("select list(NUMERO_NF) from NOTAS").toString(), "1");
  EXPECT_EQ(Valor("select list(CNPJ_CPF) from EMITENTE").toString(), "12345678000190");
  EXPECT_FALSE(dm->Emitentes().Lista()->LocalizarCnpjCpf("11222333000181").has_value());
  EXPECT_TRUE(dm->Emitentes().Lista()->LocalizarCnpjCpf("12345678000190").has_value());
}

// A thousand notes alternate between two issuers, and one ignored row sits at index 10 and another
// at the end. Progress must arrive more than once, each time equal to the committed count, and the
// total excludes the ignored rows. The summary formats 1000 as "1.000" and adds the ignored count.
TEST_F(ImportacaoNotasTest, ManyBatchesCountInBrazilianFormAndIgnoredFilesAreCounted) {
  QList<TRegArquivo> linhas;
  for (int i = 0; i < 1000; ++i)
    linhas << Nota(QString("35%1").arg(i, 42, 10, QChar('0')), QString::number(i + 1),
                   i % 2 ? "11222333000181" : "12345678000190");
  TRegArquivo ruim;
  ruim.NOMEARQ = "ruim.xml";
  ruim.SIT_REG = "N";
  ruim.MOTIVO_IGNORADO = "XML mal formado";
  ruim.SELEC = true;  // even marked by hand, never imported
  // The insertion shifts the eleventh note to index 11, so index 10 is the ignored row checked at
  // the end.
  linhas.insert(10, ruim);
  linhas << ruim;
  FLista.Adicionar(linhas);
  int progressos = 0;
  TImportacaoNotas imp(*dm, FLista, *dialogos);
  QObject::connect(&imp, &TImportacaoNotas::Progresso, [&](int feitas, int total) {
    EXPECT_EQ(total, 1000);
    // What the window shows as written is committed.
    EXPECT_EQ(Valor("select count(*) from NOTAS").toInt(), feitas);
    ++progressos;
  });
  imp.ImportarNotas();
  imp.AguardarFim();
  EXPECT_GT(progressos, 1);
  ASSERT_EQ(dialogos->mensagens.size(), 1u);
  EXPECT_EQ(dialogos->mensagens[0].texto,
            "1.000 registros inseridos,\r0 registros alterados,\r2 arquivos ignorados.");
  EXPECT_EQ(Valor("select count(*) from NOTAS").toInt(), 1000);
  EXPECT_EQ(Valor("select count(*) from EMITENTE").toInt(), 2);
  EXPECT_EQ(FLista.Linha(10).SIT_REG, "N");
  EXPECT_EQ(FLista.CorLinha(10), TListaArquivos::Cor::Ignorada);
}

}  // namespace
