#include "security/RepositorioCertificados.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "common/Exceptions.h"
#include "security/CertificadoX509.h"

namespace zelt {

namespace fs = std::filesystem;

namespace {

std::mutex gMutexRaiz;
std::optional<std::string> gPastaRaiz;

std::string PastaPessoal() {
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

std::string LerArquivo(const fs::path& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Creates the folder and its parents; the store folder itself is owner-only.
void CriarPastaPrivada(const fs::path& pasta) {
  fs::create_directories(pasta);
  ::chmod(pasta.c_str(), 0700);
}

}  // namespace

void TRepositorioCertificados::DefinirPastaRaiz(std::optional<std::string> APasta) {
  std::lock_guard lock(gMutexRaiz);
  gPastaRaiz = std::move(APasta);
}

TRepositorioCertificados::TRepositorioCertificados(const std::string& AStoreName, TSSLStoreLocation ALocation) {
  std::optional<std::string> raizTeste;
  {
    std::lock_guard lock(gMutexRaiz);
    raizTeste = gPastaRaiz;
  }
  const bool nomeValido = !AStoreName.empty() && AStoreName.find('/') == std::string::npos &&
                          AStoreName != "." && AStoreName != "..";
  std::string raiz;
  if (nomeValido && ALocation == TSSLStoreLocation::slCurrentUser) {
    raiz = raizTeste ? *raizTeste + "/CurrentUser" : PastaPessoal() + "/.local/share/quarvo/certificados";
    if (!raizTeste && PastaPessoal().empty()) raiz.clear();
  } else if (nomeValido && ALocation == TSSLStoreLocation::slLocalMachine) {
    raiz = raizTeste ? *raizTeste + "/LocalMachine" : "/etc/quarvo/certificados";
  }
  if (raiz.empty())
    throw EZeltDFeException("TDFeWinCrypt. Erro ao abrir StoreName: " + AStoreName +
                            " Location: " + std::to_string(static_cast<int>(ALocation)));
  FPasta = raiz + "/" + AStoreName;
}

std::vector<std::string> TRepositorioCertificados::Arquivos() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(FPasta, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".pem") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TListaCertificados TRepositorioCertificados::Listar() const {
  TListaCertificados lista;
  for (const std::string& arq : Arquivos()) {
    const auto cert = TCertificadoX509::DePEM(LerArquivo(arq));
    if (!cert) continue;  // not a certificate: ignored, as a store ignores foreign entries
    TDadosCertificado dados;
    cert->LerAtributos(dados);
    dados.Tipo = cert->TemChave() ? TSSLTipoCertificado::tpcA1 : TSSLTipoCertificado::tpcDesconhecido;
    lista.push_back(std::move(dados));
  }
  return lista;
}

std::unique_ptr<TCertificadoX509> TRepositorioCertificados::Procurar(const std::string& ANumeroSerie) const {
  // The file name is the serial; still compare the certificate's own serial,
  // so a renamed file is never taken for another certificate.
  for (const std::string& arq : Arquivos()) {
    auto cert = TCertificadoX509::DePEM(LerArquivo(arq));
    if (!cert) continue;
    TDadosCertificado dados;
    cert->LerAtributos(dados);
    if (dados.NumeroSerie == ANumeroSerie) return cert;
  }
  return nullptr;
}

std::string TRepositorioCertificados::Gravar(const TCertificadoX509& ACertificado) {
  TDadosCertificado dados;
  ACertificado.LerAtributos(dados);
  CriarPastaPrivada(FPasta);
  const std::string conteudo = ACertificado.CertificadoPem() + ACertificado.ChavePem();
  const fs::path destino = fs::path(FPasta) / (dados.NumeroSerie + ".pem");
  const fs::path temp = fs::path(FPasta) / ("." + dados.NumeroSerie + ".tmp");
  // Created owner-only before the key is written, then moved into place.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw EZeltDFeException("Não foi possível gravar o certificado em: " + FPasta);
  ::fchmod(fd, 0600);
  const char* p = conteudo.data();
  size_t resta = conteudo.size();
  bool ok = true;
  while (resta > 0) {
    const ssize_t n = ::write(fd, p, resta);
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    resta -= static_cast<size_t>(n);
  }
  ok = (::fsync(fd) == 0) && ok;
  ::close(fd);
  std::error_code ec;
  if (ok) fs::rename(temp, destino, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    throw EZeltDFeException("Não foi possível gravar o certificado em: " + FPasta);
  }
  return dados.NumeroSerie;
}

}  // namespace zelt
