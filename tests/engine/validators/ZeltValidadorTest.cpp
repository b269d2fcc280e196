/*
 * Tests the CNPJ and CPF validators: the free functions ConferirCNPJ and ConferirCPF, which return
 * an empty string on success and a Portuguese message otherwise; the TZeltValidador object, whose
 * properties set document type, ignored characters, zero-padding, empty acceptance, the extra
 * message text, the callback and exceptions; and the TZeltCalcDigito check-digit calculator under
 * its modulo-11, modulo-10 and PIS formulas. Within a test the steps share one object, so each
 * expectation depends on the properties the earlier steps left set.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "validators/ZeltValidador.h"

using namespace zelt;

namespace {

const char* const kMsgFormaCNPJ = "CNPJ deve ter 14 caracteres. (Letras e números; dígitos verificadores apenas números)";

// Inner blanks or commas fail the form check, yet a string of nothing but blanks and the
// separators . / - counts as empty; 13 or 15 characters fail on form, and a wrong check digit
// (…82, …71) gives the plain invalid message.
TEST(ConferirCNPJ, Mensagens) {
  struct {
    const char* cnpj;
    const char* msg;
  } casos[] = {
      {"11222333000181", ""},
      {"11.222.333/0001-81", ""},
      {"04252011000110", ""},
      {"11 222 333 0001 81", kMsgFormaCNPJ},
      {"11,222,333/0001-81", kMsgFormaCNPJ},
      {"1122233300018", kMsgFormaCNPJ},
      {"112223330001811", kMsgFormaCNPJ},
      {"1122233300018A", kMsgFormaCNPJ},
      {"00000000000000", "CNPJ inválido."},
      {"00.000.000/0000-00", "CNPJ inválido."},
      {"11222333000182", "CNPJ inválido."},
      {"11222333000171", "CNPJ inválido."},
      {"", "CNPJ não pode ser vazio."},
      {" ./- ", "CNPJ não pode ser vazio."},
  };
  for (const auto& c : casos) EXPECT_EQ(ConferirCNPJ(c.cnpj), c.msg) << "[" << c.cnpj << "]";
}

// All-equal digits get their own message ending in " !", apart from a wrong check digit; a
// 14-digit CNPJ fails on length, and a leading zero is kept as a digit.
TEST(ConferirCPF, Mensagens) {
  struct {
    const char* cpf;
    const char* msg;
  } casos[] = {
      {"52998224725", ""},
      {"529.982.247-25", ""},
      {"11144477735", ""},
      {"01234567890", ""},
      {"5299822472", "CPF deve ter 11 dígitos. (Apenas números)"},
      {"11222333000181", "CPF deve ter 11 dígitos. (Apenas números)"},
      {"5299822472X", "CPF deve ter 11 dígitos. (Apenas números)"},
      {"00000000000", "CPF inválido !"},
      {"99999999999", "CPF inválido !"},
      {"52998224726", "CPF inválido."},
      {"52998224715", "CPF inválido."},
      {"", "CPF não pode ser vazio."},
  };
  for (const auto& c : casos) EXPECT_EQ(ConferirCPF(c.cpf), c.msg) << "[" << c.cpf << "]";
  for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(ConferirCPF(std::string(11, d)), "CPF inválido !") << d;
}

TEST(TZeltValidador, Propriedades) {
  TZeltValidador v;
  EXPECT_EQ(v.TipoDocto, TZeltValTipoDocto::docCPF);
  EXPECT_EQ(v.IgnorarChar, "./-");

  v.TipoDocto = TZeltValTipoDocto::docCNPJ;
  // Thirteen characters fail the CNPJ length until AjustarTamanho left-pads with zeros to
  // 04252011000110.
  v.Documento = "4252011000110";  // leading zero dropped
  EXPECT_FALSE(v.Validar());
  v.AjustarTamanho = true;
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "");
  EXPECT_EQ(v.DigitoCalculado(), "10");

  v.ExibeDigitoCorreto = true;
  v.Documento = "11222333000182";
  EXPECT_FALSE(v.Validar());
  // With ExibeDigitoCorreto the message carries the digits that would be right, 81 against the
  // given 82.
  EXPECT_EQ(v.MsgErro(), "CNPJ inválido... Digito calculado: 81");
  EXPECT_EQ(v.DigitoCalculado(), "81");

  v.TipoDocto = TZeltValTipoDocto::docCPF;
  v.Documento = "52998224726";
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "CPF inválido... Dígito calculado: 25");
  v.Documento = "1234567890";  // ten digits: zero-filled to 01234567890
  EXPECT_TRUE(v.Validar());

  v.Documento = "";
  v.PermiteVazio = true;
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(v.DigitoCalculado(), "");

  // IgnorarChar replaces the default set: blanks are now stripped, but dots and the dash remain
  // and break the form check.
  v.IgnorarChar = " ";
  v.AjustarTamanho = false;
  v.Documento = " 529 982 247 25 ";
  EXPECT_TRUE(v.Validar());
  v.Documento = "529.982.247-25";
  EXPECT_FALSE(v.Validar());
}

TEST(TZeltValidador, EventoExcecaoETipoDesconhecido) {
  TZeltValidador v;
  std::vector<std::string> recebidas;
  // OnMsgErro fires only on failure: the two calls leave one message behind.
  v.OnMsgErro = [&](const std::string& m) { recebidas.push_back(m); };
  v.TipoDocto = TZeltValTipoDocto::docCNPJ;
  v.Documento = "00000000000000";
  EXPECT_FALSE(v.Validar());
  v.Documento = "11222333000181";
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(recebidas, std::vector<std::string>{"CNPJ inválido."});

  v.RaiseExcept = true;
  v.Documento = "123";
  try {
    v.Validar();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), kMsgFormaCNPJ);
  }

  // Validar does not handle docPIS and throws its unknown-type message, with RaiseExcept still
  // set.
  v.TipoDocto = TZeltValTipoDocto::docPIS;
  try {
    v.Validar();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Tipo de documento informado inválido!");
  }
}

TEST(TZeltCalcDigito, Formulas) {
  TZeltCalcDigito c;
  c.MultiplicadorInicial = 7;
  c.FormulaDigito = TZeltCalcDigFormula::frModulo10;
  // CalculoPadrao overrides what was set: weights 2..9, running weight 0, formula modulo 11.
  c.CalculoPadrao();
  EXPECT_EQ(c.MultiplicadorInicial, 2);
  EXPECT_EQ(c.MultiplicadorFinal, 9);
  EXPECT_EQ(c.MultiplicadorAtual, 0);
  EXPECT_EQ(c.FormulaDigito, TZeltCalcDigFormula::frModulo11);

  c.Documento = "112223330001";  // weights 2..9 from the right, then 2 again
  c.Calcular();
  // From the right: 1x2 + 0x3 + 0x4 + 0x5 + 3x6 + 3x7 + 3x8 + 2x9 + 2x2 + 2x3 + 1x4 + 1x5 = 102;
  // 102 mod 11 = 3; digit 11 - 3 = 8.
  EXPECT_EQ(c.SomaDigitos, 102);
  EXPECT_EQ(c.ModuloFinal, 3);
  EXPECT_EQ(c.DigitoFinal, 8);

  c.Documento = "11";  // 1*2 + 1*3 = 5 -> 11 - 5
  c.Calcular();
  EXPECT_EQ(c.DigitoFinal, 6);
  c.Documento = "5A";  // non-digit counts as 0: 5*3 = 15, remainder 4
  c.Calcular();
  EXPECT_EQ(c.SomaDigitos, 15);
  EXPECT_EQ(c.DigitoFinal, 7);
  c.Documento = "6";  // 12 mod 11 = 1 -> 0
  c.Calcular();
  EXPECT_EQ(c.DigitoFinal, 0);

  // Luhn: weights alternate 2, 1 from the right, products above 9 add their digits
  c.FormulaDigito = TZeltCalcDigFormula::frModulo10;
  c.MultiplicadorInicial = 1;
  c.MultiplicadorFinal = 2;
  c.MultiplicadorAtual = 2;
  c.Documento = "7992739871";
  c.Calcular();
  EXPECT_EQ(c.DigitoFinal, 3);

  c.FormulaDigito = TZeltCalcDigFormula::frModulo10PIS;
  // CalculoPadrao resets the formula to modulo 11, so PIS is chosen again after it.
  c.CalculoPadrao();
  c.FormulaDigito = TZeltCalcDigFormula::frModulo10PIS;
  c.Documento = "5";  // 10 -> 11 - 10 = 1
  c.Calcular();
  EXPECT_EQ(c.DigitoFinal, 1);
  c.Documento = "";  // 11 - 0 = 11, above 9 -> 0
  c.Calcular();
  EXPECT_EQ(c.DigitoFinal, 0);
}

}  // namespace
