#pragma once
// The dialog service of the running program: modal Qt message boxes.
#include <QPointer>
#include <QWidget>

#include "core/DialogService.h"

namespace quarvo {

class QtDialogService : public IDialogService {
 public:
  // Boxes are centred on `parent` once a window exists.
  void SetParent(QWidget* parent) { FParent = parent; }

  void Aviso(const QString& texto, const QString& titulo = {}) override;
  void Erro(const QString& texto, const QString& titulo = {}) override;
  void Informacao(const QString& texto, const QString& titulo = {}) override;
  bool Confirmar(const QString& texto, const QString& titulo = {}) override;
  std::optional<QString> PedirSenha(const QString& texto, const QString& titulo = {}) override;
  std::optional<QString> EscolherPasta(const QString& inicial, const QString& titulo = {}) override;
  void AbrirArquivo(const QString& caminho) override;

 private:
  QString Titulo(const QString& titulo) const;
  QPointer<QWidget> FParent;
};

}  // namespace quarvo
