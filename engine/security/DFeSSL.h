#pragma once
// The engine's security facade: loads the issuer's certificate, answers
// questions about it, posts SOAP envelopes over HTTPS presenting it, and
// validates XML against schemas. The work is done by three exchangeable
// library objects chosen by SSLCryptLib, SSLHttpLib and SSLXmlSignLib; the
// configuration tree forwards its settings here through ISSLForwarding.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/ISSLForwarding.h"
#include "common/SenhaEmbaralhada.h"
#include "common/TiposConfiguracao.h"
#include "security/DadosCertificado.h"

namespace zelt {

class TDFeSSLCryptClass;
class TDFeSSLHttpClass;
class TDFeSSLXmlSignClass;

// Which certificate store is opened: slCurrentUser is the user's own folder,
// slLocalMachine the machine-wide one; slSmartCard lists token certificates only.
enum class TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
enum class TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };

// What the application is told when a token asks for its PIN.
struct TPedidoPIN {
  std::string Token;        // token label
  std::string Certificado;  // the certificate's subject
  int TentativasRestantes = -1;  // -1 when the token does not say
  bool PINErradoAntes = false;   // the previous PIN given was refused
};
// Answers a PIN request; std::nullopt when the user cancels. The PIN is
// used at once and never stored.
using TOnPedirPIN = std::function<std::optional<std::string>(const TPedidoPIN&)>;
// The certificate picker: gets the store's list, returns the chosen serial
// (empty when the user cancels). The application answers it with its dialog.
using TOnSelecionarCertificado = std::function<std::string(const TListaCertificados&)>;

// What the last exchange got through, for a caller deciding whether a
// request that failed may be sent again.
struct TResultadoEnvio {
  bool CorpoEnviado = false;  // some of the request body may have reached the server: do not resend blindly
  bool RespostaCompleta = false;  // the server's reply was read to its end (whatever its HTTP status)
  int CodigoErro =
      0;  // the transport's code (InternalErrorCode, 12002 = time-out); 0 = no failure on the way
  std::string DescErro;  // the transport's text for that failure, empty when none
};

class TDFeSSL : public ISSLForwarding {
 public:
  TDFeSSL();
  ~TDFeSSL() override;  // unloads the certificate
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // --- Library selection (a refused value keeps the previous library) ---
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib AValue) override;
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib AValue) override;
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib AValue) override;

  TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
  TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
  TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }

  // --- Certificate sources: the one set last wins (see the setters) ---
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& AValue) override;
  const std::string& DadosPFX() const { return FDadosPFX; }  // bytes of a PKCS#12 file
  void SetDadosPFX(const std::string& AValue) override;
  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& AValue) override;
  // Stored without spaces, upper-cased and trimmed.
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& AValue) override;
  // PFX password (held scrambled); a change unloads the certificate.
  std::string Senha() const { return FSenha.Texto(); }
  void SetSenha(const std::string& AValue) override;

  TSSLStoreLocation StoreLocation() const { return FStoreLocation; }
  void SetStoreLocation(TSSLStoreLocation AValue);
  const std::string& StoreName() const { return FStoreName; }
  void SetStoreName(const std::string& AValue);

  // --- Transport settings ---
  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& AValue) override { FProxyHost = AValue; }
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& AValue) override { FProxyPort = AValue; }
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& AValue) override { FProxyUser = AValue; }
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& AValue) override { FProxyPass = AValue; }
  int TimeOut() const { return FTimeOut; }  // milliseconds
  void SetTimeOut(int AValue) override { FTimeOut = AValue; }
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool AValue) override { FTimeOutPorThread = AValue; }
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType AValue) override { FSSLType = AValue; }
  bool UseCertificateHTTP() const { return FUseCertificateHTTP; }
  void SetUseCertificateHTTP(bool AValue) { FUseCertificateHTTP = AValue; }
  // Folders whose certificate files (PEM or DER) are trusted as server
  // authorities besides the system's; default: "certificados/AC" beside the program.
  std::vector<std::string> PastasCA() const;
  void SetPastasCA(const std::vector<std::string>& AValue) { FPastasCA = AValue; }

  // Not used by the transport; kept for the signing libraries.
  const std::string& NameSpaceURI() const { return FNameSpaceURI; }
  void SetNameSpaceURI(const std::string& AValue) { FNameSpaceURI = AValue; }
  TSSLDgst SSLDgst() const { return FSSLDgst; }
  void SetSSLDgst(TSSLDgst AValue) { FSSLDgst = AValue; }
  std::function<void(std::string& ConteudoXML)> AntesDeAssinar;

  // --- Tokens and the picker (the application answers both) ---
  TOnPedirPIN OnPedirPIN;
  TOnSelecionarCertificado OnSelecionarCertificado;
  // PKCS#11 modules searched besides the ones p11-kit registers.
  const std::vector<std::string>& ModulosPKCS11() const { return FModulosPKCS11; }
  void SetModulosPKCS11(const std::vector<std::string>& AValue) { FModulosPKCS11 = AValue; }
  // Whether the modules registered with p11-kit are searched (default true).
  bool UsarModulosP11Kit() const { return FUsarModulosP11Kit; }
  void SetUsarModulosP11Kit(bool AValue) { FUsarModulosP11Kit = AValue; }

  // --- Loaded certificate (attribute readers load it when no serial was read yet) ---
  bool CertificadoLido() const;
  // The loaded certificate as OpenSSL's X509* (loading it if needed).
  void* CertContextWinApi();
  std::string CertNumeroSerie();
  TDateTime CertDataVenc();
  std::string CertCertificadora();
  std::string CertIssuerName();
  std::string CertSubjectName();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();
  TDadosCertificado& DadosCertificado();
  TListaCertificados& ListaCertificados();
  // The loaded certificate as PKCS#12 bytes protected by Senha (or DadosPFX as given).
  std::string CertPFXData();

  // --- Result of the last exchange ---
  int HTTPResultCode() const { return FHTTPResultCode; }
  int InternalErrorCode() const { return FInternalErrorCode; }
  // After Enviar, failed or not: whether the request
  // body may have reached the server. Connection, name and TLS failures
  // (untrusted server, refused client certificate) leave CorpoEnviado false.
  const TResultadoEnvio& UltimoEnvio() const { return FUltimoEnvio; }
  // How many request bodies may have reached a server since this object was
  // made: a caller compares it before and after an operation that can make
  // several exchanges, where the last one alone would not tell.
  int CorposEnviados() const { return FCorposEnviados; }

  // --- Operations ---
  // Posts ConteudoXML (GET when empty) and returns the reply text; any failure
  // is an EZeltDFeException "Erro Interno: ...\r\nErro HTTP: ...\r\nURL: ...".
  std::string Enviar(std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                     const std::string& AMimeType = "", const std::string& AAuthorizationHeader = "",
                     bool AValidateReturnCode = true);
  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();
  void DescarregarCertificado();
  // Lets the user pick from the store (OnSelecionarCertificado); the chosen
  // serial becomes NumeroSerie and is loaded. Empty when nothing was chosen.
  std::string SelecionarCertificado();
  void LerCertificadosStore();  // fills ListaCertificados
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
  // Puts a PFX (key included) into the store selected by StoreName and
  // StoreLocation; returns its serial.
  std::string ImportarCertificadoPFX(const std::string& ADadosPFX, const std::string& ASenha);
  // Raises when the document's CNPJ belongs to another company than the certificate's.
  void ValidarCNPJCertificado(const std::string& CNPJDocumento);

  // Schema validation through the signing library; false with MsgErro on invalid XML.
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);

 private:
  void RegistrarEnvio(const TResultadoEnvio& envio);
  friend class TDFeSSLCryptClass;
  void DescarregarSeCarregado();
  // DadosPFX set while loading from an address, keeping the other sources.
  void DefinirDadosPFXCarregados(const std::string& AValue) { FDadosPFX = AValue; }
  // One exchange outside Enviar (the PFX download); the certificate is
  // presented only when asked and already loaded.
  std::string HTTPExecutar(const std::string& ADados, const std::string& AURL, bool AUsarCertificado);

  TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
  TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
  std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
  std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;

  std::string FArquivoPFX, FDadosPFX, FURLPFX, FNumeroSerie;
  TSenhaEmbaralhada FSenha;
  TSSLStoreLocation FStoreLocation = TSSLStoreLocation::slCurrentUser;
  std::string FStoreName = "My";

  std::string FProxyHost, FProxyPort, FProxyUser, FProxyPass;
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  TSSLType FSSLType = TSSLType::LT_TLSv1_2;
  bool FUseCertificateHTTP = true;
  std::optional<std::vector<std::string>> FPastasCA;
  std::string FNameSpaceURI;
  TSSLDgst FSSLDgst = TSSLDgst::dgstSHA1;
  std::vector<std::string> FModulosPKCS11;
  bool FUsarModulosP11Kit = true;

  int FHTTPResultCode = 0;
  int FInternalErrorCode = 0;
  TResultadoEnvio FUltimoEnvio;
  int FCorposEnviados = 0;
  // Held for each whole exchange; shared with a worker thread that may
  // outlive the call (and the facade) after its deadline passed.
  std::shared_ptr<std::mutex> FTravaEnvio;
};

}  // namespace zelt
