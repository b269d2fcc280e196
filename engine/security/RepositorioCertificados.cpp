/*
 * Implements the folder certificate store declared in RepositorioCertificados.h. The constructor
 * resolves FPasta from the store name, the location and an optional test root. Listar and Procurar
 * walk the sorted .p12 and .pem files through Abrir, which decodes each file and returns null for
 * anything it cannot open. Gravar writes a certificate as an encrypted PKCS#12 whose random
 * password goes to the vault under the key built by IdSenha. Abrir itself calls Gravar to move a
 * plain-key PEM file into that form.
 */
#include "security/RepositorioCertificados.h"

#include <openssl/rand.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "common/ArquivosPrivados.h"
#include "common/Exceptions.h"
#include "security/CertificadoX509.h"
#include "security/CofreSegredos.h"

namespace zelt {

namespace fs = std::filesystem;

namespace {

// Guards gPastaRaiz; DefinirPastaRaiz writes it and each constructor copies it under the lock
// before using it.
std::mutex gMutexRaiz;
std::optional<std::string> gPastaRaiz;

// 32 bytes from OpenSSL's generator, turned into text by Hexa; a generator failure throws rather
// than storing with a weaker password.
std::string SenhaAleatoria() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw EZeltDFeException("Não foi possível gerar a senha do certificado");
  return Hexa(bytes, sizeof bytes);
}

}  // namespace

void TRepositorioCertificados::DefinirPastaRaiz(std::optional<std::string> APasta) {
  std::lock_guard lock(gMutexRaiz);
  gPastaRaiz = std::move(APasta);
}

TRepositorioCertificados::TRepositorioCertificados(const std::string& AStoreName, TSSLStoreLocation ALocation)
    : FStoreName(AStoreName) {
  std::optional<std::string> raizTeste;
  {
    std::lock_guard lock(gMutexRaiz);
    raizTeste = gPastaRaiz;
  }
  // The name becomes one path component, so it must be nonempty, contain no "/" and not be "." or
  // "..", so it cannot leave the root: "My" is accepted, "../x" is refused.
  const bool nomeValido = !AStoreName.empty() && AStoreName.find('/') == std::string::npos &&
                          AStoreName != "." && AStoreName != "..";
  std::string raiz;
  if (nomeValido && ALocation == TSSLStoreLocation::slCurrentUser) {
    const std::string dados = PastaDadosUsuario();
    // With a test root, CurrentUser uses root/CurrentUser. Otherwise it uses PastaDadosUsuario()
    // plus "/certificados", and an unknown data folder leaves raiz empty and throws.
    raiz = raizTeste ? *raizTeste + "/CurrentUser" : dados.empty() ? "" : dados + "/certificados";
  } else if (nomeValido && ALocation == TSSLStoreLocation::slLocalMachine) {
    raiz = raizTeste ? *raizTeste + "/LocalMachine" : "/etc/quarvo/certificados";
  }
  // Any other location, such as slSmartCard, or a refused name leaves raiz empty. For example,
  // store "My" with data folder D gives FPasta "D/certificados/My".
  if (raiz.empty())
    throw EZeltDFeException("TDFeWinCrypt. Erro ao abrir StoreName: " + AStoreName +
                            " Location: " + std::to_string(static_cast<int>(ALocation)));
  FPasta = raiz + "/" + AStoreName;
}

// The vault key includes the folder, so the same serial in two stores keeps two separate
// passwords.
std::string TRepositorioCertificados::IdSenha(const std::string& serie) const {
  return "certificado-repositorio:" + FPasta + ":" + serie;
}

std::vector<std::string> TRepositorioCertificados::Arquivos() const {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overload makes a missing or unreadable folder give an empty list instead of
  // throwing.
  for (const auto& e : fs::directory_iterator(FPasta, ec)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".p12" || ext == ".pem")) out.push_back(e.path().string());
  }
  // Sorted so listing order, and which file Procurar checks first, do not depend on directory
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

std::unique_ptr<TCertificadoX509> TRepositorioCertificados::Abrir(const std::string& arquivo) const {
  std::string conteudo = LerArquivoInteiro(arquivo);
  std::unique_ptr<TCertificadoX509> cert;
  if (fs::path(arquivo).extension() == ".pem") {
    cert = TCertificadoX509::DePEM(conteudo);
    // The file text is erased as soon as it is decoded; only the certificate object keeps the
    // data.
    ApagarTexto(conteudo);
    if (cert && cert->TemChave()) {
      // An older plain key: stored again encrypted, then the plain file goes.
      try {
        // The plain file is removed only after Gravar succeeds. If storing fails, the PEM stays
        // for a later attempt and the certificate is still returned.
        Gravar(*cert);
        std::error_code ec;
        fs::remove(arquivo, ec);
      } catch (const std::exception&) {
      }
    }
    return cert;
  }
  // The stem is the serial the password was filed under; a .p12 with no vault entry returns null.
  const std::string serie = fs::path(arquivo).stem().string();
  std::optional<std::string> senha = CofreSegredos()->Ler(IdSenha(serie));
  if (senha) {
    try {
      cert = TCertificadoX509::DePFX(conteudo, *senha);
    } catch (const EZeltDFeException&) {
      cert.reset();  // a password that no longer opens it: the file is skipped
    }
    ApagarTexto(*senha);
  }
  ApagarTexto(conteudo);
  return cert;
}

// Only files Abrir can open appear; Tipo is tpcA1 when the file holds the private key, otherwise
// tpcDesconhecido.
TListaCertificados TRepositorioCertificados::Listar() const {
  TListaCertificados lista;
  for (const std::string& arq : Arquivos()) {
    const auto cert = Abrir(arq);
    if (!cert)
      continue;  // not a certificate or no password for it: ignored, as a store ignores foreign entries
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
    auto cert = Abrir(arq);
    if (!cert) continue;
    TDadosCertificado dados;
    cert->LerAtributos(dados);
    if (dados.NumeroSerie == ANumeroSerie) return cert;
  }
  return nullptr;
}

// Files the certificate under its own serial, so storing the same serial again overwrites that
// .p12 and its vault password.
std::string TRepositorioCertificados::Gravar(const TCertificadoX509& ACertificado) const {
  TDadosCertificado dados;
  ACertificado.LerAtributos(dados);
  std::string senha = SenhaAleatoria();
  try {
    // Parent and store folders are created first, and the PFX is built before anything is written.
    CriarPastaPrivada(fs::path(FPasta).parent_path().string());
    CriarPastaPrivada(FPasta);
    std::string pfx = ACertificado.ParaPFX(senha);
    // The password first: a file is never left without the means to open it.
    CofreSegredos()->Gravar(IdSenha(dados.NumeroSerie), senha);
    GravarArquivoPrivado((fs::path(FPasta) / (dados.NumeroSerie + ".p12")).string(), pfx);
  } catch (const EZeltDFeException&) {
    ApagarTexto(senha);
    throw;
  } catch (const std::exception&) {
    ApagarTexto(senha);
    throw EZeltDFeException("Não foi possível gravar o certificado em: " + FPasta);
  }
  ApagarTexto(senha);
  return dados.NumeroSerie;
}

}  // namespace zelt
