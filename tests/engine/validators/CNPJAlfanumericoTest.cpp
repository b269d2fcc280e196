#include <gtest/gtest.h>

#include <string>

#include "validators/DocumentoCNPJ.h"
#include "validators/ZeltValidador.h"

using namespace zelt;

namespace {

const char* const kForma = "CNPJ deve ter 14 caracteres. (Letras e números; dígitos verificadores apenas números)";
const char* const kFormaCPF = "CPF deve ter 11 dígitos. (Apenas números)";

// The validator with the calculated digits shown, as a user sees a wrong CNPJ.
struct Resultado {
  bool valido;
  std::string msg, digitos;
};
Resultado Validar(TZeltValTipoDocto tipo, const std::string& doc) {
  TZeltValidador v;
  v.TipoDocto = tipo;
  v.ExibeDigitoCorreto = true;
  v.Documento = doc;
  const bool ok = v.Validar();
  return {ok, v.MsgErro(), v.DigitoCalculado()};
}

TEST(CNPJAlfanumerico, Casos) {
  struct {
    TZeltValTipoDocto tipo;
    const char* doc;
    bool valido;
    const char* msg;
    const char* digitos;  // calculated check digits ("" when the form is refused)
  } casos[] = {
      {TZeltValTipoDocto::docCNPJ, "12ABC34501DE35", true, "", "35"},
      {TZeltValTipoDocto::docCNPJ, "12.abc.345/01de-35", true, "", "35"},  // punctuation and lower case
      {TZeltValTipoDocto::docCNPJ, "12ABC34501DE36", false, "CNPJ inválido... Digito calculado: 35", "35"},
      {TZeltValTipoDocto::docCNPJ, "12ABC34501DF35", false, "CNPJ inválido... Digito calculado: 16", "16"},
      {TZeltValTipoDocto::docCNPJ, "ABCDEFGHIJKL80", true, "", "80"},  // a root made only of letters
      {TZeltValTipoDocto::docCNPJ, "ZZZZZZZZZZZZ62", true, "", "62"},  // 'Z' counts 42
      // numeric CNPJs keep their result
      {TZeltValTipoDocto::docCNPJ, "11222333000181", true, "", "81"},
      {TZeltValTipoDocto::docCNPJ, "11.222.333/0001-81", true, "", "81"},
      {TZeltValTipoDocto::docCNPJ, "11222333000182", false, "CNPJ inválido... Digito calculado: 81", "81"},
      // the two check digits stay digits
      {TZeltValTipoDocto::docCNPJ, "12ABC34501DEA5", false, kForma, ""},
      {TZeltValTipoDocto::docCNPJ, "12ABC34501DE3B", false, kForma, ""},
      // only ASCII letters and digits
      {TZeltValTipoDocto::docCNPJ, "12ABÇ34501DE35", false, kForma, ""},
      {TZeltValTipoDocto::docCNPJ, "12AB_34501DE35", false, kForma, ""},
      {TZeltValTipoDocto::docCNPJ, "12ABC34501DE3", false, kForma, ""},
      // a CPF is digits only
      {TZeltValTipoDocto::docCPF, "529982247A5", false, kFormaCPF, ""},
      {TZeltValTipoDocto::docCPF, "52998224725", true, "", "25"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.doc);
    const Resultado r = Validar(c.tipo, c.doc);
    EXPECT_EQ(r.valido, c.valido);
    EXPECT_EQ(r.msg, c.msg);
    EXPECT_EQ(r.digitos, c.digitos);
  }
  EXPECT_EQ(ConferirCNPJ("12ABC34501DE35"), "");
  EXPECT_EQ(ConferirCNPJ("12ABC34501DE36"), "CNPJ inválido.");
  EXPECT_EQ(ConferirCPF("529982247A5"), kFormaCPF);
}

TEST(CNPJAlfanumerico, CalculadorContaLetrasSoQuandoPedido) {
  TZeltCalcDigito c;
  c.CalculoPadrao();
  c.Documento = "5A";  // without the switch a letter counts 0: 5*3
  c.Calcular();
  EXPECT_EQ(c.SomaDigitos, 15);
  c.Alfanumerico = true;  // 'A' = 17: 17*2 + 5*3
  c.Calcular();
  EXPECT_EQ(c.SomaDigitos, 49);
  c.Documento = "a";  // lower case is not a CNPJ character
  c.Calcular();
  EXPECT_EQ(c.SomaDigitos, 0);
}

TEST(DocumentoCNPJ, LimparEFormatar) {
  EXPECT_EQ(LimparCNPJ("12.abc.345/01de-35"), "12ABC34501DE35");
  EXPECT_EQ(LimparCNPJ(" 11.222.333/0001-81 "), "11222333000181");
  EXPECT_EQ(LimparCNPJ("529.982.247-25"), "52998224725");
  EXPECT_EQ(LimparCNPJ("12ABÇ"), "12AB");  // the two bytes of Ç are not ASCII letters
  EXPECT_EQ(LimparCNPJ(""), "");

  EXPECT_EQ(FormatarCNPJCPF("12ABC34501DE35"), "12.ABC.345/01DE-35");
  EXPECT_EQ(FormatarCNPJCPF("11222333000181"), "11.222.333/0001-81");
  EXPECT_EQ(FormatarCNPJCPF("52998224725"), "529.982.247-25");
  EXPECT_EQ(FormatarCNPJCPF("123"), "123");
  EXPECT_EQ(FormatarCNPJCPF("11.222.333/0001-81"), "11.222.333/0001-81");
}

TEST(DocumentoCNPJ, ChaveDeAcesso) {
  struct {
    const char* chave;
    bool valida;
  } casos[] = {
      {"35180834128745000152550010000474281920007498", true},  // numeric keys of real notes
      {"42211275277525000178550030000276771368212013", true},
      {"31260655555555555555558900999999991888888880", true},
      {"35180834128745000152550010000474281920007497", false},  // wrong check digit
      {"35260712ABC34501DE35550010000012341123456780", true},   // issuer with an alphanumeric CNPJ
      {"35260712ABC34501DE35550010000012341123456781", false},
      {"35260712abc34501de35550010000012341123456780", false},  // keys are upper case
      {"3526A712ABC34501DE35550010000012341123456780", false},  // letters only in the CNPJ's root and branch
      {"35260712ABC34501DE3A550010000012341123456780", false},  // nor in its check digits
      {"35260712ABC34501DE355500100000123411234567", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ChaveAcessoValida(c.chave), c.valida) << c.chave;
  EXPECT_EQ(DigitoChaveAcesso("35260712ABC34501DE3555001000001234112345678"), 0);
  EXPECT_EQ(DigitoChaveAcesso("3518083412874500015255001000047428192000749"), 8);
  EXPECT_EQ(DigitoChaveAcesso("351808341287450001525500100004742819200074"), -1);
}

}  // namespace
