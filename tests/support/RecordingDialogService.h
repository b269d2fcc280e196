#pragma once
// A dialog service for tests: records every message shown and answers
// questions with scripted replies, so no test blocks on a modal box.
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "core/DialogService.h"

namespace quarvo::test {

class RecordingDialogService : public IDialogService {
 public:
  struct Mensagem {
    QString tipo;  // "aviso", "erro", "informacao", "confirmacao", "senha", "pasta", "abrir"
    QString texto;
    QString titulo;
  };

  void Aviso(const QString& texto, const QString& titulo = {}) override { Registrar("aviso", texto, titulo); }
  void Erro(const QString& texto, const QString& titulo = {}) override { Registrar("erro", texto, titulo); }
  void Informacao(const QString& texto, const QString& titulo = {}) override {
    Registrar("informacao", texto, titulo);
  }
  bool Confirmar(const QString& texto, const QString& titulo = {}) override {
    Registrar("confirmacao", texto, titulo);
    return ProximaResposta().value_or(QString()) == QLatin1String("sim");
  }
  std::optional<QString> PedirSenha(const QString& texto, const QString& titulo = {}) override {
    Registrar("senha", texto, titulo);
    return ProximaResposta();
  }
  std::optional<QString> EscolherPasta(const QString& inicial, const QString& titulo = {}) override {
    Registrar("pasta", inicial, titulo);
    return ProximaResposta();
  }
  void AbrirArquivo(const QString& caminho) override { Registrar("abrir", caminho, {}); }

  // The next answer: "sim"/"nao" for confirmations, a text or nothing (cancel) otherwise.
  void SetNextAnswer(std::optional<QString> resposta) {
    FRespostas.push_back({resposta.has_value(), resposta.value_or(QString())});
  }

  std::deque<Mensagem> mensagens;

  QStringList Textos(const QString& tipo) const {
    QStringList l;
    for (const auto& m : mensagens)
      if (m.tipo == tipo) l << m.texto;
    return l;
  }

 private:
  void Registrar(const char* tipo, const QString& texto, const QString& titulo) {
    mensagens.push_back({QString::fromLatin1(tipo), texto, titulo});
  }
  std::optional<QString> ProximaResposta() {
    if (FRespostas.empty() || !FRespostas.front().first) {
      if (!FRespostas.empty()) FRespostas.pop_front();
      return std::nullopt;
    }
    QString r = FRespostas.front().second;
    FRespostas.pop_front();
    return r;
  }
  // (answered, text): kept apart so that a cancel is not an empty text.
  std::deque<std::pair<bool, QString>> FRespostas;
};

}  // namespace quarvo::test
