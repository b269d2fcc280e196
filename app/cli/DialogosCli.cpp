/*
 * Implements the command line's dialog service. Warnings and errors go to standard error through
 * Progresso and are also kept in lists, so commands can quote them (the last warning as a refusal
 * text, the first error when an import stops). Each question is answered first from an option,
 * then refused when --interativo is absent, and only then read from standard input through
 * LerLinha. Every refusal is recorded in FRecusadas, and Executar turns a finished command with
 * refusals into csUso.
 */
#include "DialogosCli.h"

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

#include "SaidaCli.h"
#include "security/DFeSSL.h"

namespace quarvo::cli {

void TDialogosCli::Aviso(const QString& texto, const QString&) {
  FAvisos << texto;
  Progresso(QStringLiteral("Aviso: ") + texto);
}

void TDialogosCli::Erro(const QString& texto, const QString&) {
  FErros << texto;
  Progresso(QStringLiteral("Erro: ") + texto);
}

void TDialogosCli::Informacao(const QString& texto, const QString&) { Progresso(texto); }

// Refusals are cleared too, so a refusal cleared here no longer changes the exit code.
void TDialogosCli::LimparMensagens() {
  FAvisos.clear();
  FErros.clear();
  FRecusadas.clear();
}

void TDialogosCli::Recusar(const QString& pergunta, const QString& opcao) {
  FRecusadas << pergunta;
  Progresso(QStringLiteral("Pergunta sem resposta: \"%1\". Responda com %2 ou use --interativo.")
                .arg(LinhasTerminal(pergunta), opcao));
}

// --sim wins even in interactive mode. Only "s" or "sim", in any case, mean yes; an empty line,
// end of input or anything else means no.
bool TDialogosCli::Confirmar(const QString& texto, const QString&) {
  if (FRespostas.ConfirmarTudo) {
    Progresso(texto + QStringLiteral(" Sim (--sim)."));
    return true;
  }
  if (!FRespostas.Interativo) {
    Recusar(texto, QStringLiteral("--sim"));
    return false;
  }
  const std::optional<QString> r = LerLinha(texto + QStringLiteral(" [s/N] "), false);
  return r && (r->trimmed().toLower() == QLatin1String("s") || r->trimmed().toLower() == QLatin1String("sim"));
}

std::optional<QString> TDialogosCli::PedirSenha(const QString& texto, const QString& titulo) {
  // --senha-suporte answers every password question, whatever its text.
  if (FRespostas.SenhaSuporte) return FRespostas.SenhaSuporte;
  const QString pergunta = titulo.isEmpty() ? texto : titulo + QStringLiteral(" - ") + texto;
  if (!FRespostas.Interativo) {
    Recusar(pergunta, QStringLiteral("--senha-suporte"));
    return std::nullopt;
  }
  return LerLinha(pergunta + QStringLiteral(": "), true);
}

std::optional<QString> TDialogosCli::EscolherPasta(const QString& inicial, const QString& titulo) {
  const QString pergunta = titulo.isEmpty() ? QStringLiteral("Escolha de pasta") : titulo;
  if (!FRespostas.Interativo) {
    Recusar(pergunta, QStringLiteral("a pasta como argumento do comando"));
    return std::nullopt;
  }
  std::optional<QString> r = LerLinha(pergunta + QStringLiteral(" [") + inicial + QStringLiteral("]: "), false);
  // An empty answer takes the proposed folder; end of input returns nothing.
  if (r && r->trimmed().isEmpty()) r = inicial;
  return r;
}

void TDialogosCli::AbrirArquivo(const QString& caminho) { Progresso(QStringLiteral("Arquivo: ") + caminho); }

std::optional<std::string> TDialogosCli::PedirPIN(const zelt::TPedidoPIN& pedido) {
  // A PIN refused once is never offered again: the token would count it as another failure.
  if (FRespostas.Pin && !pedido.PINErradoAntes) return FRespostas.Pin->toStdString();
  QString pergunta = QStringLiteral("PIN do token \"%1\" (certificado %2)")
                         .arg(QString::fromStdString(pedido.Token), QString::fromStdString(pedido.Certificado));
  if (pedido.PINErradoAntes) pergunta += QStringLiteral(", PIN anterior recusado");
  // A negative count is left out of the question.
  if (pedido.TentativasRestantes >= 0)
    pergunta += QStringLiteral(", %1 tentativa(s) restante(s)").arg(pedido.TentativasRestantes);
  if (!FRespostas.Interativo) {
    Recusar(pergunta, QStringLiteral("--pin (ou a variável de ambiente QUARVO_PIN)"));
    return std::nullopt;
  }
  const std::optional<QString> r = LerLinha(pergunta + QStringLiteral(": "), true);
  // An empty PIN or end of input is no answer, so the engine gets nothing instead of an empty PIN.
  if (!r || r->isEmpty()) return std::nullopt;
  return r->toStdString();
}

// The prompt is flushed to standard error so it appears before the read blocks. On Unix, echo is
// turned off only when hiding is asked and stdin is a terminal whose settings could be read. The
// settings are restored after the read, and a newline is printed because the typed Enter was not
// echoed. A trailing CR from CR LF input is removed.
std::optional<QString> TDialogosCli::LerLinha(const QString& pergunta, bool oculto) {
  const QByteArray p = pergunta.toUtf8();
  std::fwrite(p.constData(), 1, static_cast<std::size_t>(p.size()), stderr);
  std::fflush(stderr);
#ifdef Q_OS_UNIX
  termios antes{};
  const bool terminal = oculto && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &antes) == 0;
  if (terminal) {
    termios sem = antes;
    sem.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sem);
  }
#endif
  std::string linha;
  const bool lida = static_cast<bool>(std::getline(std::cin, linha));
#ifdef Q_OS_UNIX
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    std::fputs("\n", stderr);
  }
#endif
  if (!lida) return std::nullopt;
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  return QString::fromStdString(linha);
}

}  // namespace quarvo::cli
