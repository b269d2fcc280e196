/*
 * A tab searches a folder for XML files and imports the notes the user marks. One TListaArquivos
 * model holds the rows. TPesquisaArquivos fills it and TImportacaoNotas reads it, and both report
 * through Progresso and Terminada signals. The grid shows the list through ModeloCoresArqs. Button
 * states are kept as a small state machine. A search disables search and import and enables
 * interruption until AoTerminarPesquisa. An import locks the inputs through DefinirImportando
 * until AoTerminarImportacao, which may emit NotasImportadas.
 */
#include "TabImportarXml.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "ModeloCoresArqs.h"
#include "core/DialogService.h"
#include "core/QtClock.h"
#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "gui/AcoesProtegidas.h"
#include "gui/OrdenacaoGrade.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"
#include "text/Rotinas.h"

namespace quarvo {

TabImportarXml::TabImportarXml(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent)
    : QWidget(parent), FDm(dm), FDialogos(dialogos) {
  // The list is created first because the search and the import both take it by reference.
  FLista = new TListaArquivos(this);
  FPesquisa = new TPesquisaArquivos(*FLista, FDialogos, this);
  FImportacao = new TImportacaoNotas(FDm, *FLista, FDialogos, this);

  auto* quadro = new QGroupBox(this);
  auto* grade = new QGridLayout(quadro);
  auto* rotuloPasta = new QLabel(QStringLiteral(" P&asta dos arquivos XML das NFEs "), quadro);
  grade->addWidget(rotuloPasta, 0, 0, 1, 2);
  edDirArq = new QLineEdit(quadro);
  rotuloPasta->setBuddy(edDirArq);
  btDirArq = new QToolButton(quadro);
  btDirArq->setText(QStringLiteral("..."));
  btDirArq->setToolTip(QStringLiteral("Escolher a pasta"));
  auto* linhaPasta = new QHBoxLayout;
  linhaPasta->setSpacing(2);
  linhaPasta->addWidget(edDirArq);
  linhaPasta->addWidget(btDirArq);
  grade->addLayout(linhaPasta, 1, 0, 1, 2);
  auto* rotuloMascara = new QLabel(QStringLiteral("&Máscara de Pesquisa"), quadro);
  grade->addWidget(rotuloMascara, 0, 2);
  edMascara = new QLineEdit(QStringLiteral("*.XML"), quadro);
  rotuloMascara->setBuddy(edMascara);
  // Makes the mask box at least three times the width of its default text.
  edMascara->setMinimumWidth(edMascara->fontMetrics().horizontalAdvance(QStringLiteral("*.XML")) * 3);
  grade->addWidget(edMascara, 1, 2);
  // Unchecked, the search takes every file whatever its date.
  FFiltrarData = new QCheckBox(QStringLiteral("Arquivos &criados a partir de"), quadro);
  FFiltrarData->setChecked(true);
  grade->addWidget(FFiltrarData, 0, 3);
  edDataIni = new QDateEdit(QtClock::Today(), quadro);
  edDataIni->setCalendarPopup(true);
  edDataIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  grade->addWidget(edDataIni, 1, 3);
  // Unchecking the date filter disables the date box but keeps its date.
  connect(FFiltrarData, &QCheckBox::toggled, edDataIni, &QWidget::setEnabled);
  btPesqArq = new QPushButton(QStringLiteral("&Procurar Arquivos"), quadro);
  btInterromper = new QPushButton(QStringLiteral("Interromper Pr&ocura"), quadro);
  btInterromper->setEnabled(false);
  grade->addWidget(btPesqArq, 0, 4);
  grade->addWidget(btInterromper, 1, 4);
  lbProgresso = new QLabel(quadro);
  lbProgresso->setVisible(false);
  lbProgresso->setMinimumWidth(10);
  // The Ignored horizontal policy stops a long file path in the label from widening the tab.
  lbProgresso->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  pbProgresso = new QProgressBar(quadro);
  pbProgresso->setVisible(false);
  pbProgresso->setMinimumWidth(220);
  pbProgresso->setFormat(QStringLiteral("%v de %m"));
  auto* linhaProgresso = new QHBoxLayout;
  linhaProgresso->addWidget(lbProgresso, 1);
  linhaProgresso->addWidget(pbProgresso);
  grade->addLayout(linhaProgresso, 2, 0, 1, 5);
  grade->setColumnStretch(0, 1);

  dbgArqs = new QTableView(this);
  auto* cores = new ModeloCoresArqs(this);
  cores->setSourceModel(FLista);
  OrdenarPorValor(dbgArqs, cores);
  dbgArqs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgArqs->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgArqs->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgArqs->verticalHeader()->setDefaultSectionSize(18);
  dbgArqs->verticalHeader()->setVisible(false);
  dbgArqs->horizontalHeader()->setDefaultSectionSize(100);
  dbgArqs->setColumnWidth(TListaArquivos::colSELEC, 22);
  dbgArqs->setColumnWidth(TListaArquivos::colDEST_UF, 40);
  dbgArqs->setColumnWidth(TListaArquivos::colSERIE_NF, 50);
  dbgArqs->setColumnWidth(TListaArquivos::colNUM_NF, 70);
  dbgArqs->setColumnWidth(TListaArquivos::colCHAVE_NFE, 300);
  dbgArqs->setColumnWidth(TListaArquivos::colDEST_NOME, 220);
  dbgArqs->setColumnWidth(TListaArquivos::colEMITENTE_NOME, 220);
  // The reason a file was ignored stands right after the mark, shown only
  // when a search ignored some file.
  dbgArqs->setColumnWidth(TListaArquivos::colMOTIVO_IGNORADO, 420);
  // moveSection changes only the visual position. Code still addresses the reason column by its
  // model index, colMOTIVO_IGNORADO.
  dbgArqs->horizontalHeader()->moveSection(TListaArquivos::colMOTIVO_IGNORADO, TListaArquivos::colSELEC + 1);
  dbgArqs->setColumnHidden(TListaArquivos::colMOTIVO_IGNORADO, true);
  AlargarAteOsTitulos(dbgArqs);
  // The filter catches Space in the grid; see eventFilter.
  dbgArqs->installEventFilter(this);

  cbMarcarDesmarcar = new QCheckBox(QStringLiteral("Desmarcar Todos"), this);
  cbMarcarDesmarcar->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));
  // Checked means all rows are marked. The caption then offers the opposite action.
  cbMarcarDesmarcar->setChecked(true);
  lbQtdeNotas = new QLabel(this);
  lbQtdeNotas->setStyleSheet(QStringLiteral("color: blue;"));
  lbQtdeNotas->setVisible(false);
  btImportNF = new QPushButton(QStringLiteral("&Importar Notas"), this);
  btImportNF->setEnabled(false);
  auto* rodape = new QHBoxLayout;
  rodape->addWidget(cbMarcarDesmarcar);
  rodape->addSpacing(20);
  rodape->addWidget(lbQtdeNotas);
  rodape->addStretch(1);
  rodape->addWidget(btImportNF);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(quadro);
  layout->addWidget(dbgArqs, 1);
  layout->addLayout(rodape);

  // Every button action below is wrapped by Protegido with the dialog service and the data module.
  const auto protegido = [this](auto acao) { return Protegido(FDialogos, FDm, std::move(acao)); };
  connect(btDirArq, &QToolButton::clicked, this, protegido([this] { edDirArqAfterDialog(); }));
  connect(btPesqArq, &QPushButton::clicked, this, protegido([this] { btPesqArqClick(); }));
  // Enter in the folder box starts the search.
  connect(edDirArq, &QLineEdit::returnPressed, this, protegido([this] {
            if (btPesqArq->isEnabled()) btPesqArqClick();
          }));
  connect(btInterromper, &QPushButton::clicked, FPesquisa,
          protegido([this] { FPesquisa->InterromperProcura(); }));
  connect(btImportNF, &QPushButton::clicked, this, protegido([this] { btImportNFClick(); }));
  // "clicked" comes after the box has toggled, so the handler reads the new state.
  connect(cbMarcarDesmarcar, &QCheckBox::clicked, this, protegido([this] { cbMarcarDesmarcarMouseUp(); }));
  connect(dbgArqs, &QTableView::clicked, this,
          protegido([this](const QModelIndex& i) { dbgArqsCellClick(LinhaDoModelo(i)); }));
  connect(FPesquisa, &TPesquisaArquivos::Progresso, this, &TabImportarXml::AoProgredir);
  connect(FPesquisa, &TPesquisaArquivos::Terminada, this, &TabImportarXml::AoTerminarPesquisa);
  connect(FImportacao, &TImportacaoNotas::Progresso, this,
          [this](int feitas, int total) { MostrarProgresso(feitas, total); });
  connect(FImportacao, &TImportacaoNotas::Terminada, this, &TabImportarXml::AoTerminarImportacao);
}

TabImportarXml::~TabImportarXml() = default;

// Sets the remembered folder and the box without storing anything. A later choice is saved only if
// it differs from this folder.
void TabImportarXml::DefinirDirArqXml(const QString& dir) {
  FDirArqXml = dir;
  edDirArq->setText(dir);
}

// Only a folder picked in the dialog is stored, and only when it differs from FDirArqXml. A folder
// typed into the box is not saved here.
void TabImportarXml::edDirArqAfterDialog() {
  const std::optional<QString> escolhida = FDialogos.EscolherPasta(edDirArq->text());
  if (!escolhida) return;
  edDirArq->setText(*escolhida);
  if (*escolhida != FDirArqXml) {
    FDm.Parametros().GravarDirArqXml(*escolhida);
    FDirArqXml = *escolhida;
  }
}

void TabImportarXml::btPesqArqClick() {
  // The search empties the list: no second search, and no import, meanwhile.
  btPesqArq->setEnabled(false);
  const bool importavel = btImportNF->isEnabled();
  btImportNF->setEnabled(false);
  btInterromper->setEnabled(true);
  // A null QDate tells the search not to filter by date.
  const QDate desde = FFiltrarData->isChecked() ? edDataIni->date() : QDate();
  // When the search refuses to start, the three buttons go back to how they were, the import
  // button included.
  if (!FPesquisa->PesquisarArquivos(edDirArq->text(), edMascara->text(), desde)) {
    btInterromper->setEnabled(false);
    btPesqArq->setEnabled(true);
    btImportNF->setEnabled(importavel);
    return;
  }
  // The earlier import state is kept on the button for AoTerminarPesquisa. After a failed search
  // it restores that state instead of enabling import.
  btImportNF->setProperty("importavel", importavel);
  lbProgresso->setText(QString());
  lbProgresso->setVisible(true);
  // A range of 0 to 0 makes the bar a busy indicator until the first counts arrive.
  pbProgresso->setRange(0, 0);
  pbProgresso->setVisible(true);
  cbMarcarDesmarcar->setChecked(false);
}

void TabImportarXml::MostrarProgresso(int feitos, int total) {
  // The range is set again on each call, so a total that grows during the run is followed.
  pbProgresso->setRange(0, total);
  pbProgresso->setValue(feitos);
  // The bar's own number format has no thousands separator: the counts are
  // written in Brazilian form ("1.234 de 5.000") whatever the machine's locale.
  pbProgresso->setFormat(ContagemBr(feitos) + QStringLiteral(" de ") + ContagemBr(total));
}

void TabImportarXml::AoProgredir(const QString& arquivo, int lidos, int encontrados) {
  // A negative count marks the listing phase, when the total is not yet known. The label shows the
  // path and the bar stays busy. Afterwards the bar shows files read out of files found.
  if (lidos < 0) {
    lbProgresso->setText(arquivo);
    pbProgresso->setRange(0, 0);  // busy until the listing ends
    return;
  }
  lbProgresso->setText(arquivo);
  MostrarProgresso(lidos, encontrados);
}

void TabImportarXml::AoTerminarPesquisa(bool semErro) {
  btInterromper->setEnabled(false);
  btPesqArq->setEnabled(true);
  pbProgresso->setVisible(false);
  if (!semErro) {
    // The progress label stays, as does the import button's state.
    btImportNF->setEnabled(btImportNF->property("importavel").toBool());
    return;
  }
  // The reason column appears only when the search ignored at least one file.
  dbgArqs->setColumnHidden(TListaArquivos::colMOTIVO_IGNORADO, FLista->QtdeIgnorados() == 0);
  lbQtdeNotas->setText(FPesquisa->TextoContagem());
  lbQtdeNotas->setVisible(true);
  lbProgresso->setVisible(false);
  // Import is enabled after any search that succeeded, even one that found no file.
  btImportNF->setEnabled(true);
}

void TabImportarXml::cbMarcarDesmarcarMouseUp() {
  const bool marcar = cbMarcarDesmarcar->isChecked();
  cbMarcarDesmarcar->setText(marcar ? QStringLiteral("Desmarcar Todos") : QStringLiteral("Marcar Todos"));
  if (FLista->rowCount() == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FLista->MarcarDesmarcarTodos(marcar);
  QApplication::restoreOverrideCursor();
}

void TabImportarXml::dbgArqsCellClick(int linha) {
  // Ignores rows out of range, such as -1 from an invalid index. It also ignores clicks while an
  // import runs, since the import walks the marks.
  if (linha < 0 || linha >= FLista->rowCount() || FImportacao->Executando()) return;
  FLista->AlternarSelecao(linha, !FLista->Linha(linha).SELEC);
}

bool TabImportarXml::eventFilter(QObject* obj, QEvent* ev) {
  if (obj == dbgArqs && ev->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Space) {
    // Space toggles the current row's mark through the same path as a click. Returning true keeps
    // the grid from handling the key as well.
    Protegido(FDialogos, FDm, [this] { dbgArqsCellClick(LinhaDoModelo(dbgArqs->currentIndex())); })();
    return true;
  }
  return QWidget::eventFilter(obj, ev);
}

// The busy cursor is pushed once here. It is popped once: either by the guard below or by
// AoTerminarImportacao.
void TabImportarXml::btImportNFClick() {
  DefinirImportando(true);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  pbProgresso->setRange(0, 0);
  pbProgresso->setVisible(true);
  // An import that did not start (refused, or an error on the way) gives the tab back.
  bool iniciada = false;
  // The guard also runs if ImportarNotas throws. iniciada is still false then, so the cursor, the
  // bar and the controls are given back.
  const auto devolver = qScopeGuard([this, &iniciada] {
    if (iniciada) return;
    QApplication::restoreOverrideCursor();
    pbProgresso->setVisible(false);
    DefinirImportando(false);
  });
  iniciada = FImportacao->ImportarNotas();
}

void TabImportarXml::DefinirImportando(bool importando) {
  // The import walks the file list: no mark, search or folder change meanwhile.
  for (QWidget* w : std::initializer_list<QWidget*>{btImportNF, btPesqArq, edDirArq, btDirArq, edMascara,
                                                    FFiltrarData, cbMarcarDesmarcar})
    w->setEnabled(!importando);
  // The date box comes back only when the filter box is checked, matching the toggled connection.
  edDataIni->setEnabled(!importando && FFiltrarData->isChecked());
  emit ImportacaoEmCurso(importando);
}

void TabImportarXml::AoTerminarImportacao(bool semErro) {
  QApplication::restoreOverrideCursor();
  pbProgresso->setVisible(false);
  DefinirImportando(false);
  // NotasImportadas is emitted when any note was inserted or changed. It is also emitted after an
  // error, even if nothing changed.
  if (FImportacao->Inseridos() + FImportacao->Alterados() > 0 || !semErro) emit NotasImportadas();
}

}  // namespace quarvo
