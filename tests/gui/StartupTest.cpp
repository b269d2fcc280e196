/*
 * Checks what Iniciar does when started on a temporary installation, with a dialog service that
 * records messages instead of showing them. A normal start returns the main window: its title,
 * size, window buttons, tabs, log box and settings button are checked, and Log's timestamp is
 * compared with the file. Without the launcher, Iniciar returns no window and exit code 0, after
 * one warning and after the database file has been created. Without the isql tool, the window
 * still opens, but after a warning naming the path and a connection error. init fixes the clock
 * before each test and cleanup releases it.
 */
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "common/Clock.h"
#include "gui/Startup.h"

using namespace quarvo;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  // Fixes the clock at 2024-05-02 15:52:07 so that the log file line written by Log can be
  // compared exactly, as "2024-05-02 15:52:07 - Lote enviado.".
  void init() { zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 5, 2, 15, 52, 7)); }
  // Releases the fixed time after each test function so that it cannot reach later tests in the
  // same process.
  void cleanup() { zelt::Clock::SetFixed(std::nullopt); }

  void mainWindowShell() {
    TempInstall inst;
    RecordingDialogService dialogos;
    // Iniciar returns a TInicio whose janela is set only when the main window opens; an empty
    // mensagens list means no dialog was requested on the way.
    TInicio inicio = Iniciar(inst.Dir(), dialogos);
    QVERIFY(inicio.janela);
    QVERIFY(dialogos.mensagens.empty());
    TfrmNotas& w = *inicio.janela;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Gerador de GNRE - Quarvo Sistemas"));
    // Laid out: at least 1024×640, the tabs over the log box and the button.
    QCOMPARE(w.minimumSize(), QSize(1024, 640));
    QVERIFY(w.width() >= 1024 && w.height() >= 640);
    // The window has a maximize button but no minimize button.
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);

    QTabWidget* tabs = w.Paginas();
    QCOMPARE(tabs->count(), 4);
    const QStringList titulos = {"Importar XML", "Geração da Guia de Recolhimento", "Lotes de Envio",
                                 "Resposta WS"};
    for (int i = 0; i < 4; ++i) QCOMPARE(tabs->tabText(i), titulos[i]);
    // The fourth tab, "Resposta WS", exists but is hidden at start, and the first tab is current.
    QVERIFY(!tabs->isTabVisible(3));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(tabs->height() > w.LogBox()->height());

    QPlainTextEdit* log = w.LogBox();
    QVERIFY(log->isReadOnly());
    // Compares window coordinates: the top of the log box is at or below the bottom edge of the
    // tabs, so the box sits under them and does not overlap them.
    QVERIFY(log->mapTo(&w, QPoint(0, 0)).y() >= tabs->mapTo(&w, QPoint(0, 0)).y() + tabs->height());
    QVERIFY(log->font().bold());
    QCOMPARE(log->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(w.BtConfig()->text(), QStringLiteral("Configurações"));
    QVERIFY(w.BtConfig()->width() >= w.BtConfig()->sizeHint().width());

    // The box gets the bare text, while the log file line gets the fixed clock's time and " - " in
    // front of it.
    w.Log(QStringLiteral("Lote enviado."));
    QCOMPARE(log->toPlainText(), QStringLiteral("Lote enviado."));
    QCOMPARE(inst.LinhasLog().last(), QStringLiteral("2024-05-02 15:52:07 - Lote enviado."));
  }

  void launcherMissingEndsAfterPreparingTheDatabase() {
    // The database tool is present but the launcher is not.
    TempInstall inst(/*comIsql=*/true, /*comLauncher=*/false);
    RecordingDialogService dialogos;
    TInicio inicio = Iniciar(inst.Dir(), dialogos);
    QVERIFY(!inicio.janela);
    // Ending because the launcher is missing is not treated as a failure: no window, but exit code
    // 0.
    QCOMPARE(inicio.codigoSaida, 0);
    QCOMPARE(int(dialogos.mensagens.size()), 1);
    QCOMPARE(dialogos.mensagens[0].tipo, QStringLiteral("aviso"));
    QCOMPARE(dialogos.mensagens[0].texto, QStringLiteral("Não foi possível encontrar o QuarvoLauncher"));
    QCOMPARE(dialogos.mensagens[0].titulo, QStringLiteral("Quarvo EFD"));
    QVERIFY(QFileInfo::exists(inst.Banco()));  // the data module was prepared first
  }

  void toolMissingStillOpensTheWindow() {
    // Without isql, Iniciar warns with the full path of the tool, reports one connection error and
    // still returns a window.
    TempInstall inst(/*comIsql=*/false);
    RecordingDialogService dialogos;
    TInicio inicio = Iniciar(inst.Dir(), dialogos);
    QVERIFY(inicio.janela);
    QCOMPARE(dialogos.Textos("aviso"),
             QStringList{"Arquivo \"" + inst.Dir() + "/isql\" não localizado"});
    QCOMPARE(dialogos.Textos("erro").size(), 1);
    QVERIFY(dialogos.Textos("erro")[0].startsWith("Não foi possível conectar ao banco de dados"));
  }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
