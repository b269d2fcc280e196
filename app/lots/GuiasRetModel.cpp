/*
 * Presents the returned guides as a read-only Qt table. Rows are appended one at a time with
 * row-insert notifications, or cleared through a model reset. data() maps each column to a
 * TGuiaRet field. The situation column goes through the description callback for display, and the
 * raw code is available on every column through RoleSituacao.
 */
#include "GuiasRetModel.h"

#include <QLocale>

namespace quarvo {

std::optional<std::array<int, 3>> CorSituacaoGuia(const QString& sitGuia) {
  static const std::array<std::array<int, 3>, 5> cores = {
      {{0, 255, 0}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {0, 255, 255}}};
  // Only a single character from '0' to '4' picks a colour: "3" indexes entry 3 (yellow), while
  // "", "10" or "5" give none.
  if (sitGuia.size() != 1 || sitGuia[0] < u'0' || sitGuia[0] > u'4') return std::nullopt;
  return cores[static_cast<size_t>(sitGuia[0].unicode() - u'0')];
}

TGuiasRetModel::TGuiasRetModel(std::function<QString(const QString&)> descSituacao, QObject* parent)
    : QAbstractTableModel(parent), FDescSituacao(std::move(descSituacao)) {}

int TGuiasRetModel::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : int(FLinhas.size()); }
int TGuiasRetModel::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : QtdeColunas; }

QVariant TGuiasRetModel::data(const QModelIndex& idx, int role) const {
  // Indexes past the current rows give an empty value instead of reading outside FLinhas.
  if (!idx.isValid() || idx.row() >= rowCount()) return {};
  const TGuiaRet& g = FLinhas[static_cast<size_t>(idx.row())];
  if (role == RoleSituacao) return g.SIT_GUIA;
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (idx.column()) {
    // The edit role, or a model built without a callback, gives the raw code instead of the
    // description.
    case SIT_GUIA: return role == Qt::DisplayRole && FDescSituacao ? FDescSituacao(g.SIT_GUIA) : g.SIT_GUIA;
    case UF_FAV: return g.UF_FAV;
    case NUM_NF: return g.NUM_NF;
    case SER_NF: return g.SER_NF;
    case TIPO_GNRE: return g.TIPO_GNRE;
    case VALOR:
      // The display role formats the value with two decimals in the current locale; the edit role
      // gives the plain double, so sorting and editing see a number rather than text.
      return role == Qt::DisplayRole ? QLocale().toString(g.VALOR.ToDouble(), 'f', 2) : QVariant(g.VALOR.ToDouble());
    case IDENTIF_GUIA: return g.IDENTIF_GUIA;
    default: return {};
  }
}

QVariant TGuiasRetModel::headerData(int secao, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const rotulos[] = {"Sit. Guia", "UF Fav.", "Núm. NF", "Série NF",
                                        "Tp. GNRE", "Valor Guia", "Identif. Guia"};
  return secao >= 0 && secao < QtdeColunas ? QString::fromUtf8(rotulos[secao]) : QVariant();
}

void TGuiasRetModel::LimparGuiasRet() {
  beginResetModel();
  FLinhas.clear();
  endResetModel();
}

void TGuiasRetModel::Acrescentar(const TGuiaRet& guia) {
  const int n = rowCount();
  // Announces exactly one row at position n (the end) so attached views insert it without a full
  // reset.
  beginInsertRows({}, n, n);
  FLinhas.push_back(guia);
  endInsertRows();
}

}  // namespace quarvo
