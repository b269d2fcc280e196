#pragma once
// What a UF demands of a guide, as its configuration answer on the GNRE
// portal states it: the revenues it accepts and, for each, the fields it
// demands and the codes it lists; the layout versions and lot size it takes.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace quarvo {

struct TCodigoRegra {
  int Codigo = 0;
  QString Descricao;
};

struct TCampoAdicionalRegra {
  bool Obrigatorio = false;
  int Codigo = 0;
  QString Tipo;  // "T" text, "N" number, "D" date
  int Tamanho = 0;
  int CasasDecimais = 0;
  QString Titulo;
};

struct TReceitaRegra {
  int Codigo = 0;
  QString Descricao;
  bool ExigeDetalhamento = false;
  bool ExigeProduto = false;
  bool ExigePeriodoReferencia = false;
  bool ExigePeriodoApuracao = false;
  bool ExigeDocumentoOrigem = false;
  bool ExigeDataVencimento = false;
  bool ExigeDataPagamento = false;
  bool ExigeCamposAdicionais = false;
  std::vector<TCodigoRegra> Detalhamentos;
  std::vector<TCodigoRegra> Produtos;
  std::vector<TCodigoRegra> Periodos;
  std::vector<TCodigoRegra> TiposDocOrigem;
  std::vector<TCampoAdicionalRegra> Campos;
};

struct TRegrasUF {
  QString Uf;
  int Codigo = 0;  // the answer's situation; 450 when the rules came
  QString Descricao;
  std::vector<TReceitaRegra> Receitas;  // empty when the answer lists none
  QStringList Versoes;                  // empty when the answer names none
  int GuiasPorLote = 0;                 // 0 when not given

  // The revenue `codigo` among those listed; null when not listed.
  const TReceitaRegra* Receita(int codigo) const;
};

// Reads a configuration answer (the engine's reply text); empty when it is not one.
std::optional<TRegrasUF> LerRegrasUF(const std::string& xml);

// "10, 22, 24": the codes of a list.
QString TextoCodigos(const std::vector<TCodigoRegra>& lista);

}  // namespace quarvo
