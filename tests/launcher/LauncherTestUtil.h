#pragma once
// Helpers shared by the launcher tests: temporary folders, a tiny local HTTP
// server, child processes and the update command list as the program builds it.
#include <sys/types.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace quarvo::launcher::teste {

// A fresh folder under the system temp folder, removed with everything in it.
class TPastaTemp {
 public:
  TPastaTemp();
  ~TPastaTemp();
  const std::string& Caminho() const { return FCaminho; }
  std::string operator/(const std::string& nome) const { return FCaminho + "/" + nome; }

 private:
  std::string FCaminho;
};

std::string LerArquivo(const std::string& caminho);
void GravarArquivo(const std::string& caminho, const std::string& conteudo, int modo = 0644);
bool Existe(const std::string& caminho);
// Waits up to `ms` for a file to exist with some content.
bool AguardarArquivo(const std::string& caminho, int ms = 3000);
std::vector<std::string> Entradas(const std::string& pasta);

// One answer of the server. `Anunciado` > body size sends a Content-Length the
// body never reaches, then closes the connection (a broken download).
struct TRota {
  int Status = 200;
  std::string Corpo;
  size_t Anunciado = 0;
};

// HTTP/1.1 on 127.0.0.1, a free port, one request per connection; unknown
// paths answer 404.
class TServidorHttp {
 public:
  explicit TServidorHttp(std::map<std::string, TRota> rotas);
  ~TServidorHttp();
  std::string Url(const std::string& caminho) const;

 private:
  void Atender();
  std::map<std::string, TRota> FRotas;
  int FSocket = -1;
  int FPorta = 0;
  std::atomic<bool> FParar{false};
  std::thread FThread;
};

// A port on 127.0.0.1 nobody listens on.
int PortaFechada();

// Starts a copy of /bin/sleep called `caminho` (copied there first); with
// `ignorarTerm` the child ignores SIGTERM. Returns once the copy runs.
pid_t IniciarSleep(const std::string& caminho, bool ignorarTerm);
// Reaps a child; returns its wait status, or -1 when it did not end within `ms`.
int AguardarFilho(pid_t pid, int ms = 3000);

// The update list exactly as the program composes it: objects with double
// quotes, then "\" -> "/", '"' -> "'", trimmed. P is the program folder with
// its final separator.
struct TListaAtualizacao {
  std::string P;
  std::string Url;
  std::string Programa = "Quarvo_GNRE.exe";
  std::string Atualizacao = "QUARVO_EFD_update.exe";
  long Retry = 1;
  long Interval = 1000;
  long Espera = 1000;
  long Espera2 = 500;
};
std::string MontarListaAtualizacao(const TListaAtualizacao& lista);

// An Ed25519 key pair made for the test, as the maker's release key would be.
class TChaveTeste {
 public:
  TChaveTeste();
  // The 64-byte detached signature of `dados`.
  std::string Assinar(const std::string& dados) const;
  // Writes the public half as PEM (the file the launcher reads).
  void GravarPublica(const std::string& caminho) const;

 private:
  std::string FPrivadaPem;
  std::string FPublicaPem;
};

// Runs a program, returns its exit status and what it wrote to stderr.
struct TSaidaPrograma {
  int Codigo = -1;
  std::string Erros;
};
TSaidaPrograma ExecutarPrograma(const std::vector<std::string>& argumentos);

}  // namespace quarvo::launcher::teste
