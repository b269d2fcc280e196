// Schema validation through libxml2 and the refusal of signing.
#include "AmbienteSeguranca.h"

namespace zelt::testing {
namespace {

constexpr const char* kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="http://www.gnre.pe.gov.br"
           xmlns="http://www.gnre.pe.gov.br" elementFormDefault="qualified">
  <xs:element name="TConsLote_GNRE">
    <xs:complexType><xs:sequence>
      <xs:element name="ambiente" type="xs:string"/>
      <xs:element name="numeroRecibo" type="xs:integer"/>
    </xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>)";

using ValidarTest = SegurancaTest;

TEST_F(ValidarTest, ValidaContraOSchema) {
  const std::string xsd = Arquivo("cons.xsd", kSchema);
  struct Caso {
    const char* xml;
    bool valido;
    const char* trecho;  // part of the message when invalid
  } casos[] = {
      {"<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente>"
       "<numeroRecibo>123</numeroRecibo></TConsLote_GNRE>",
       true, ""},
      {"<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente>"
       "<numeroRecibo>abc</numeroRecibo></TConsLote_GNRE>",
       false, "numeroRecibo"},
      {"<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>", false, "XML mal formado"},
      // an external entity is never fetched nor expanded: the document is refused
      {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
       "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>&e;</ambiente>"
       "<numeroRecibo>1</numeroRecibo></TConsLote_GNRE>",
       false, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.xml);
    std::string msg;
    EXPECT_EQ(Ssl->Validar(c.xml, xsd, msg), c.valido) << msg;
    EXPECT_NE(msg.find(c.trecho), std::string::npos) << msg;
    EXPECT_EQ(msg.find("root:"), std::string::npos);
  }
}

TEST_F(ValidarTest, SchemaAusente) {
  std::string msg;
  EXPECT_EQ(Erro([&] { Ssl->Validar("<a/>", "", msg); }), "Arquivo de Schema não especificado");
  EXPECT_EQ(Erro([&] { Ssl->Validar("<a/>", "/nao/ha.xsd", msg); }), "Arquivo \r\n/nao/ha.xsd\r\nNão encontrado");
}

TEST_F(ValidarTest, ValidacaoRecusadaSemBiblioteca) {
  std::string msg;
  TDFeSSL base;
  EXPECT_EQ(Erro([&] { base.Validar("<a/>", Arquivo("s.xsd", kSchema), msg); }),
            "\"Validar\" não suportado em: TDFeSSLXmlSignClass");
}

}  // namespace
}  // namespace zelt::testing
