#pragma once
// The GNRE service calls: lot submission, lot-result query (with polling),
// query by receipt and the UF configuration query, and the holder that runs
// submit-then-poll for the engine component. Every call goes to the address
// the table gives for model "GNRE", state "PE" (the national portal).
#include <memory>
#include <optional>
#include <string>

#include "common/DateTime.h"
#include "document/ConfigUF.h"
#include "document/GNRETipos.h"
#include "document/ResultLoteGNRE.h"
#include "document/RetLoteGNRE.h"
#include "services/DFeWebService.h"
#include "services/ZeltGNRETipos.h"

namespace zelt {

class TGuias;
class TZeltGNRE;
class TConfiguracoesGNRE;

class TGNREWebService : public TDFeWebService {
 public:
  explicit TGNREWebService(TZeltGNRE& AOwner);

  void Clear() override;
  std::string NomeClasse() const override { return "TGNREWebService"; }

  TStatusZeltGNRE Status = TStatusZeltGNRE::stGNREIdle;  // reported while the call runs
  TLayOutGNRE Layout = TLayOutGNRE::LayGNRERecepcao;
  int tempoEstimadoProc = 0;  // milliseconds

 protected:
  void PrepararServico() override;
  void EncerrarChamada() override;
  std::string UrlServico() override;
  std::string GerarVersaoDadosSoap() override;
  void DefinirURL() override;
  // Namespace and action: UrlServico + AElemento.
  void DefinirServicoPara(const std::string& AElemento);
  // The address for ALayout at the configured layout version.
  void DefinirURLPara(TLayOutGNRE ALayout);

  TZeltGNRE& FPZeltGNRE;
  TConfiguracoesGNRE& FPConfiguracoesGNRE;
};

// The portal's receipt of a submitted lot, whatever its status code.
struct TReciboLote {
  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;
  int CodigoStatus = 0;
  std::string Descricao;
  std::string NumeroRecibo;
  TDateTime DataHoraRecibo;
  int TempoEstimadoProc = 0;  // milliseconds
};

// Sends the guide list as one lot; true when the receipt's code is 100.
class TGNRERecepcao : public TGNREWebService {
 public:
  TGNRERecepcao(TZeltGNRE& AOwner, TGuias& AGuias);

  void Clear() override;
  std::string NomeClasse() const override { return "TGNRERecepcao"; }

  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;
  int cUF = 0;
  int codigo = 0;
  std::string descricao;
  std::string numero;  // the receipt number
  TDateTime dataHoraRecibo;
  TTretLote_GNRE& GNRERetorno() { return *FGNRERetorno; }
  // The receipt read by the last call; empty when no reply was read.
  std::optional<TReciboLote> ReciboLido;

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMensagemLog() override;

 private:
  TGuias& FGuias;
  std::unique_ptr<TTretLote_GNRE> FGNRERetorno;
};

// What the two lot-result queries share: the receipt asked about, the result
// fields and the reply reader.
class TGNREConsultaResultado : public TGNREWebService {
 public:
  TGNREConsultaResultado(TZeltGNRE& AOwner, TGuias& AGuias);

  void Clear() override;

  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;
  int cUF = 0;
  std::string numeroRecibo;  // input
  int codigo = 0;
  std::string descricao;
  std::string resultado;
  std::string protocolo;  // never filled
  TTResultLote_GNRE& GNRERetorno() { return *FGNRERetorno; }

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  std::string MontarMensagemLog() override;
  std::string PrefixoArquivo() override { return numeroRecibo; }

  // Reads the reply into the result fields; with ARejeicoes, Msg lists the
  // rejection motives after the description.
  void LerResultado(bool ARejeicoes);

  TGuias& FGuias;
  std::unique_ptr<TTResultLote_GNRE> FGNRERetorno;
};

// One lot-result query per base Executar; Executar itself waits, polls while
// the lot is in processing and saves the returned guides.
class TGNRERetRecepcao : public TGNREConsultaResultado {
 public:
  TGNRERetRecepcao(TZeltGNRE& AOwner, TGuias& AGuias);

  bool Executar() override;
  std::string NomeClasse() const override { return "TGNRERetRecepcao"; }

  bool IncluirPDFGuias = false;  // input

 protected:
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  // The status stays stGNRERetRecepcao between the queries of one polling.
  void EncerrarChamada() override;

  // Writes the processed guides' files; true when at least one guide was handled.
  bool SalvarGuiasRetornadas();

  bool FConsultando = false;
};

// One lot-result query by receipt number; true when the lot was processed (402).
class TGNRERecibo : public TGNREConsultaResultado {
 public:
  TGNRERecibo(TZeltGNRE& AOwner, TGuias& AGuias);

  std::string NomeClasse() const override { return "TGNRERecibo"; }

 protected:
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
};

// Which fields a UF demands for a revenue; true when the code is 450.
class TGNREConsultaUF : public TGNREWebService {
 public:
  explicit TGNREConsultaUF(TZeltGNRE& AOwner);

  void Clear() override;
  std::string NomeClasse() const override { return "TGNREConsultaUF"; }

  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;
  int cUF = 0;
  std::string Uf;   // input
  int receita = 0;  // input
  int codigo = 0;
  std::string descricao;
  std::string exigeReceita;
  std::string exigeUfFavorecida;
  std::string exigeContribuinteEmitente;
  std::string exigeDataVencimento;
  std::string exigeDocumentoOrigem;
  std::string exigePeriodoApuracao;
  std::string exigeDetalhamentoReceita;
  std::string exigeDataPagamento;
  std::string exigePeriodoReferencia;
  std::string exigeContribuinteDestinatario;
  std::string exigeParcela;
  std::string exigeProduto;
  std::string exigeConvenio;
  TTConfigUf& GNRERetorno() { return *FGNRERetorno; }

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMensagemLog() override;

 private:
  std::unique_ptr<TTConfigUf> FGNRERetorno;
};

// The call objects of the engine component.
class TWebServices {
 public:
  explicit TWebServices(TZeltGNRE& AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  // Submits the guide list and polls for its result. Always true; every
  // failure is an exception (unless the log handler marks it handled).
  bool Envia();
  // Queries a lot's result by its receipt number, once. Always true, same rule.
  bool ConsultaResultadoLote(const std::string& ANumRecibo);

  TZeltGNRE& ZeltGNRE() const { return FZeltGNRE; }
  TGNRERecepcao& Enviar() const { return *FEnviar; }
  TGNRERetRecepcao& Retorno() const { return *FRetorno; }
  TGNRERecibo& Recibo() const { return *FRecibo; }
  TGNREConsultaUF& ConsultaUF() const { return *FConsultaUF; }

 private:
  TZeltGNRE& FZeltGNRE;
  std::unique_ptr<TGNRERecepcao> FEnviar;
  std::unique_ptr<TGNRERetRecepcao> FRetorno;
  std::unique_ptr<TGNRERecibo> FRecibo;
  std::unique_ptr<TGNREConsultaUF> FConsultaUF;
};

}  // namespace zelt
