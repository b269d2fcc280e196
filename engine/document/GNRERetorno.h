#pragma once
// One processed guide as the engine keeps it for printing and for the
// application (the one returned-guide model: the lot result's guide list and
// the printable guide list both hold it), and the header record of the
// text-form lot result.
#include <string>

#include "common/Currency.h"
#include "common/GNRETipos.h"

namespace zelt {

// Header record "0" of the text-form result.
struct TInfoCabec {
  int TipoIdentificadoSolicitante = 0;
  std::string IdentificadorSolicitante;
  std::string NumeroProtocoloLote;
  int Ambiente = 0;
};

struct TGNRERetorno {
  int Identificador = 0;    // record kind (text form)
  int SequencialGuia = 0;   // position in the lot (text form)
  std::string SituacaoGuia;
  std::string UFFavorecida;
  int CodReceita = 0;
  int TipoDocEmitente = 0;  // 1 CPF, 2 CNPJ, 3 other
  std::string DocEmitente;
  std::string RazaoSocialEmitente;
  std::string EnderecoEmitente;
  std::string MunicipioEmitente;
  std::string MunicipioEmitenteNome;  // the municipality's name, or its code when unknown
  std::string UFEmitente;
  std::string CEPEmitente;
  std::string TelefoneEmitente;
  int TipoDocDestinatario = 0;  // 1 CPF, 2 CNPJ, 3 other
  std::string DocDestinatario;
  std::string MunicipioDestinatario;
  std::string MunicipioDestinatarioNome;
  std::string Produto;  // code or description
  std::string NumDocOrigem;
  std::string Convenio;
  std::string InfoComplementares;
  std::string DataVencimento;
  std::string DataLimitePagamento;
  std::string PeriodoReferencia;
  std::string MesAnoReferencia;
  int Parcela = 0;
  Currency ValorPrincipal;
  Currency ValorFCP;
  Currency AtualizacaoMonetaria;
  Currency AtualizacaoMonetariaFCP;
  Currency Juros;
  Currency JurosFCP;
  Currency Multa;
  Currency MultaFCP;
  std::string RepresentacaoNumerica;  // typeable line of the payment form
  std::string CodigoBarras;           // bar code digits
  std::string qrcodePayload;          // layout 2.00: PIX "copia e cola" text, when the UF accepts PIX
  int QtdeVias = 0;
  std::string NumeroControle;  // the bank's own number of the payment
  std::string IdentificadorGuia;
  int GuiaGeradaContingencia = 0;
  std::string Reservado;
  TInfoCabec InfoCabec;
  std::string tipoGnre;  // "0", "1", "2"
  // Detailed amounts of layout 2.00.
  Currency ValorICMS;
  Currency ValorFECP;
  Currency TotalFECP;
  Currency MultaICMS;
  Currency MultaFECP;
  Currency JurosICMS;
  Currency JurosFECP;
  Currency AtualMonetICMS;
  Currency AtualMonetFECP;
  Currency ValorPrincICMS;
  Currency valorGNRE;
  // As the lot result received it.
  TVersaoGNRE Versao = TVersaoGNRE::ve100;  // the form the guide came in
  std::string XML;                          // layout 2.00: the guide's own document
  std::string TXT;                          // layout 1.00: the guide's whole record
  std::string NomeArq;                      // the file the guide was saved to
};

}  // namespace zelt
