#pragma once
// The revenues of a UF configuration reply: for each revenue the fields it
// demands and the lists of accepted codes (details, products, periods,
// document kinds) and additional fields.
#include <string>

#include "Leitor.h"
#include "LeitorLista.h"

namespace zelt {

// The text of element `nome` in `xml`: between its first opening tag (names
// compared without regard to case, attributes allowed) and its closing tag;
// when not found as written, the same local name under any prefix (or none).
// Entities are decoded and the text trimmed; an absent element gives "".
std::string TextoDoCampo(const std::string& xml, const std::string& nome);

struct TRetCodigoDescricao {
  int codigo = 0;
  std::string descricao;
};

struct TRetCampoAdicionalItem {
  std::string obrigatorio;
  int codigo = 0;
  std::string tipo;
  int tamanho = 0;
  int casasDecimais = 0;
  std::string titulo;
};

using TRetCodigoDescricaoLista = TListaItens<TRetCodigoDescricao>;
using TRetCampoAdicionalLista = TListaItens<TRetCampoAdicionalItem>;

// List readers: each reads its group (level 1) of Leitor.Arquivo, one item per
// record; a group without records yields one empty item; false when the
// group is absent or a field does not convert.
class TRetDetalhamentoReceita {
 public:
  TLeitor Leitor;
  TRetCodigoDescricaoLista retDetalhamentoReceita;
  bool LerXml();
};

class TRetProduto {
 public:
  TLeitor Leitor;
  TRetCodigoDescricaoLista retProduto;
  bool LerXml();
};

class TRetPeriodoApuracao {
 public:
  TLeitor Leitor;
  TRetCodigoDescricaoLista retPeriodoApuracao;
  bool LerXml();
};

class TRetTipoDocumentoOrigem {
 public:
  TLeitor Leitor;
  TRetCodigoDescricaoLista retTipoDocumentoOrigem;
  bool LerXml();
};

class TRetCampoAdicional {
 public:
  TLeitor Leitor;
  TRetCampoAdicionalLista retCampoAdicional;
  bool LerXml();
};

// What one revenue demands ("S"/"N" texts as the service sends them).
struct TRetInfReceita {
  int codigo = 0;
  std::string descricao;
  std::string courier;
  std::string exigeContribuinteEmitente;
  std::string exigeDetalhamentoReceita;
  std::string exigeProduto;
  std::string exigePeriodoReferencia;
  std::string exigePeriodoApuracao;
  std::string exigeParcela;
  std::string valorExigido;
  std::string exigeDocumentoOrigem;
  std::string exigeContribuinteDestinatario;
  std::string exigeDataVencimento;
  std::string exigeDataPagamento;
  std::string exigeConvenio;
  std::string exigeCamposAdicionais;
};

struct TRetReceitaItem {
  TRetInfReceita RetInfReceita;
  TRetCodigoDescricaoLista retDetalhamentoReceita;
  TRetCodigoDescricaoLista retProduto;
  TRetCodigoDescricaoLista retPeriodoApuracao;
  TRetCodigoDescricaoLista retTipoDocumentoOrigem;
  TRetCampoAdicionalLista retCampoAdicional;
};

class TRetReceita {
 public:
  TLeitor Leitor;  // holds the ns1:receitas element in Arquivo
  TListaItens<TRetReceitaItem> retReceita;
  // The list readers, created afresh for every revenue.
  TRetDetalhamentoReceita InfDetalhamentoReceita;
  TRetProduto InfProduto;
  TRetPeriodoApuracao InfPeriodoApuracao;
  TRetTipoDocumentoOrigem InfTipoDocumentoOrigem;
  TRetCampoAdicional InfCampoAdicional;

  // One item per revenue (one empty item when there is none); false when
  // ns1:receitas is absent or a field does not convert.
  bool LerXml();
};

}  // namespace zelt
