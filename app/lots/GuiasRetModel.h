#pragma once
// cdsGuiasRet: the returned guides of the lot last processed or displayed,
// with their rejection motives or payment line (OBS).
#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "common/Currency.h"

namespace quarvo {

struct TGuiaRet {
  QString UF_FAV;
  QString SIT_GUIA;
  QString TIPO_GNRE;
  QString COD_RECEITA;  // never filled
  zelt::Currency VALOR;
  QString IDENTIF_GUIA;
  QString NUM_NF;
  QString SER_NF;
  QString OBS;
};

// Background of the situation cell: green, red, magenta, yellow, cyan for 0
// to 4; none (the grid's default) otherwise.
std::optional<std::array<int, 3>> CorSituacaoGuia(const QString& sitGuia);

class TGuiasRetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Grid columns, in order.
  enum Coluna { SIT_GUIA, UF_FAV, NUM_NF, SER_NF, TIPO_GNRE, VALOR, IDENTIF_GUIA, QtdeColunas };

  // `descSituacao` shows a situation code as "code-description".
  explicit TGuiasRetModel(std::function<QString(const QString&)> descSituacao, QObject* parent = nullptr);

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& idx, int role = Qt::DisplayRole) const override;
  QVariant headerData(int secao, Qt::Orientation o, int role = Qt::DisplayRole) const override;

  // Closes the list and recreates it empty.
  void LimparGuiasRet();
  void Acrescentar(const TGuiaRet& guia);
  const std::vector<TGuiaRet>& Linhas() const { return FLinhas; }

  // Role of the raw SIT_GUIA code, on any column.
  static constexpr int RoleSituacao = Qt::UserRole + 10;

 private:
  std::function<QString(const QString&)> FDescSituacao;
  std::vector<TGuiaRet> FLinhas;
};

}  // namespace quarvo
