// The registrations per destination UF: the insert row with its checks, the
// grid edited in place and posted on leaving it, and deletion.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "ConfigTestUtil.h"
#include "common/Clock.h"
#include "core/QtClock.h"
#include "gui/config/TabInscricaoUf.h"
#include "gui/config/TfrmConfig.h"

using namespace quarvo;
using namespace quarvo::test;

// All tests share one installation built in initTestCase, with issuers 1 and 2. init deletes every
// registration and clears the recorded messages, so each test starts with an empty grid but the
// same issuers.
class InscricoesUfTest : public QObject {
  Q_OBJECT
 private:
  // Created in initTestCase rather than in the constructor, so the installation and database exist
  // only while the tests run.
  std::unique_ptr<TBase> FBase;
  TdmPrinc& Dm() { return *FBase->dm; }
  RecordingDialogService& Dialogos() { return FBase->dialogos; }

  // Removes every registration, straight through the data module.
  void Limpar() {
    // Deletes row 0 until the list is empty; each deletion must shrink the list or the loop never
    // ends.
    while (!Dm().Emitentes().InscricoesUf()->Vazio())
      Dm().Emitentes().ExcluirEmitenteUf(Dm().Emitentes().InscricoesUf()->Linha(0).Id);
  }
  // Items are picked by text. An empty text matches no item, so findText gives -1 and the combo
  // box is left without a selection, which is how the rows without an issuer or UF are made.
  void Preencher(TfrmConfig& w, const QString& emitente, const QString& uf, const QString& ie,
                 double produto = 0, double receita = 0) {
    Controle<QComboBox>(&w, "cbEmitente")
        ->setCurrentIndex(Controle<QComboBox>(&w, "cbEmitente")->findText(emitente));
    Controle<QComboBox>(&w, "cbUfInsc")->setCurrentIndex(Controle<QComboBox>(&w, "cbUfInsc")->findText(uf));
    Controle<QLineEdit>(&w, "edInscEstadual")->setText(ie);
    Controle<QDoubleSpinBox>(&w, "edInscCodProduto")->setValue(produto);
    Controle<QDoubleSpinBox>(&w, "edInscCodReceita")->setValue(receita);
  }
  // The grid row of a registration (reading the database back may reorder the list).
  int Linha(int id) {
    // Dereferences the search result, so the ID must be in the list.
    return *Dm().Emitentes().InscricoesUf()->Procurar([id](const TEmitenteUf& e) { return e.Id == id; });
  }
  // The registrations as stored in the database, by ID.
  std::vector<TEmitenteUf> DoBanco() {
    // Reloads from the database first, so unposted grid edits are not read as stored values.
    Dm().Emitentes().AbrirEmitenteUf();
    auto linhas = Dm().Emitentes().InscricoesUf()->Linhas();
    // Sorting by ID lets the tests use index 0 for ID 1 and index 1 for ID 2.
    std::sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    return linhas;
  }

 private slots:
  void initTestCase() {
    FBase = std::make_unique<TBase>();
    FBase->Emitente(1, "ALFA COMERCIO LTDA", "11222333000181");
    FBase->Emitente(2, "BETA INDUSTRIA SA", "44555666000199");
  }
  void init() {
    Limpar();
    Dialogos().mensagens.clear();
  }
  // Releases the clock fixed by inserirGravaNaHora.
  void cleanup() { zelt::Clock::SetFixed(std::nullopt); }

  void linhaDeInsercaoComeca() {
    TfrmConfig w(Dm(), Dialogos());
    QCOMPARE(Controle<QComboBox>(&w, "cbEmitente")->currentIndex(), -1);
    QCOMPARE(Controle<QComboBox>(&w, "cbEmitente")->count(), 2);
    QCOMPARE(Controle<QComboBox>(&w, "cbUfInsc")->currentIndex(), -1);
    QCOMPARE(Controle<QComboBox>(&w, "cbUfInsc")->count(), 27);
    QCOMPARE(Controle<QLineEdit>(&w, "edInscEstadual")->maxLength(), 30);
    // A zero value is shown as empty text.
    QCOMPARE(Controle<QDoubleSpinBox>(&w, "edInscCodProduto")->text().trimmed(),
             QString());  // zero shows empty
    QTableView* grade = w.TabInscricoes()->dbgInscUfDest();
    QStringList visiveis;
    // Collects the field name of each visible column from the RoleCampo header role; the ID column
    // must be hidden.
    for (int c = 0; c < grade->model()->columnCount(); ++c)
      if (!grade->isColumnHidden(c))
        visiveis << grade->model()->headerData(c, Qt::Horizontal, TTabelaModelBase::RoleCampo).toString();
    QCOMPARE(visiveis, QString("ID_EMITENTE UF INSC_ESTADUAL COD_PRODUTO COD_DET_RECEITA").split(' '));
  }

  // The issuer is checked before the UF, so with both missing the issuer warning comes first and
  // gets the focus.
  void validacoesEmOrdem_data() {
    QTest::addColumn<QString>("emitente");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("foco");
    QTest::newRow("sem emitente") << ""
                                  << "SP"
                                  << "Selecione o Emitente."
                                  << "cbEmitente";
    QTest::newRow("sem emitente nem UF") << ""
                                         << ""
                                         << "Selecione o Emitente."
                                         << "cbEmitente";
    QTest::newRow("sem UF") << "ALFA COMERCIO LTDA"
                            << ""
                            << "Selecione a UF."
                            << "cbUfInsc";
  }
  void validacoesEmOrdem() {
    QFETCH(QString, emitente);
    QFETCH(QString, uf);
    QFETCH(QString, aviso);
    QFETCH(QString, foco);
    TfrmConfig w(Dm(), Dialogos());
    w.show();
    w.activateWindow();
    // Waits for the window to become active so that the focus check below is reliable.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Preencher(w, emitente, uf, "123");
    Controle<QPushButton>(&w, "btInserir")->click();
    QCOMPARE(Dialogos().Textos("aviso"), QStringList{aviso});
    // The control that failed validation receives the keyboard focus.
    QCOMPARE(QApplication::focusWidget(), Controle(&w, foco.toLatin1().constData()));
    QVERIFY(DoBanco().empty());
  }

  void inserirGravaNaHora() {
    const zelt::TDateTime agora = zelt::TDateTime::EncodeDateTime(2025, 3, 4, 10, 11, 12);
    zelt::Clock::SetFixed(agora);
    // An existing ID 7 makes the new registration get ID 8, one more than the largest.
    Dm().Emitentes().GravarEmitenteUf({7, 2, "RJ", "IE7", {}, {}, 1, 1});  // the next ID follows the largest
    TfrmConfig w(Dm(), Dialogos());
    // 12.7 and 3.99 are stored as 12 and 3, so the fractions are truncated, not rounded.
    Preencher(w, "ALFA COMERCIO LTDA", "SP", "110042490114", 12.7, 3.99);
    Controle<QPushButton>(&w, "btInserir")->click();
    QVERIFY(Dialogos().mensagens.empty());
    const auto linhas = DoBanco();
    QCOMPARE(int(linhas.size()), 2);
    const auto it =
        std::find_if(linhas.begin(), linhas.end(), [](const TEmitenteUf& e) { return e.Uf == "SP"; });
    QVERIFY(it != linhas.end());
    QCOMPARE(it->Id, 8);
    QCOMPARE(it->IdEmitente, 1);
    QCOMPARE(it->InscEstadual, QStringLiteral("110042490114"));
    QCOMPARE(it->CodProduto, std::optional<int>(12));
    QCOMPARE(it->CodDetReceita, std::optional<int>(3));
    // The creation time comes from the fixed clock.
    QCOMPARE(it->DataCriacao, QtClock::ToQDateTime(agora));
    // the insert row keeps its values
    QCOMPARE(Controle<QLineEdit>(&w, "edInscEstadual")->text(), QStringLiteral("110042490114"));
    QCOMPARE(Controle<QComboBox>(&w, "cbUfInsc")->currentText(), QStringLiteral("SP"));
  }

  void duplicadaAvisaEFicaUma() {
    TfrmConfig w(Dm(), Dialogos());
    Preencher(w, "BETA INDUSTRIA SA", "PR", "9001");
    Controle<QPushButton>(&w, "btInserir")->click();
    // The second click for the same issuer and UF is refused with a warning, and only one row is
    // stored.
    Controle<QPushButton>(&w, "btInserir")->click();
    QCOMPARE(Dialogos().Textos("aviso"),
             QStringList{"Já existe registro de inscrição estadual para esse emitente nessa UF."});
    QCOMPARE(int(DoBanco().size()), 1);
    Preencher(w, "ALFA COMERCIO LTDA", "PR", "9002");  // another issuer, same UF: fine
    Controle<QPushButton>(&w, "btInserir")->click();
    QCOMPARE(int(DoBanco().size()), 2);
  }

  void excluirSemLinhasNaoFazNada() {
    TfrmConfig w(Dm(), Dialogos());
    // With no rows, deleting neither asks for confirmation nor warns.
    Controle<QPushButton>(&w, "btExcluir")->click();
    QVERIFY(Dialogos().mensagens.empty());
  }

  void excluirPedeConfirmacao() {
    Dm().Emitentes().GravarEmitenteUf({1, 1, "GO", "GO-1", {}, {}, {}, {}});
    Dm().Emitentes().GravarEmitenteUf({2, 2, "MT", "MT-2", {}, {}, {}, {}});
    TfrmConfig w(Dm(), Dialogos());
    w.TabInscricoes()->dbgInscUfDest()->selectRow(Linha(2));
    // Selecting a grid row also moves the data module's current row.
    QCOMPARE(Dm().Emitentes().InscricoesUf()->Atual(), Linha(2));
    // Answering "nao" leaves both rows in place.
    Dialogos().SetNextAnswer(QStringLiteral("nao"));
    Controle<QPushButton>(&w, "btExcluir")->click();
    QCOMPARE(Dialogos().Textos("confirmacao"), QStringList{"Confirma exclusão da inscrição MT-2 ?"});
    QCOMPARE(int(DoBanco().size()), 2);

    // The row is selected again, because the list may have been reloaded after the refused
    // deletion.
    w.TabInscricoes()->dbgInscUfDest()->selectRow(Linha(2));
    Dialogos().SetNextAnswer(QStringLiteral("sim"));
    Controle<QPushButton>(&w, "btExcluir")->click();
    const auto linhas = DoBanco();
    QCOMPARE(int(linhas.size()), 1);
    QCOMPARE(linhas[0].InscEstadual, QStringLiteral("GO-1"));
  }

  void gradeEditadaNoLugarGravaAoSair() {
    Dm().Emitentes().GravarEmitenteUf({1, 1, "GO", "GO-1", {}, {}, 5, {}});
    Dm().Emitentes().GravarEmitenteUf({2, 2, "MT", "MT-2", {}, {}, {}, {}});
    TfrmConfig w(Dm(), Dialogos());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView* grade = w.TabInscricoes()->dbgInscUfDest();
    QAbstractItemModel* m = grade->model();
    const int ie = Dm().Emitentes().InscricoesUf()->Coluna("INSC_ESTADUAL"),
              prod = Dm().Emitentes().InscricoesUf()->Coluna("COD_PRODUTO"),
              uf = Dm().Emitentes().InscricoesUf()->Coluna("UF"),
              receita = Dm().Emitentes().InscricoesUf()->Coluna("COD_DET_RECEITA");
    // UF cannot be edited in place; the state registration can.
    QVERIFY(!(m->flags(m->index(Linha(1), uf)) & Qt::ItemIsEditable));
    QVERIFY(m->flags(m->index(Linha(1), ie)) & Qt::ItemIsEditable);
    // setData refuses a value that is not a whole number.
    QVERIFY(!m->setData(m->index(Linha(1), prod), "doze"));          // not a whole number
    // Also refuses 31 characters, one more than the 30 allowed by the insert field.
    QVERIFY(!m->setData(m->index(Linha(1), ie), QString(31, '9')));  // longer than the column

    // The grid gets focus first, so that moving focus away counts as leaving it.
    grade->setFocus();
    QVERIFY(m->setData(m->index(Linha(1), ie), "GO-novo"));
    QVERIFY(m->setData(m->index(Linha(1), receita), "44"));
    QCOMPARE(m->data(m->index(Linha(1), ie)).toString(), QStringLiteral("GO-novo"));  // shown before posting
    Controle<QLineEdit>(&w, "edInscEstadual")->setFocus();  // leaving the grid posts
    auto linhas = DoBanco();
    QCOMPARE(linhas[0].InscEstadual, QStringLiteral("GO-novo"));
    // The product code, not edited, keeps its stored 5.
    QCOMPARE(linhas[0].CodProduto, std::optional<int>(5));
    QCOMPARE(linhas[0].CodDetReceita, std::optional<int>(44));

    // a pending edit is posted whatever button closes the window
    grade->setFocus();
    // An empty product code is accepted, and stored as empty.
    QVERIFY(m->setData(m->index(Linha(2), prod), ""));
    QVERIFY(m->setData(m->index(Linha(2), ie), "MT-editada"));
    // Rejecting the window still posts the pending edit.
    w.reject();
    linhas = DoBanco();
    QCOMPARE(linhas[1].InscEstadual, QStringLiteral("MT-editada"));
    QVERIFY(Dialogos().mensagens.empty());
  }

  void moverDeLinhaGrava() {
    Dm().Emitentes().GravarEmitenteUf({1, 1, "GO", "GO-1", {}, {}, {}, {}});
    Dm().Emitentes().GravarEmitenteUf({2, 2, "MT", "MT-2", {}, {}, {}, {}});
    TfrmConfig w(Dm(), Dialogos());
    QTableView* grade = w.TabInscricoes()->dbgInscUfDest();
    const int ie = Dm().Emitentes().InscricoesUf()->Coluna("INSC_ESTADUAL");
    grade->setCurrentIndex(grade->model()->index(0, ie));
    QVERIFY(grade->model()->setData(grade->model()->index(0, ie), "GO-2"));
    // Moving the current cell to another row posts the edit of the row just left.
    grade->setCurrentIndex(grade->model()->index(1, ie));
    QCOMPARE(grade->currentIndex().row(), 1);
    QCOMPARE(Dm().Emitentes().InscricoesUf()->Atual(), 1);
    QCOMPARE(DoBanco()[0].InscEstadual, QStringLiteral("GO-2"));
  }
};

// Runs every test slot of the class; called from outside this file with the program arguments.
int ExecutarInscricoesUfTest(int argc, char** argv) {
  InscricoesUfTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "InscricoesUfTest.moc"
