/*
 * Checks and runs the parsed command list. ExecutarLinhaComando reads and validates the whole list
 * before running anything, then runs each command through ExecutarComando and stops at the first
 * throw. A download goes through BaixarAssinado, which fetches the ".sig" companion and verifies
 * it inside BaixarArquivo's check, so an unsigned file never takes the final path. When a download
 * fails, ReiniciarPrograma leaves the reason beside each "runfile" program and runs only those
 * commands.
 */
#include "Executor.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Arquivos.h"
#include "Assinatura.h"
#include "Download.h"
#include "LauncherErro.h"
#include "Processos.h"

namespace quarvo::launcher {

namespace {

// Default attempts and interval of "closeapp" when the list leaves them out.
constexpr long long kTentativasPadrao = 3;
// Used by both validation and execution, so both read the same value for an absent key.
constexpr long long kIntervaloPadraoMs = 1000;

// "wait" spells its time in any of these keys (the list the program builds
// writes "internaval").
const char* const kChavesEspera[] = {"time", "interval", "internaval"};

// The first key found in kChavesEspera order wins: {"interval":500,"time":200} gives 200. With
// none of the keys present it throws.
long long TempoDeEspera(const TComandoLauncher& comando) {
  for (const char* chave : kChavesEspera)
    if (comando.Tem(chave)) return comando.Inteiro(chave, 0);
  throw EListaInvalida("Lista de comandos inválida: " + comando.Descricao() +
                       " sem a chave \"time\" (ou \"interval\")");
}

// Texto with one argument throws when the key is absent, so both an absent and an empty value are
// rejected.
void ExigirTexto(const TComandoLauncher& comando, const char* chave) {
  if (comando.Texto(chave).empty())
    throw EListaInvalida("Lista de comandos inválida: " + comando.Descricao() + ": \"" + chave +
                         "\" está vazio");
}

// `valor` already has its default applied: with "retry" absent, 3 is checked and passes.
void ExigirNaoNegativo(const TComandoLauncher& comando, const char* chave, long long valor) {
  if (valor < 0)
    throw EListaInvalida("Lista de comandos inválida: " + comando.Descricao() + ": \"" + chave +
                         "\" não pode ser negativo");
}

// A ".sig" file is 64 bytes; anything much larger is not a signature.
constexpr size_t kLimiteAssinatura = 4096;

// The check runs on the downloaded temporary file, so a refused signature leaves the installed
// file untouched. Each error gets a prefix that tells a missing signature from a wrong one.
void BaixarAssinado(const std::string& url, const std::string& caminho, const TConfigLauncher& config) {
  BaixarArquivo(url, caminho, config.Download, [&](const std::string& caminhoTemp) {
    std::string assinatura;
    try {
      assinatura = BaixarTexto(url + ".sig", kLimiteAssinatura, config.Download);
    } catch (const ELauncherErro& e) {
      throw ELauncherErro(std::string("atualização sem assinatura válida: ") + e.what());
    }
    try {
      VerificarAssinatura(caminhoTemp, assinatura, config.ChavePublica);
    } catch (const ELauncherErro& e) {
      throw ELauncherErro("atualização recusada, \"" + url + "\": " + e.what());
    }
  });
}

// After a failed download: leaves the reason for the program and starts it again.
void ReiniciarPrograma(const std::vector<TComandoLauncher>& comandos, const std::string& motivo,
                       const TLogLauncher& log, const TConfigLauncher& config) {
  // Every "runfile" in the list runs, including ones placed before the failed download.
  for (const auto& c : comandos) {
    if (c.Nome != "runfile") continue;
    std::string pasta = c.Texto("directory", "");
    // The folder is "directory", else the folder of "source": "/opt/q/app" gives "/opt/q". A bare
    // name gives an empty folder, so the file goes to ".". trunc replaces any earlier reason.
    if (pasta.empty()) pasta = std::filesystem::path(c.Texto("source")).parent_path().string();
    std::ofstream recusa(std::filesystem::path(pasta.empty() ? "." : pasta) / kArquivoRecusa, std::ios::trunc);
    recusa << motivo << "\n";
    // A failed start is logged and the loop goes on, so one bad "runfile" does not stop the
    // others.
    try {
      ExecutarComando(c, log, config);
    } catch (const std::exception& e) {
      log("Falha no " + c.Descricao() + ": " + e.what());
    }
  }
}

}  // namespace

// `pasta` is joined without a separator, so it must end in "/": "/opt/q/" gives
// "/opt/q/QuarvoAtualizacao.pub".
TConfigLauncher ConfigDaPasta(const std::string& pasta) {
  TConfigLauncher config;
  config.ChavePublica = pasta + "QuarvoAtualizacao.pub";
  config.Download.PastasCA = {pasta + "certificados/AC"};
  config.PastaPrograma = pasta;
  return config;
}

// Reads the same keys with the same defaults as ExecutarComando. Inteiro throws on text that is
// not an integer, so a bad number is caught before anything runs.
void ValidarComandos(const std::vector<TComandoLauncher>& comandos) {
  for (const auto& c : comandos) {
    if (c.Nome == "download") {
      ExigirTexto(c, "url");
      ExigirTexto(c, "path");
    } else if (c.Nome == "closeapp") {
      ExigirTexto(c, "source");
      ExigirNaoNegativo(c, "retry", c.Inteiro("retry", kTentativasPadrao));
      ExigirNaoNegativo(c, "interval", c.Inteiro("interval", kIntervaloPadraoMs));
    } else if (c.Nome == "wait") {
      ExigirNaoNegativo(c, "time", TempoDeEspera(c));
    } else if (c.Nome == "delete") {
      ExigirTexto(c, "source");
    } else if (c.Nome == "move") {
      ExigirTexto(c, "source");
      ExigirTexto(c, "destiny");
    } else if (c.Nome == "runfile") {
      ExigirTexto(c, "source");
      // The result is discarded; the call only makes a non-integer "show" fail validation.
      c.Inteiro("show", 0);
    } else {
      // One unknown name rejects the whole list.
      throw EListaInvalida("Lista de comandos inválida: comando desconhecido \"" + c.Nome + "\" (comando " +
                           std::to_string(c.Posicao) + ")");
    }
  }
}

void ExecutarComando(const TComandoLauncher& c, const TLogLauncher& log, const TConfigLauncher& config) {
  // For example "Comando 2 (wait): ", put before every log line of this command.
  const std::string prefixo = "Comando " + std::to_string(c.Posicao) + " (" + c.Nome + "): ";
  auto registrar = [&](const std::string& m) { log(prefixo + m); };
  if (c.Nome == "download") {
    registrar("baixando \"" + c.Texto("url") + "\" para \"" + c.Texto("path") + "\"");
    BaixarAssinado(c.Texto("url"), c.Texto("path"), config);
    registrar("assinatura do fabricante conferida");
  } else if (c.Nome == "closeapp") {
    registrar("encerrando \"" + c.Texto("source") + "\"");
    std::string programa = c.Texto("source");
    // A name without "/" is tied to PastaPrograma: "app" with "/opt/q/" becomes "/opt/q/app"; with
    // an empty PastaPrograma it stays "app".
    if (programa.find('/') == std::string::npos) programa = config.PastaPrograma + programa;
    EncerrarPrograma(programa, c.Inteiro("retry", kTentativasPadrao),
                     c.Inteiro("interval", kIntervaloPadraoMs), registrar);
  } else if (c.Nome == "wait") {
    long long ms = TempoDeEspera(c);
    registrar("aguardando " + std::to_string(ms) + " ms");
    // Validation has already rejected a negative time.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  } else if (c.Nome == "delete") {
    registrar("excluindo \"" + c.Texto("source") + "\"");
    ExcluirArquivo(c.Texto("source"));
  } else if (c.Nome == "move") {
    registrar("movendo \"" + c.Texto("source") + "\" para \"" + c.Texto("destiny") + "\"");
    MoverArquivo(c.Texto("source"), c.Texto("destiny"));
  } else if (c.Nome == "runfile") {
    registrar("iniciando \"" + c.Texto("source") + "\" em \"" + c.Texto("directory", "") + "\"");
    IniciarPrograma(c.Texto("source"), c.Texto("directory", ""), c.Texto("params", ""), registrar);
  } else {
    throw EListaInvalida("comando desconhecido \"" + c.Nome + "\"");
  }
  // Reached only when the branch did not throw.
  registrar("concluído");
}

int ExecutarLinhaComando(const std::string& texto, const TLogLauncher& log, const TConfigLauncher& config) {
  std::vector<TComandoLauncher> comandos;
  try {
    // Parsing and validation share one try, so an invalid list runs nothing and exits with
    // csListaInvalida.
    comandos = LerListaComandos(texto);
    ValidarComandos(comandos);
  } catch (const EListaInvalida& e) {
    log(e.what());
    log("Linha de comando recebida: " + texto);
    return csListaInvalida;
  }
  log("QuarvoLauncher: " + std::to_string(comandos.size()) + " comando(s) a executar");
  for (const auto& c : comandos) {
    try {
      ExecutarComando(c, log, config);
    } catch (const std::exception& e) {
      const std::string motivo = "Falha no " + c.Descricao() + ": " + e.what();
      log(motivo);
      // Only a download failure restarts the program; any other failure just stops the list.
      if (c.Nome == "download") {
        log("A atualização não foi instalada; o programa em uso será iniciado novamente.");
        ReiniciarPrograma(comandos, motivo, log, config);
        return csComandoFalhou;
      }
      log("Os comandos seguintes não foram executados.");
      return csComandoFalhou;
    }
  }
  log("QuarvoLauncher: todos os comandos foram executados");
  return csSucesso;
}

}  // namespace quarvo::launcher
