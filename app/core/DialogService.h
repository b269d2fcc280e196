#pragma once
// Everything the program asks or tells the user goes through this interface:
// the program shows Qt dialogs, tests script the answers and read back the
// messages, so no workflow ever blocks on a modal box in a test.
#include <QString>
#include <optional>

namespace quarvo {

class IDialogService {
 public:
  virtual ~IDialogService() = default;

  virtual void Aviso(const QString& texto, const QString& titulo = {}) = 0;       // warning, OK button
  virtual void Erro(const QString& texto, const QString& titulo = {}) = 0;        // error, OK button
  virtual void Informacao(const QString& texto, const QString& titulo = {}) = 0;  // information, OK button
  virtual bool Confirmar(const QString& texto, const QString& titulo = {}) = 0;   // yes / no
  // Masked text input; empty when the user cancels.
  virtual std::optional<QString> PedirSenha(const QString& texto, const QString& titulo = {}) = 0;
  // Folder picker starting at `inicial`; empty when the user cancels.
  virtual std::optional<QString> EscolherPasta(const QString& inicial, const QString& titulo = {}) = 0;
  // Opens a file with the system's viewer.
  virtual void AbrirArquivo(const QString& caminho) = 0;
};

}  // namespace quarvo
