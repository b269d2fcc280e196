/*
 * Runs one SOAP call as a fixed sequence. PrepararServico sets and checks the URL, service and
 * action. The message is then built, wrapped in an envelope, saved if configured, sent, read by
 * TratarResposta, logged and saved, and EncerrarChamada closes the call. The base versions of the
 * per-service steps and of GerarVersaoDadosSoap only raise through GerarErro, so a service must
 * override them. Logging, saving, the certificate, transmission and error reporting all go through
 * the owning TZeltDFe.
 */
#include "services/DFeWebService.h"

#include "common/Clock.h"
#include "common/Exceptions.h"
#include "security/DFeSSL.h"
#include "services/DFeUtil.h"
#include "services/ZeltDFe.h"

namespace zelt {

TDFeWebService::TDFeWebService(TZeltDFe& AOwner) : FPZeltDFe(AOwner) {
  SoapEnvelopeAtributtes =
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";
  // Qualified so that the base Clear runs, as a virtual call from a constructor would anyway.
  TDFeWebService::Clear();
}

void TDFeWebService::Clear() {
  DadosMsg.clear();
  RetornoWS.clear();
  RetWS.clear();
  Msg.clear();
}

bool TDFeWebService::Executar() {
  try {
    // Any std::exception that leaves the sequence is handed to RegistrarFalha; if that returns,
    // the call reports false.
    return ExecutarChamada();
  } catch (const std::exception& e) {
    FPZeltDFe.RegistrarFalha(e);
    return false;
  }
}

bool TDFeWebService::ExecutarChamada() {
  RegistrarMensagem("Inicio " + NomeClasse(), false);
  // Errors up to here (no address, no service) leave at once.
  PrepararServico();

  bool resultado = false;
  try {
    // A failure while building or saving the request skips logging and GerarErro. It reaches the
    // outer handler, which closes the call and rethrows.
    DefinirDadosMsg();
    MontarEnvelopeSoap();
    GravarEnvio();
    try {
      TransmitirEnvelope();
      // The reply is logged and saved whether or not it could be read.
      try {
        resultado = TratarResposta();
      } catch (...) {
        RegistrarMensagem(MontarMensagemLog(), true);
        GravarResposta();
        throw;
      }
      RegistrarMensagem(MontarMensagemLog(), true);
      GravarResposta();
    } catch (const std::exception& e) {
      resultado = false;
      // A transmission failure and a rethrown TratarResposta failure both end here. If
      // GerarException returns, the call goes on to EncerrarChamada and returns false.
      GerarErro(MontarMensagemErro(e), &e);
    }
  } catch (...) {
    EncerrarChamada();
    throw;
  }
  EncerrarChamada();
  return resultado;
}

void TDFeWebService::RegistrarMensagem(const std::string& AMsg, bool Mostrar) {
  if (AMsg.empty()) return;
  bool tratado = false;
  FPZeltDFe.FazerLog(AMsg, tratado);
  // The message is shown only when the log handler left it unhandled, the caller asked to show it,
  // Visualizar is on and a handler is set.
  if (!tratado && Mostrar && FPZeltDFe.Configuracoes().WebServices().Visualizar() &&
      FPZeltDFe.OnMostrarMensagem)
    FPZeltDFe.OnMostrarMensagem(AMsg);
}

void TDFeWebService::GerarErro(const std::string& AMsg, const std::exception* E) {
  FPZeltDFe.GerarException(AMsg, E);
}

void TDFeWebService::PrepararServico() {
  Clear();
  DefinirURL();
  if (URL.empty()) GerarErro("URL não definida para: " + NomeClasse());
  DefinirServicoEAction();
  if (Servico.empty()) GerarErro("Servico não definido para: " + NomeClasse());
  if (SoapAction.empty()) GerarErro("SoapAction não definido para: " + NomeClasse());
  // A "*" passes the emptiness check above and is then cleared, so no action is sent.
  if (SoapAction == "*") SoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction() {
  Servico.clear();
  SoapAction.clear();
  GerarErro("DefinirServicoEAction não implementado para: " + NomeClasse());
}

void TDFeWebService::DefinirURL() { GerarErro("DefinirURL não implementado para: " + NomeClasse()); }

void TDFeWebService::DefinirDadosMsg() {
  DadosMsg.clear();
  GerarErro("DefinirDadosMsg não implementado para: " + NomeClasse());
}

void TDFeWebService::MontarEnvelopeSoap() {
  const std::string& p = SoapVersion;
  // With the defaults, the result is <soap12:Envelope …><soap12:Header><nfeCabecMsg
  // xmlns=Servico>header</nfeCabecMsg></soap12:Header><soap12:Body><nfeDadosMsg
  // xmlns=Servico>DadosMsg</nfeDadosMsg></soap12:Body></soap12:Envelope>, with DadosMsg inserted
  // unescaped.
  std::string env = "<" + p + ":Envelope " + SoapEnvelopeAtributtes + ">";
  if (!HeaderElement.empty()) {
    env += "<" + p + ":Header><" + HeaderElement + " xmlns=\"" + Servico + "\">" + MontarCabecalhoSoap() +
           "</" + HeaderElement + "></" + p + ":Header>";
  }
  env += "<" + p + ":Body><" + BodyElement + " xmlns=\"" + Servico + "\">" + DadosMsg + "</" + BodyElement +
         "></" + p + ":Body></" + p + ":Envelope>";
  EnvelopeSoap = std::move(env);
}

void TDFeWebService::GravarEnvio() {
  if (ArqEnv.empty()) return;
  // The prefix is taken once so that the message file and the envelope file share the same
  // timestamp.
  const std::string prefixo = PrefixoArquivo();
  const TConfiguracoes& conf = FPZeltDFe.Configuracoes();
  if (conf.Geral().Salvar())
    FPZeltDFe.Gravar(prefixo + "-" + ArqEnv + ".xml", DadosMsg, "", dfe::ContemAssinatura(DadosMsg));
  if (conf.WebServices().Salvar())
    FPZeltDFe.Gravar(prefixo + "-" + ArqEnv + "-soap.xml", EnvelopeSoap, "",
                     dfe::ContemAssinatura(EnvelopeSoap));
}

void TDFeWebService::TransmitirEnvelope() {
  RetWS.clear();
  RetornoWS.clear();

  const TCertificadosConf& cert = FPZeltDFe.Configuracoes().Certificados();
  // Any one of the three sources counts as a certificate. With VerificarValidade on, an expiry
  // date before now stops the call before anything is sent.
  const bool temCertificado =
      !cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty();
  if (temCertificado && cert.VerificarValidade()) {
    const TDateTime vencimento = FPZeltDFe.SSL().CertDataVenc();
    if (Clock::Now() > vencimento)
      throw EZeltDFeException("Data de Validade do Certificado já expirou: " +
                              vencimento.Format("dd/mm/yyyy"));
  }

  // Only XML payloads are converted, meaning MimeType is empty or contains XML in any case. An
  // envelope holding a signature is never converted.
  if ((MimeType.empty() || dfe::Maiusculas(MimeType).find("XML") != std::string::npos) &&
      !EnvelopeSoap.empty() && !dfe::ContemAssinatura(EnvelopeSoap))
    EnvelopeSoap = dfe::ConverterParaUtf8(EnvelopeSoap);

  bool retentar = true;
  while (retentar) {
    retentar = false;
    bool tratado = false;
    RetWS.clear();
    RetornoWS.clear();
    int httpResultCode = 0;
    int internalErrorCode = 0;
    try {
      // With an OnTransmit handler, the engine's SSL is not used. A non-zero internal error code
      // from the handler becomes an exception, so the error path below runs.
      if (FPZeltDFe.OnTransmit) {
        FPZeltDFe.OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RetornoWS, httpResultCode,
                             internalErrorCode);
        if (internalErrorCode != 0) throw EZeltDFeException("Erro ao Transmitir");
      } else {
        TDFeSSL& ssl = FPZeltDFe.SSL();
        try {
          RetornoWS =
              ssl.Enviar(EnvelopeSoap, URL, SoapAction, MimeType, AuthorizationHeader, ValidateReturnCode);
        } catch (...) {
          // The codes are read on failure as well, so OnTransmitError sees them.
          httpResultCode = ssl.HTTPResultCode();
          internalErrorCode = ssl.InternalErrorCode();
          throw;
        }
        httpResultCode = ssl.HTTPResultCode();
        internalErrorCode = ssl.InternalErrorCode();
      }
    } catch (...) {
      if (FPZeltDFe.OnTransmitError)
        FPZeltDFe.OnTransmitError(httpResultCode, internalErrorCode, URL, EnvelopeSoap, SoapAction, retentar,
                                  tratado);
      // The handler decides what happens next: retentar repeats the whole send, tratado without
      // retentar carries on with an empty reply, and neither one rethrows the error.
      if (!retentar && !tratado) throw;
      if (!retentar) RetornoWS.clear();  // handled: go on with an empty reply
    }
  }
}

bool TDFeWebService::TratarResposta() {
  GerarErro("TratarResposta não implementado para: " + NomeClasse());
  return false;
}

void TDFeWebService::GravarResposta() {
  if (ArqResp.empty()) return;
  const std::string prefixo = PrefixoArquivo();
  const TConfiguracoes& conf = FPZeltDFe.Configuracoes();
  // The reply files always get true here, where the request files get whether they hold a
  // signature.
  if (conf.Geral().Salvar()) FPZeltDFe.Gravar(prefixo + "-" + ArqResp + ".xml", RetWS, "", true);
  if (conf.WebServices().Salvar())
    FPZeltDFe.Gravar(prefixo + "-" + ArqResp + "-soap.xml", RetornoWS, "", true);
}

void TDFeWebService::EncerrarChamada() {}

void TDFeWebService::ConferirResposta() {
  // A non-empty RetWS is enough. Otherwise the raw reply, if there is one, is appended to the
  // error after a CRLF.
  if (!RetWS.empty()) return;
  std::string texto = "Erro ao obter resposta do webservice.";
  if (!RetornoWS.empty()) texto += "\r\n" + RetornoWS;
  throw EZeltDFeException(texto);
}

std::string TDFeWebService::UrlServico() { return FPZeltDFe.GetNameSpaceURI() + "/wsdl/"; }

std::string TDFeWebService::MontarMensagemLog() { return {}; }

std::string TDFeWebService::MontarMensagemErro(const std::exception&) { return {}; }

std::string TDFeWebService::MontarCabecalhoSoap() { return MontarUFSoap() + GerarVersaoDadosSoap(); }

std::string TDFeWebService::GerarVersaoDadosSoap() {
  GerarErro("GerarVersaoDadosSoap não implementado para: " + NomeClasse());
  return {};
}

std::string TDFeWebService::MontarUFSoap() {
  // A UFCodigo of 35 gives "<cUF>35</cUF>".
  return "<cUF>" + std::to_string(FPZeltDFe.Configuracoes().WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::PrefixoArquivo() { return Clock::Now().Format("yyyymmddhhnnss"); }

}  // namespace zelt
