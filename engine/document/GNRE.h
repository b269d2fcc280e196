#pragma once
// One GNRE guide as the application fills it. Property names keep the c01..c42
// numbering of the GNRE layout; the writer maps them to either layout.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/GNRETipos.h"

namespace zelt {

// Reference period of the tax; the group is written while periodo >= 0.
struct TReferencia {
  int periodo = 0;
  std::string mes;  // "01" to "12"
  int ano = 0;
  int parcela = 0;
};

// One extra field that the favoured UF asks for.
struct TCampoExtra {
  int codigo = 0;     // the field's code in the UF's configuration
  std::string tipo;   // one character; written in layout 1.00 only
  std::string valor;  // up to 100 characters
};

// Owning list of extra fields; references returned by New/Add stay valid
// while the item lives (items are held by pointer).
class TCampoExtraCollection {
 public:
  TCampoExtraCollection() = default;
  TCampoExtraCollection(const TCampoExtraCollection& o);
  TCampoExtraCollection& operator=(const TCampoExtraCollection& o);
  TCampoExtraCollection(TCampoExtraCollection&&) noexcept = default;
  TCampoExtraCollection& operator=(TCampoExtraCollection&&) noexcept = default;

  TCampoExtra& New();  // appends a fresh item and returns it
  TCampoExtra& Add() { return New(); }
  std::size_t Count() const { return itens_.size(); }
  TCampoExtra& Items(std::size_t i) { return *itens_.at(i); }
  const TCampoExtra& Items(std::size_t i) const { return *itens_.at(i); }
  TCampoExtra& operator[](std::size_t i) { return Items(i); }
  const TCampoExtra& operator[](std::size_t i) const { return Items(i); }
  void Delete(std::size_t i);
  void Clear() { itens_.clear(); }

 private:
  std::vector<std::unique_ptr<TCampoExtra>> itens_;
};

class TGNRE {
 public:
  std::string c01_UfFavorecida;
  int c02_receita = 0;
  int c25_detalhamentoReceita = 0;
  int c26_produto = 0;
  int c27_tipoIdentificacaoEmitente = 0;  // 1 = CNPJ, other = CPF, 0 = not given
  std::string c03_idContribuinteEmitente;
  int c28_tipoDocOrigem = 0;
  std::string c04_docOrigem = "0";
  Currency c06_valorPrincipal;
  Currency c10_valorTotal;
  TDateTime c14_dataVencimento;
  std::string c15_convenio;
  std::string c16_razaoSocialEmitente;
  std::string c17_inscricaoEstadualEmitente;
  std::string c18_enderecoEmitente;
  std::string c19_municipioEmitente;  // five-digit municipal part of the IBGE code
  std::string c20_ufEnderecoEmitente;
  std::string c21_cepEmitente;
  std::string c22_telefoneEmitente;
  int c34_tipoIdentificacaoDestinatario = 0;  // 1 = CNPJ, other = CPF, 0 = not given
  std::string c35_idContribuinteDestinatario;
  std::string c36_inscricaoEstadualDestinatario;
  std::string c37_razaoSocialDestinatario;
  std::string c38_municipioDestinatario;
  TDateTime c33_dataPagamento;
  TReferencia referencia;
  TCampoExtraCollection camposExtras;
  std::string c42_identificadorGuia;  // up to 10 characters
  TTipoGNRE tipoGNRE = TTipoGNRE::tgSimples;
  Currency ValorFECP;
  Currency TotalFECP;
  Currency MultaICMS;
  Currency MultaFECP;
  Currency JurosICMS;
  Currency JurosFECP;
  Currency AtualMonetICMS;
  Currency AtualMonetFECP;
  std::string numeroControle;  // layout 2.00 only
};

}  // namespace zelt
