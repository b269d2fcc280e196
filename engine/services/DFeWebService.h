#pragma once
// One exchange with a SOAP web service. The base class fixes the life cycle
// of a call (Executar) and builds, saves, sends and logs around four steps
// that each service supplies: DefinirURL, DefinirServicoEAction,
// DefinirDadosMsg and TratarResposta.
#include <exception>
#include <string>

namespace zelt {

class TZeltDFe;

class TDFeWebService {
 public:
  explicit TDFeWebService(TZeltDFe& AOwner);
  virtual ~TDFeWebService() = default;
  TDFeWebService(const TDFeWebService&) = delete;
  TDFeWebService& operator=(const TDFeWebService&) = delete;

  // Empties DadosMsg, RetornoWS, RetWS and Msg; services also reset their results.
  virtual void Clear();
  // Runs one call: true is what the service's TratarResposta says; false
  // after an error the log handler marked handled. Errors are raised as
  // EZeltDFeException after going through the engine's log.
  virtual bool Executar();

  std::string SoapVersion = "soap12";
  std::string SoapEnvelopeAtributtes;
  std::string HeaderElement = "nfeCabecMsg";  // no SOAP header when empty
  std::string BodyElement = "nfeDadosMsg";
  std::string URL;
  std::string VersaoServico;  // "2.00"
  std::string Servico;        // namespace of the header and body elements
  std::string SoapAction;     // "*": send none
  std::string MimeType;       // empty: the facade's default
  std::string AuthorizationHeader;
  bool ValidateReturnCode = true;
  std::string CabMsg;
  std::string DadosMsg;
  std::string EnvelopeSoap;
  std::string RetornoWS;  // the reply body, byte for byte
  std::string RetWS;      // the part of the reply the service reads
  std::string Msg;
  std::string ArqEnv;  // name parts of the saved files; nothing saved when empty
  std::string ArqResp;

  // Name of the concrete class, used in messages ("TGNRERecepcao").
  virtual std::string NomeClasse() const { return "TDFeWebService"; }

 protected:
  // The call sequence itself; Executar adds the logging of stray errors.
  bool ExecutarChamada();
  virtual void RegistrarMensagem(const std::string& AMsg, bool Mostrar = false);
  virtual void GerarErro(const std::string& AMsg, const std::exception* E = nullptr);
  virtual void PrepararServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void MontarEnvelopeSoap();
  virtual void GravarEnvio();
  virtual void TransmitirEnvelope();
  virtual bool TratarResposta();
  virtual void GravarResposta();
  virtual void EncerrarChamada();
  virtual void ConferirResposta();
  virtual std::string UrlServico();
  virtual std::string MontarMensagemLog();
  virtual std::string MontarMensagemErro(const std::exception& E);
  virtual std::string MontarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string MontarUFSoap();
  // Start of the saved file names: the current date and time, yyyymmddhhnnss.
  virtual std::string PrefixoArquivo();

  TZeltDFe& FPZeltDFe;
};

}  // namespace zelt
