// Benchmarks run by `make bench` (disabled in the test suite): the search over
// a generated tree of 5,000 NF-e files, and the import of a note next to the
// bare database work it needs.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "FixturasNFe.h"
#include "RecordingDialogService.h"
#include "SuiteDatabase.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"

using namespace quarvo;

namespace {

QString Chave(int n) { return QStringLiteral("3524051234567800019055001%1").arg(n, 19, 10, QChar('0')); }

TEST(ImportBench, DISABLED_SearchOf5000Files) {
  QTemporaryDir dir;
  constexpr int kArquivos = 5000;
  for (int i = 0; i < kArquivos; ++i) {
    test::NFeFixture f;
    f.chave = Chave(i);
    f.nNF = QString::number(i);
    test::Gravar(dir.filePath(QStringLiteral("p%1/s%2/nfe%3.xml").arg(i / 1000).arg(i / 100 % 10).arg(i)), f.Xml());
  }
  test::RecordingDialogService dialogos;
  TListaArquivos lista;
  TPesquisaArquivos pesquisa(lista, dialogos);
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(pesquisa.PesquisarArquivos(dir.path(), "*.XML", QDate()));
  pesquisa.AguardarFim();
  const double s = t.nsecsElapsed() / 1e9;
  ASSERT_EQ(pesquisa.QtdeNotasInseridas(), kArquivos);
  std::printf("search: %d files listed and read in %.3f s = %.0f files/s (goal >= 2000)\n", kArquivos, s,
              kArquivos / s);
  EXPECT_GE(kArquivos / s, 2000.0);
}

class ImportBenchDb : public test::SuiteDatabaseTest {};

// The work an import of one new note cannot avoid, in plain statements: one
// transaction per note holding the key look-up, the issuer row written and the
// note inserted, then its commit. The statements are prepared inside each
// transaction: the driver ties a prepared statement to the first transaction
// it ran in, and a statement reused after the commit silently writes nothing.
double BaseSql(QSqlDatabase db, int primeiro, int qtde) {
  QElapsedTimer t;
  t.start();
  for (int i = primeiro; i < primeiro + qtde; ++i) {
    if (!db.transaction()) ADD_FAILURE() << db.lastError().text().toStdString();
    {
      QSqlQuery busca(db), emitente(db), nota(db);
      busca.prepare("select ID from NOTAS where CHAVE_NFE = ? and ID_NOTAS_TIPO = 1");
      emitente.prepare(
          "update or insert into EMITENTE (ID, CNPJ_CPF, INSC_ESTADUAL, NOME, ENDERECO, ENDERECO_NUMERO, "
          "ENDERECO_COMPL, BAIRRO, COD_MUNIC, CIDADE, UF, CEP, FONE) values (900000, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?) matching (ID)");
      nota.prepare(
          "insert into NOTAS (ID, CHAVE_NFE, DATA_EMISSAO, EMITENTE_CNPJ_CPF, VALOR_NOTA, IMPORTADO_EM, "
          "DEST_CNPJ_CPF, DEST_INSC_ESTADUAL, DEST_NOME, DEST_COD_MUNIC, VALOR_ICMS_UF_DEST, VALOR_FCP, "
          "ID_NOTAS_TIPO, ID_EMITENTE, NUMERO_NF, SERIE_NF, DEST_UF, DEST_ENDERECO) values (gen_id(ID_NOTAS, 1), ?, "
          "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 900000, ?, ?, ?, ?)");
      busca.addBindValue(QStringLiteral("B") + Chave(i));
      if (!busca.exec()) ADD_FAILURE() << busca.lastError().text().toStdString();
      busca.next();
      for (const char* v : {"99887766000155", "123", "Emitente", "Rua", "1", "", "Centro", "3550308", "Sao Paulo",
                            "SP", "01001000", "11"})
        emitente.addBindValue(QString::fromLatin1(v));
      if (!emitente.exec()) ADD_FAILURE() << emitente.lastError().text().toStdString();
      const QVariant valores[] = {QStringLiteral("B") + Chave(i), QDateTime(QDate(2024, 5, 2), QTime()),
                                  "99887766000155", "1234.56", QDateTime::currentDateTime(), "98765432000110",
                                  "0620012345", "Destinatario", "3106200", "20.33", "5.07", QString::number(i), "1",
                                  "MG", "Rua A, 10 - Centro"};
      for (const QVariant& v : valores) nota.addBindValue(v);
      if (!nota.exec()) ADD_FAILURE() << nota.lastError().text().toStdString();
    }
    if (!db.commit()) ADD_FAILURE() << db.lastError().text().toStdString();
  }
  return t.nsecsElapsed() / 1e9;
}

TEST_F(ImportBenchDb, DISABLED_ImportAgainstBareDatabaseWork) {
  constexpr int kNotas = 200;
  dm->Emitentes().AbrirEmitente();
  TListaArquivos lista;
  QList<TRegArquivo> linhas;
  for (int i = 0; i < kNotas; ++i) {
    TRegArquivo r;
    r.CHAVE_NFE = Chave(i);
    r.NUM_NF = QString::number(i);
    r.SERIE_NF = "1";
    r.DATA_EMISSAO = QDate(2024, 5, 2);
    r.EMITENTE_CNPJ_CPF = "12345678000190";
    r.EMITENTE_NOME = "Emitente";
    r.EMITENTE_UF = "SP";
    r.DEST_CNPJ_CPF = "98765432000110";
    r.DEST_UF = "MG";
    r.DEST_ENDERECO = "Rua A, 10 - Centro";
    linhas << r;
  }
  lista.Adicionar(linhas);
  BaseSql(dm->Banco().ConexaoAtiva(), 100000, 50);  // warm-up
  const double base1 = BaseSql(dm->Banco().ConexaoAtiva(), 200000, kNotas / 2);
  TImportacaoNotas imp(*dm, lista, *dialogos);
  QElapsedTimer t;
  t.start();
  imp.ImportarNotas();
  imp.AguardarFim();
  const double importacao = t.nsecsElapsed() / 1e9;
  const double base2 = BaseSql(dm->Banco().ConexaoAtiva(), 300000, kNotas / 2);
  ASSERT_EQ(imp.Inseridos(), kNotas);
  const double base = base1 + base2;
  QSqlQuery conta(dm->Banco().ConexaoAtiva());
  conta.exec("select count(*) from NOTAS where CHAVE_NFE starting with 'B'");
  conta.next();
  ASSERT_EQ(conta.value(0).toInt(), 50 + kNotas);  // every note of the bare work really written
  std::printf("import: %d notes in %.3f s (%.2f ms each); bare database work %.3f s (%.2f ms each); ratio %.2f "
              "(goal <= 1.5)\n",
              kNotas, importacao, importacao * 1000 / kNotas, base, base * 1000 / kNotas, importacao / base);
  EXPECT_LE(importacao / base, 1.5);
}

}  // namespace
