#pragma once
// fdNotas: the notes found by the last search, each with its mark (SELEC),
// limited to 50 marked notes per lot.
#include <QDateTime>
#include <functional>
#include <stdexcept>

#include "TTabelaModel.h"
#include "TdmPrincTipos.h"

namespace quarvo {

// Marking a 51st note.
// "Envio sem resposta em DD/MM/AAAA HH:MM": a note held back by a send in doubt.
QString TextoEnvioSemResposta(const QDateTime& envio);

class ELimiteNotas : public std::runtime_error {
 public:
  ELimiteNotas();
};

class TNotasModel : public TTabelaModel<TNota> {
 public:
  static constexpr int kMaxNotasLote = 50;

  // `descSituacao` turns a stored SITUACAO_GUIA into its display text.
  explicit TNotasModel(std::function<QString(const QString&)> descSituacao, QObject* parent = nullptr);

  // Every row starts unmarked and the count at 0.
  void Abrir(std::vector<TNota> linhas) override;

  bool Selec(int linha) const { return FSelec.at(linha) != 0; }
  // Changes a row's mark. Marking when 50 are marked throws ELimiteNotas and
  // leaves the mark; unmarking is always allowed; setting the same value changes nothing.
  void SetSelec(int linha, bool marcado);
  int QtdeNotasSelec() const { return FQtdeSelec; }
  // The ids of the marked notes, in list order.
  std::vector<int> IdsSelecionados() const;

  // The SELEC column answers Qt::CheckStateRole; a refused mark returns false.
  QVariant data(const QModelIndex& idx, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& idx, const QVariant& valor, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& idx) const override;

  int ColunaSelec() const { return FColunaSelec; }

 protected:
  void Acrescentada() override { FSelec.push_back(0); }
  // The mark column sorts by the mark: unmarked first.
  QVariant ChaveOrdem(int linha, int coluna) const override {
    return coluna == FColunaSelec ? QVariant(Selec(linha)) : TTabelaModel::ChaveOrdem(linha, coluna);
  }
  void Removida(int linha) override;
  void Permutado(const std::vector<int>& ordem) override;

 private:
  std::vector<char> FSelec;
  int FQtdeSelec = 0;
  int FColunaSelec = -1;
};

}  // namespace quarvo
