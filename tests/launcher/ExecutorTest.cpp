// Carrying out command lists against temporary files, a local HTTP server and
// child processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Arquivos.h"
#include "Executor.h"
#include "LauncherTestUtil.h"
#include "Processos.h"

using namespace quarvo::launcher;
using namespace quarvo::launcher::teste;

namespace {

// A script that records its folder and arguments, one per line.
const std::string kScript =
    "#!/bin/sh\npwd > marcador.txt\nfor a in \"$@\"; do echo \"$a\" >> marcador.txt; done\n";

// Each test gets a temporary folder and a fresh signing key, with the public half written where
// FConfig expects it. It also gets a list of child processes that TearDown ends.
class Executor : public testing::Test {
 protected:
  TPastaTemp FPasta;
  std::vector<std::string> FLog;
  std::vector<pid_t> FFilhos;
  // Downloads are installed only when signed by the key the launcher trusts.
  TPastaTemp FPastaChave;
  TChaveTeste FChave;
  TConfigLauncher FConfig;

  void SetUp() override {
    FConfig.ChavePublica = FPastaChave / "QuarvoAtualizacao.pub";
    FChave.GravarPublica(FConfig.ChavePublica);
  }

  // SIGKILL and then a wait for each child, so no sleeping process or zombie outlives the test,
  // even after a failed assertion.
  void TearDown() override {
    for (pid_t pid : FFilhos) {
      kill(pid, SIGKILL);
      AguardarFilho(pid);
    }
  }

  // Clears the captured log first, so Registrou and Log only see this run.
  int Executar(const std::string& texto) {
    FLog.clear();
    return ExecutarLinhaComando(texto, [this](const std::string& m) { FLog.push_back(m); }, FConfig);
  }
  // True when any captured log line contains the fragment.
  bool Registrou(const std::string& trecho) const {
    return std::any_of(FLog.begin(), FLog.end(),
                       [&](const std::string& l) { return l.find(trecho) != l.npos; });
  }
  std::string Log() const {
    std::string t;
    for (const auto& l : FLog) t += l + "\n";
    return t;
  }
  // A unique short program name (the kernel keeps 15 characters of it).
  static std::string NomeUnico(const char* prefixo) { return prefixo + std::to_string(getpid()); }
};

// The generated update list must end the running program with SIGTERM and replace the ".exe" file
// with the signed script. It must leave no QUARVO_EFD_update.exe behind and start the new script
// from the installation folder. The folder name contains a space, which every path in the list
// must survive.
TEST_F(Executor, RunsTheWholeUpdateList) {
  TServidorHttp servidor({{"/atualizacoes/Quarvo_GNRE.exe", {200, kScript}},
                          {"/atualizacoes/Quarvo_GNRE.exe.sig", {200, FChave.Assinar(kScript)}}});
  std::filesystem::create_directory(FPasta / "app dir");
  const std::string P = FPasta / "app dir/";
  // The running program is the Linux build without ".exe"; the list names the
  // Windows file, which here holds the old version.
  const std::string programa = NomeUnico("qgn");
  // The running program is a sleep started under the name without ".exe". False means it does not
  // ignore SIGTERM.
  pid_t antigo = IniciarSleep(P + programa, false);
  FFilhos.push_back(antigo);
  GravarArquivo(P + programa + ".exe", "versao antiga", 0755);

  TListaAtualizacao lista;
  lista.P = P;
  lista.Url = servidor.Url("/atualizacoes/Quarvo_GNRE.exe");
  lista.Programa = programa + ".exe";
  ASSERT_EQ(Executar(MontarListaAtualizacao(lista)), csSucesso) << Log();

  // -1 means the old program had not ended.
  int status = AguardarFilho(antigo);
  ASSERT_NE(status, -1) << "o programa antigo continua em execução";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(LerArquivo(P + programa + ".exe"), kScript);
  EXPECT_FALSE(Existe(P + "QUARVO_EFD_update.exe"));
  ASSERT_TRUE(AguardarArquivo(P + "marcador.txt")) << "o programa novo não foi iniciado\n" << Log();
  // The script writes pwd first, so the marker's first line is the installation folder without its
  // trailing slash.
  EXPECT_EQ(LerArquivo(P + "marcador.txt"), FPasta / "app dir\n");
  EXPECT_TRUE(Registrou("todos os comandos foram executados"));
}

// A failing command stops the list: the "delete" of a sentinel after it never
// runs, and a failed download leaves the old file and no temporary file behind.
struct TCasoFalha {
  const char* Nome;
  std::string Comando;  // "{P}" stands for the test folder, "{URL}" for the server
  std::string Motivo;
};

class ComandoQueFalha : public Executor, public testing::WithParamInterface<TCasoFalha> {};

// The command under test comes second, after a zero wait. The final delete of the sentinel must
// never run.
TEST_P(ComandoQueFalha, StopsTheListAndKeepsOldFiles) {
  // The route's third field gives 100000 as the size, but the body is only a few bytes, so the
  // download is cut short.
  TServidorHttp servidor({{"/parcial", {200, "começo", 100000}}});
  std::filesystem::create_directory(FPasta / "pasta");
  GravarArquivo(FPasta / "antigo.exe", "versao antiga");
  GravarArquivo(FPasta / "sentinela", "x");
  std::string comando = GetParam().Comando;
  // Replaces every occurrence of each placeholder. {FECHADA} is a loopback port with nothing
  // listening.
  for (auto [marca, valor] : {std::pair<std::string, std::string>{"{P}", FPasta.Caminho()},
                              {"{URL}", servidor.Url("")},
                              {"{FECHADA}", "http://127.0.0.1:" + std::to_string(PortaFechada())}}) {
    for (size_t p; (p = comando.find(marca)) != std::string::npos;) comando.replace(p, marca.size(), valor);
  }
  // The list uses single quotes throughout, which the executor's parser accepts.
  std::string texto = "[{'command':'wait','time':0}," + comando + ",{'command':'delete','source':'" +
                      FPasta / "sentinela" + "'}]";

  EXPECT_EQ(Executar(texto), csComandoFalhou) << Log();
  // Commands are numbered from 1, so the failing command is reported as command 2.
  EXPECT_TRUE(Registrou("Falha no comando 2 (")) << Log();
  EXPECT_TRUE(Registrou(GetParam().Motivo)) << Log();
  EXPECT_TRUE(Existe(FPasta / "sentinela"));
  EXPECT_EQ(LerArquivo(FPasta / "antigo.exe"), "versao antiga");
  auto entradas = Entradas(FPasta.Caminho());
  std::sort(entradas.begin(), entradas.end());
  // Only the three prepared entries may remain, which shows a failed download leaves no temporary
  // file.
  EXPECT_EQ(entradas, (std::vector<std::string>{"antigo.exe", "pasta", "sentinela"}));
}

// The file: URL is refused by the download step and reported as a download failure.
INSTANTIATE_TEST_SUITE_P(
    Casos, ComandoQueFalha,
    testing::Values(
        TCasoFalha{"Download404", "{'command':'download','url':'{URL}/nao-existe','path':'{P}/antigo.exe'}",
                   "HTTP 404"},
        TCasoFalha{"DownloadCortado", "{'command':'download','url':'{URL}/parcial','path':'{P}/antigo.exe'}",
                   "falha ao baixar"},
        TCasoFalha{"DownloadSemServidor",
                   "{'command':'download','url':'{FECHADA}/x.exe','path':'{P}/antigo.exe'}",
                   "falha ao baixar"},
        TCasoFalha{"DownloadProtocoloProibido",
                   "{'command':'download','url':'file:///etc/hostname','path':'{P}/antigo.exe'}",
                   "falha ao baixar"},
        TCasoFalha{"MoveSemOrigem", "{'command':'move','source':'{P}/novo.exe','destiny':'{P}/antigo.exe'}",
                   "arquivo de origem não encontrado"},
        TCasoFalha{"DeletePasta", "{'command':'delete','source':'{P}/pasta'}", "é uma pasta"},
        TCasoFalha{"RunfileSemArquivo", "{'command':'runfile','source':'{P}/nada.exe','directory':'{P}'}",
                   "arquivo não encontrado"},
        TCasoFalha{"RunfilePastaInvalida",
                   "{'command':'runfile','source':'/bin/true','directory':'{P}/nao-existe'}",
                   "pasta de trabalho inválida"}),
    [](const testing::TestParamInfo<TCasoFalha>& info) { return std::string(info.param.Nome); });

// Lists that cannot be carried out run nothing at all.
TEST_F(Executor, InvalidListRunsNothing) {
  // Each list starts with a valid delete of the sentinel. The sentinel surviving proves the whole
  // list is checked before any command runs, down to the last case, which lacks its closing brace.
  GravarArquivo(FPasta / "sentinela", "x");
  const std::string apagar = "{'command':'delete','source':'" + FPasta / "sentinela" + "'},";
  const std::vector<std::pair<std::string, std::string>> casos = {
      {apagar + "{'command':'reboot'}", "comando desconhecido \"reboot\" (comando 2)"},
      {apagar + "{'command':'wait'}", "sem a chave \"time\""},
      {apagar + "{'command':'wait','interval':-5}", "não pode ser negativo"},
      {apagar + "{'command':'download','url':'http://127.0.0.1/x'}", "sem a chave \"path\""},
      {apagar + "{'command':'move','source':'a','destiny':''}", "\"destiny\" está vazio"},
      {apagar + "{'command':'closeapp','source':'a','retry':'abc'}", "\"retry\" deve ser um número inteiro"},
      {apagar + "{'command':'wait','time':1", "esperado ',' ou '}'"},
  };
  for (const auto& [comandos, motivo] : casos) {
    SCOPED_TRACE(comandos);
    EXPECT_EQ(Executar("[" + comandos + "]"), csListaInvalida);
    EXPECT_TRUE(Registrou("Lista de comandos inválida: ")) << Log();
    EXPECT_TRUE(Registrou(motivo)) << Log();
    EXPECT_TRUE(Existe(FPasta / "sentinela"));
  }
}

// The duration is read under any of the three keys and logged in ms.
TEST_F(Executor, WaitAcceptsEveryTimeKey) {
  for (const char* chave : {"time", "interval", "internaval"}) {
    SCOPED_TRACE(chave);
    EXPECT_EQ(Executar(std::string("[{'command':'wait','") + chave + "':30}]"), csSucesso) << Log();
    EXPECT_TRUE(Registrou("aguardando 30 ms"));
  }
}

// closeapp finds the program under its name with or without ".exe", leaves a
// program whose name only starts the same alone, and falls back to SIGKILL.
struct TCasoFechar {
  const char* Nome;
  bool IgnoraTerm;
  std::string Sufixo;  // added to the running name in the list
  int Sinal;
};

class FecharPrograma : public Executor, public testing::WithParamInterface<TCasoFechar> {};

// A neighbour whose name only adds "x" is started next to the target. closeapp with retry 2 and
// interval 100 must end the target with SIGTERM, or with SIGKILL when it ignores SIGTERM, and
// leave the neighbour running.
TEST_P(FecharPrograma, EndsOnlyTheNamedProgram) {
  const auto& caso = GetParam();
  const std::string nome = NomeUnico("qcl");
  // The target takes IgnoraTerm from the case, so in the third case only the SIGKILL fallback can
  // end it.
  pid_t alvo = IniciarSleep(FPasta / nome, caso.IgnoraTerm);
  pid_t vizinho = IniciarSleep(FPasta / (nome + "x"), false);
  FFilhos = {alvo, vizinho};

  EXPECT_EQ(
      Executar("[{'command':'closeapp','source':'" + nome + caso.Sufixo + "','retry':2,'interval':100}]"),
      csSucesso)
      << Log();
  // Gives the retries time to finish. -1 means the target is still alive.
  int status = AguardarFilho(alvo, 1000);
  ASSERT_NE(status, -1) << Log();
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), caso.Sinal);
  EXPECT_TRUE(ProcessoAtivo(vizinho));

  // Nothing left to close is not an error.
  EXPECT_EQ(Executar("[{'command':'closeapp','source':'" + nome + caso.Sufixo + "'}]"), csSucesso) << Log();
  // The second run finds no matching process and logs that instead of failing.
  EXPECT_TRUE(Registrou("nenhum processo"));
}

INSTANTIATE_TEST_SUITE_P(Casos, FecharPrograma,
                         testing::Values(TCasoFechar{"ComExe", false, ".exe", SIGTERM},
                                         TCasoFechar{"NomeExato", false, "", SIGTERM},
                                         TCasoFechar{"IgnoraSigterm", true, ".exe", SIGKILL}),
                         [](const testing::TestParamInfo<TCasoFechar>& info) {
                           return std::string(info.param.Nome);
                         });

// The launcher of an installation ends only that installation's program.
TEST_F(Executor, CloseappFromAnInstallationLeavesOtherFoldersAlone) {
  // Two programs with the same name run from folders a and b. With PastaPrograma set to a, only
  // the one started from a may be ended.
  const std::string nome = NomeUnico("qci");
  std::filesystem::create_directory(FPasta / "a");
  std::filesystem::create_directory(FPasta / "b");
  pid_t daqui = IniciarSleep(FPasta / "a" + "/" + nome, false);
  pid_t outra = IniciarSleep(FPasta / "b" + "/" + nome, false);
  FFilhos = {daqui, outra};
  FConfig.PastaPrograma = FPasta / "a/";
  EXPECT_EQ(Executar("[{'command':'closeapp','source':'" + nome + ".exe','retry':2,'interval':100}]"), csSucesso)
      << Log();
  int status = AguardarFilho(daqui, 1000);
  ASSERT_NE(status, -1) << Log();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(ProcessoAtivo(outra));
}

struct TCasoIniciar {
  const char* Nome;
  std::string NaLista;  // file name the list gives
  std::string NoDisco;  // file that exists
  std::string Parametros;
  std::string Argumentos;  // lines the script records after its folder
};

class IniciarArquivo : public Executor, public testing::WithParamInterface<TCasoIniciar> {};

// The script is written with mode 0644, so runfile must start it anyway. A ".exe" name maps to the
// file without ".exe" when only that exists, and is kept when the ".exe" file exists. params are
// split on runs of spaces and tabs, so " -a  b\tc " gives three arguments.
TEST_P(IniciarArquivo, StartsTheScriptInItsFolderWithItsParameters) {
  const auto& caso = GetParam();
  std::filesystem::create_directory(FPasta / "trabalho");
  // Written without execute permission, as a download leaves it.
  GravarArquivo(FPasta / caso.NoDisco, kScript, 0644);
  std::string texto = "[{'command':'runfile','source':'" + FPasta / caso.NaLista + "','directory':'" +
                      FPasta / "trabalho/" + "','show':1,'params':'" + caso.Parametros + "'}]";
  ASSERT_EQ(Executar(texto), csSucesso) << Log();
  ASSERT_TRUE(AguardarArquivo(FPasta / "trabalho/marcador.txt")) << Log();
  // Expected marker: the working folder from pwd, then one line per argument.
  EXPECT_EQ(LerArquivo(FPasta / "trabalho/marcador.txt"), FPasta / "trabalho\n" + caso.Argumentos);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, IniciarArquivo,
    testing::Values(TCasoIniciar{"SemParametros", "novo.sh", "novo.sh", "", ""},
                    TCasoIniciar{"ExeMapeado", "novo.exe", "novo", " -a  b\tc ", "-a\nb\nc\n"},
                    TCasoIniciar{"ExeExistente", "novo.exe", "novo.exe", "x", "x\n"}),
    [](const testing::TestParamInfo<TCasoIniciar>& info) { return std::string(info.param.Nome); });

// Moving replaces the destination and keeps the execute bit, also across file
// systems (where it copies and deletes).
TEST_F(Executor, MoveReplacesAndKeepsTheExecuteBit) {
  // Cross-file-system cases are added only when /dev/shm is writable and on a different device
  // than the test folder. One move then goes into the test folder and one goes out of it.
  struct stat tmp {
  }, shm{};
  bool outroSistema = stat("/dev/shm", &shm) == 0 && stat(FPasta.Caminho().c_str(), &tmp) == 0 &&
                      tmp.st_dev != shm.st_dev && access("/dev/shm", W_OK) == 0;
  std::vector<std::pair<std::string, std::string>> casos = {{FPasta / "a.exe", FPasta / "b.exe"}};
  if (outroSistema) {
    char modelo[] = "/dev/shm/quarvo-launcher-XXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    casos.emplace_back(std::string(modelo) + "/a.exe", FPasta / "c.exe");
    casos.emplace_back(FPasta / "d.exe", std::string(modelo) + "/e.exe");
  }
  for (const auto& [origem, destino] : casos) {
    SCOPED_TRACE(origem + " -> " + destino);
    GravarArquivo(origem, "novo", 0750);
    GravarArquivo(destino, "velho", 0644);
    ASSERT_EQ(Executar("[{'command':'move','source':'" + origem + "','destiny':'" + destino + "'}]"),
              csSucesso)
        << Log();
    EXPECT_FALSE(Existe(origem));
    EXPECT_EQ(LerArquivo(destino), "novo");
    struct stat info {};
    ASSERT_EQ(stat(destino.c_str(), &info), 0);
    // Expects the source's 0750, not the destination's old 0644.
    EXPECT_EQ(info.st_mode & 0777, 0750u);
    // No hidden leftover (a name starting with a dot) may remain beside the destination.
    for (const auto& nome : Entradas(std::filesystem::path(destino).parent_path()))
      EXPECT_NE(nome[0], '.') << "arquivo temporário deixado: " << nome;
  }
  // casos[1] exists only in the cross-system run, and its source lies in the mkdtemp folder, so
  // that whole folder is removed.
  if (outroSistema) std::filesystem::remove_all(std::filesystem::path(casos[1].first).parent_path());
}

// Two downloads of the same signed 300000-byte body. One replaces prog and must keep its 0751
// mode; the other creates outro. Afterwards only those two entries may remain.
TEST_F(Executor, DownloadReplacesTheFileKeepingItsMode) {
  TServidorHttp servidor({{"/novo", {200, std::string(300000, 'q')}},
                          {"/novo.sig", {200, FChave.Assinar(std::string(300000, 'q'))}}});
  GravarArquivo(FPasta / "prog", "velho", 0751);
  ASSERT_EQ(Executar("[{'command':'download','url':'" + servidor.Url("/novo") + "','path':'" +
                     FPasta / "prog" + "'},{'command':'download','url':'" + servidor.Url("/novo") +
                     "','path':'" + FPasta / "outro" + "'}]"),
            csSucesso)
      << Log();
  EXPECT_EQ(LerArquivo(FPasta / "prog"), std::string(300000, 'q'));
  struct stat info {};
  ASSERT_EQ(stat((FPasta / "prog").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0751u);
  EXPECT_EQ(LerArquivo(FPasta / "outro").size(), 300000u);
  EXPECT_EQ(Entradas(FPasta.Caminho()).size(), 2u);
}

}  // namespace
