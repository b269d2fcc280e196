/*
 * Drives the main window's XML import tab and its lot guide tab end to end, on a temporary install
 * with the clock fixed. initTestCase starts the application through Iniciar and writes a folder
 * holding eight NF-e files, a cancellation event and a non-NF-e XML. The tests then run in
 * declaration order on that shared state: a search fills the grid, marking and importing change
 * row state, and the guide tab lists what the import stored. Dialogs go to RecordingDialogService:
 * its queued answers reply for the user, and the tests compare the messages it records.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "../../import/FixturasNFe.h"
#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "common/Clock.h"
#include "data/TNotasModel.h"
#include "gui/Startup.h"
#include "gui/import/TabImportarXml.h"
#include "gui/lots/CheckedComboBox.h"
#include "gui/lots/TabGeracaoGuia.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"

using namespace quarvo;
using quarvo::test::EventoXml;
using quarvo::test::Gravar;
using quarvo::test::GravarArquivosRuins;
using quarvo::test::NFeFixture;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

class TabsImportacaoTest : public QObject {
  Q_OBJECT
 private:
  // Deleted in cleanupTestCase only after FInicio is reset, so the window and data module are gone
  // before their install folder is removed.
  TempInstall* FInst = nullptr;
  RecordingDialogService FDialogos;
  TInicio FInicio;
  QTemporaryDir FPasta;
  // Both accessors look the tab up through the window on every call instead of holding a pointer.
  TabImportarXml* tab() { return FInicio.janela->TabImportar(); }
  TabGeracaoGuia* guia() { return FInicio.janela->TabGeracao(); }

  // The destination UF is SP when i is divisible by 3, otherwise MG for odd i and BA for even i:
  // notes 3 and 6 go to SP, notes 1, 5 and 7 to MG, and notes 2, 4 and 8 to BA. Numbers run from
  // 101 to 108.
  void Arvore() {
    const QDateTime hoje(QDate(2024, 5, 2), QTime(9, 0));
    for (int i = 1; i <= 8; ++i) {
      NFeFixture f;
      // i is zero-padded to 13 digits after a fixed prefix, so all keys have the same length and
      // differ only at the end.
      f.chave = QStringLiteral("3524051234567800019055001000000%1").arg(i, 13, 10, QChar('0'));
      f.nNF = QString::number(100 + i);
      f.destUF = i % 3 == 0 ? "SP" : i % 2 ? "MG" : "BA";
      f.destNome = QStringLiteral("Cliente %1 Ltda").arg(i);
      f.vNF = QString::number(1000 * i) + ".50";
      Gravar(FPasta.filePath(QStringLiteral("nfe%1.xml").arg(i)), f.Xml(), hoje);
    }
    // The event refers to the key of note 2, so that row shows as cancelled.
    Gravar(FPasta.filePath("cancelamento.xml"),
           EventoXml(QStringLiteral("3524051234567800019055001000000%1").arg(2, 13, 10, QChar('0'))), hoje);
    Gravar(FPasta.filePath("outro.xml"), QStringLiteral("<config/>"), hoje);
  }
  // Waits for the background search to finish, so callers can read the grid and labels straight
  // away.
  void Pesquisar() {
    tab()->edDirArq->setText(FPasta.path());
    tab()->edDataIni->setDate(QDate(2024, 5, 1));
    QTest::mouseClick(tab()->btPesqArq, Qt::LeftButton);
    tab()->Pesquisa().AguardarFim();
  }
  // Saves only when QUARVO_SCREENSHOTS is set; otherwise it does nothing.
  void Foto(QWidget* w, const QString& nome) {
    if (const QByteArray dir = qgetenv("QUARVO_SCREENSHOTS"); !dir.isEmpty())
      w->grab().save(QString::fromLocal8Bit(dir) + "/" + nome);
  }

 private slots:
  void initTestCase() {
    // Fixing the clock makes the default start date predictable, which importTabStartsEmpty
    // checks.
    zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 5, 2, 15, 52, 7));
    FInst = new TempInstall;
    FInicio = Iniciar(FInst->Dir(), FDialogos);
    QVERIFY(FInicio.janela);
    FInicio.janela->show();
    Arvore();
  }
  void cleanupTestCase() {
    // FInicio is reset first so the window and database close before the install is deleted; the
    // clock is then released.
    FInicio = {};
    delete FInst;
    zelt::Clock::SetFixed(std::nullopt);
  }
  void init() { FDialogos.mensagens.clear(); }

  void importTabStartsEmpty() {
    QCOMPARE(tab()->edMascara->text(), QStringLiteral("*.XML"));
    QCOMPARE(tab()->edDataIni->date(), QDate(2024, 5, 2));
    QVERIFY(!tab()->btInterromper->isEnabled());
    QVERIFY(!tab()->btImportNF->isEnabled());
    QVERIFY(tab()->cbMarcarDesmarcar->isChecked());
    QVERIFY(tab()->lbQtdeNotas->isHidden());
    QCOMPARE(tab()->dbgArqs->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("UF Destinatário"));
  }

  void browseStoresOnlyAnotherFolder() {
    FDialogos.SetNextAnswer(FPasta.path());
    QTest::mouseClick(tab()->btDirArq, Qt::LeftButton);
    QCOMPARE(tab()->edDirArq->text(), FPasta.path());
    QCOMPARE(FInicio.dm->Parametros().Ler("Geral", "DirArqXml", ""), FPasta.path());
    QSqlQuery q(FInicio.dm->Banco().ConexaoAtiva());
    // The stored value is overwritten directly, so any later write by the button would show up as
    // a different value.
    q.exec("update PARAM set VALOR = 'sentinela' where GRUPO = 'Geral' and PARAM = 'DirArqXml'");
    FDialogos.SetNextAnswer(FPasta.path());  // the same folder again: nothing written
    QTest::mouseClick(tab()->btDirArq, Qt::LeftButton);
    q.exec("select VALOR from PARAM where GRUPO = 'Geral' and PARAM = 'DirArqXml'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("sentinela"));
    // Cancelling the folder dialog keeps the edit's text.
    FDialogos.SetNextAnswer(std::nullopt);  // cancelled
    QTest::mouseClick(tab()->btDirArq, Qt::LeftButton);
    QCOMPARE(tab()->edDirArq->text(), FPasta.path());
  }

  void searchFillsTheGridWithColours() {
    Pesquisar();
    // No file was ignored, so the reason column stays hidden.
    QVERIFY(tab()->dbgArqs->isColumnHidden(TListaArquivos::colMOTIVO_IGNORADO));
    QVERIFY(FDialogos.mensagens.empty());
    QCOMPARE(tab()->Lista().rowCount(), 9);
    QCOMPARE(tab()->lbQtdeNotas->text(), QStringLiteral("8 notas encontradas."));
    QVERIFY(tab()->lbQtdeNotas->isVisible());
    QVERIFY(tab()->lbProgresso->isHidden());
    QVERIFY(!tab()->btInterromper->isEnabled());
    QVERIFY(tab()->btImportNF->isEnabled());
    QVERIFY(!tab()->cbMarcarDesmarcar->isChecked());
    QAbstractItemModel* m = tab()->dbgArqs->model();
    // Column 3 is red for cancelled rows and has no foreground colour otherwise.
    for (int i = 0; i < m->rowCount(); ++i) {
      const bool cancelada = tab()->Lista().Linha(i).Cancelada();
      const QVariant cor = m->data(m->index(i, 3), Qt::ForegroundRole);
      if (cancelada)
        QCOMPARE(cor.value<QBrush>().color(), QColor(Qt::red));
      else
        QVERIFY(!cor.isValid());
    }
  }

  void clickAndSpaceToggleOneRow() {
    QTableView* g = tab()->dbgArqs;
    // Clicking the cell in column 5 toggles the row's mark.
    const QRect r = g->visualRect(g->model()->index(0, 5));
    const bool antes = tab()->Lista().Linha(0).SELEC;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(tab()->Lista().Linha(0).SELEC, !antes);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Space);
    QCOMPARE(tab()->Lista().Linha(0).SELEC, antes);
    // Keys other than Space leave the mark alone.
    QTest::keyClick(g, Qt::Key_A);
    QCOMPARE(tab()->Lista().Linha(0).SELEC, antes);
  }

  void markAllCheckBoxSparesRedRows() {
    QCheckBox* cb = tab()->cbMarcarDesmarcar;
    QTest::mouseClick(cb, Qt::LeftButton);  // now checked
    QCOMPARE(cb->text(), QStringLiteral("Desmarcar Todos"));
    // Checking the box marks every row except the cancelled ones.
    for (const TRegArquivo& r : tab()->Lista().Linhas()) QCOMPARE(r.SELEC, !r.Cancelada());
    QTest::mouseClick(cb, Qt::LeftButton);
    QCOMPARE(cb->text(), QStringLiteral("Marcar Todos"));
    QCOMPARE(tab()->Lista().QtdeSelecionadas(), 0);
    // The third click leaves the box checked, so importTurnsRowsGreen imports the marked rows.
    QTest::mouseClick(cb, Qt::LeftButton);
  }

  void importTurnsRowsGreen() {
    QTest::mouseClick(tab()->btImportNF, Qt::LeftButton);
    tab()->Importacao().AguardarFim();
    // The message joins its lines with \r. Seven rows are inserted because the cancelled note
    // stays unmarked.
    QCOMPARE(FDialogos.Textos("informacao"), QStringList{"7 registros inseridos,\r0 registros alterados."});
    QVERIFY(tab()->btImportNF->isEnabled());
    QAbstractItemModel* m = tab()->dbgArqs->model();
    int verdes = 0;
    for (int i = 0; i < m->rowCount(); ++i)
      verdes += m->data(m->index(i, 3), Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::darkGreen);
    QCOMPARE(verdes, 7);
    tab()->dbgArqs->resizeColumnsToContents();
    tab()->dbgArqs->setColumnWidth(0, 22);
    Foto(FInicio.janela.get(), "importar-xml.png");
  }

  void cancelButtonStopsTheSearch() {
    QTemporaryDir grande;
    for (int i = 0; i < 1500; ++i)
      Gravar(grande.filePath(QStringLiteral("d%1/n%2.xml").arg(i / 100).arg(i)), NFeFixture{}.Xml());
    tab()->edDirArq->setText(grande.path());
    tab()->edDataIni->setDate(QDate(2000, 1, 1));
    QTest::mouseClick(tab()->btPesqArq, Qt::LeftButton);
    // Checked right after the click, while the search is still running.
    QVERIFY(tab()->btInterromper->isEnabled());
    QVERIFY(!tab()->btPesqArq->isEnabled());
    QTest::mouseClick(tab()->btInterromper, Qt::LeftButton);
    tab()->Pesquisa().AguardarFim();
    QCOMPARE(FDialogos.Textos("aviso"), QStringList{"Cancelado."});
    QCOMPARE(tab()->lbQtdeNotas->text(), QStringLiteral("0 notas encontradas."));
    QVERIFY(tab()->btPesqArq->isEnabled());
  }

  void guideTabOpensOnlyValidChoices() {
    TabGeracaoGuia* g = guia();
    FInicio.janela->Paginas()->setCurrentWidget(g);
    // Only the destination UFs of the imported notes are offered, in sorted order.
    QCOMPARE(g->cbUfs->Itens(), QStringList({"BA", "MG", "SP"}));
    QCOMPARE(g->cbEmitente->count(), 1);
    QVERIFY(g->cbEmitente->itemText(0).endsWith("-Emitente Teste Ltda"));
    QVERIFY(!g->btEnviarLote->isEnabled());
    QVERIFY(g->lbReg->isHidden());

    QTest::mouseClick(g->btAbrirNotas, Qt::LeftButton);
    QCOMPARE(FDialogos.Textos("aviso"), QStringList{"Informe o Emitente."});
    g->cbEmitente->setCurrentIndex(0);
    g->edDtEmisIni->setDate(QDate(2024, 5, 2));
    g->edDtEmisFim->setDate(QDate(2024, 5, 2));
    const QString sp = QStringLiteral(
        "O envio de Lote para o estado de São Paulo é feito por uma Api própria.\r"
        "Favor selecionar somente a UF de São Paulo para o envio do Lote.");
    // Both no UF and BA together with SP give the São Paulo warning and list nothing; SP has to be
    // picked alone.
    for (const QStringList& ufs : {QStringList(), QStringList({"BA", "SP"})}) {
      FDialogos.mensagens.clear();
      g->cbUfs->MarcarTodos(false);
      for (const QString& uf : ufs) g->cbUfs->Marcar(uf, true);
      QTest::mouseClick(g->btAbrirNotas, Qt::LeftButton);
      QCOMPARE(FDialogos.Textos("aviso"), QStringList{sp});
      QCOMPARE(FInicio.dm->Notas().Lista()->rowCount(), 0);
    }
    // SP alone is allowed, but the issuer is in SP: nothing to list.
    FDialogos.mensagens.clear();
    g->cbUfs->MarcarTodos(false);
    g->cbUfs->Marcar("SP", true);
    QCOMPARE(g->cbUfs->Texto(), QStringLiteral("SP"));
    QTest::mouseClick(g->btAbrirNotas, Qt::LeftButton);
    QVERIFY(FDialogos.mensagens.empty());
    QCOMPARE(g->lbReg->text(), QStringLiteral("Nenhum registro encontrado para o período informado."));
    QVERIFY(!g->btEnviarLote->isEnabled());

    // Select all and then unmark SP gives BA,MG. Inverting gives SP, and inverting again goes back
    // to BA,MG. Those UFs cover notes 1, 2, 4, 5, 7 and 8, and without the cancelled note 2 that
    // leaves 5.
    g->cbUfs->acSelecionarTodos->trigger();
    g->cbUfs->Marcar("SP", false);
    QCOMPARE(g->cbUfs->Texto(), QStringLiteral("BA,MG"));
    g->cbUfs->acInverterSelecao->trigger();
    QCOMPARE(g->cbUfs->Texto(), QStringLiteral("SP"));
    g->cbUfs->acInverterSelecao->trigger();
    QTest::mouseClick(g->btAbrirNotas, Qt::LeftButton);
    QCOMPARE(g->lbReg->text(), QStringLiteral("5 registros encontrados."));
    QVERIFY(g->btEnviarLote->isEnabled());
    QCOMPARE(g->cbMarcarDesmarcar2->text(), QStringLiteral("Marcar Todos"));

    QSignalSpy envio(g, &TabGeracaoGuia::EnviarLote);
    // With no note marked, sending only warns and does not emit EnviarLote.
    QTest::mouseClick(g->btEnviarLote, Qt::LeftButton);
    QCOMPARE(FDialogos.Textos("aviso"), QStringList{"Selecione as Notas Fiscais para geração do Lote."});
    QCOMPARE(envio.count(), 0);
    QTableView* grade = g->dbgNotas;
    const int colUf = FInicio.dm->Notas().Lista()->Coluna("DEST_UF");
    // Clicking the UF cell of row 1 marks that note, so the next send emits once.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(grade->model()->index(1, colUf)).center());
    QVERIFY(FInicio.dm->Notas().Lista()->Selec(1));
    QTest::mouseClick(g->btEnviarLote, Qt::LeftButton);
    QCOMPARE(envio.count(), 1);

    // Header click sorts by that column.
    const int colNum = FInicio.dm->Notas().Lista()->Coluna("NUMERO_NF");
    // Sorting is asserted by checking that each adjacent pair of note numbers is in non-decreasing
    // order.
    g->dbgNotasTitleClick(colNum);
    for (int i = 1; i < FInicio.dm->Notas().Lista()->rowCount(); ++i)
      QVERIFY(FInicio.dm->Notas().Lista()->Linha(i - 1).NumeroNf <=
              FInicio.dm->Notas().Lista()->Linha(i).NumeroNf);
    // Marks rows 0 and 2 so the screenshot shows marked rows.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(grade->model()->index(0, colUf)).center());
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(grade->model()->index(2, colUf)).center());
    Foto(FInicio.janela.get(), "geracao-guia.png");
  }

  // Runs last: it adds notes that the guide tab's checks do not expect.
  void badFilesAreShownWithTheirReasonAndTheRestImports() {
    FInicio.janela->Paginas()->setCurrentWidget(tab());
    QTemporaryDir pasta;
    const QDateTime hoje(QDate(2024, 5, 2), QTime(9, 0));
    // Three valid notes, numbered 901 to 903, with keys that do not clash with those from Arvore.
    for (int i = 1; i <= 3; ++i) {
      NFeFixture f;
      f.chave = QStringLiteral("3524051234567800019055001000000%1").arg(900 + i, 13, 10, QChar('0'));
      f.nNF = QString::number(900 + i);
      Gravar(pasta.filePath(QStringLiteral("boa%1.xml").arg(i)), f.Xml(), hoje);
    }
    const QStringList ruins = GravarArquivosRuins(pasta.path(), hoje);
    tab()->edDirArq->setText(pasta.path());
    tab()->edDataIni->setDate(QDate(2024, 5, 1));
    QTest::mouseClick(tab()->btPesqArq, Qt::LeftButton);
    tab()->Pesquisa().AguardarFim();
    QVERIFY(FDialogos.mensagens.empty());
    // Only the three valid files count as notes; the bad files appear as ignored rows.
    QCOMPARE(tab()->lbQtdeNotas->text(), QStringLiteral("3 notas encontradas."));
    QVERIFY(tab()->btImportNF->isEnabled());
    QAbstractItemModel* m = tab()->dbgArqs->model();
    QStringList ignorados;
    for (int i = 0; i < m->rowCount(); ++i) {
      const TRegArquivo& r = tab()->Lista().Linha(i);
      const QVariant cor = m->data(m->index(i, TListaArquivos::colMOTIVO_IGNORADO), Qt::ForegroundRole);
      if (!r.Ignorado()) {
        QVERIFY(!cor.isValid());
        continue;
      }
      ignorados << r.CaminhoCompleto();
      // An ignored row's reason cell uses this one fixed colour, and its UF cell carries the same
      // reason as a tooltip.
      QCOMPARE(cor.value<QBrush>().color(), QColor(0xB3, 0x59, 0x00));
      QCOMPARE(m->data(m->index(i, TListaArquivos::colMOTIVO_IGNORADO)).toString(), r.MOTIVO_IGNORADO);
      QCOMPARE(m->data(m->index(i, TListaArquivos::colDEST_UF), Qt::ToolTipRole).toString(),
               r.MOTIVO_IGNORADO);
      QVERIFY(r.MOTIVO_IGNORADO.contains(r.NOMEARQ));
    }
    ignorados.sort();
    QStringList esperados = ruins;
    esperados.sort();
    // Sorting both lists makes the check independent of the grid's row order.
    QCOMPARE(ignorados, esperados);
    QCOMPARE(m->headerData(TListaArquivos::colMOTIVO_IGNORADO, Qt::Horizontal).toString(),
             QStringLiteral("Arquivo ignorado"));
    // The reason column shows, right after the mark, once a file was ignored.
    QVERIFY(!tab()->dbgArqs->isColumnHidden(TListaArquivos::colMOTIVO_IGNORADO));
    // Visual index 1 puts the reason column right after the mark column.
    QCOMPARE(tab()->dbgArqs->horizontalHeader()->visualIndex(TListaArquivos::colMOTIVO_IGNORADO), 1);

    // After a search the mark-all box is unchecked, so one click marks the three valid notes.
    QTest::mouseClick(tab()->cbMarcarDesmarcar, Qt::LeftButton);
    QTest::mouseClick(tab()->btImportNF, Qt::LeftButton);
    tab()->Importacao().AguardarFim();
    QCOMPARE(FDialogos.Textos("informacao"),
             QStringList{"3 registros inseridos,\r0 registros alterados,\r7 arquivos ignorados."});
    Foto(FInicio.janela.get(), "importar-xml-ignorados.png");
    // The progress bar counts in Brazilian form too.
    QCOMPARE(tab()->pbProgresso->text(), QStringLiteral("3 de 3"));
    // Emitting Progresso directly checks the thousands separator: 1234 of 5000 is shown as "1.234
    // de 5.000".
    emit tab()->Importacao().Progresso(1234, 5000);
    QCOMPARE(tab()->pbProgresso->text(), QStringLiteral("1.234 de 5.000"));
  }
};

// QTEST_MAIN makes the application object and runs this suite as its own executable.
QTEST_MAIN(TabsImportacaoTest)
#include "TabsImportacaoTest.moc"
