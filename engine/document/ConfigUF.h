#pragma once
// The UF configuration query: which revenues a favoured UF accepts and which
// guide fields each revenue demands.
#include <string>
#include <vector>

#include "ConfigUFReceita.h"
#include "Gerador.h"
#include "Leitor.h"
#include "common/GNRETipos.h"

namespace zelt {

class TConsConfigUF {
 public:
  TGerador Gerador;  // the message is in Gerador.ArquivoFormatoXML
  std::string UF;    // the UF asked about
  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;
  int Receita = 0;              // 0: all revenues
  std::string EmpresaCourier;   // "S" when the taxpayer is a courier company

  // Writes the query; true when no alert was raised.
  bool GerarXML();
};

class TTConfigUf {
 public:
  TLeitor Leitor;  // the caller puts the reply text into Leitor.Arquivo
  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;
  std::string Uf;
  int codigo = 0;  // situation of the reply
  std::string descricao;
  // "S" or "N" as the service sends them; from exigeDetalhamentoReceita on
  // they describe the first revenue.
  std::string exigeUfFavorecida;
  std::string exigeReceita;
  std::string exigeDetalhamentoReceita;
  std::string exigeContribuinteEmitente;
  std::string exigeProduto;
  std::string exigePeriodoReferencia;
  std::string exigePeriodoApuracao;
  std::string exigeParcela;
  std::string exigeDocumentoOrigem;
  std::string exigeContribuinteDestinatario;
  std::string exigeDataVencimento;
  std::string exigeDataPagamento;
  std::string exigeConvenio;
  TRetReceita InfReceita;
  // The layout versions the UF accepts ("1.00", "2.00"; empty when the reply
  // names none) and the most guides it takes in one lot (0 when not given).
  std::vector<std::string> versoesXml;
  int guiasPorLote = 0;

  // Reads the reply; false when ns1:TConfigUf is absent or a field does not
  // convert.
  bool LerXml();
};

}  // namespace zelt
