/*
 * FakeOwner implements both the owner interface and the forwarding interface, and returns itself
 * as the forwarding target. Every forwarded value therefore lands in Chamadas as "Name=value",
 * with enums and bools as numbers. Values placed in CryptRecusados or XmlSignRecusados make the
 * matching setter throw before anything is recorded. AmbienteTeste creates a fresh folder, makes
 * it the program folder and fixes the clock, and undoes all three on destruction. It must be
 * constructed before any configuration whose defaults read the program folder.
 */
#pragma once
// A stand-in engine component: records what the configuration forwards to
// the security facade and refuses the libraries a facade may refuse.
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/Exceptions.h"
#include "services/IConfiguracoesOwner.h"
#include "services/ISSLForwarding.h"
#include "services/PastaExecutavel.h"

namespace zelt::testing {

class FakeOwner : public IConfiguracoesOwner, public ISSLForwarding {
 public:
  std::vector<std::string> Chamadas;  // "Property=value", in call order
  // These hold enum values as ints. A listed value makes its setter throw EZeltDFeException.
  std::set<int> CryptRecusados, XmlSignRecusados;
  // CertCNPJ returns this. Tests set it to an empty string to model a certificate without a CNPJ.
  std::string CNPJCertificado = "11.222.333/0001-81";
  int LeiturasCNPJ = 0;

  // Returning this makes the configuration's forwarding calls arrive in the same object that
  // records them.
  ISSLForwarding* SSLForwarding() override { return this; }
  std::string GetNomeModeloDFe() const override { return "GNRE"; }
  std::string CertCNPJ() override {
    ++LeiturasCNPJ;
    return CNPJCertificado;
  }

  void SetSSLCryptLib(TSSLCryptLib v) override {
    // The throw comes before Registrar, so a refused library leaves no entry in Chamadas.
    if (CryptRecusados.contains(static_cast<int>(v))) throw EZeltDFeException("crypt recusada");
    Registrar("SSLCryptLib", static_cast<int>(v));
  }
  void SetSSLHttpLib(TSSLHttpLib v) override { Registrar("SSLHttpLib", static_cast<int>(v)); }
  void SetSSLXmlSignLib(TSSLXmlSignLib v) override {
    if (XmlSignRecusados.contains(static_cast<int>(v))) throw EZeltDFeException("xmlsign recusada");
    Registrar("SSLXmlSignLib", static_cast<int>(v));
  }
  void SetProxyHost(const std::string& v) override { Registrar("ProxyHost", v); }
  void SetProxyPort(const std::string& v) override { Registrar("ProxyPort", v); }
  void SetProxyUser(const std::string& v) override { Registrar("ProxyUser", v); }
  void SetProxyPass(const std::string& v) override { Registrar("ProxyPass", v); }
  void SetSSLType(TSSLType v) override { Registrar("SSLType", static_cast<int>(v)); }
  void SetTimeOut(int v) override { Registrar("TimeOut", v); }
  // The bool picks the int overload of Registrar by promotion, so this records
  // "TimeOutPorThread=1" or "=0".
  void SetTimeOutPorThread(bool v) override { Registrar("TimeOutPorThread", v); }
  void SetArquivoPFX(const std::string& v) override { Registrar("ArquivoPFX", v); }
  void SetDadosPFX(const std::string& v) override { Registrar("DadosPFX", v); }
  void SetURLPFX(const std::string& v) override { Registrar("URLPFX", v); }
  void SetNumeroSerie(const std::string& v) override { Registrar("NumeroSerie", v); }
  void SetSenha(const std::string& v) override { Registrar("Senha", v); }

 private:
  void Registrar(const std::string& nome, const std::string& v) { Chamadas.push_back(nome + "=" + v); }
  // Enum setters cast to int before calling this, so Chamadas holds the enum's number.
  void Registrar(const std::string& nome, int v) { Registrar(nome, std::to_string(v)); }
};

// A temporary program folder and a fixed clock for each test.
class AmbienteTeste {
 public:
  AmbienteTeste() {
    // The process id keeps parallel test processes apart. The counter keeps successive fixtures in
    // one process apart.
    Pasta = std::filesystem::temp_directory_path() /
            ("zelt_conf_" + std::to_string(::getpid()) + "_" + std::to_string(++Contador()));
    // Leftovers from an earlier run with the same pid are removed, so each test starts empty.
    std::filesystem::remove_all(Pasta);
    std::filesystem::create_directories(Pasta);
    DefinirPastaDoExecutavel(Pasta.string());
    Clock::SetFixed(TDateTime::EncodeDateTime(2024, 5, 2, 14, 30, 15, 250));
  }
  ~AmbienteTeste() {
    Clock::SetFixed(std::nullopt);
    DefinirPastaDoExecutavel(std::nullopt);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(Pasta, ec);
  }
  // The trailing slash lets tests append file names directly.
  std::string Dir() const { return Pasta.string() + "/"; }

  std::filesystem::path Pasta;

 private:
  // A function-local static gives the header a single counter without a separate definition.
  static int& Contador() {
    static int n = 0;
    return n;
  }
};

}  // namespace zelt::testing
