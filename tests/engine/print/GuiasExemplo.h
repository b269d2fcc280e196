#pragma once
// Returned guides for the printer tests, with bar codes that follow the
// FEBRABAN collection layout (so a scanner accepts them).
#include <string>

#include "document/GNRERetorno.h"

namespace zelt::testes {

// Modulo-10 check digit of the collection layout (weights 2,1 from the right).
inline int Modulo10(const std::string& digitos) {
  int soma = 0, peso = 2;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    int p = (*it - '0') * peso;
    soma += p / 10 + p % 10;
    peso = peso == 2 ? 1 : 2;
  }
  return (10 - soma % 10) % 10;
}

// 44-digit bar code for an amount in cents and a free field number.
inline std::string CodigoBarras(long long centavos, int livre) {
  std::string valor = std::to_string(centavos);
  valor.insert(0, 11 - valor.size(), '0');
  std::string campo = std::to_string(livre);
  campo.insert(0, 25 - campo.size(), '0');
  const std::string sem = "856" + valor + "0096" + campo;  // 43 digits, DV goes in 4th place
  return sem.substr(0, 3) + std::to_string(Modulo10(sem)) + sem.substr(3);
}

// The 48-digit typeable line: each block of 11 followed by its check digit.
inline std::string LinhaDigitavel(const std::string& barras) {
  std::string r;
  for (int i = 0; i < 4; ++i) {
    const std::string b = barras.substr(i * 11, 11);
    r += b + std::to_string(Modulo10(b));
  }
  return r;
}

inline TGNRERetorno Guia(int n, const std::string& pix = {}) {
  TGNRERetorno g;
  g.SequencialGuia = n;
  g.SituacaoGuia = "0";
  g.UFFavorecida = "BA";
  g.CodReceita = 100102;
  g.DocEmitente = "11222333000181";
  g.RazaoSocialEmitente = "COMERCIAL EXEMPLO LTDA " + std::to_string(n);
  g.EnderecoEmitente = "RUA DAS FLORES, 100 - CENTRO";
  g.MunicipioEmitenteNome = "Curitiba";
  g.UFEmitente = "PR";
  g.CEPEmitente = "80000000";
  g.TelefoneEmitente = "04133334444";
  g.TipoDocDestinatario = 2;
  g.DocDestinatario = "33444555000172";
  g.MunicipioDestinatarioNome = "Salvador";
  g.Produto = "Peças, Partes e Acessórios para Veículos Automotores";
  g.NumDocOrigem = "000012345";
  g.Convenio = "ICMS 93/2015";
  g.InfoComplementares = "NF-e 12345 série 1\r\nDIFAL EC 87/2015";
  g.DataVencimento = "15/04/2024";
  g.DataLimitePagamento = "30/04/2024";
  g.PeriodoReferencia = "0";
  g.MesAnoReferencia = "032024";
  g.Parcela = 1;
  g.ValorPrincipal = Currency::FromRaw((12345 + n) * 100);
  g.valorGNRE = g.ValorPrincipal;
  g.CodigoBarras = CodigoBarras(12345 + n, 900000 + n);
  g.RepresentacaoNumerica = LinhaDigitavel(g.CodigoBarras);
  g.NumeroControle = "20240000000000" + std::to_string(10 + n);
  g.IdentificadorGuia = "00" + std::to_string(1234500 + n);
  g.qrcodePayload = pix;
  return g;
}

}  // namespace zelt::testes
