#include <gtest/gtest.h>

#include "import/XmlDocumento.h"

using namespace quarvo;

namespace {

// The application's libxml2 wrapper never expands an entity, whichever
// look-up reaches the element: a declared entity stays out of the text.
TEST(XmlDocumento, EntidadeDeclaradaNuncaEExpandida) {
  TXmlDocumento doc;
  doc.Carregar(QStringLiteral(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"EXPANDIDA\">]>\n"
      "<ns1:r xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:a>x&e;y</ns1:a><b>&e;</b></ns1:r>"));
  const TXmlNo raiz = doc.Raiz();
  EXPECT_EQ(raiz.FilhoLocal("a").Texto(), QStringLiteral("xy"));
  ASSERT_EQ(raiz.Filhos().size(), 2u);
  EXPECT_EQ(raiz.Filhos()[1].NomeLocal(), QStringLiteral("b"));
  EXPECT_EQ(raiz.Filhos()[1].Texto(), QString());
}

TEST(XmlDocumento, TextoQueNaoEXmlERecusado) {
  TXmlDocumento doc;
  EXPECT_THROW(doc.Carregar(QStringLiteral("<a><b></a>")), std::runtime_error);
  EXPECT_FALSE(doc.Ativo());
}

}  // namespace
