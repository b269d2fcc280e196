// The main window's actions: messages with line breaks, the import's start
// date switched off, sorting by value in every grid, the window during an
// import, and an error of the database under each button.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "../../import/FixturasNFe.h"
#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "common/Clock.h"
#include "data/OrdemValores.h"
#include "data/TNotasModel.h"
#include "gui/OrdenacaoGrade.h"
#include "gui/QtDialogService.h"
#include "gui/Startup.h"
#include "gui/config/TfrmConfig.h"
#include "gui/import/TabImportarXml.h"
#include "gui/lots/CheckedComboBox.h"
#include "gui/lots/TabGeracaoGuia.h"
#include "gui/lots/TabLotesEnvio.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"
#include "lots/dare/DareServico.h"
#include "text/Rotinas.h"

using namespace quarvo;
using quarvo::test::Gravar;
using quarvo::test::NFeFixture;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

namespace {

// Clicks a column title as the user does.
void ClicarTitulo(QTableView* grade, int coluna) {
  // The header is scrolled to the column first, because sectionViewportPosition is measured inside
  // the header's viewport and an off-screen section would put the click outside it; the click
  // lands at the middle of the section, at half the header's height.
  QHeaderView* h = grade->horizontalHeader();
  grade->scrollTo(grade->model()->index(0, coluna));
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2));
}

// Scrolls the cell into view before reading its visualRect, since the rectangle of a cell outside
// the viewport would send the click to the wrong place.
void ClicarCelula(QTableView* grade, int linha, int coluna) {
  const QModelIndex celula = grade->model()->index(linha, coluna);
  grade->scrollTo(celula);
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
}

// The grid's values of a column from top to bottom, as they sort.
QList<QVariant> Coluna(QTableView* grade, int coluna) {
  // Reads each row's TOrdenacaoPorValor::Chave rather than the shown text, so the order is checked
  // on the keys the sort uses; as text "1000.00" comes before "200.00".
  QList<QVariant> l;
  for (int i = 0; i < grade->model()->rowCount(); ++i)
    l << TOrdenacaoPorValor::Chave(grade->model()->index(i, coluna));
  return l;
}

// Compares each neighbouring pair with CompararValores; ascending fails at the first pair with a
// positive result, descending at the first negative one. Equal neighbours pass both ways, and an
// empty or one-item list is in order.
bool EmOrdem(const QList<QVariant>& l, bool crescente = true) {
  for (int i = 1; i < l.size(); ++i) {
    const int c = CompararValores(l[i - 1], l[i]);
    if (crescente ? c > 0 : c < 0) return false;
  }
  return true;
}

}  // namespace

class AcoesJanelaTest : public QObject {
  Q_OBJECT
 private:
  // Deleted in cleanupTestCase only after FInicio is cleared, so the window and its data are gone
  // before the install folder goes.
  TempInstall* FInst = nullptr;
  // Records every message the window shows; init clears it before each test, so emptiness checks
  // see only that test's messages.
  RecordingDialogService FDialogos;
  TInicio FInicio;
  // Holds the six note files written in initTestCase; every test that searches reads this same
  // folder.
  QTemporaryDir FPasta;
  TabImportarXml* Importar() { return FInicio.janela->TabImportar(); }
  TabGeracaoGuia* Guia() { return FInicio.janela->TabGeracao(); }
  TabLotesEnvio* Lotes() { return FInicio.janela->TabLotes(); }
  TNotasModel& Notas() { return *FInicio.dm->Notas().Lista(); }

  // Waits for the search to end, so the file list is complete when the caller counts its rows.
  void Pesquisar(const QString& pasta, const QDate& desde, bool filtrar = true) {
    Importar()->edDirArq->setText(pasta);
    Importar()->edDataIni->setDate(desde);
    Importar()->FiltrarData()->setChecked(filtrar);
    QTest::mouseClick(Importar()->btPesqArq, Qt::LeftButton);
    Importar()->Pesquisa().AguardarFim();
  }
  // Asks for all of 2024 and every state but SP. The fixtures' states are MG and BA and their
  // dates fall in February to April 2024, so all imported notes qualify.
  void AbrirNotas() {
    FInicio.janela->Paginas()->setCurrentWidget(Guia());
    Guia()->cbEmitente->setCurrentIndex(0);
    Guia()->edDtEmisIni->setDate(QDate(2024, 1, 1));
    Guia()->edDtEmisFim->setDate(QDate(2024, 12, 31));
    Guia()->cbUfs->MarcarTodos(true);
    Guia()->cbUfs->Marcar("SP", false);
    QTest::mouseClick(Guia()->btAbrirNotas, Qt::LeftButton);
  }

 private slots:
  void initTestCase() {
    // Fixes "now" at 2024-05-02 15:52:07, the day the five recent files are dated, so date filters
    // give the same result on every run.
    zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 5, 2, 15, 52, 7));
    FInst = new TempInstall;
    FInicio = Iniciar(FInst->Dir(), FDialogos);
    QVERIFY(FInicio.janela);
    FInicio.janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(FInicio.janela.get()));
    // Amounts whose text order differs from their value order, one old file.
    const char* valores[] = {"1000.00", "200.00", "35.10", "99.90", "5000.00", "7.00"};
    // Each pass writes one note file: the index, padded to 13 digits, ends a distinct access key.
    for (int i = 0; i < 6; ++i) {
      NFeFixture f;
      f.chave = QStringLiteral("3524051234567800019055001000000%1").arg(i + 1, 13, 10, QChar('0'));
      // Odd indexes give 99-i (98, 96, 94) and even ones 100+i (100, 102, 104), so as text "100"
      // sorts before "94" while by value 94 comes first.
      f.nNF = QString::number(i % 2 ? 99 - i : 100 + i);
      f.destUF = i % 2 ? "MG" : "BA";
      // Month i%3+2 and day i+1: index 0 is 2024-02-01, index 4 is 2024-03-05.
      f.dhEmi = QStringLiteral("2024-0%1-0%2T10:00:00-03:00").arg(i % 3 + 2).arg(i + 1);
      f.vNF = QString::fromLatin1(valores[i]);
      const QString arquivo = FPasta.filePath(QStringLiteral("nfe%1.xml").arg(i));
      Gravar(arquivo, f.Xml());
      // The file is reopened because setFileTime acts only on an open file.
      QFile escrito(arquivo);
      QVERIFY(escrito.open(QIODevice::ReadWrite));
      // Index 5 gets a 2020 modification time and the others 2024-05-02 09:00, so a search
      // starting on 2024-05-01 finds five files and an unfiltered one finds six.
      QVERIFY(escrito.setFileTime(
          i == 5 ? QDateTime(QDate(2020, 1, 1), QTime(9, 0)) : QDateTime(QDate(2024, 5, 2), QTime(9, 0)),
          QFileDevice::FileModificationTime));
    }
  }
  void cleanupTestCase() {
    // FInicio is cleared before the install is deleted, so nothing still holds the install's files
    // when its folder goes.
    FInicio = {};
    delete FInst;
    // Releases the fixed clock.
    zelt::Clock::SetFixed(std::nullopt);
  }
  void init() { FDialogos.mensagens.clear(); }

  void quebrasDeLinhaNasMensagens() {
    QtDialogService dialogos;
    QString mostrado;
    QTimer fechar;
    // The timer polls every 10 ms for the modal box, keeps its text and accepts it; without it
    // Aviso and Erro would block forever.
    connect(&fechar, &QTimer::timeout, this, [&] {
      if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        mostrado = caixa->text();
        caixa->accept();
      }
    });
    fechar.start(10);
    // A lone "\r" reaches the box as "\n".
    dialogos.Aviso(QStringLiteral("7 registros inseridos,\r0 registros alterados."));
    QCOMPARE(mostrado, QStringLiteral("7 registros inseridos,\n0 registros alterados."));
    // A "\r\n" pair becomes a single "\n", not two breaks.
    dialogos.Erro(QStringLiteral("um\r\ndois"));
    QCOMPARE(mostrado, QStringLiteral("um\ndois"));
  }

  void dataInicialDesligadaPegaTodosOsArquivos() {
    // With the filter on and a start of 2024-05-01, only the five files dated 2024-05-02 are
    // listed.
    Pesquisar(FPasta.path(), QDate(2024, 5, 1));
    QCOMPARE(Importar()->Lista().rowCount(), 5);
    QVERIFY(Importar()->edDataIni->isEnabled());
    // Unchecking the filter disables the date box.
    Importar()->FiltrarData()->setChecked(false);
    QVERIFY(!Importar()->edDataIni->isEnabled());
    // Enter in the folder box starts the search.
    QTest::keyClick(Importar()->edDirArq, Qt::Key_Return);
    // The search runs in the background: it is still running right after the key press, so the
    // test waits before counting the six files.
    QVERIFY(Importar()->Pesquisa().Executando());
    Importar()->Pesquisa().AguardarFim();
    QCOMPARE(Importar()->Lista().rowCount(), 6);
    QVERIFY(FDialogos.mensagens.empty());
  }

  void gradeDeArquivosOrdenaPorValor() {
    QTableView* grade = Importar()->dbgArqs;
    // Rows 1 and 4 are unmarked so the selection column holds both values and its sort has
    // something to order.
    Importar()->Lista().AlternarSelecao(1, false);
    Importar()->Lista().AlternarSelecao(4, false);
    // Each column is clicked twice, first ascending and then descending, checked on the sort keys.
    for (const int coluna : {int(TListaArquivos::colVALOR_NOTA), int(TListaArquivos::colDATA_EMISSAO),
                             int(TListaArquivos::colNUM_NF), int(TListaArquivos::colSELEC)}) {
      ClicarTitulo(grade, coluna);
      QVERIFY2(EmOrdem(Coluna(grade, coluna)), qPrintable(QString::number(coluna)));
      ClicarTitulo(grade, coluna);
      QVERIFY2(EmOrdem(Coluna(grade, coluna), false), qPrintable(QString::number(coluna)));
    }
    // A fresh click on the value column sorts ascending, so the top is 7.00 and the sixth row
    // 5000.00.
    ClicarTitulo(grade, TListaArquivos::colVALOR_NOTA);
    QCOMPARE(grade->model()->index(0, TListaArquivos::colVALOR_NOTA).data(RoleOrdem).toDouble(), 7.0);
    QCOMPARE(grade->model()->index(5, TListaArquivos::colVALOR_NOTA).data(RoleOrdem).toDouble(), 5000.0);
    // A mark set on the sorted grid marks the file shown there.
    const QString numero = grade->model()->index(0, TListaArquivos::colNUM_NF).data().toString();
    // LinhaDoModelo maps the sorted row 0 to its row in the file list, where the mark is read and
    // written.
    const int fonte = LinhaDoModelo(grade->model()->index(0, 0));
    const bool antes = Importar()->Lista().Linha(fonte).SELEC;
    // A click on the number cell toggles that file's mark; the number confirms the right file was
    // hit, and a second click restores the mark.
    ClicarCelula(grade, 0, TListaArquivos::colNUM_NF);
    QCOMPARE(Importar()->Lista().Linha(fonte).NUM_NF, numero);
    QCOMPARE(Importar()->Lista().Linha(fonte).SELEC, !antes);
    ClicarCelula(grade, 0, TListaArquivos::colNUM_NF);
    QCOMPARE(Importar()->Lista().Linha(fonte).SELEC, antes);
  }

  // The import disables what would disturb it and reopens the notes once, at its end.
  void importacaoDesligaOQueAtrapalha() {
    // The handler is called directly after checking the box, so every file is marked before the
    // first import.
    Importar()->cbMarcarDesmarcar->setChecked(true);
    Importar()->cbMarcarDesmarcarMouseUp();
    QTest::mouseClick(Importar()->btImportNF, Qt::LeftButton);
    Importar()->Importacao().AguardarFim();
    AbrirNotas();
    QCOMPARE(Notas().rowCount(), 6);

    // An unfiltered search reloads all six files for the second import; the spy counts resets of
    // the notes model from here on.
    Pesquisar(FPasta.path(), QDate(), false);
    FInicio.janela->Paginas()->setCurrentWidget(Importar());
    QSignalSpy reaberturas(&Notas(), &QAbstractItemModel::modelReset);
    QTest::mouseClick(Importar()->btImportNF, Qt::LeftButton);
    // The import runs in the background, so the widgets are checked while it is still running.
    QVERIFY(Importar()->Importacao().Executando());
    for (QWidget* w : std::initializer_list<QWidget*>{
             Importar()->btImportNF, Importar()->btPesqArq, Importar()->edDirArq, Importar()->btDirArq,
             Importar()->cbMarcarDesmarcar, Guia()->btAbrirNotas, Guia()->btEnviarLote, Guia()->dbgNotas,
             Lotes()->btConsLote, FInicio.janela->BtConfig()})
      QVERIFY2(!w->isEnabled(), w->metaObject()->className());
    // A click on the file grid during the import must leave the file's mark as it was.
    const int fonte = LinhaDoModelo(Importar()->dbgArqs->model()->index(0, 0));
    const bool marcado = Importar()->Lista().Linha(fonte).SELEC;
    ClicarCelula(Importar()->dbgArqs, 0, TListaArquivos::colNUM_NF);
    QCOMPARE(Importar()->Lista().Linha(fonte).SELEC, marcado);
    Importar()->Importacao().AguardarFim();
    // The notes model is reset once, when the import ends, not once per file.
    QCOMPARE(reaberturas.count(), 1);
    // Only these widgets are checked to be enabled again afterwards.
    for (QWidget* w : std::initializer_list<QWidget*>{Importar()->btImportNF, Importar()->btPesqArq,
                                                      Guia()->btAbrirNotas, Guia()->btEnviarLote,
                                                      Lotes()->btConsLote, FInicio.janela->BtConfig()})
      QVERIFY2(w->isEnabled(), w->metaObject()->className());
  }

  void notasOrdenamPorValorComAsMarcas() {
    AbrirNotas();
    QCOMPARE(Notas().rowCount(), 6);
    TabGeracaoGuia* g = Guia();
    // Columns are found by name, so the test holds if their positions in the grid change.
    const int valor = Notas().Coluna("VALOR_NOTA"), numero = Notas().Coluna("NUMERO_NF"),
              data = Notas().Coluna("DATA_EMISSAO"), selec = Notas().ColunaSelec();
    for (const int coluna : {valor, numero, data}) {
      ClicarTitulo(g->dbgNotas, coluna);
      QVERIFY2(EmOrdem(Coluna(g->dbgNotas, coluna)), qPrintable(QString::number(coluna)));
      ClicarTitulo(g->dbgNotas, coluna);
      QVERIFY2(EmOrdem(Coluna(g->dbgNotas, coluna), false), qPrintable(QString::number(coluna)));
    }
    // After the loop the date column is sorted descending; a fresh click on the value column sorts
    // ascending, and Linha reads rows in the shown order.
    ClicarTitulo(g->dbgNotas, valor);
    QCOMPARE(Notas().Linha(0).ValorNota, zelt::Currency::FromUnits(7));
    QCOMPARE(Notas().Linha(5).ValorNota, zelt::Currency::FromUnits(5000));
    // The mark stays with its note through the sort, and a mark set on the sorted grid marks the note shown.
    ClicarCelula(g->dbgNotas, 5, valor);
    QVERIFY(Notas().Selec(5));
    ClicarTitulo(g->dbgNotas, selec);
    QVERIFY(Notas().Selec(5));
    QCOMPARE(Notas().Linha(5).ValorNota, zelt::Currency::FromUnits(5000));
    QVERIFY(!Notas().Selec(0));
    // Marks the top note too; two ids selected shows the earlier mark survived the sort.
    ClicarCelula(g->dbgNotas, 0, numero);
    QVERIFY(Notas().Selec(0));
    QCOMPARE(Notas().IdsSelecionados().size(), size_t(2));
  }

  // Empty lot ids sort first.
  void notasSemLoteVemPrimeiro() {
    // The lambda passes text through unchanged; notes 1 and 3 get lots 12 and 3, notes 2 and 4
    // none.
    TNotasModel notas([](const QString& s) { return s; });
    std::vector<TNota> linhas(4);
    for (int i = 0; i < 4; ++i) linhas[i].Id = i + 1;
    linhas[0].IdLote = 12;
    linhas[2].IdLote = 3;
    notas.Abrir(linhas);
    notas.Ordenar(notas.Coluna("ID_LOTE"));
    QList<int> ids;
    for (const TNota& n : notas.Linhas()) ids << n.Id;
    // Notes 2 and 4 come first in their own order, then lot 3 before lot 12.
    QCOMPARE(ids, QList<int>({2, 4, 3, 1}));
  }

  void chavesDoDareMascaradasEGuardadasComoSegredo() {
    {
      // Each dialog lives in its own block, so it is gone before the saved values are read.
      TfrmConfig w(*FInicio.dm, FDialogos);
      auto* chave = w.findChild<QLineEdit*>(QStringLiteral("edChaveDareProducao"));
      QCOMPARE(chave->echoMode(), QLineEdit::Password);
      QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("edChaveDareHomologacao"))->echoMode(),
               QLineEdit::Password);
      QVERIFY(w.findChild<QCheckBox*>(QStringLiteral("ckValidarLote"))->isChecked());  // on by default
      chave->setText(QStringLiteral("chave-de-teste"));
      w.findChild<QPushButton*>(QStringLiteral("btOK"))->click();
    }
    // The parameter holds the reference "segredo:dare-chave-producao" rather than the typed text,
    // while EnderecoServicoDare still returns the typed key.
    QCOMPARE(FInicio.dm->Parametros().Ler("Servicos", "ApiKeyDareProducao", ""),
             QStringLiteral("segredo:dare-chave-producao"));
    QCOMPARE(EnderecoServicoDare(*FInicio.dm, "1").ApiKey, QStringLiteral("chave-de-teste"));
    {
      TfrmConfig w(*FInicio.dm, FDialogos);
      w.findChild<QLineEdit*>(QStringLiteral("edChaveDareProducao"))->clear();
      w.findChild<QPushButton*>(QStringLiteral("btOK"))->click();
    }
    // Cleared: the program's own key again.
    QVERIFY(EnderecoServicoDare(*FInicio.dm, "1").ApiKey != QStringLiteral("chave-de-teste"));
    // An emptied field falls back to a key that is neither the typed one nor empty.
    QVERIFY(!EnderecoServicoDare(*FInicio.dm, "1").ApiKey.isEmpty());
  }

  // The database fails under every button of every tab: the user reads the
  // error, the log has it, and the window goes on working.
  void erroDoBancoEmCadaBotao() {
    // The notes are opened and the first one marked while the database still works, so the buttons
    // that need notes or a mark have them.
    AbrirNotas();
    QVERIFY(Notas().rowCount() > 0);
    ClicarCelula(Guia()->dbgNotas, 0, Notas().Coluna("NUMERO_NF"));
    QTemporaryDir outra;
    // Closing the active connection makes every later database call fail.
    FInicio.dm->Banco().ConexaoAtiva().close();
    struct TBotao {
      const char* nome;
      QWidget* aba;
      QAbstractButton* botao;
      // When set, the click must show at least one error; buttons without it may show none.
      bool usaBanco;
      // Runs before the click to prepare the tab for that button.
      std::function<void()> antes;
    };
    const std::vector<TBotao> botoes = {
        {"pasta", Importar(), Importar()->btDirArq, true, [&] { FDialogos.SetNextAnswer(outra.path()); }},
        {"procurar", Importar(), Importar()->btPesqArq, false, {}},
        {"marcar arquivos", Importar(), Importar()->cbMarcarDesmarcar, false, {}},
        {"importar", Importar(), Importar()->btImportNF, true, {}},
        {"abrir notas", Guia(), Guia()->btAbrirNotas, true, {}},
        {"marcar notas", Guia(), Guia()->cbMarcarDesmarcar2, false, {}},
        {"enviar lote", Guia(), Guia()->btEnviarLote, true,
         [&] {
           // The send button is forced on and the first note marked, since the earlier steps may
           // have left it disabled or with no mark.
           Guia()->btEnviarLote->setEnabled(true);
           if (!Notas().Selec(0)) ClicarCelula(Guia()->dbgNotas, 0, Notas().Coluna("NUMERO_NF"));
         }},
        {"abrir lotes", Lotes(), Lotes()->btAbrirLoteEnvio, true, {}},
        {"consultar lote", Lotes(), Lotes()->btConsLote, false, {}},
        {"gerar guias", Lotes(), Lotes()->btGerarGuias, false, {}},
        {"resultado", Lotes(), Lotes()->btProcXmlRes, false, {}},
        {"envios sem resposta", Lotes(), Lotes()->EnviosSemResposta, true, {}},
        {"configuracoes", nullptr, FInicio.janela->BtConfig(), false, {}},
    };
    // A window the button opens is closed as the user would.
    QTimer fechar;
    // Every 20 ms any modal dialog a button opens is rejected, so the click returns and the loop
    // goes on.
    connect(&fechar, &QTimer::timeout, this, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    fechar.start(20);
    for (const TBotao& b : botoes) {
      FDialogos.mensagens.clear();
      if (b.aba) FInicio.janela->Paginas()->setCurrentWidget(b.aba);
      if (b.antes) b.antes();
      QVERIFY2(b.botao->isEnabled(), b.nome);
      QTest::mouseClick(b.botao, Qt::LeftButton);
      // A search or import started by the click is waited for, so its errors are recorded before
      // they are read.
      if (Importar()->Pesquisa().Executando()) Importar()->Pesquisa().AguardarFim();
      if (Importar()->Importacao().Executando()) Importar()->Importacao().AguardarFim();
      const QStringList erros = FDialogos.Textos("erro");
      if (b.usaBanco) QVERIFY2(!erros.isEmpty(), b.nome);
      // Whether or not the button needs the database, any error shown must have text, and the
      // window must still be visible.
      for (const QString& e : erros) QVERIFY2(!e.trimmed().isEmpty(), b.nome);
      QVERIFY2(FInicio.janela->isVisible(), b.nome);
    }
    fechar.stop();
    // The handler's error is in the log too.
    FDialogos.mensagens.clear();
    FInicio.janela->Paginas()->setCurrentWidget(Guia());
    // With the timer stopped, one click gives exactly one error, and the last log line ends with
    // "Erro: " and that same text.
    QTest::mouseClick(Guia()->btAbrirNotas, Qt::LeftButton);
    const QStringList erros = FDialogos.Textos("erro");
    QCOMPARE(erros.size(), 1);
    QVERIFY(FInst->LinhasLog().last().endsWith(QStringLiteral("Erro: ") + erros.first()));

    // The database back: the same window works.
    QVERIFY(FInicio.dm->Banco().ConexaoAtiva().open());
    FDialogos.mensagens.clear();
    AbrirNotas();
    QVERIFY(FDialogos.Textos("erro").isEmpty());
    QCOMPARE(Notas().rowCount(), 6);
  }
};

// Entry point for a runner that groups tests; it returns QTest::qExec's result.
int ExecutarAcoesJanelaTest(int argc, char** argv) {
  AcoesJanelaTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "AcoesJanelaTest.moc"
