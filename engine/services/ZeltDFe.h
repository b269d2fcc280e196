#pragma once
// The generic electronic-document engine component: owns the settings tree
// and the security facade, finds service addresses and schema files, saves
// exchange files, and reports every log line and error through one event.
// The GNRE component (ZeltGNRE.h) derives from it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/GNRETipos.h"
#include "common/IniFile.h"
#include "services/Configuracoes.h"
#include "services/IConfiguracoesOwner.h"

namespace zelt {

class TDFeSSL;
class TZeltDFe;

// Receives every log line and, prefixed "ERRO: ", every error before it is
// raised; setting Tratado suppresses the error.
using TZeltGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
// When assigned, replaces the HTTP exchange of every call.
using TZeltDFeOnTransmit = std::function<void(
    const std::string& Dados, const std::string& URL, const std::string& SoapAction,
    const std::string& MimeType, std::string& Resposta, int& HTTPResultCode, int& InternalErrorCode)>;
// Called when an exchange fails; may ask for a retry or mark the error handled.
using TZeltDFeOnTransmitError = std::function<void(
    int HttpError, int InternalError, const std::string& URL, const std::string& DadosEnviados,
    const std::string& SoapAction, bool& Retentar, bool& Tratado)>;
using TZeltNotifyEvent = std::function<void(TZeltDFe& Sender)>;
// Shows a log message to the user (the engine has no windows of its own).
using TZeltMostrarMensagem = std::function<void(const std::string& AMensagem)>;

class TZeltDFe : public IConfiguracoesOwner {
 public:
  TZeltDFe();
  ~TZeltDFe() override;
  TZeltDFe(const TZeltDFe&) = delete;
  TZeltDFe& operator=(const TZeltDFe&) = delete;

  TConfiguracoes& Configuracoes() const { return *FConfiguracoes; }
  TDFeSSL& SSL() const { return *FSSL; }

  TZeltGravarLog OnGerarLog;
  TZeltNotifyEvent OnStatusChange;
  TZeltDFeOnTransmit OnTransmit;
  TZeltDFeOnTransmitError OnTransmitError;
  // Shows the messages marked to be shown when WebServices.Visualizar is on.
  TZeltMostrarMensagem OnMostrarMensagem;
  // The security facade's hook before signing (no GNRE message is signed).
  std::function<void(std::string& ConteudoXML)>& OnAntesDeAssinar();

  // IConfiguracoesOwner
  ISSLForwarding* SSLForwarding() override;
  std::string GetNomeModeloDFe() const override { return {}; }
  std::string CertCNPJ() override;

  virtual std::string GetNameSpaceURI() const { return {}; }
  // Schema name of a service ("GNRE" for "GNRERecepcao"); empty when none.
  virtual std::string NomeSchemaServico(const std::string& ANomeServico) const;
  // The version part of a schema file name ("2.00" for "GNRE_v2.00.xsd").
  virtual std::string VersaoDoNomeArquivoSchema(const std::string& NomeArquivo) const;
  virtual std::string VersaoParaTexto(double AVersao) const;
  virtual double TextoParaVersao(const std::string& AVersao) const;
  // Full name of the schema file for ANome and the wanted version, which
  // becomes the version of the file found (0 and empty when none fits).
  // Raises when the schema folder holds no ".xsd" file at all.
  virtual std::string AcharArquivoSchema(const std::string& ANome, double& Versao);

  // Address lookup in the service address table. Versao: on entry the wanted
  // version, on exit the version found.
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& AUF, TTipoAmbiente TipoAmbiente,
                          const std::string& NomeServico, double& Versao, std::string& URL,
                          std::string& Servico, std::string& SoapAction);
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& AUF, TTipoAmbiente TipoAmbiente,
                          const std::string& NomeServico, double& Versao, std::string& URL);
  virtual double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& AUF,
                                   TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                   double VersaoBase);
  virtual std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& AUF,
                                     TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase);

  // Saves a text file as UTF-8 (see DFeUtil.h); without a folder in the name
  // it goes to aPath, else to Arquivos.PathSalvar. False after a handled error.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = "",
              bool ConteudoEhUTF8 = false);
  // Passes a non-empty message to OnGerarLog.
  void FazerLog(const std::string& Msg, bool& Tratado);
  // Logs "ERRO: " + Msg (+ CR LF + E's message) and raises EZeltDFeException
  // with the text unless the log handler marked it handled.
  void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  // For a catch block: an error that did not come through GerarException
  // (a certificate that cannot be loaded, a guide that cannot be saved) is
  // logged the same way and then raised again unchanged, unless the log
  // handler marked it handled; one that did is raised again at once.
  void RegistrarFalha(const std::exception& E);

  // Loads the address table from WebServices.Params, only the first time.
  virtual void CarregarTabelaServicos();
  const IniFile& TabelaServicos() const { return FTabelaServicos; }

 protected:
  // For derived components: the parts are created by the derived
  // constructor through Inicializar, so that its CriarConfiguracoes is the
  // one called.
  struct SemPartes {};
  explicit TZeltDFe(SemPartes);
  void Inicializar();
  virtual std::unique_ptr<TConfiguracoes> CriarConfiguracoes();

 private:
  std::unique_ptr<TConfiguracoes> FConfiguracoes;
  std::unique_ptr<TDFeSSL> FSSL;

  IniFile FTabelaServicos;
  bool FTabelaServicosCarregada = false;
  std::string FPathSchemas;                // folder of the cached list
  std::vector<std::string> FListaSchemas;  // sorted ".xsd" names
  std::string FSeparadorVersao = "_v";
  std::string FUltimoErroRegistrado;  // text of the last error GerarException raised
};

}  // namespace zelt
