// Text helpers of the web-service layer.
#include <gtest/gtest.h>

#include "services/DFeUtil.h"

namespace zelt::dfe {
namespace {

// ExtrairElemento matches the name without regard to case or namespace prefix, skips attributes
// and longer names that start the same, and returns the inner text, or empty when the element is
// absent or never closed.
TEST(ExtrairElemento, CortaOConteudoDoElemento) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::string esperado;
  };
  const Caso casos[] = {
      {"simples", "<env><processarResponse x=\"1\"><a>1</a></processarResponse></env>", "<a>1</a>"},
      {"caixa", "<env><PROCESSARRESPONSE><a>1</a></processarresponse></env>", "<a>1</a>"},
      {"prefixo", "<s:Body><ns2:processarResponse xmlns:ns2=\"u\"><b/></ns2:processarResponse></s:Body>",
       "<b/>"},
      // A longer name that starts the same is skipped.
      {"nome maior", "<processarResponseX>n</processarResponseX><processarResponse>s</processarResponse>",
       "s"},
      {"sem fim", "<processarResponse>aberto", ""},
      {"ausente", "<outra/>", ""},
      {"vazio", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(ExtrairElemento(c.texto, "processarResponse"), c.esperado);
  }
  // With the two flags as given here, a prefixed element no longer matches.
  EXPECT_EQ(ExtrairElemento("<ns2:r>x</ns2:r>", "r", true, false), "");
}

// DeclaraUtf8 looks for a UTF-8 encoding, in either case, only within the first 50 characters;
// ConverterParaUtf8 prepends kDeclaracaoUtf8 unless a declaration is already there.
TEST(DeclaracaoUtf8, SoNosPrimeiros50Caracteres) {
  EXPECT_TRUE(DeclaraUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"));
  EXPECT_TRUE(DeclaraUtf8("<?xml encoding='utf-8'?>"));
  EXPECT_FALSE(DeclaraUtf8("<?xml version=\"1.0\"?><a>utf-8</a>"));
  EXPECT_FALSE(DeclaraUtf8(std::string(50, ' ') + "<?xml encoding=\"UTF-8\"?>"));
  EXPECT_EQ(ConverterParaUtf8("<a/>"), std::string(kDeclaracaoUtf8) + "<a/>");
  EXPECT_EQ(ConverterParaUtf8("<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>");
}

TEST(Assinatura, ElementoComOuSemPrefixo) {
  EXPECT_TRUE(ContemAssinatura("<a><Signature xmlns=\"x\"/></a>"));
  EXPECT_TRUE(ContemAssinatura("<a><ds:Signature/></a>"));
  // Only a Signature element counts, not the word in text or in an attribute value.
  EXPECT_FALSE(ContemAssinatura("<a>Signature</a>"));
  EXPECT_FALSE(ContemAssinatura("<a b=\"x:signature\"/>"));
}

// Versions print with two decimals, and zero or negative as empty; parsing trims blanks, while a
// comma or other non-numeric text gives 0.
TEST(Versao, TextoENumero) {
  EXPECT_EQ(VersaoParaTexto(2), "2.00");
  EXPECT_EQ(VersaoParaTexto(1.5), "1.50");
  EXPECT_EQ(VersaoParaTexto(0), "");
  EXPECT_EQ(VersaoParaTexto(-1), "");
  EXPECT_EQ(TextoParaVersao("2.00"), 2.0);
  EXPECT_EQ(TextoParaVersao(" 1.5 "), 1.5);
  EXPECT_EQ(TextoParaVersao("2,00"), 0.0);
  EXPECT_EQ(TextoParaVersao("v2"), 0.0);
  EXPECT_EQ(TextoParaVersao(""), 0.0);
}

}  // namespace
}  // namespace zelt::dfe
