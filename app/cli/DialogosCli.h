#pragma once
// The dialog service of the command line: messages go to standard error and
// are kept for the command to judge the outcome; every question is answered
// from an option or refused with a message saying which option answers it.
// Only with --interativo does a question read the terminal.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "core/DialogService.h"

namespace zelt {
struct TPedidoPIN;
}

namespace quarvo::cli {

struct TRespostasCli {
  bool Interativo = false;               // --interativo: questions read standard input
  bool ConfirmarTudo = false;            // --sim: every confirmation is answered yes
  std::optional<QString> SenhaSuporte;   // --senha-suporte
  std::optional<QString> Pin;            // --pin, or the QUARVO_PIN environment variable
};

class TDialogosCli : public IDialogService {
 public:
  explicit TDialogosCli(TRespostasCli respostas) : FRespostas(std::move(respostas)) {}

  void Aviso(const QString& texto, const QString& titulo = {}) override;
  void Erro(const QString& texto, const QString& titulo = {}) override;
  void Informacao(const QString& texto, const QString& titulo = {}) override;
  bool Confirmar(const QString& texto, const QString& titulo = {}) override;
  std::optional<QString> PedirSenha(const QString& texto, const QString& titulo = {}) override;
  std::optional<QString> EscolherPasta(const QString& inicial, const QString& titulo = {}) override;
  // Nothing is opened: the file is named on standard error.
  void AbrirArquivo(const QString& caminho) override;

  // The engine's question for a token's PIN.
  std::optional<std::string> PedirPIN(const zelt::TPedidoPIN& pedido);

  const QStringList& Avisos() const { return FAvisos; }
  const QStringList& Erros() const { return FErros; }
  // Questions that went unanswered because no option answered them.
  const QStringList& Recusadas() const { return FRecusadas; }
  void LimparMensagens();
  // Reads one line from the terminal; `oculto` hides what is typed.
  static std::optional<QString> LerLinha(const QString& pergunta, bool oculto);

 private:
  void Recusar(const QString& pergunta, const QString& opcao);

  TRespostasCli FRespostas;
  QStringList FAvisos, FErros, FRecusadas;
};

}  // namespace quarvo::cli
