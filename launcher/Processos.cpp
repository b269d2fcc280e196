/*
 * Finds, stops and starts programs through Linux /proc and POSIX calls. ProcurarProcessos scans
 * the numeric entries of /proc and keeps the live processes whose executable path, executable file
 * name or command name matches one of NomesDoPrograma. EncerrarPrograma sends those processes
 * SIGTERM, polls them with AguardarFim and sends SIGKILL to any still running. IniciarPrograma
 * checks the file, then forks twice so the program runs in its own session, and a close-on-exec
 * pipe tells the parent whether chdir, exec or the second fork failed. Failures reach the caller
 * as ELauncherErro, and progress goes through the TLogLauncher callback.
 */
#include "Processos.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "Arquivos.h"
#include "LauncherErro.h"

namespace quarvo::launcher {

namespace fs = std::filesystem;

namespace {

// The kernel keeps at most 15 characters of a command name.
constexpr size_t kTamanhoComm = 15;
// Polling step of AguardarFim; its last sleep is cut to the time left, so the deadline is not
// overshot by a whole step.
constexpr auto kPasso = std::chrono::milliseconds(20);
// How long EncerrarPrograma waits after SIGKILL before it throws.
constexpr auto kEsperaAposKill = std::chrono::milliseconds(2000);

// Case-insensitive, so "APP.EXE" and "app.Exe" both match; a name shorter than four characters
// never matches.
bool TerminaComExe(const std::string& nome) {
  if (nome.size() < 4) return false;
  std::string fim = nome.substr(nome.size() - 4);
  std::transform(fim.begin(), fim.end(), fim.begin(), [](unsigned char c) { return std::tolower(c); });
  return fim == ".exe";
}

// Only the first line is read; a missing or unreadable file gives an empty string, which callers
// treat as a process that is gone.
std::string LerLinha(const std::string& caminho) {
  std::ifstream arquivo(caminho);
  std::string linha;
  std::getline(arquivo, linha);
  return linha;
}

// State letter of /proc/<pid>/stat, or '\0' when the process is gone. The
// command name sits between the first "(" and the last ")".
char EstadoDoProcesso(pid_t pid) {
  std::string stat = LerLinha("/proc/" + std::to_string(pid) + "/stat");
  // rfind is used because the command name may itself hold ")"; for "12 (a) b) S 1" the last ")"
  // is followed by a space and then 'S'.
  size_t fecha = stat.rfind(')');
  if (fecha == std::string::npos || fecha + 2 >= stat.size()) return '\0';
  return stat[fecha + 2];
}

std::string ExecutavelDoProcesso(pid_t pid) {
  std::error_code erro;
  // When the link cannot be read, for example because the process has ended, an empty string is
  // returned.
  std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", erro).string();
  if (erro) return {};
  const std::string apagado = " (deleted)";  // the file was replaced while running
  // Strips the suffix so that a program replaced on disk while running still matches its path:
  // "/opt/q/app (deleted)" becomes "/opt/q/app".
  if (exe.size() > apagado.size() && exe.compare(exe.size() - apagado.size(), apagado.size(), apagado) == 0)
    exe.resize(exe.size() - apagado.size());
  return exe;
}

bool Contem(const std::vector<std::string>& nomes, const std::string& nome) {
  return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
}

// With a "/" in programa, only the full executable path counts, because comm carries no folder.
// Otherwise the executable's file name is tried first. After that comes comm, compared with each
// name cut to 15 characters, so a 20-character name matches by its first 15.
bool ExecutaPrograma(pid_t pid, const std::string& programa, const std::vector<std::string>& nomes) {
  std::string exe = ExecutavelDoProcesso(pid);
  if (programa.find('/') != std::string::npos) return !exe.empty() && Contem(nomes, exe);
  if (!exe.empty() && Contem(nomes, fs::path(exe).filename().string())) return true;
  // getline drops the newline the kernel writes after the name, so comm can be compared directly.
  std::string comm = LerLinha("/proc/" + std::to_string(pid) + "/comm");
  if (comm.empty()) return false;
  for (const auto& nome : nomes)
    if (comm == nome.substr(0, kTamanhoComm)) return true;
  return false;
}

// Keeps the processes that ProcessoAtivo still reports as running, in their original order.
std::vector<pid_t> Ativos(const std::vector<pid_t>& pids) {
  std::vector<pid_t> vivos;
  for (pid_t pid : pids)
    if (ProcessoAtivo(pid)) vivos.push_back(pid);
  return vivos;
}

// Waits up to `prazo` for every process to end; returns the ones still running.
std::vector<pid_t> AguardarFim(std::vector<pid_t> pids, std::chrono::milliseconds prazo) {
  // steady_clock keeps changes of the wall clock from moving the deadline.
  auto limite = std::chrono::steady_clock::now() + prazo;
  for (;;) {
    pids = Ativos(pids);
    // Liveness is checked before the deadline, so a prazo of zero still makes one pass and returns
    // the survivors.
    if (pids.empty()) return pids;
    auto agora = std::chrono::steady_clock::now();
    if (agora >= limite) return pids;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPasso, limite - agora));
  }
}

// Joins the pids with a comma and a space, for example "12, 34"; an empty list gives "".
std::string ListaDePids(const std::vector<pid_t>& pids) {
  std::string texto;
  for (pid_t pid : pids) texto += (texto.empty() ? "" : ", ") + std::to_string(pid);
  return texto;
}

}  // namespace

// The spelling given always comes first, and the list always holds two names, for example "app"
// gives "app" and "app.exe".
std::vector<std::string> NomesDoPrograma(const std::string& programa) {
  std::vector<std::string> nomes{programa};
  if (TerminaComExe(programa))
    nomes.push_back(programa.substr(0, programa.size() - 4));
  else
    nomes.push_back(programa + ".exe");
  return nomes;
}

// '\0' means the stat file could not be read, 'Z' marks a zombie and 'X' a dead process.
bool ProcessoAtivo(pid_t pid) {
  char estado = EstadoDoProcesso(pid);
  return estado != '\0' && estado != 'Z' && estado != 'X';
}

std::vector<pid_t> ProcurarProcessos(const std::string& programa) {
  std::vector<pid_t> encontrados;
  std::vector<std::string> nomes = NomesDoPrograma(programa);
  struct TFecharDir {
    void operator()(DIR* d) const { closedir(d); }
  };
  // The unique_ptr closes the directory on every way out, including an exception.
  std::unique_ptr<DIR, TFecharDir> proc(opendir("/proc"));
  if (!proc) throw ELauncherErro("não foi possível listar os processos (/proc): " + TextoErro(errno));
  pid_t eu = getpid();
  while (dirent* entrada = readdir(proc.get())) {
    char* fim = nullptr;
    long pid = std::strtol(entrada->d_name, &fim, 10);
    // strtol with the end check keeps only all-digit entries such as "1234" and skips names like
    // "self". The launcher's own pid is skipped so that it never signals itself when its name
    // matches.
    if (pid <= 0 || *fim != '\0' || pid == eu) continue;
    if (ProcessoAtivo(static_cast<pid_t>(pid)) && ExecutaPrograma(static_cast<pid_t>(pid), programa, nomes))
      encontrados.push_back(static_cast<pid_t>(pid));
  }
  return encontrados;
}

void EncerrarPrograma(const std::string& programa, long long tentativas, long long intervaloMs,
                      const TLogLauncher& log) {
  std::vector<pid_t> alvos;
  for (pid_t pid : ProcurarProcessos(programa)) {
    // A failed kill with ESRCH, from a process that ended meanwhile, is dropped silently; only
    // EPERM is logged.
    if (kill(pid, SIGTERM) == 0) {
      alvos.push_back(pid);
    } else if (errno == EPERM) {
      log("sem permissão para encerrar o processo " + std::to_string(pid) + " de \"" + programa +
          "\"; ignorado");
    }
  }
  if (alvos.empty()) {
    log("nenhum processo de \"" + programa + "\" em execução");
    return;
  }
  log("pedido de encerramento enviado a \"" + programa + "\" (processo " + ListaDePids(alvos) + ")");
  // A negative interval becomes 0, and tentativas below 1 counts as 1. For example, 3 attempts of
  // 500 ms wait up to 1.5 s before SIGKILL, and the loop stops early once every process has ended.
  auto intervalo = std::chrono::milliseconds(std::max<long long>(intervaloMs, 0));
  for (long long i = 0; i < std::max<long long>(tentativas, 1) && !alvos.empty(); ++i)
    alvos = AguardarFim(alvos, intervalo);
  if (alvos.empty()) return;

  log("\"" + programa + "\" não terminou; forçando o encerramento (processo " + ListaDePids(alvos) + ")");
  // The result of kill is ignored; a process that ended after the last check simply leaves the
  // list in AguardarFim.
  for (pid_t pid : alvos) kill(pid, SIGKILL);
  alvos = AguardarFim(alvos, kEsperaAposKill);
  if (!alvos.empty())
    throw ELauncherErro("não foi possível encerrar \"" + programa + "\" (processo " + ListaDePids(alvos) +
                        ")");
}

// The error from exists is not reported. For example, when "bin/app.exe" is missing and "bin/app"
// exists, the result is "bin/app"; in every other case arquivo is returned unchanged.
std::string ResolverExecutavel(const std::string& arquivo) {
  std::error_code erro;
  if (!fs::exists(arquivo, erro) && TerminaComExe(arquivo)) {
    std::string semExe = arquivo.substr(0, arquivo.size() - 4);
    if (fs::exists(semExe, erro)) return semExe;
  }
  return arquivo;
}

namespace {

// Splits only at spaces and tabs, collapses runs of them and has no quoting, so "-a  b" gives "-a"
// and "b", and no argument can contain a blank.
std::vector<std::string> SepararParametros(const std::string& parametros) {
  std::vector<std::string> partes;
  std::string atual;
  for (char c : parametros) {
    if (c == ' ' || c == '\t') {
      if (!atual.empty()) partes.push_back(std::move(atual));
      atual.clear();
    } else {
      atual += c;
    }
  }
  if (!atual.empty()) partes.push_back(std::move(atual));
  return partes;
}

// What the started process reports back when it could not exec.
struct TFalhaInicio {
  int Etapa;  // 1 = chdir, 2 = exec, 3 = fork
  // The errno value at the moment of the failure.
  int Erro;
};

// One small write to a pipe, so the parent reads either the whole record or nothing. _exit skips
// atexit handlers and the stdio buffers copied from the launcher.
[[noreturn]] void RelatarFalha(int fd, int etapa) {
  TFalhaInicio falha{etapa, errno};
  ssize_t ignorado = write(fd, &falha, sizeof falha);
  (void)ignorado;
  _exit(127);
}

}  // namespace

void IniciarPrograma(const std::string& arquivo, const std::string& pasta, const std::string& parametros,
                     const TLogLauncher& log) {
  std::error_code erro;
  // The path is made absolute because the child changes folder before execv, and a relative path
  // would then be resolved against pasta. If absolute fails, arquivo is used as given.
  fs::path caminho = fs::absolute(ResolverExecutavel(arquivo), erro);
  if (erro) caminho = arquivo;
  struct stat info {};
  if (stat(caminho.c_str(), &info) != 0) throw ELauncherErro("arquivo não encontrado: \"" + arquivo + "\"");
  if (!S_ISREG(info.st_mode)) throw ELauncherErro("\"" + caminho.string() + "\" não é um arquivo");
  if (access(caminho.c_str(), X_OK) != 0) {
    // A downloaded program has no execute permission yet.
    mode_t modo = (info.st_mode & 07777) | ((info.st_mode & 0444) >> 2);
    // Each read bit shifted right by two becomes the matching execute bit: 0644 becomes 0755, 0600
    // becomes 0700, and a file without read bits gains nothing.
    if (chmod(caminho.c_str(), modo) != 0)
      throw ELauncherErro("não foi possível tornar \"" + caminho.string() +
                          "\" executável: " + TextoErro(errno));
    log("permissão de execução dada a \"" + caminho.string() + "\"");
  }

  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls.
  std::string programa = caminho.string();
  std::vector<std::string> argumentos{programa};
  for (auto& p : SepararParametros(parametros)) argumentos.push_back(std::move(p));
  std::vector<char*> argv;
  // The pointers point into the strings of argumentos, so that vector must stay unchanged and
  // alive until execv.
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string pastaTrabalho = pasta;

  int canal[2];
  // Because of O_CLOEXEC, a successful execv closes the write end, and the parent's read then sees
  // end of file; on a failure the child writes a TFalhaInicio record instead.
  if (pipe2(canal, O_CLOEXEC) != 0)
    throw ELauncherErro("não foi possível iniciar o programa: " + TextoErro(errno));
  pid_t filho = fork();
  if (filho < 0) {
    int e = errno;
    close(canal[0]);
    close(canal[1]);
    throw ELauncherErro("não foi possível iniciar o programa: " + TextoErro(e));
  }
  if (filho == 0) {
    // The intermediate child starts a new session and leaves at once, so the
    // program is adopted by init and outlives the launcher.
    close(canal[0]);
    setsid();
    pid_t neto = fork();
    if (neto < 0) RelatarFalha(canal[1], 3);
    // The intermediate child exits at once, so the waitpid below returns quickly and reaps it.
    if (neto > 0) _exit(0);
    if (!pastaTrabalho.empty() && chdir(pastaTrabalho.c_str()) != 0) RelatarFalha(canal[1], 1);
    int nulo = open("/dev/null", O_RDWR);
    if (nulo >= 0) {
      dup2(nulo, 0);
      dup2(nulo, 1);
      dup2(nulo, 2);
      // A descriptor of 0 to 2 is not closed, because it is now a standard stream.
      if (nulo > 2) close(nulo);
    }
    // Marks every descriptor from 3 upward close-on-exec rather than closing it. The launcher's
    // files, such as the log, then do not reach the program, and canal[1] stays usable for
    // RelatarFalha.
    syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t nenhum;
    sigemptyset(&nenhum);
    // main ignores SIGHUP and SIGPIPE, and ignored signals stay ignored across exec, so they and
    // the signal mask are reset to defaults.
    sigprocmask(SIG_SETMASK, &nenhum, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    // execv does no PATH search; argv[0] is the full path of the program.
    execv(argv[0], argv.data());
    RelatarFalha(canal[1], 2);
  }
  close(canal[1]);
  int status = 0;
  // Retries on EINTR until the intermediate child is reaped, so it does not stay a zombie.
  while (waitpid(filho, &status, 0) < 0 && errno == EINTR) {
  }
  TFalhaInicio falha{0, 0};
  ssize_t lidos;
  // Blocks until the grandchild either execs, which closes the write end, or writes its failure
  // record.
  do {
    lidos = read(canal[0], &falha, sizeof falha);
  } while (lidos < 0 && errno == EINTR);
  close(canal[0]);
  // A full record means a failure. Zero bytes, a short read or a read error are all treated as a
  // successful start.
  if (lidos == static_cast<ssize_t>(sizeof falha)) {
    if (falha.Etapa == 1)
      throw ELauncherErro("pasta de trabalho inválida \"" + pasta + "\": " + TextoErro(falha.Erro));
    throw ELauncherErro("não foi possível iniciar \"" + programa + "\": " + TextoErro(falha.Erro));
  }
}

}  // namespace quarvo::launcher
