#pragma once
// The lot result: the text form of layout 1.00 (fixed-width records) and the
// XML form of layout 2.00 (guide elements), read into guide and rejection
// lists.
#include <string>

#include "GNRERetorno.h"
#include "common/GNRETipos.h"
#include "Leitor.h"
#include "LeitorLista.h"
#include "common/Currency.h"

namespace zelt {

// One rejection motive of a guide.
struct TRejeicaoGuiaCollectionItem {
  int Identificador = 0;
  int SequencialGuia = 0;  // the guide the motive belongs to
  std::string NomeCampo;   // the field concerned
  int CodMotivoRejeicao = 0;
  std::string DescMotivoRejeicao;
};

// One guide of a result. Document kinds: 1 CPF, 2 CNPJ, 3 other.
struct TGuiaCollectionItem {
  int Identificador = 0;
  int SequencialGuia = 0;
  std::string SituacaoGuia;
  std::string UFFavorecida;
  int CodReceita = 0;
  int TipoDocEmitente = 0;
  std::string DocEmitente;
  std::string RazaoSocialEmitente;
  std::string EnderecoEmitente;
  std::string MunicipioEmitente;
  std::string UFEmitente;
  std::string CEPEmitente;
  std::string TelefoneEmitente;
  int TipoDocDestinatario = 0;
  std::string DocDestinatario;
  std::string MunicipioDestinatario;
  std::string Produto;
  std::string NumDocOrigem;
  std::string Convenio;
  std::string InfoComplementares;
  std::string DataVencimento;
  std::string DataLimitePagamento;
  std::string PeriodoReferencia;
  std::string MesAnoReferencia;
  int Parcela = 0;
  Currency ValorPrincipal;
  Currency AtualizacaoMonetaria;
  Currency Juros;
  Currency Multa;
  Currency AtualizacaoMonetariaFCP;
  Currency JurosFCP;
  Currency MultaFCP;
  Currency ValorFCP;
  std::string RepresentacaoNumerica;  // typeable line of the payment form
  std::string CodigoBarras;           // bar code digits
  std::string qrcodePayload;          // layout 2.00: PIX "copia e cola" text, when the UF accepts PIX
  int QtdeVias = 0;
  std::string NumeroControle;
  std::string IdentificadorGuia;
  int GuiaGeradaContingencia = 0;
  std::string Reservado;
  std::string tipoGnre;
  Currency ValorICMS;
  TVersaoGNRE Versao = TVersaoGNRE::ve100;  // the form the item came from
  std::string XML;                          // layout 2.00: the guide's own document
  std::string NomeArq;
  std::string TXT;                          // layout 1.00: the guide's whole line
  Currency ValorFECP;
};

class TGuiaCollection : public TListaItens<TGuiaCollectionItem> {};
class TRejeicaoGuiaCollection : public TListaItens<TRejeicaoGuiaCollectionItem> {};

class TTResultLote_GNRE {
 public:
  TLeitor Leitor;  // the caller puts the reply text into Leitor.Arquivo
  TTipoAmbiente ambiente = TTipoAmbiente::taProducao;
  std::string numeroRecibo;
  int codigo = 0;          // processing situation of the lot
  std::string descricao;
  std::string resultado;   // layout 1.00: the whole text-form result
  TInfoCabec resInfoCabec; // layout 1.00: header record
  TGuiaCollection resGuia;
  TRejeicaoGuiaCollection resRejeicaoGuia;
  std::string pdfGuias;    // layout 2.00: the guides' PDF in Base64

  // Reads the reply ("ns1:" prefixes removed first) and then the form its
  // root announces; false when the root element is absent. Conversion errors
  // of the XML form reach the caller.
  bool LerXml();
  // Text form: the records of `resultado`. False when a field does not
  // convert; the records read before stay.
  bool Ler_Versao_1();
  // XML form, on a reader whose level 1 holds the result element.
  bool Ler_Versao_2();
};

}  // namespace zelt
