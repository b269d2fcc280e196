// Every window laid out at 1024×640, 1366×768 and 1920×1080 (and, in a
// second run, at scale factor 1.5): no visible label, button or check box is
// narrower than its size hint or lies outside its parent. A label that elides
// or wraps its text by design (ignored width, word wrap) is held to its
// minimum size hint instead. With QUARVO_SCREENSHOTS set, each one is saved.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "common/Clock.h"
#include "gui/GeometriaJanelas.h"
#include "gui/Startup.h"
#include "gui/config/TfrmConfig.h"
#include "gui/config/TfrmSelecionarCertificado.h"
#include "gui/import/TabImportarXml.h"
#include "gui/lots/CheckedComboBox.h"
#include "gui/lots/TabGeracaoGuia.h"
#include "gui/lots/TabLotesEnvio.h"
#include "text/Rotinas.h"

using namespace quarvo;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

namespace {

// Every window is checked at each of these three sizes.
const QSize kTamanhos[] = {{1024, 640}, {1366, 768}, {1920, 1080}};

// Buttons that belong to a composite control (tab bar arrows, a grid's
// corner, a spin box's arrows) are the control's own business.
bool ParteDeControle(const QWidget* w) {
  // Any ancestor that is a tab bar, item view, spin box or combo box puts the widget out of the
  // check; otherwise only Qt's internal children, named with "qt_", are left out.
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractItemView*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p))
      return true;
  return w->objectName().startsWith(QLatin1String("qt_"));
}

// Word-wrapped labels and widgets with an Ignored horizontal policy are held to minimumSizeHint
// instead of sizeHint.
bool Elidivel(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w); l && l->wordWrap()) return true;
  return w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
}

// Only visible labels and buttons are checked, at any depth under the root. A button with a size
// hint width of 90 laid out at 80 gives "largura 80 < 90"; one whose geometry leaves its parent's
// rectangle gives "fora do pai".
QStringList Defeitos(QWidget* raiz, const QString& onde) {
  QStringList defeitos;
  for (QWidget* w : raiz->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
    if (ParteDeControle(w)) continue;
    const QString nome =
        QStringLiteral("%1: %2 \"%3\"")
            .arg(onde, QString::fromLatin1(w->metaObject()->className()), w->property("text").toString());
    const int minimo = Elidivel(w) ? w->minimumSizeHint().width() : w->sizeHint().width();
    if (w->width() < minimo)
      defeitos << nome + QStringLiteral(" largura %1 < %2").arg(w->width()).arg(minimo);
    if (!w->parentWidget()->rect().contains(w->geometry())) defeitos << nome + QStringLiteral(" fora do pai");
  }
  // No column title of a grid is cut.
  for (QTableView* grade : raiz->findChildren<QTableView*>()) {
    // Hidden grids and hidden columns are skipped; a visible title narrower than its section size
    // hint is reported with both widths.
    if (!grade->isVisible()) continue;
    const QHeaderView* h = grade->horizontalHeader();
    for (int c = 0; c < h->count(); ++c)
      if (!h->isSectionHidden(c) && h->sectionSize(c) < h->sectionSizeHint(c))
        defeitos << QStringLiteral("%1: coluna \"%2\" largura %3 < %4")
                        .arg(onde, grade->model()->headerData(c, Qt::Horizontal).toString())
                        .arg(h->sectionSize(c))
                        .arg(h->sectionSizeHint(c));
  }
  return defeitos;
}

// With QT_SCALE_FACTOR=1.5 the suffix is "-escala1.5", so the scaled run's screenshots do not
// overwrite the normal ones.
QString Escala() {
  const QString e = qEnvironmentVariable("QT_SCALE_FACTOR");
  return e.isEmpty() ? QString() : QStringLiteral("-escala") + e;
}

// Does nothing unless QUARVO_SCREENSHOTS names a folder, which is created if needed.
void Foto(QWidget* w, const QString& nome) {
  const QString pasta = qEnvironmentVariable("QUARVO_SCREENSHOTS");
  if (pasta.isEmpty()) return;
  QDir().mkpath(pasta);
  w->grab().save(pasta + QLatin1Char('/') + nome + Escala() + QStringLiteral(".png"));
}

QString Tamanho(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// Lets pending layout and resize events run before sizes are measured.
void Assentar() {
  QApplication::processEvents();
  QTest::qWait(20);
}

}  // namespace

class LayoutJanelasTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 5, 2, 15, 52, 7));
    // Removes any saved geometry, so no earlier run changes the sizes these tests set.
    QFile::remove(TGeometriaJanela::Arquivo());
  }
  void cleanupTestCase() { zelt::Clock::SetFixed(std::nullopt); }

  void janelaPrincipalEmCadaTamanho() {
    TempInstall inst;
    RecordingDialogService dialogos;
    TInicio inicio = Iniciar(inst.Dir(), dialogos);
    QVERIFY(inicio.janela);
    TfrmNotas& w = *inicio.janela;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Texts as long as they get, shown as they are after a search and a lot.
    w.TabImportar()->lbQtdeNotas->setText(QStringLiteral("1.234 notas encontradas."));
    w.TabImportar()->lbQtdeNotas->setVisible(true);
    w.TabGeracao()->lbReg->setText(QStringLiteral("Nenhum registro encontrado para o período informado."));
    w.TabGeracao()->lbReg->setVisible(true);
    QStringList defeitos;
    for (const QSize& tamanho : kTamanhos) {
      w.resize(tamanho);
      for (int aba = 0; aba < 3; ++aba) {
        w.Paginas()->setCurrentIndex(aba);
        Assentar();
        // Confirms the window really took the size; a minimum size larger than it would make this
        // fail.
        QCOMPARE(w.size(), tamanho);
        const QString onde = QStringLiteral("principal-aba%1-%2").arg(aba).arg(Tamanho(tamanho));
        defeitos << Defeitos(&w, onde);
        Foto(&w, onde);
      }
      // The grids take the room the window has.
      QTableView* notas = w.TabGeracao()->dbgNotas;
      // The notes grid must fill nearly all the width and more than a third of the height at every
      // size.
      QVERIFY2(notas->width() > tamanho.width() - 40, qPrintable(Tamanho(tamanho)));
      QVERIFY2(notas->height() > tamanho.height() / 3, qPrintable(Tamanho(tamanho)));
    }
    w.showMaximized();
    Assentar();
    QVERIFY(w.TabGeracao()->dbgNotas->width() > w.width() - 40);
    // Defects from every size and tab are collected and reported together in one failure.
    QVERIFY2(defeitos.isEmpty(), qPrintable(defeitos.join(QLatin1Char('\n'))));
  }

  void janelaDeConfiguracaoEmCadaAba() {
    TempInstall inst;
    RecordingDialogService dialogos;
    TInicio inicio = Iniciar(inst.Dir(), dialogos);
    QVERIFY(inicio.janela);
    QStringList defeitos;
    for (const QSize& tamanho : kTamanhos) {
      // A new dialog is built for each size, so no state carries over between sizes.
      TfrmConfig w(*inicio.dm, dialogos);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.resize(tamanho);
      auto* principal = w.findChild<QTabWidget*>(QStringLiteral("pgPrincipal"));
      auto* avancado = w.findChild<QTabWidget*>(QStringLiteral("pgAvancado"));
      for (int i = 0; i < principal->count(); ++i) {
        principal->setCurrentIndex(i);
        Assentar();
        const QString onde = QStringLiteral("config-principal%1-%2").arg(i).arg(Tamanho(tamanho));
        defeitos << Defeitos(&w, onde);
        Foto(&w, onde);
      }
      // getSenhaDia's value is queued as the dialog service's next answer before switching to page
      // 1; the check that the index is 1 shows the switch went through.
      dialogos.SetNextAnswer(getSenhaDia());
      w.pgPrinc()->setCurrentIndex(1);
      QCOMPARE(w.pgPrinc()->currentIndex(), 1);
      for (int i = 0; i < avancado->count(); ++i) {
        avancado->setCurrentIndex(i);
        Assentar();
        const QString onde = QStringLiteral("config-avancado%1-%2").arg(i).arg(Tamanho(tamanho));
        defeitos << Defeitos(&w, onde);
        Foto(&w, onde);
      }
    }
    QVERIFY2(defeitos.isEmpty(), qPrintable(defeitos.join(QLatin1Char('\n'))));
  }

  void seletorDeCertificado() {
    RecordingDialogService dialogos;
    zelt::TDadosCertificado a1;
    a1.SetSubjectName("C=BR, O=ICP-Brasil, CN=EMPRESA TESTE LTDA:11222333000181");
    a1.SetIssuerName("C=BR, O=ICP-Brasil, CN=AC VALID RFB v5");
    a1.NumeroSerie = "7A01";
    a1.Tipo = zelt::TSSLTipoCertificado::tpcA1;
    a1.DataVenc = zelt::TDateTime::EncodeDate(2027, 1, 31);
    QStringList defeitos;
    for (const QSize& tamanho : kTamanhos) {
      // One A1 certificate with long subject and issuer names fills the selector; a new selector
      // is built for each size.
      TfrmSelecionarCertificado seletor({a1}, {}, dialogos);
      seletor.show();
      QVERIFY(QTest::qWaitForWindowExposed(&seletor));
      seletor.resize(tamanho);
      Assentar();
      const QString onde = QStringLiteral("seletor-%1").arg(Tamanho(tamanho));
      defeitos << Defeitos(&seletor, onde);
      Foto(&seletor, onde);
    }
    QVERIFY2(defeitos.isEmpty(), qPrintable(defeitos.join(QLatin1Char('\n'))));
  }

  // Size, position, splitter and column widths come back at the next start,
  // from the user's configuration folder.
  void geometriaLembradaPorUsuario() {
    TempInstall inst;
    RecordingDialogService dialogos;
    QList<int> divisor;
    {
      // Closing the window inside this block saves its geometry before the second start reads it.
      TInicio inicio = Iniciar(inst.Dir(), dialogos);
      TfrmNotas& w = *inicio.janela;
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.resize(1300, 700);
      Assentar();
      w.Divisor()->setSizes({500, 150});
      divisor = w.Divisor()->sizes();
      w.TabGeracao()->dbgNotas->horizontalHeader()->resizeSection(2, 333);
      w.close();
    }
    QVERIFY(QFileInfo::exists(TGeometriaJanela::Arquivo()));
    // The file must lie under XDG_CONFIG_HOME, the user's configuration folder.
    QVERIFY(TGeometriaJanela::Arquivo().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    // The second start gets back the size, the splitter sizes and the width of column 2.
    TInicio inicio = Iniciar(inst.Dir(), dialogos);
    TfrmNotas& w = *inicio.janela;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(1300, 700));
    QCOMPARE(w.Divisor()->sizes(), divisor);
    QCOMPARE(w.TabGeracao()->dbgNotas->horizontalHeader()->sectionSize(2), 333);
    {
      TfrmConfig config(*inicio.dm, dialogos);
      config.show();
      QVERIFY(QTest::qWaitForWindowExposed(&config));
      config.resize(900, 600);
      Assentar();
      // Rejecting the dialog still saves its size: the next instance already has 900x600 before it
      // is shown.
      config.reject();
    }
    TfrmConfig config(*inicio.dm, dialogos);
    QCOMPARE(config.size(), QSize(900, 600));
    w.close();
    // Removes the file so later tests start without saved geometry.
    QFile::remove(TGeometriaJanela::Arquivo());
  }

  // Every push button answers to Alt and a letter, and Tab walks each tab
  // in reading order.
  void tecladoMnemonicosEOrdem() {
    TempInstall inst;
    RecordingDialogService dialogos;
    TInicio inicio = Iniciar(inst.Dir(), dialogos);
    TfrmNotas& w = *inicio.janela;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList sem;
    TfrmConfig config(*inicio.dm, dialogos);
    TfrmSelecionarCertificado seletor({}, {}, dialogos);
    // A push button passes if its text has an '&' or it has a shortcut; the texts of the rest are
    // listed in the failure.
    for (QWidget* janela : std::initializer_list<QWidget*>{&w, &config, &seletor})
      for (QPushButton* b : janela->findChildren<QPushButton*>())
        if (!b->text().contains(QLatin1Char('&')) && b->shortcut().isEmpty()) sem << b->text();
    QVERIFY2(sem.isEmpty(), qPrintable(sem.join(QStringLiteral(", "))));

    // Follows the focus chain from the first expected widget for at most 200 steps, keeping
    // expected widgets in the order first reached. The lists match only if each is reached in that
    // order; a widget missing from the chain leaves the list short and fails.
    const auto ordem = [](const QList<QWidget*>& esperada) {
      QList<QWidget*> vista;
      QWidget* w = esperada.first();
      for (int i = 0; i < 200 && vista.size() < esperada.size(); ++i) {
        if (esperada.contains(w) && !vista.contains(w)) vista << w;
        w = w->nextInFocusChain();
      }
      return vista == esperada;
    };
    TabImportarXml* imp = w.TabImportar();
    QVERIFY((ordem({imp->edDirArq, imp->btDirArq, imp->edMascara, imp->FiltrarData(), imp->edDataIni,
                    imp->btPesqArq, imp->dbgArqs, imp->cbMarcarDesmarcar, imp->btImportNF})));
    TabGeracaoGuia* g = w.TabGeracao();
    QVERIFY((ordem({g->edDtEmisIni, g->edDtEmisFim, g->cbEmitente, g->cbUfs, g->btAbrirNotas,
                    g->cbExibirNfUFEmitente, g->cbExibirNFProcessadas, g->dbgNotas, g->cbMarcarDesmarcar2,
                    g->btEnviarLote})));
    TabLotesEnvio* l = w.TabLotes();
    QVERIFY((ordem({l->edNumLote, l->edDataIniLote, l->btAbrirLoteEnvio, l->dbgLoteEnvio, l->btConsLote,
                    l->btGerarGuias, l->btProcXmlRes, l->EnviosSemResposta, l->dbgGuiaRet})));
  }
};

// Entry point for a runner that groups tests; it returns QTest::qExec's result.
int ExecutarLayoutJanelasTest(int argc, char** argv) {
  LayoutJanelasTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "LayoutJanelasTest.moc"
