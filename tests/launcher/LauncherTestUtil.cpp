/*
 * Shared helpers for the launcher tests: a self-deleting temp folder, small file helpers, a
 * loopback HTTP server on its own thread, child-process helpers built on fork and exec, the
 * builder of the update command list, and an Ed25519 key that signs payloads. TServidorHttp binds,
 * reads back its port and only then starts the thread that serves its fixed route map. The
 * destructor raises the stop flag, joins the thread and closes the socket, in that order.
 * TChaveTeste keeps the key only as PEM text; each signature parses the private PEM again.
 */
#include "LauncherTestUtil.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quarvo::launcher::teste {

TPastaTemp::TPastaTemp() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the buffer must be writable;
  // std::string::data() gives a writable pointer.
  std::string modelo = (fs::temp_directory_path() / "quarvo-launcher-XXXXXX").string();
  if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
  FCaminho = modelo;
}

TPastaTemp::~TPastaTemp() {
  std::error_code erro;
  // The error_code overload keeps the destructor from throwing when the folder is already gone.
  fs::remove_all(FCaminho, erro);
}

std::string LerArquivo(const std::string& caminho) {
  // An unopened stream inserts nothing, so a missing file yields an empty string rather than an
  // exception.
  std::ifstream arquivo(caminho, std::ios::binary);
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return texto.str();
}

void GravarArquivo(const std::string& caminho, const std::string& conteudo, int modo) {
  // The temporary ofstream is destroyed at the end of this statement, which flushes and closes the
  // file before chmod runs.
  std::ofstream(caminho, std::ios::binary | std::ios::trunc) << conteudo;
  // chmod is not filtered by the umask, so the file ends with exactly `modo`, which defaults to
  // 0644.
  chmod(caminho.c_str(), static_cast<mode_t>(modo));
}

bool Existe(const std::string& caminho) {
  std::error_code erro;
  return fs::exists(caminho, erro);
}

bool AguardarArquivo(const std::string& caminho, int ms) {
  auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < limite) {
    std::error_code erro;
    // A file that exists but is still empty does not count, so a file that is created and then
    // written is not reported too early; the check repeats every 10 ms until `ms` runs out.
    if (fs::exists(caminho, erro) && fs::file_size(caminho, erro) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<std::string> Entradas(const std::string& pasta) {
  std::vector<std::string> nomes;
  // Only bare file names are returned, in directory order, which is unspecified. This overload
  // throws when the folder does not exist.
  for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
  return nomes;
}

TServidorHttp::TServidorHttp(std::map<std::string, TRota> rotas) : FRotas(std::move(rotas)) {
  FSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
      listen(FSocket, 8) != 0 || getsockname(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
    throw std::runtime_error("servidor HTTP de teste");
  FPorta = ntohs(endereco.sin_port);
  // The thread starts last because Atender uses FSocket, and it must only see a socket that is
  // already listening.
  FThread = std::thread([this] { Atender(); });
}

TServidorHttp::~TServidorHttp() {
  FParar = true;
  // Atender checks FParar after each 20 ms poll timeout, so the join ends within one timeout once
  // no request is being served. A request in progress can hold it for its own 2 s read waits.
  FThread.join();
  // The socket is closed only after the join, so the thread never polls a closed descriptor.
  close(FSocket);
}

std::string TServidorHttp::Url(const std::string& caminho) const {
  return "http://127.0.0.1:" + std::to_string(FPorta) + caminho;
}

void TServidorHttp::Atender() {
  while (!FParar) {
    pollfd espera{FSocket, POLLIN, 0};
    if (poll(&espera, 1, 20) <= 0) continue;
    int cliente = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (cliente < 0) continue;
    std::string pedido;
    char bloco[2048];
    // Only the headers are read, up to the blank line; the request ends early after 2 s of silence
    // or when the client closes. Any request body is ignored.
    while (pedido.find("\r\n\r\n") == std::string::npos) {
      pollfd leitura{cliente, POLLIN, 0};
      if (poll(&leitura, 1, 2000) <= 0) break;
      ssize_t n = recv(cliente, bloco, sizeof bloco, 0);
      if (n <= 0) break;
      pedido.append(bloco, static_cast<size_t>(n));
    }
    std::string caminho;
    // The second extraction overwrites the method with the target, so the map lookup is an exact
    // match on the raw path, query string included.
    std::istringstream(pedido) >> caminho >> caminho;  // "GET /path HTTP/1.1"
    auto rota = FRotas.find(caminho);
    TRota resposta = rota != FRotas.end() ? rota->second : TRota{404, "nao encontrado", 0};
    // A larger Anunciado makes the header promise more than is sent. For example, a 10-byte body
    // with Anunciado 100 sends "Content-Length: 100", writes 10 bytes and closes.
    size_t anunciado = std::max(resposta.Anunciado, resposta.Corpo.size());
    std::string texto =
        "HTTP/1.1 " + std::to_string(resposta.Status) + (resposta.Status < 400 ? " OK" : " Not Found") +
        "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(anunciado) +
        "\r\nConnection: close\r\n\r\n" + resposta.Corpo;
    for (size_t feito = 0; feito < texto.size();) {
      // MSG_NOSIGNAL turns a client that has already hung up into a failed send instead of a
      // SIGPIPE that would kill the test process.
      ssize_t n = send(cliente, texto.data() + feito, texto.size() - feito, MSG_NOSIGNAL);
      if (n <= 0) break;
      feito += static_cast<size_t>(n);
    }
    close(cliente);
  }
}

int PortaFechada() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
  getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  close(s);  // bound but never listening: the port refuses connections
  return ntohs(endereco.sin_port);
}

pid_t IniciarSleep(const std::string& caminho, bool ignorarTerm) {
  // The copy gives the child an executable path of its own, so it can be told apart from any other
  // sleep. It runs "sleep 30".
  fs::copy_file("/bin/sleep", caminho, fs::copy_options::overwrite_existing);
  chmod(caminho.c_str(), 0755);
  pid_t pid = fork();
  if (pid == 0) {
    if (ignorarTerm) signal(SIGTERM, SIG_IGN);  // stays ignored across exec
    execl(caminho.c_str(), caminho.c_str(), "30", static_cast<char*>(nullptr));
    // This is reached only if exec fails. _exit skips the parent's atexit handlers and stream
    // flushes inside the child.
    _exit(127);
  }
  // The process can be found by name only once it runs the copy.
  std::string exe = fs::canonical(caminho).string();
  // Waits up to 300 × 10 ms, about 3 s, until /proc/<pid>/exe points at the canonical copy. The
  // pid is returned even if that never happens.
  for (int i = 0; i < 300; ++i) {
    std::error_code erro;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", erro).string() == exe) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pid;
}

int AguardarFilho(pid_t pid, int ms) {
  auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    // With WNOHANG, 0 means the child is still running, and the loop polls every 10 ms until the
    // deadline.
    pid_t fim = waitpid(pid, &status, WNOHANG);
    if (fim == pid) return status;
    if (fim < 0) return -1;  // not our child, or already reaped
    if (std::chrono::steady_clock::now() >= limite) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string MontarListaAtualizacao(const TListaAtualizacao& l) {
  const std::string& P = l.P;
  std::string t = "[";
  // Only closeapp names the program without the folder P; every other path is P followed by the
  // file name.
  t += "{\"command\":\"download\",\"url\":\"" + l.Url + "\",\"path\":\"" + P + l.Atualizacao + "\"},";
  t += "{\"command\":\"closeapp\",\"source\":\"" + l.Programa + "\",\"retry\":" + std::to_string(l.Retry) +
       ",\"interval\":" + std::to_string(l.Interval) + "},";
  t += "{\"command\":\"wait\",\"time\":" + std::to_string(l.Espera) + "},";
  t += "{\"command\":\"delete\",\"source\":\"" + P + l.Programa + "\"},";
  t += "{\"command\":\"move\",\"source\":\"" + P + l.Atualizacao + "\",\"destiny\":\"" + P + l.Programa +
       "\"},";
  // The second wait carries Espera2 under the key "internaval", and ListaComandosTest expects
  // exactly this key.
  t += "{\"command\":\"wait\",\"internaval\":" + std::to_string(l.Espera2) + "},";
  t += "{\"command\":\"runfile\",\"source\":\"" + P + l.Programa + "\",\"directory\":\"" + P +
       "\",\"show\":0,\"params\":\"\"}";
  t += "]";
  // Every backslash becomes a slash before quotes are swapped; apostrophes already in P are left
  // untouched.
  for (char& c : t) {
    if (c == '\\') c = '/';
  }
  for (char& c : t) {
    if (c == '"') c = '\'';
  }
  // Only spaces are trimmed, from both ends; a text made only of spaces would become empty.
  size_t inicio = t.find_first_not_of(' ');
  size_t fim = t.find_last_not_of(' ');
  return inicio == std::string::npos ? std::string() : t.substr(inicio, fim - inicio + 1);
}

TSaidaPrograma ExecutarPrograma(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  // execv needs non-const char*, so the arguments are copied and argv points into the copies.
  // argv[0] is used as the path itself, without any PATH lookup.
  std::vector<std::string> copia = argumentos;
  for (auto& a : copia) argv.push_back(a.data());
  argv.push_back(nullptr);
  int canal[2];
  // With O_CLOEXEC both pipe ends close on exec. dup2 gives fd 2 a copy without that flag, so
  // after exec the child's stderr is the only writer left.
  if (pipe2(canal, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(canal[1], 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Closing the parent's write end lets read see EOF once every holder of the child's stderr has
  // exited; stdout is inherited unchanged.
  close(canal[1]);
  TSaidaPrograma saida;
  char bloco[4096];
  ssize_t n;
  while ((n = read(canal[0], bloco, sizeof bloco)) > 0) saida.Erros.append(bloco, static_cast<size_t>(n));
  close(canal[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports -1, like the default value.
  saida.Codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return saida;
}

namespace {

using TBio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using TChave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

std::string TextoDoBio(BIO* bio) {
  char* dados = nullptr;
  long n = BIO_get_mem_data(bio, &dados);
  // This copies what the memory BIO holds, and the BIO itself owns the pointer it returns.
  return std::string(dados, static_cast<size_t>(n));
}

}  // namespace

TChaveTeste::TChaveTeste() {
  TChave chave(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
  TBio privada(BIO_new(BIO_s_mem()), &BIO_free), publica(BIO_new(BIO_s_mem()), &BIO_free);
  // The private key is written as unencrypted PEM because no cipher is given.
  if (!chave || !PEM_write_bio_PrivateKey(privada.get(), chave.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
      !PEM_write_bio_PUBKEY(publica.get(), chave.get()))
    throw std::runtime_error("chave Ed25519 de teste");
  FPrivadaPem = TextoDoBio(privada.get());
  FPublicaPem = TextoDoBio(publica.get());
}

std::string TChaveTeste::Assinar(const std::string& dados) const {
  TBio bio(BIO_new_mem_buf(FPrivadaPem.data(), static_cast<int>(FPrivadaPem.size())), &BIO_free);
  TChave chave(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::string assinatura(64, '\0');
  size_t tamanho = assinatura.size();
  // Ed25519 signs in one call with no digest (nullptr). The 64-byte buffer fits its signature, and
  // tamanho receives the length actually written.
  if (!chave || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                     reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
    throw std::runtime_error("assinatura de teste");
  assinatura.resize(tamanho);
  return assinatura;
}

// The public PEM is written with GravarArquivo's default mode of 0644.
void TChaveTeste::GravarPublica(const std::string& caminho) const { GravarArquivo(caminho, FPublicaPem); }

}  // namespace quarvo::launcher::teste
