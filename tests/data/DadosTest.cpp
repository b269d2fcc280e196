/*
 * The data module's stores are tested against a database shared by the whole suite: notes searched
 * by emission period and UF, money written and read exactly, guide status updated by number, the
 * 50-note lot limit, grid texts, per-UF issuer data, and send lots with their returns, PDFs and
 * items. SetUpTestSuite records one issuer in MG once, and every test records notes built by Nota
 * and reads them back through the stores or with raw SQL through Unico. Each test uses its own day
 * and its own note numbers, so its period and key searches find only its own rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "SuiteDatabase.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"

using namespace quarvo;
using zelt::Currency;

namespace {

class DadosTest : public quarvo::test::SuiteDatabaseTest {
 protected:
  // The base setup runs first so that dm exists; the issuer is then recorded once, and its ID is
  // kept for every test.
  static void SetUpTestSuite() {
    SuiteDatabaseTest::SetUpTestSuite();
    TEmitente e;
    e.Id = dm->Banco().NovoId("ID_EMITENTE");
    e.Nome = "Emitente Ação";
    e.CnpjCpf = "11222333000181";
    e.InscEstadual = "123";
    e.Uf = "MG";
    dm->Emitentes().GravarEmitente(e);
    idEmitente = e.Id;
  }

  // Only builds the note; callers record it with GravarNota. The key is "3124" plus the number
  // left-padded with zeros to 40 characters, so "901" gives a 44-character key ending in "901".
  // The recipient is "99" and the issuer is the suite's MG one.
  static TNota Nota(const QString& numero, const QString& uf, QDateTime emissao, const char* valor = "1.00") {
    TNota n;
    n.Id = dm->Banco().NovoId("ID_NOTAS");
    n.ChaveNfe = "3124" + numero.rightJustified(40, '0');
    n.DataEmissao = emissao;
    n.EmitenteCnpjCpf = "11222333000181";
    n.ValorNota = *Currency::Parse(valor);
    n.DestCnpjCpf = "99";
    n.IdEmitente = idEmitente;
    n.NumeroNf = numero;
    n.SerieNf = "1";
    n.DestUf = uf;
    return n;
  }

  // Returns the first column of the first row. A failed statement adds a test failure, and with no
  // row the result is an invalid QVariant.
  static QVariant Unico(const QString& sql) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    q.next();
    return q.value(0);
  }

  static inline int idEmitente = 0;
};

TEST_F(DadosTest, EmissionSearchStatement) {
  // Both flags false plus a UF list give 7 lines: four base lines, then the own-UF filter, the
  // situation filter and the UF list. The cases below show that the first flag lets the issuer's
  // own UF through and the second lets processed notes through.
  const QStringList linhas = TArmazemNotas::SqlNotasEmissao(false, false, "AL,BA");
  ASSERT_EQ(linhas.size(), 7);
  EXPECT_TRUE(linhas[0].startsWith("select ") && linhas[0].endsWith(" from NOTAS N"));
  EXPECT_EQ(linhas[4], "and N.DEST_UF <> E.UF");
  EXPECT_EQ(linhas[5], "and ((N.SITUACAO_GUIA <> '0') or (N.SITUACAO_GUIA is null))");
  EXPECT_EQ(linhas[6], "and N.DEST_UF in ('AL','BA')");
  EXPECT_EQ(TArmazemNotas::SqlNotasEmissao(true, true, "").size(), 4);
  // The list is trimmed, empty items are dropped and single quotes are doubled: " SP , ,O'X "
  // becomes 'SP','O''X'.
  EXPECT_EQ(TArmazemNotas::SqlNotasEmissao(true, true, " SP , ,O'X ").last(),
            "and N.DEST_UF in ('SP','O''X')");
}

TEST_F(DadosTest, OneDayPeriodReturnsTheWholeDay) {
  const QDate dia(2023, 3, 10);
  // Midnight and 23:59:59 of the day are inside the period; midnight of the next day (903) is
  // outside.
  dm->Notas().GravarNota(Nota("901", "BA", QDateTime(dia, QTime(0, 0))));
  dm->Notas().GravarNota(Nota("902", "BA", QDateTime(dia, QTime(23, 59, 59))));
  dm->Notas().GravarNota(Nota("903", "BA", QDateTime(dia.addDays(1), QTime(0, 0))));
  dm->Notas().GravarNota(Nota("904", "MG", QDateTime(dia, QTime(12, 0))));  // the issuer's own UF
  TNota processada = Nota("905", "AL", QDateTime(dia, QTime(1, 0)));
  processada.SituacaoGuia = "0";
  dm->Notas().GravarNota(processada);

  auto numeros = [] {
    QStringList n;
    for (const TNota& nota : dm->Notas().Lista()->Linhas()) n << nota.NumeroNf;
    n.sort();
    return n;
  };
  dm->Notas().PesqNotasEmissao(dia, dia, idEmitente, "", false, false);
  // By default 904 (the issuer's own UF, MG) and 905 (situation "0", processed) are left out.
  EXPECT_EQ(numeros(), QStringList({"901", "902"}));
  dm->Notas().PesqNotasEmissao(dia, dia, idEmitente, "", true, true);
  EXPECT_EQ(numeros(), QStringList({"901", "902", "904", "905"}));
  dm->Notas().PesqNotasEmissao(dia, dia, idEmitente, "AL", false, true);
  EXPECT_EQ(numeros(), QStringList({"905"}));
  // UFs come sorted and joined by CRLF; only the first two are checked, because rows of other
  // tests may follow.
  EXPECT_EQ(dm->Notas().getListaUfsNotas().left(8), "AL\r\nBA\r\n");
}

TEST_F(DadosTest, MoneyIsStoredAndReadExactly) {
  struct Caso {
    const char* valor;
    const char* lido;
    const char* texto;
  };
  // Each case gives the value written, the exact decimal read back, and the grid text with dot
  // thousands and a comma for decimals; 10.125 comes back as 10.13.
  const Caso casos[] = {
      {"0.01", "0.01", "0,01"},
      {"12345678901.99", "12345678901.99", "12.345.678.901,99"},
      {"9999999999999.99", "9999999999999.99", "9.999.999.999.999,99"},
      {"10.125", "10.13", "10,13"},  // two decimals in the column: halves away from zero
      {"-1234.5", "-1234.50", "-1.234,50"},
      {"0.29", "0.29", "0,29"},
  };
  const QDate dia(2023, 4, 1);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    TNota n = Nota("77", "PE", QDateTime(dia, QTime(0, 0)), c.valor);
    // All three money fields get the same value, so ValorFcp is checked as well as ValorNota.
    n.ValorIcmsUfDest = n.ValorFcp = n.ValorNota;
    dm->Notas().GravarNota(n);
    // A cast to varchar shows the stored decimal as text, with no floating-point step in between.
    EXPECT_EQ(Unico(QString("select cast(VALOR_NOTA as varchar(30)) from NOTAS where ID = %1").arg(n.Id))
                  .toString(),
              c.lido);
    dm->Notas().PesqNotaChave(n.ChaveNfe, 1);
    ASSERT_EQ(dm->Notas().Lista()->rowCount(), 1);
    const TNota& lida = dm->Notas().Lista()->Linha(0);
    EXPECT_EQ(lida.ValorNota, *Currency::Parse(c.lido));
    EXPECT_EQ(lida.ValorFcp, *Currency::Parse(c.lido));
    const int col = dm->Notas().Lista()->Coluna("VALOR_NOTA");
    EXPECT_EQ(dm->Notas().Lista()->index(0, col).data().toString(), c.texto);
    // Delete so the next case finds one row by the same key.
    QSqlQuery(dm->Banco().ConexaoAtiva()).exec(QString("delete from NOTAS where ID = %1").arg(n.Id));
  }
}

TEST_F(DadosTest, StatusByNumberWithoutLeadingZeros) {
  TNota n = Nota("45", "SE", QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
  n.SerieNf = "1";
  dm->Notas().GravarNota(n);
  // "000045" and "001" match note 45, series 1, so leading zeros are ignored; the call sets
  // situation 3 and lot 12.
  dm->Notas().GravarStatusNotas("000045", "001", "SE", "3", 12);
  EXPECT_EQ(
      Unico(QString("select SITUACAO_GUIA || '/' || ID_LOTE from NOTAS where ID = %1").arg(n.Id)).toString(),
      "3/12");
  dm->Notas().GravarStatusNotas("45", "1", "RJ", "0", 13);  // other UF: untouched
  EXPECT_EQ(Unico(QString("select ID_LOTE from NOTAS where ID = %1").arg(n.Id)).toInt(), 12);
}

TEST_F(DadosTest, FiftyNotesPerLot) {
  const QDate dia(2023, 6, 1);
  // 52 notes, so two are left beyond the 50-note limit.
  for (int i = 0; i < 52; ++i)
    dm->Notas().GravarNota(Nota(QString::number(1000 + i), "PA", QDateTime(dia, QTime(0, 0))));
  dm->Notas().PesqNotasEmissao(dia, dia, idEmitente, "PA", false, false);
  TNotasModel& notas = *dm->Notas().Lista();
  ASSERT_EQ(notas.rowCount(), 52);
  for (int i = 0; i < 50; ++i) notas.SetSelec(i, true);
  notas.SetSelec(3, true);  // the same value changes nothing
  EXPECT_EQ(dm->Notas().QtdeNotasSelec(), 50);
  // Marking a 51st note throws ELimiteNotas, and that note stays unmarked.
  try {
    notas.SetSelec(50, true);
    FAIL() << "the 51st note was marked";
  } catch (const ELimiteNotas& e) {
    EXPECT_STREQ(e.what(), "A quantidade máxima de Notas por Lote é 50.");
  }
  EXPECT_FALSE(notas.Selec(50));
  const QModelIndex celula = notas.index(51, notas.ColunaSelec());
  EXPECT_FALSE(notas.setData(celula, Qt::Checked, Qt::CheckStateRole));  // a click is refused quietly
  EXPECT_EQ(dm->Notas().QtdeNotasSelec(), 50);
  // Unmarking one note frees a place, so the click on row 51 now succeeds and the count is back at
  // 50.
  notas.SetSelec(0, false);
  EXPECT_TRUE(notas.setData(celula, Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(celula.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  EXPECT_EQ(dm->Notas().QtdeNotasSelec(), 50);
  dm->Notas().PesqNotasEmissao(dia, dia, idEmitente, "PA", false, false);  // reopening clears every mark
  EXPECT_EQ(dm->Notas().QtdeNotasSelec(), 0);
  EXPECT_FALSE(notas.Selec(51));
}

TEST_F(DadosTest, NotesGridDisplay) {
  // 1234.5 is shown as "1.234,50"; dates are shown as day/month/year without the time; the
  // situation shows its code with its text.
  TNota n = Nota("88", "TO", QDateTime(QDate(2023, 7, 9), QTime(0, 0)), "1234.5");
  n.ImportadoEm = QDateTime(QDate(2023, 7, 10), QTime(8, 30));
  n.SituacaoGuia = "1";
  n.IdLote = 7;
  dm->Notas().GravarNota(n);
  dm->Notas().PesqNotaChave(n.ChaveNfe, 1);
  const TNotasModel& m = *dm->Notas().Lista();
  auto texto = [&](const char* campo) { return m.index(0, m.Coluna(campo)).data().toString(); };
  EXPECT_EQ(texto("DATA_EMISSAO"), "09/07/2023");
  EXPECT_EQ(texto("IMPORTADO_EM"), "10/07/2023");
  EXPECT_EQ(texto("VALOR_NOTA"), "1.234,50");
  EXPECT_EQ(texto("SITUACAO_GUIA"), "1-Invalidada pelo Portal");
  EXPECT_EQ(texto("ID_LOTE"), "7");
  EXPECT_EQ(m.headerData(m.Coluna("DEST_NOME"), Qt::Horizontal).toString(), "Nome Destinatário");
  // RoleLargura gives the column width, 40 here; the selection column's header is a single space.
  EXPECT_EQ(m.headerData(m.Coluna("DEST_NOME"), Qt::Horizontal, TNotasModel::RoleLargura).toInt(), 40);
  EXPECT_EQ(m.headerData(m.ColunaSelec(), Qt::Horizontal).toString(), " ");
}

TEST_F(DadosTest, SituationAndExtraFieldTexts) {
  struct Caso {
    const char* cod;
    const char* texto;
  };
  const Caso casos[] = {{"0", "0-Processada com sucesso"},
                        {"3", "3-Erro de comunicação"},
                        {"4", "4-Pendencia processamento"},
                        {"7", "7"},
                        {"", ""},
                        {"  ", ""},
                        {"x", "x"}};
  // Unknown codes come back as given, and blank or all-space codes give an empty text; the
  // overload for 2 takes a number.
  for (const auto& c : casos) EXPECT_EQ(dm->getDescSituacaoGuia(QString(c.cod)), c.texto) << c.cod;
  EXPECT_EQ(dm->getDescSituacaoGuia(2), "2-Invalidada pela UF");
  // A UF and field with no extra field give 0, and the third argument picks between the AC codes
  // 149 and 120.
  EXPECT_EQ(dm->getCodCampoExtra("SP", "CHAVE_NFE", 0), 0);
  EXPECT_EQ(dm->getCodCampoExtra("AC", "CHAVE_NFE", 1), 149);
  EXPECT_EQ(dm->getCodCampoExtra("AC", "CHAVE_NFE", 0), 120);
  EXPECT_EQ(dm->getCodCampoExtra("PA", "CHAVE_NFE", 0), 101);
  EXPECT_EQ(dm->getCodCampoExtra("ac", "CHAVE_NFE", 1), 0);  // exact comparison
  EXPECT_EQ(dm->CamposExtras().size(), 15u);
}

TEST_F(DadosTest, IssuerPerUfLookups) {
  TEmitenteUf e;
  e.Id = 1;
  e.IdEmitente = idEmitente;
  e.Uf = "BA";
  e.InscEstadual = "BA-999";
  e.CodProduto = 20;
  dm->Emitentes().GravarEmitenteUf(e);
  EXPECT_EQ(dm->Emitentes().getInscEstadualEmitenteUf(idEmitente, "BA"), "BA-999");
  EXPECT_EQ(dm->Emitentes().getCodProdutoEmitenteUf(idEmitente, "BA"), 20);
  // CodDetReceita was never set; its null is read as 0.
  EXPECT_EQ(dm->Emitentes().getCodDetReceitaEmitenteUf(idEmitente, "BA"), 0);  // null
  // A UF with no row gives an empty registration.
  EXPECT_EQ(dm->Emitentes().getInscEstadualEmitenteUf(idEmitente, "AL"), "");
  EXPECT_EQ(dm->Emitentes().InscricoesUf()->Atual(), 0);
  const TEmitenteUfModel& m = *dm->Emitentes().InscricoesUf();
  // The ID_EMITENTE column shows the issuer's name, not its number.
  EXPECT_EQ(m.index(0, m.Coluna("ID_EMITENTE")).data().toString(), "Emitente Ação");

  // Another data module reads the same rows from the database.
  test::RecordingDialogService d;
  // A second data module on the same folder sees the rows written through dm.
  TdmPrinc outro(inst->Dir());
  MostrarFalhasInicio(outro.DataModuleCreate(), d);
  EXPECT_EQ(outro.Emitentes().getCodProdutoEmitenteUf(idEmitente, "BA"), 20);
  ASSERT_TRUE(outro.Emitentes().Lista()->LocalizarCnpjCpf("11222333000181"));
  EXPECT_EQ(outro.Emitentes().Lista()->Linha(outro.Emitentes().Lista()->Atual()).NomeCnpj(),
            "11222333000181-Emitente Ação");
  // After the row is deleted, the lookup falls back to 0.
  dm->Emitentes().ExcluirEmitenteUf(1);
  EXPECT_EQ(dm->Emitentes().getCodProdutoEmitenteUf(idEmitente, "BA"), 0);
}

TEST_F(DadosTest, LotRecordedOncePerReceipt) {
  // The second argument is the environment; "2" is shown as Homologação further down.
  dm->Lotes().AbrirLoteEnvio(QDate(2000, 1, 1), "2", "");
  const QDateTime primeira(QDate(2024, 5, 2), QTime(10, 0, 0));
  QDateTime data = primeira;
  const int id = dm->Lotes().GravarLoteEnvio(data, "2", "100", "REC-1");
  QDateTime outra(QDate(2024, 5, 3), QTime(11, 0, 0));
  // The same receipt returns the existing lot and overwrites the passed date with the first one,
  // so one row is left.
  EXPECT_EQ(dm->Lotes().GravarLoteEnvio(outra, "2", "100", "REC-1"), id);
  EXPECT_EQ(outra, primeira);
  EXPECT_EQ(Unico("select count(*) from LOTE_ENVIO where NUM_RECIBO = 'REC-1'").toInt(), 1);

  const TLoteEnvioModel& m = *dm->Lotes().Lista();
  // The new lot becomes the current row, the last one in the list.
  ASSERT_EQ(m.Atual(), m.rowCount() - 1);
  auto texto = [&](const char* campo) { return m.index(m.Atual(), m.Coluna(campo)).data().toString(); };
  EXPECT_EQ(texto("DATA"), "02/05/2024 10:00");
  EXPECT_EQ(texto("AMBIENTE"), "Homologação");
  EXPECT_EQ(texto("STATUS"), "Lote enviado");
  EXPECT_EQ(TLoteEnvioModel::TextoAmbiente("1"), "Produção");
  EXPECT_EQ(TLoteEnvioModel::TextoAmbiente("9"), "9");
  EXPECT_EQ(TLoteEnvioModel::TextoStatus(1), "Lote processado");
  EXPECT_EQ(TLoteEnvioModel::TextoStatus(5), "5");

  // By number, bound: only that lot; a number that is not one is refused.
  dm->Lotes().AbrirLoteEnvio(QDate(), "2", QString::number(id));
  ASSERT_EQ(dm->Lotes().Lista()->rowCount(), 1);
  // A lot number that is not a number throws instead of reaching the statement.
  EXPECT_THROW(dm->Lotes().AbrirLoteEnvio(QDate(), "2", "1 or 1=1"), std::invalid_argument);
  // Listing from 3 May leaves out the lot dated 2 May.
  dm->Lotes().AbrirLoteEnvio(QDate(2024, 5, 3), "2", "");
  EXPECT_FALSE(dm->Lotes().Lista()->Procurar([&](const TLoteEnvio& l) { return l.Id == id; }));
}

TEST_F(DadosTest, LotResultLoadsThePdfsOnce) {
  dm->Lotes().AbrirLoteEnvio(QDate(), "2", "");
  QDateTime data(QDate(2024, 5, 2), QTime(9, 0));
  // getNumReciboDareSP gives the next receipt number, one above the current lot's receipt, as the
  // check below shows.
  const int id = dm->Lotes().GravarLoteEnvio(data, "2", "DARE-SP", dm->Lotes().getNumReciboDareSP());
  QTemporaryDir pasta;
  // Each file ends in a NUL byte; only the .pdf and .PDF files are kept, since the extension is
  // matched regardless of case.
  for (const char* nome : {"a.pdf", "b.PDF", "c.txt"}) {
    QFile f(pasta.filePath(nome));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("%PDF-") + nome + QByteArray(1, '\0'));
  }
  dm->Lotes().GravarLoteRet(id, "200", "<xml>Situação</xml>", "{\"a\":\"ç\"}", pasta.path());
  // d.pdf appears only before the second return, and the two PDFs found show that a lot's PDFs are
  // loaded on its first return only.
  QFile(pasta.filePath("d.pdf")).open(QIODevice::WriteOnly);
  dm->Lotes().GravarLoteRet(id, "201", "<xml/>", "{}", pasta.path());

  const auto pdfs = dm->Lotes().AbrirLoteRetPdf(id);
  ASSERT_EQ(pdfs.size(), 2u);
  EXPECT_EQ(pdfs[0].Id, 0);
  EXPECT_EQ(pdfs[0].Pdf, QByteArray("%PDF-a.pdf") + QByteArray(1, '\0'));
  dm->Lotes().AbrirLoteEnvioRet(id);
  ASSERT_TRUE(dm->Lotes().LoteRet());
  EXPECT_EQ(dm->Lotes().LoteRet()->CodRetorno, "201");
  // An empty folder adds no PDFs; the return fields are replaced by the new ones.
  dm->Lotes().GravarLoteRet(id, "202", "<xml>Situação</xml>", "{\"a\":\"ç\"}", "");
  dm->Lotes().AbrirLoteEnvioRet(id);
  EXPECT_EQ(dm->Lotes().LoteRet()->XmlRet, "<xml>Situação</xml>");
  EXPECT_EQ(dm->Lotes().LoteRet()->JsonProtocolo, "{\"a\":\"ç\"}");
  // STATUS 1 joined to COD_RETORNO 202; the row in memory also shows status 1.
  EXPECT_EQ(Unico(QString("select STATUS || COD_RETORNO from LOTE_ENVIO where ID = %1").arg(id)).toString(),
            "1202");
  EXPECT_EQ(dm->Lotes().Lista()->Linha(dm->Lotes().Lista()->Atual()).Status, 1);

  // DARE items, receipt numbers and the guide data of the lot.
  EXPECT_EQ(dm->Lotes().getNumReciboDareSP().toInt(),
            dm->Lotes().Lista()->Linha(dm->Lotes().Lista()->Atual()).NumRecibo.toInt() + 1);
  dm->Lotes().GravarLoteItens(id, "C1", "OK", "ID1", "info", "{\"x\":\"ã\"}");
  dm->Lotes().GravarLoteItens(id, "C2", "OK", "ID2", "info", "{}");
  EXPECT_EQ(Unico("select max(ID) from LOTE_ENVIO_ITENS").toInt(), 2);
  // The Windows-1252 column holds one byte per character.
  EXPECT_EQ(Unico("select octet_length(XML) from LOTE_ENVIO_ITENS where NUM_CONTROLE = 'C1'").toInt(), 9);
  TNota n = Nota("3210", "SP", QDateTime(QDate(2023, 8, 1), QTime(0, 0)));
  n.ValorIcmsUfDest = *Currency::Parse("10.10");
  n.ValorFcp = *Currency::Parse("0.20");
  n.IdLote = id;
  dm->Notas().GravarNota(n);
  // The guide value is ICMS for the destination UF plus FCP: 10.10 + 0.20 = 10.30. TxtJson is the
  // lot's protocol JSON from the last return.
  const auto guias = dm->Lotes().AbrirDadosGuiaDareSP(id);
  ASSERT_EQ(guias.size(), 1u);
  EXPECT_EQ(guias[0].ValorGuia, *Currency::Parse("10.30"));
  EXPECT_EQ(guias[0].TxtJson, "{\"a\":\"ç\"}");
}

}  // namespace
