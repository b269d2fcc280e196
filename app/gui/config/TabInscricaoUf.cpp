/*
 * Lays out an insert row, an editable grid over TEmitenteUfEdicao and a delete button for the
 * state registrations of the senders. It keeps the grid's cursor and the current registration in
 * the data module in step both ways. Moving the cursor, or moving the focus out of the grid, first
 * posts the pending edit. FMovendo stops that post's change of current row from pulling the cursor
 * back. Inserts and deletes go through TInscricoesUf, and their exceptions are shown as error
 * boxes.
 */
#include "TabInscricaoUf.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

#include "config/ParametrosConfig.h"
#include "core/DialogService.h"
#include "data/TListasModel.h"
#include "data/TdmPrinc.h"
#include "gui/AcoesProtegidas.h"

namespace quarvo {
namespace {

QDoubleSpinBox* Numero(const char* nome) {
  auto* n = new QDoubleSpinBox;
  n->setObjectName(QString::fromLatin1(nome));
  // The upper bound is the largest 32-bit signed int, and the lower bound of 0 keeps negative
  // codes out.
  n->setRange(0, 2147483647.0);
  n->setDecimals(2);
  n->setButtonSymbols(QAbstractSpinBox::NoButtons);
  n->setSpecialValueText(QStringLiteral(" "));  // zero shows as empty
  return n;
}

}  // namespace

TabInscricaoUf::TabInscricaoUf(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent)
    : QWidget(parent), FDm(dm), FDialogos(dialogos), FInscricoes(dm) {
  FModelo = new TEmitenteUfEdicao(dm, dialogos, this);

  cbEmitente = new QComboBox;
  cbEmitente->setObjectName(QStringLiteral("cbEmitente"));
  cbEmitente->setModel(dm.Emitentes().Lista());
  cbEmitente->setModelColumn(dm.Emitentes().Lista()->Coluna(QStringLiteral("NOME")));
  // No sender is chosen at first, so until one is, getIdEmitente gives 0.
  cbEmitente->setCurrentIndex(-1);
  cbEmitente->setMinimumWidth(200);
  cbUfInsc = new QComboBox;
  cbUfInsc->setObjectName(QStringLiteral("cbUfInsc"));
  cbUfInsc->addItems(ListaUFs());
  // No UF is preselected either.
  cbUfInsc->setCurrentIndex(-1);
  edInscEstadual = new QLineEdit;
  edInscEstadual->setObjectName(QStringLiteral("edInscEstadual"));
  edInscEstadual->setMaxLength(30);
  edCodProduto = Numero("edInscCodProduto");
  edCodReceita = Numero("edInscCodReceita");
  btInserir = new QPushButton(QStringLiteral("&Inserir"));
  btInserir->setObjectName(QStringLiteral("btInserir"));
  btExcluir = new QPushButton(QStringLiteral("E&xcluir Insc. Selecinada"));
  btExcluir->setObjectName(QStringLiteral("btExcluir"));

  auto* linha = new QGridLayout;
  // Each label goes in row 0 above its field in row 1, in this order. The insert button then takes
  // the next free column of row 1.
  const std::pair<const char*, QWidget*> campos[] = {{"Emitente", cbEmitente},
                                                     {"UF", cbUfInsc},
                                                     {"Inscrição Estadual", edInscEstadual},
                                                     {"Cód. Produto", edCodProduto},
                                                     {"Cód. Receita", edCodReceita}};
  int col = 0;
  for (const auto& [rotulo, w] : campos) {
    linha->addWidget(new QLabel(QString::fromUtf8(rotulo)), 0, col);
    linha->addWidget(w, 1, col++);
  }
  linha->addWidget(btInserir, 1, col);
  // The sender column gets stretch 3 and the registration column stretch 2. The other columns, at
  // stretch 0, get no share of the extra width.
  linha->setColumnStretch(0, 3);
  linha->setColumnStretch(2, 2);

  FGrade = new QTableView;
  FGrade->setObjectName(QStringLiteral("dbgInscUfDest"));
  FGrade->setModel(FModelo);
  FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  FGrade->verticalHeader()->hide();
  FGrade->horizontalHeader()->setStretchLastSection(true);
  const QStringList visiveis = {"ID_EMITENTE", "UF", "INSC_ESTADUAL", "COD_PRODUTO", "COD_DET_RECEITA"};
  // Columns are matched by the field name in RoleCampo, so any column not listed is hidden
  // wherever it sits.
  for (int c = 0; c < FModelo->columnCount(); ++c) {
    const QString campo = FModelo->headerData(c, Qt::Horizontal, TTabelaModelBase::RoleCampo).toString();
    FGrade->setColumnHidden(c, !visiveis.contains(campo));
  }
  // These column numbers come from InscricoesUf but are applied to FModelo's grid, so both must
  // keep the same column order.
  FGrade->setColumnWidth(dm.Emitentes().InscricoesUf()->Coluna(QStringLiteral("ID_EMITENTE")), 220);
  FGrade->setColumnWidth(dm.Emitentes().InscricoesUf()->Coluna(QStringLiteral("UF")), 40);

  auto* l = new QVBoxLayout(this);
  l->addLayout(linha);
  l->addWidget(FGrade, 1);
  auto* rodape = new QHBoxLayout;
  rodape->addWidget(btExcluir);
  rodape->addStretch();
  l->addLayout(rodape);

  connect(btInserir, &QPushButton::clicked, this, Protegido(FDialogos, FDm, [this] { btInserirClick(); }));
  connect(btExcluir, &QPushButton::clicked, this, Protegido(FDialogos, FDm, [this] { btExcluirClick(); }));
  // The grid's cursor is the list's current row; moving it posts the row being edited.
  connect(FGrade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          Protegido(FDialogos, FDm, [this](const QModelIndex& atual) {
            FMovendo = true;  // posting makes the posted row current for a moment
            const auto fim = qScopeGuard([this] { FMovendo = false; });
            PostarEdicao();
            // The list's current row moves only after the post, so the pending edit is stored on
            // the row where it was made.
            if (atual.isValid()) FDm.Emitentes().InscricoesUf()->SetAtual(atual.row());
          }));
  // A change of the list's current row, from wherever it comes, moves the grid's cursor to match.
  connect(dm.Emitentes().InscricoesUf(), &TTabelaModelBase::AtualMudou, this, [this] { SincronizarAtual(); });
  // Leaving the grid (its editors are its children) posts the row being edited.
  connect(qApp, &QApplication::focusChanged, this,
          Protegido(FDialogos, FDm, [this](QWidget* antes, QWidget* depois) {
            // A move of focus between the grid and one of its cell editors counts as staying
            // inside. Only a move to a widget outside the grid posts the edit.
            auto naGrade = [this](QWidget* w) { return w && (w == FGrade || FGrade->isAncestorOf(w)); };
            if (naGrade(antes) && !naGrade(depois)) PostarEdicao();
          }));
  // Starts the grid on the list's current row.
  SincronizarAtual();
}

TabInscricaoUf::~TabInscricaoUf() = default;

void TabInscricaoUf::SincronizarAtual() {
  const int atual = FDm.Emitentes().InscricoesUf()->Atual();
  // Nothing happens while a cursor move is posting, when the list has no current row, or when the
  // grid is already on that row. The last case also stops the cursor's own signal from looping
  // back here.
  if (FMovendo || atual < 0 || FGrade->currentIndex().row() == atual) return;
  FGrade->setCurrentIndex(
      FModelo->index(atual, FDm.Emitentes().InscricoesUf()->Coluna(QStringLiteral("INSC_ESTADUAL"))));
  FGrade->selectRow(atual);
}

int TabInscricaoUf::getIdEmitente() const {
  const int linha = cbEmitente->currentIndex();
  // A combo index of -1 or one past the list's end gives 0 as the sender id.
  if (linha < 0 || linha >= FDm.Emitentes().Lista()->rowCount()) return 0;
  return FDm.Emitentes().Lista()->Linha(linha).Id;
}

bool TabInscricaoUf::ValidarInscricao() {
  const TFalhaInscricao falha =
      FInscricoes.ValidarInscricao({getIdEmitente(), cbUfInsc->currentText(), {}, 0, 0});
  if (falha == TFalhaInscricao::Nenhuma) return true;
  FDialogos.Aviso(MensagemFalhaInscricao(falha));
  if (falha == TFalhaInscricao::SemEmitente) cbEmitente->setFocus();
  if (falha == TFalhaInscricao::SemUf) cbUfInsc->setFocus();
  return false;
}

void TabInscricaoUf::btInserirClick() {
  // A pending grid edit is posted before the new row is validated and inserted.
  PostarEdicao();
  if (!ValidarInscricao()) return;
  try {
    // An empty spin box passes 0, since zero is shown as blank.
    FInscricoes.InserirInscricao({getIdEmitente(), cbUfInsc->currentText(), edInscEstadual->text(),
                                  edCodProduto->value(), edCodReceita->value()});
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromUtf8(e.what()));
  }
}

void TabInscricaoUf::btExcluirClick() {
  FModelo->Cancelar();  // a pending edit of the row goes with it
  const std::optional<QString> pergunta = FInscricoes.PerguntaExclusao();
  // When PerguntaExclusao gives no question, or the user answers no, nothing is deleted.
  if (!pergunta || !FDialogos.Confirmar(*pergunta)) return;
  try {
    FInscricoes.ExcluirAtual();
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromUtf8(e.what()));
  }
}

// FModelo's Postar writes the grid's pending edit. It is called before anything that moves away
// from the row or closes the window.
void TabInscricaoUf::PostarEdicao() { FModelo->Postar(); }

}  // namespace quarvo
