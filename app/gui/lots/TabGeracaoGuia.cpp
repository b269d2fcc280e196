/*
 * Builds the filter row, a read-only grid over the data module's notes model and a footer, and
 * connects every user action through Protegido to the note-selection object, which loads the
 * issuer, checks the UFs, opens the notes and changes their marks. On each reset of the notes
 * model the grid's columns are re-shown and re-ordered, with widths set only on the first pass.
 * The issuer and UF choices are refilled from the data module while keeping the current choices,
 * but wait while an import runs; DefinirImportando ends that wait with one refill and reopening.
 * The sort column last chosen is applied again on each reopen.
 */
#include "TabGeracaoGuia.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "CheckedComboBox.h"
#include "core/DialogService.h"
#include "core/QtClock.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "gui/AcoesProtegidas.h"
#include "gui/OrdenacaoGrade.h"
#include "lots/SelecaoNotas.h"

namespace quarvo {
namespace {

// Grid columns, in order, by field name.
const char* const kColunasNotas[] = {"SELEC",         "DEST_UF",      "NUMERO_NF",          "SERIE_NF",
                                     "DATA_EMISSAO",  "VALOR_NOTA",   "VALOR_ICMS_UF_DEST", "VALOR_FCP",
                                     "DEST_CNPJ_CPF", "DEST_NOME",    "DEST_INSC_ESTADUAL", "DEST_COD_MUNIC",
                                     "CHAVE_NFE",     "IMPORTADO_EM", "SITUACAO_GUIA",      "ID_LOTE"};

// The grid shows the notes read-only: marks change only through the
// selection routines, which keep the 50-note limit.
class NotasSomenteLeitura : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Dropping the checkable and editable flags keeps a click from flipping SELEC in the model; the
  // click handler goes through the selection object instead.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    return QIdentityProxyModel::flags(i) & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
  }
};

}  // namespace

// FSelecao is built in the initializer list, so it exists before any connection below can call it.
TabGeracaoGuia::TabGeracaoGuia(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent)
    : QWidget(parent), FDm(dm), FDialogos(dialogos), FSelecao(std::make_unique<TSelecaoNotas>(dm, dialogos)) {
  auto* grupoDatas = new QGroupBox(QStringLiteral(" Emitidas em "), this);
  edDtEmisIni = new QDateEdit(QtClock::Today(), grupoDatas);
  edDtEmisFim = new QDateEdit(QtClock::Today(), grupoDatas);
  for (QDateEdit* d : {edDtEmisIni, edDtEmisFim}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumWidth(105);
  }
  auto* linhaDatas = new QHBoxLayout(grupoDatas);
  linhaDatas->addWidget(edDtEmisIni);
  linhaDatas->addWidget(new QLabel(QStringLiteral("a"), grupoDatas));
  linhaDatas->addWidget(edDtEmisFim);

  cbEmitente = new QComboBox(this);
  cbEmitente->setMinimumWidth(200);
  cbUfs = new CheckedComboBox(this);
  cbUfs->setMinimumWidth(90);
  btAbrirNotas = new QPushButton(QStringLiteral("&Abrir"), this);
  cbExibirNfUFEmitente = new QCheckBox(QStringLiteral("Exibir Notas com mesma &UF do Emitente"), this);
  cbExibirNFProcessadas = new QCheckBox(QStringLiteral("Exibir Notas com &Guias Processadas"), this);

  auto* filtros = new QGridLayout;
  // The date group spans both rows of column 0, labels sit in row 0 over their combos in row 1,
  // and column 1, the issuer, takes the spare width.
  filtros->addWidget(grupoDatas, 0, 0, 2, 1);
  auto* rotuloEmitente = new QLabel(QStringLiteral("E&mitente"), this);
  rotuloEmitente->setBuddy(cbEmitente);
  filtros->addWidget(rotuloEmitente, 0, 1);
  filtros->addWidget(cbEmitente, 1, 1);
  auto* rotuloUfs = new QLabel(QStringLiteral("U&Fs"), this);
  rotuloUfs->setBuddy(cbUfs);
  filtros->addWidget(rotuloUfs, 0, 2);
  filtros->addWidget(cbUfs, 1, 2);
  filtros->addWidget(btAbrirNotas, 1, 3);
  auto* caixas = new QVBoxLayout;
  caixas->addWidget(cbExibirNfUFEmitente);
  caixas->addWidget(cbExibirNFProcessadas);
  filtros->addLayout(caixas, 0, 4, 2, 1);
  filtros->setColumnStretch(1, 1);

  dbgNotas = new QTableView(this);
  auto* somenteLeitura = new NotasSomenteLeitura(this);
  somenteLeitura->setSourceModel(FDm.Notas().Lista());
  dbgNotas->setModel(somenteLeitura);
  dbgNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgNotas->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgNotas->verticalHeader()->setVisible(false);
  dbgNotas->verticalHeader()->setDefaultSectionSize(18);
  dbgNotas->horizontalHeader()->setSectionsClickable(true);
  // Section -1 shows no arrow until a title is clicked, matching FColunaOrdem's start at -1.
  dbgNotas->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  dbgNotas->horizontalHeader()->setSortIndicatorShown(true);
  // The filter turns the space key on the grid into a toggle of the current row's mark.
  dbgNotas->installEventFilter(this);
  MostrarColunas();

  cbMarcarDesmarcar2 = new QCheckBox(QStringLiteral("Desmarcar Todas"), this);
  cbMarcarDesmarcar2->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));
  lbReg = new QLabel(this);
  lbReg->setStyleSheet(QStringLiteral("color: blue;"));
  lbReg->setVisible(false);
  btEnviarLote = new QPushButton(QStringLiteral("&Enviar Lote"), this);
  // Sending stays off until notes are opened with at least one row.
  btEnviarLote->setEnabled(false);
  auto* rodape = new QHBoxLayout;
  rodape->addWidget(cbMarcarDesmarcar2);
  rodape->addSpacing(20);
  rodape->addWidget(lbReg);
  rodape->addStretch(1);
  rodape->addWidget(btEnviarLote);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(filtros);
  layout->addWidget(dbgNotas, 1);
  layout->addLayout(rodape);

  const auto protegido = [this](auto acao) { return Protegido(FDialogos, FDm, std::move(acao)); };
  connect(btAbrirNotas, &QPushButton::clicked, this, protegido([this] { btAbrirNotasClick(); }));
  connect(cbMarcarDesmarcar2, &QCheckBox::clicked, this, protegido([this] { cbMarcarDesmarcar2MouseUp(); }));
  connect(dbgNotas, &QTableView::clicked, this,
          protegido([this](const QModelIndex& i) { dbgNotasCellClick(i.row()); }));
  connect(dbgNotas->horizontalHeader(), &QHeaderView::sectionClicked, this,
          protegido([this](int coluna) { dbgNotasTitleClick(coluna); }));
  connect(btEnviarLote, &QPushButton::clicked, this, protegido([this] {
            // The signal goes out only when a note is marked; the check also moves the grid cursor
            // to the first row.
            if (ExisteNotaSelecionada()) emit EnviarLote();
          }));
  // A reset can bring a different set of columns, so visibility and order are redone each time.
  connect(FDm.Notas().Lista(), &QAbstractItemModel::modelReset, this, &TabGeracaoGuia::MostrarColunas);
  TEmitenteModel* emitentes = FDm.Emitentes().Lista();
  // Any reset, insertion or data change in the issuer list refills the combo, except during an
  // import.
  connect(emitentes, &QAbstractItemModel::modelReset, this, &TabGeracaoGuia::CarregarEmitentes);
  connect(emitentes, &QAbstractItemModel::rowsInserted, this, &TabGeracaoGuia::CarregarEmitentes);
  connect(emitentes, &QAbstractItemModel::dataChanged, this, &TabGeracaoGuia::CarregarEmitentes);

  CarregarEmitentes();
  CarregarUfs();
}

TabGeracaoGuia::~TabGeracaoGuia() = default;

void TabGeracaoGuia::MostrarColunas() {
  const TNotasModel& notas = *FDm.Notas().Lista();
  QHeaderView* h = dbgNotas->horizontalHeader();
  // Every column is hidden first; only those named in kColunasNotas come back, in that order, and
  // a name the model lacks takes no position.
  for (int c = 0; c < notas.columnCount(); ++c) dbgNotas->setColumnHidden(c, true);
  int posicao = 0;
  for (const char* campo : kColunasNotas) {
    const int c = notas.Coluna(QString::fromLatin1(campo));
    if (c < 0) continue;
    dbgNotas->setColumnHidden(c, false);
    h->moveSection(h->visualIndex(c), posicao++);
    if (FLargurasPostas) continue;  // later the user's widths stay
    // RoleLargura counts characters: 10 characters at an average of 7 pixels give 78; a title 100
    // pixels wide plus 16 gives 116, so the column is 116. A zero width falls back to 90, and
    // SELEC is fixed at 24.
    const int largura = notas.headerData(c, Qt::Horizontal, TNotasModel::RoleLargura).toInt();
    const int caractere = dbgNotas->fontMetrics().averageCharWidth();
    const int titulo =
        h->fontMetrics().horizontalAdvance(notas.headerData(c, Qt::Horizontal).toString()) + 16;
    dbgNotas->setColumnWidth(
        c, c == notas.ColunaSelec() ? 24 : std::max(titulo, largura > 0 ? largura * caractere + 8 : 90));
  }
  if (!FLargurasPostas) AlargarAteOsTitulos(dbgNotas);
  FLargurasPostas = true;
}

void TabGeracaoGuia::DefinirImportando(bool importando) {
  FImportando = importando;
  // The import writes notes and issuers: the lists are refilled once, at its end.
  for (QWidget* w :
       std::initializer_list<QWidget*>{btAbrirNotas, cbEmitente, cbUfs, cbMarcarDesmarcar2, dbgNotas})
    w->setEnabled(!importando);
  // After an import, sending is on only if notes had been opened and some rows are listed.
  btEnviarLote->setEnabled(!importando && FNotasAbertas && FDm.Notas().Lista()->rowCount() > 0);
  if (importando) return;
  CarregarEmitentes();
  CarregarUfs();
  // Notes are reopened only if the user had opened them before the import.
  if (FNotasAbertas) AbrirNotas();
}

void TabGeracaoGuia::CarregarEmitentes() {
  if (FImportando) return;
  // The chosen issuer id is kept and looked up after the refill; if it is gone, findData gives -1
  // and nothing is chosen. The blocker keeps clear and the refill from emitting index changes.
  const QVariant atual = cbEmitente->currentData();
  const QSignalBlocker bloqueio(cbEmitente);
  cbEmitente->clear();
  const TEmitenteModel& emitentes = *FDm.Emitentes().Lista();
  for (const TEmitente& e : emitentes.Linhas()) cbEmitente->addItem(e.NomeCnpj(), e.Id);
  cbEmitente->setCurrentIndex(atual.isValid() ? cbEmitente->findData(atual) : -1);
}

void TabGeracaoGuia::CarregarUfs() {
  if (FImportando) return;
  // Without a database (its creation failed) there is nothing to choose.
  if (!FDm.Banco().Conectado()) return;
  // Marks are read before DefinirItens unchecks everything, then put back by text; a UF no longer
  // among the notes is dropped.
  const QStringList marcados = cbUfs->Marcados();
  // The UFs come as one string, one per CR LF line, and empty pieces are skipped.
  cbUfs->DefinirItens(FDm.Notas().getListaUfsNotas().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  for (const QString& uf : marcados) cbUfs->Marcar(uf, true);
}

void TabGeracaoGuia::btAbrirNotasClick() {
  // Each check ends the open when it fails; the UFs are passed as the comma-joined text.
  if (!FSelecao->CarregarEmitente(cbEmitente->currentData())) return;
  if (!FSelecao->ValidarUfsSP(cbUfs->Texto())) return;
  AbrirNotas();
}

void TabGeracaoGuia::AbrirNotas() {
  const int n = FSelecao->AbrirNotas(edDtEmisIni->date(), edDtEmisFim->date(), cbUfs->Texto(),
                                     cbExibirNfUFEmitente->isChecked(), cbExibirNFProcessadas->isChecked());
  FNotasAbertas = true;
  // Reopening reloads the rows, so the order chosen by a title click is applied again.
  if (FColunaOrdem >= 0) FDm.Notas().Lista()->Ordenar(FColunaOrdem, FSentidoOrdem);  // the order chosen stays
  lbReg->setText(TSelecaoNotas::TextoContagem(n));
  lbReg->setVisible(true);
  cbMarcarDesmarcar2->setChecked(false);
  cbMarcarDesmarcar2MouseUp();
  btEnviarLote->setEnabled(n > 0);
}

bool TabGeracaoGuia::ExisteNotaSelecionada() {
  const bool existe = FSelecao->ExisteNotaSelecionada();
  if (FDm.Notas().Lista()->rowCount() > 0) dbgNotas->setCurrentIndex(dbgNotas->model()->index(0, 0));
  return existe;
}

void TabGeracaoGuia::cbMarcarDesmarcar2MouseUp() {
  const bool marcar = cbMarcarDesmarcar2->isChecked();
  cbMarcarDesmarcar2->setText(marcar ? QStringLiteral("Desmarcar Todos") : QStringLiteral("Marcar Todos"));
  // The label changes even when the list is empty, though there is nothing to mark.
  if (FDm.Notas().Lista()->rowCount() == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FSelecao->MarcarDesmarcarTodos(marcar);
  QApplication::restoreOverrideCursor();
}

void TabGeracaoGuia::dbgNotasTitleClick(int coluna) {
  // The notes themselves are put in order (their marks go with them); a
  // second click on the same title reverses it.
  const bool inverter = coluna == FColunaOrdem && FSentidoOrdem == Qt::AscendingOrder;
  FColunaOrdem = coluna;
  FSentidoOrdem = inverter ? Qt::DescendingOrder : Qt::AscendingOrder;
  FDm.Notas().Lista()->Ordenar(coluna, FSentidoOrdem);
  dbgNotas->horizontalHeader()->setSortIndicator(coluna, FSentidoOrdem);
}

void TabGeracaoGuia::dbgNotasCellClick(int linha) {
  TNotasModel& notas = *FDm.Notas().Lista();
  // Row -1 comes from the space key with no current cell; it and any row out of range are ignored.
  if (linha < 0 || linha >= notas.rowCount()) return;
  FSelecao->AlternarSelecao(linha, !notas.Selec(linha));
}

bool TabGeracaoGuia::eventFilter(QObject* obj, QEvent* ev) {
  if (obj == dbgNotas && ev->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Space) {
    // Protegido returns a callable, run at once here; returning true keeps the space from reaching
    // the view.
    Protegido(FDialogos, FDm, [this] { dbgNotasCellClick(dbgNotas->currentIndex().row()); })();
    return true;
  }
  return QWidget::eventFilter(obj, ev);
}

}  // namespace quarvo
