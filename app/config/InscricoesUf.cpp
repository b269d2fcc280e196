/*
 * Checks, inserts and deletes the issuer's per-UF state registrations through the data module's
 * registration list, and wraps that list in a proxy model for grid editing. The proxy holds the
 * edits of at most one row in FBuffer. setData creates the buffer from the stored row, data shows
 * buffered values over the stored ones, and Postar writes the buffer while Cancelar drops it.
 * Editing a different row posts the pending one first, and a buffered row that leaves the list
 * discards the buffer.
 */
#include "InscricoesUf.h"

#include <cmath>

#include "core/DialogService.h"
#include "core/QtClock.h"
#include "data/TListasModel.h"
#include "data/TdmPrinc.h"

namespace quarvo {
namespace {

const QString kInsc = QStringLiteral("INSC_ESTADUAL");
const QString kProduto = QStringLiteral("COD_PRODUTO");
const QString kReceita = QStringLiteral("COD_DET_RECEITA");
constexpr int kTamanhoInsc = 30;

// Columns are identified by the field name in the header's RoleCampo rather than by position, so
// flags, data and setData follow the field wherever its column sits.
QString Campo(const QAbstractItemModel* m, int coluna) {
  return m->headerData(coluna, Qt::Horizontal, TTabelaModelBase::RoleCampo).toString();
}

}  // namespace

QString MensagemFalhaInscricao(TFalhaInscricao falha) {
  switch (falha) {
    case TFalhaInscricao::SemEmitente:
      return QStringLiteral("Selecione o Emitente.");
    case TFalhaInscricao::SemUf:
      return QStringLiteral("Selecione a UF.");
    case TFalhaInscricao::Duplicada:
      return QStringLiteral("Já existe registro de inscrição estadual para esse emitente nessa UF.");
    case TFalhaInscricao::Nenhuma:
      break;
  }
  return {};
}

// The checks run in this order, so an entry with neither issuer nor UF reports SemEmitente. A
// duplicate is any loaded row with the same issuer and UF.
TFalhaInscricao TInscricoesUf::ValidarInscricao(const TNovaInscricao& nova) const {
  if (nova.IdEmitente == 0) return TFalhaInscricao::SemEmitente;
  if (nova.Uf.isEmpty()) return TFalhaInscricao::SemUf;
  const bool existe =
      FDm.Emitentes()
          .InscricoesUf()
          ->Procurar([&](const TEmitenteUf& e) { return e.IdEmitente == nova.IdEmitente && e.Uf == nova.Uf; })
          .has_value();
  return existe ? TFalhaInscricao::Duplicada : TFalhaInscricao::Nenhuma;
}

// Scans only the loaded rows. With IDs 1, 4 and 2 the next ID is 5, and an empty list gives 1.
int TInscricoesUf::getProximoIdEmitenteUf() const {
  int maior = 0;
  for (const TEmitenteUf& e : FDm.Emitentes().InscricoesUf()->Linhas()) maior = std::max(maior, e.Id);
  return maior + 1;
}

void TInscricoesUf::InserirInscricao(const TNovaInscricao& nova) {
  TEmitenteUf e;
  e.Id = getProximoIdEmitenteUf();
  e.IdEmitente = nova.IdEmitente;
  e.Uf = nova.Uf;
  e.InscEstadual = nova.InscEstadual;
  // trunc drops the fraction toward zero: 12.9 becomes 12 and -3.7 becomes -3.
  e.CodProduto = int(std::trunc(nova.CodProduto));
  e.CodDetReceita = int(std::trunc(nova.CodDetReceita));
  e.DataCriacao = QtClock::Now();
  FDm.Emitentes().GravarEmitenteUf(e);
}

std::optional<QString> TInscricoesUf::PerguntaExclusao() const {
  const TEmitenteUfModel* m = FDm.Emitentes().InscricoesUf();
  // A negative Atual means no current row, so asking and deleting both do nothing in the same
  // cases.
  if (m->Vazio() || m->Atual() < 0) return std::nullopt;
  return QStringLiteral("Confirma exclusão da inscrição ") + m->Linha(m->Atual()).InscEstadual +
         QStringLiteral(" ?");
}

void TInscricoesUf::ExcluirAtual() {
  const TEmitenteUfModel* m = FDm.Emitentes().InscricoesUf();
  if (m->Vazio() || m->Atual() < 0) return;
  FDm.Emitentes().ExcluirEmitenteUf(m->Linha(m->Atual()).Id);
}

// ---- Grid model ----

TEmitenteUfEdicao::TEmitenteUfEdicao(TdmPrinc& dm, IDialogService& dialogos, QObject* parent)
    : QIdentityProxyModel(parent), FDm(dm), FDialogos(dialogos) {
  setSourceModel(dm.Emitentes().InscricoesUf());
  // A buffered row that goes away (deleted, list reopened) is forgotten.
  auto verificar = [this] {
    if (FBuffer &&
        !FDm.Emitentes().InscricoesUf()->Procurar([&](const TEmitenteUf& e) { return e.Id == FBuffer->Id; }))
      FBuffer.reset();
  };
  connect(this, &QAbstractItemModel::rowsRemoved, this, verificar);
  connect(this, &QAbstractItemModel::modelReset, this, verificar);
}

Qt::ItemFlags TEmitenteUfEdicao::flags(const QModelIndex& idx) const {
  Qt::ItemFlags f = QIdentityProxyModel::flags(idx);
  const QString campo = Campo(this, idx.column());
  if (campo == kInsc || campo == kProduto || campo == kReceita) f |= Qt::ItemIsEditable;
  return f;
}

std::optional<QVariant> TEmitenteUfEdicao::ValorBuffer(int linha, const QString& campo) const {
  // Only the buffered row shows buffered values. Other rows, and fields outside the three editable
  // ones, fall through to the source.
  if (!FBuffer || FDm.Emitentes().InscricoesUf()->Linha(linha).Id != FBuffer->Id) return std::nullopt;
  if (campo == kInsc) return QVariant(FBuffer->InscEstadual);
  // A code held as no value is shown as an empty cell.
  if (campo == kProduto) return FBuffer->CodProduto ? QVariant(*FBuffer->CodProduto) : QVariant();
  if (campo == kReceita) return FBuffer->CodDetReceita ? QVariant(*FBuffer->CodDetReceita) : QVariant();
  return std::nullopt;
}

QVariant TEmitenteUfEdicao::data(const QModelIndex& idx, int role) const {
  if (idx.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
    if (auto v = ValorBuffer(idx.row(), Campo(this, idx.column()))) return *v;
  }
  return QIdentityProxyModel::data(idx, role);
}

bool TEmitenteUfEdicao::setData(const QModelIndex& idx, const QVariant& valor, int role) {
  if (!idx.isValid() || role != Qt::EditRole) return false;
  const QString campo = Campo(this, idx.column());
  if (campo != kInsc && campo != kProduto && campo != kReceita) return false;

  std::optional<int> codigo;
  // In the code columns, blank text clears the code, and text that is not a whole number, such as
  // "12a" or "1.5", refuses the edit.
  if (campo != kInsc) {
    const QString texto = valor.toString().trimmed();
    if (!texto.isEmpty()) {
      bool ok = false;
      codigo = texto.toInt(&ok);
      if (!ok) return false;
    }
  } else if (valor.toString().size() > kTamanhoInsc) {
    return false;
  }

  const TEmitenteUf& linha = FDm.Emitentes().InscricoesUf()->Linha(idx.row());
  // If that post fails, Postar has already dropped the buffer, so the edit on the new row still
  // starts a fresh buffer.
  if (FBuffer && FBuffer->Id != linha.Id) Postar();  // moving to another row posts the one being edited
  if (!FBuffer) FBuffer = FDm.Emitentes().InscricoesUf()->Linha(idx.row());
  if (campo == kInsc)
    FBuffer->InscEstadual = valor.toString();
  else if (campo == kProduto)
    FBuffer->CodProduto = codigo;
  else
    FBuffer->CodDetReceita = codigo;
  emit dataChanged(idx, idx);
  return true;
}

bool TEmitenteUfEdicao::Postar() {
  if (!FBuffer) return true;
  try {
    FDm.Emitentes().GravarEmitenteUf(*FBuffer);  // the list's row takes the written values
    // The buffer is cleared only after a successful write; on a throw it is still present, so
    // Cancelar can find the row and repaint it.
    FBuffer.reset();
    return true;
  } catch (const std::exception& e) {
    Cancelar();
    FDialogos.Erro(QString::fromUtf8(e.what()));
    return false;
  }
}

void TEmitenteUfEdicao::Cancelar() {
  if (!FBuffer) return;
  // The ID is saved before the reset so the row can still be located and repainted with its stored
  // values.
  const int id = FBuffer->Id;
  FBuffer.reset();
  if (auto l = FDm.Emitentes().InscricoesUf()->Procurar([id](const TEmitenteUf& e) { return e.Id == id; }))
    emit dataChanged(index(*l, 0), index(*l, columnCount() - 1));
}

}  // namespace quarvo
