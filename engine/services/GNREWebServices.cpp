/*
 * Implements the GNRE SOAP calls on top of TDFeWebService. The base class sets the SOAP element
 * names, the certificate use, the status shown to the owner and the service address. Each subclass
 * builds its request in DefinirDadosMsg and copies the parsed reply into public fields in
 * TratarResposta. Each call keeps its reply reader in a unique_ptr that Clear recreates.
 * TWebServices owns one object per call and chains submission and polling by copying the receipt
 * number from the submission to the result query. All calls share the owner component and its
 * configuration, and the lot calls also share its guide list.
 */
#include "services/GNREWebServices.h"

#include <cstdio>

#include "common/Exceptions.h"
#include "document/Guias.h"
#include "document/LoteGNRE.h"
#include "document/XmlTexto.h"
#include "security/DFeSSL.h"
#include "services/DFeUtil.h"
#include "services/ZeltGNRE.h"

namespace zelt {

// ---------------------------------------------------------------------------
// TGNREWebService

TGNREWebService::TGNREWebService(TZeltGNRE& AOwner)
    : TDFeWebService(AOwner), FPZeltGNRE(AOwner), FPConfiguracoesGNRE(AOwner.Configuracoes()) {
  // Names of the SOAP header and body elements that wrap DadosMsg.
  HeaderElement = "gnreCabecMsg";
  BodyElement = "gnreDadosMsg";
}

void TGNREWebService::Clear() {
  TDFeWebService::Clear();
  Status = TStatusZeltGNRE::stGNREIdle;
  // Every GNRE call presents the client certificate at the HTTP layer.
  FPZeltGNRE.SSL().SetUseCertificateHTTP(true);
}

void TGNREWebService::PrepararServico() {
  TDFeWebService::PrepararServico();
  // The status is published after the base preparation has run.
  FPZeltGNRE.SetStatus(Status);
}

// Resets the status to idle after each call; TGNRERetRecepcao suppresses this while it polls.
void TGNREWebService::EncerrarChamada() { FPZeltGNRE.SetStatus(TStatusZeltGNRE::stGNREIdle); }

std::string TGNREWebService::UrlServico() { return FPZeltGNRE.GetNameSpaceURI() + "/webservice/"; }

std::string TGNREWebService::GerarVersaoDadosSoap() {
  // versaoDados is filled from the params table on first use when DefinirURL left it empty.
  if (VersaoServico.empty()) VersaoServico = FPZeltGNRE.LerVersaoDeParams(Layout);
  return "<versaoDados>" + VersaoServico + "</versaoDados>";
}

void TGNREWebService::DefinirURL() {
  double versao = 0;
  FPZeltGNRE.LerServicoDeParams(Layout, versao, URL);
  VersaoServico = dfe::VersaoParaTexto(versao);
}

void TGNREWebService::DefinirURLPara(TLayOutGNRE ALayout) {
  // VersaoDF ve100 asks for service version 1.0, and any other version asks for 2.0. The value
  // versao holds after the lookup becomes VersaoServico.
  double versao = FPConfiguracoesGNRE.Geral().VersaoDF() == TVersaoGNRE::ve100 ? 1.0 : 2.0;
  // Cleared first so nothing from the previous layout's lookup remains.
  VersaoServico.clear();
  URL.clear();
  Layout = ALayout;
  // The national portal serves every state.
  FPZeltGNRE.LerServicoDeParams(FPZeltGNRE.GetNomeModeloDFe(), "PE",
                                FPConfiguracoesGNRE.WebServices().Ambiente(), LayOutGNREToServico(ALayout),
                                versao, URL);
  VersaoServico = dfe::VersaoParaTexto(versao);
}

void TGNREWebService::DefinirServicoPara(const std::string& AElemento) {
  // Example: "GnreLoteRecepcao" gives namespace + "/webservice/GnreLoteRecepcao", used both as the
  // service and as the SOAP action.
  Servico = UrlServico() + AElemento;
  SoapAction = Servico;
}

// ---------------------------------------------------------------------------
// TGNRERecepcao

TGNRERecepcao::TGNRERecepcao(TZeltGNRE& AOwner, TGuias& AGuias) : TGNREWebService(AOwner), FGuias(AGuias) {
  TGNRERecepcao::Clear();
}

void TGNRERecepcao::Clear() {
  TGNREWebService::Clear();
  Status = TStatusZeltGNRE::stGNRERecepcao;
  Layout = TLayOutGNRE::LayGNRERecepcao;
  ArqEnv = "env-lot";
  ArqResp = "rec";
  codigo = 0;
  descricao.clear();
  numero.clear();
  dataHoraRecibo = TDateTime();
  tempoEstimadoProc = 0;
  FGNRERetorno = std::make_unique<TTretLote_GNRE>();
  Ambiente = FPConfiguracoesGNRE.WebServices().Ambiente();
  cUF = FPConfiguracoesGNRE.WebServices().UFCodigo();
}

void TGNRERecepcao::DefinirURL() { DefinirURLPara(TLayOutGNRE::LayGNRERecepcao); }

void TGNRERecepcao::DefinirServicoEAction() { DefinirServicoPara("GnreLoteRecepcao"); }

void TGNRERecepcao::DefinirDadosMsg() {
  std::vector<std::string> xmlGuias;
  xmlGuias.reserve(FGuias.Count());
  // Guides go into the lot in list order, each as its signed XML.
  for (size_t i = 0; i < FGuias.Count(); ++i) xmlGuias.push_back(FGuias.Items(i).XMLAssinado());
  DadosMsg = GerarLoteGNRE(xmlGuias, FPConfiguracoesGNRE.Geral().VersaoDF(), FPZeltGNRE.GetNameSpaceURI());
  // A non-empty text from the size check is the error raised through GerarErro.
  if (const std::string erro = ConferirTamanhoLoteGNRE(DadosMsg); !erro.empty()) GerarErro(erro);
}

bool TGNRERecepcao::TratarResposta() {
  // Only the processarResponse element is parsed.
  RetWS = dfe::ExtrairElemento(RetornoWS, "processarResponse");
  FGNRERetorno->Leitor.Arquivo = ConverterEntidadesXml(RetWS, true, true);
  FGNRERetorno->LerXml();
  codigo = FGNRERetorno->codigo;
  descricao = FGNRERetorno->descricao;
  numero = FGNRERetorno->numero;
  dataHoraRecibo = FGNRERetorno->dataHoraRecibo;
  tempoEstimadoProc = FGNRERetorno->tempoEstimadoProc;
  // ReciboLido is filled for every parsed reply, whatever its code, so Envia can report a rejected
  // receipt too.
  ReciboLido =
      TReciboLote{FGNRERetorno->Ambiente, codigo, descricao, numero, dataHoraRecibo, tempoEstimadoProc};
  Msg = descricao;
  // Only code 100 counts as received.
  return codigo == 100;
}

std::string TGNRERecepcao::MontarMensagemLog() {
  const TTretLote_GNRE& r = *FGNRERetorno;
  const std::string recebimento =
      r.dataHoraRecibo.Value == 0 ? "" : r.dataHoraRecibo.Format("dd/mm/yyyy hh:nn:ss");
  return "Ambiente: " + TipoAmbienteToStr(r.Ambiente) + " \r\n" +
         "Status Código: " + std::to_string(r.codigo) + " \r\n" + "Status Descrição: " + r.descricao +
         " \r\n" + "Recibo: " + r.numero + " \r\n" + "Recebimento: " + recebimento + " \r\n" +
         "Tempo Médio: " + std::to_string(r.tempoEstimadoProc) + " \r\n";
}

// ---------------------------------------------------------------------------
// TGNREConsultaUF

TGNREConsultaUF::TGNREConsultaUF(TZeltGNRE& AOwner) : TGNREWebService(AOwner) { TGNREConsultaUF::Clear(); }

void TGNREConsultaUF::Clear() {
  TGNREWebService::Clear();
  Status = TStatusZeltGNRE::stGNREConsultaConfigUF;
  Layout = TLayOutGNRE::LayGNREConsultaConfigUF;
  ArqEnv = "ped-cfg";
  ArqResp = "cfg";
  codigo = 0;
  descricao.clear();
  // All thirteen requirement fields are cleared together, so none keeps a previous UF's answer.
  for (std::string* campo : {&exigeReceita, &exigeUfFavorecida, &exigeContribuinteEmitente,
                             &exigeDataVencimento, &exigeDocumentoOrigem, &exigePeriodoApuracao,
                             &exigeDetalhamentoReceita, &exigeDataPagamento, &exigePeriodoReferencia,
                             &exigeContribuinteDestinatario, &exigeParcela, &exigeProduto, &exigeConvenio})
    campo->clear();
  FGNRERetorno = std::make_unique<TTConfigUf>();
  Ambiente = FPConfiguracoesGNRE.WebServices().Ambiente();
  cUF = FPConfiguracoesGNRE.WebServices().UFCodigo();
}

void TGNREConsultaUF::DefinirURL() { DefinirURLPara(TLayOutGNRE::LayGNREConsultaConfigUF); }

void TGNREConsultaUF::DefinirServicoEAction() { DefinirServicoPara("GnreConfigUF"); }

void TGNREConsultaUF::DefinirDadosMsg() {
  TConsConfigUF consulta;
  // Uf and receita are inputs the caller sets before Executar.
  consulta.UF = Uf;
  consulta.Ambiente = Ambiente;
  consulta.Receita = receita;
  consulta.GerarXML();
  DadosMsg = consulta.Gerador.ArquivoFormatoXML;
}

bool TGNREConsultaUF::TratarResposta() {
  RetWS = dfe::ExtrairElemento(RetornoWS, "gnreRespostaMsg");
  TTConfigUf& r = *FGNRERetorno;
  r.Leitor.Arquivo = ConverterEntidadesXml(RetWS, true, true);
  r.LerXml();
  // Uf and Ambiente are overwritten with the values the reply states.
  Ambiente = r.Ambiente;
  codigo = r.codigo;
  Uf = r.Uf;
  exigeReceita = r.exigeReceita;
  exigeUfFavorecida = r.exigeUfFavorecida;
  exigeContribuinteEmitente = r.exigeContribuinteEmitente;
  exigeDataVencimento = r.exigeDataVencimento;
  exigeDocumentoOrigem = r.exigeDocumentoOrigem;
  exigePeriodoApuracao = r.exigePeriodoApuracao;
  exigeDetalhamentoReceita = r.exigeDetalhamentoReceita;
  exigeDataPagamento = r.exigeDataPagamento;
  exigePeriodoReferencia = r.exigePeriodoReferencia;
  exigeContribuinteDestinatario = r.exigeContribuinteDestinatario;
  exigeParcela = r.exigeParcela;
  exigeProduto = r.exigeProduto;
  exigeConvenio = r.exigeConvenio;
  descricao = r.descricao;
  Msg = descricao;
  // Only 450 counts as success.
  return codigo == 450;
}

std::string TGNREConsultaUF::MontarMensagemLog() {
  const TTConfigUf& r = *FGNRERetorno;
  return "Ambiente: " + TipoAmbienteToStr(r.Ambiente) + " \r\n" +
         "Status Código: " + std::to_string(r.codigo) + " \r\n" + "Status Descrição: " + r.descricao +
         " \r\n";
}

// ---------------------------------------------------------------------------
// TWebServices

TWebServices::TWebServices(TZeltGNRE& AOwner) : FZeltGNRE(AOwner) {
  // The submission, polling and receipt calls share the owner's guide list: submission reads it,
  // and the polling call saves files for its returned guides.
  FEnviar = std::make_unique<TGNRERecepcao>(AOwner, AOwner.Guias());
  FRetorno = std::make_unique<TGNRERetRecepcao>(AOwner, AOwner.Guias());
  FRecibo = std::make_unique<TGNRERecibo>(AOwner, AOwner.Guias());
  FConsultaUF = std::make_unique<TGNREConsultaUF>(AOwner);
}

TWebServices::~TWebServices() {
  FEnviar.reset();
  FRetorno.reset();
  FRecibo.reset();
  FConsultaUF.reset();
}

bool TWebServices::Envia() {
  // Cleared so that OnReciboLote only fires for a receipt read by this submission.
  FEnviar->ReciboLido.reset();
  const bool recebido = FEnviar->Executar();
  // The handler sees the receipt before any failure is raised, including for a rejected lot.
  if (FEnviar->ReciboLido && FZeltGNRE.OnReciboLote) FZeltGNRE.OnReciboLote(*FEnviar->ReciboLido);
  // If GerarException returns because the failure was marked handled, the method goes on to poll
  // with whatever receipt number the reply held.
  if (!recebido) FZeltGNRE.GerarException(FEnviar->Msg);
  FRetorno->numeroRecibo = FEnviar->numero;
  if (!FRetorno->Executar()) FZeltGNRE.GerarException(FRetorno->Msg);
  return true;
}

bool TWebServices::ConsultaResultadoLote(const std::string& ANumRecibo) {
  FRecibo->numeroRecibo = ANumRecibo;
  // No waiting or polling here: a lot still in processing gives false, and GerarException receives
  // its Msg.
  if (!FRecibo->Executar()) FZeltGNRE.GerarException(FRecibo->Msg);
  return true;
}

}  // namespace zelt
