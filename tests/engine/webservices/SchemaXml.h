#pragma once
// XML schema validation with libxml2 (no network access), for checking the
// messages that reach the stand-in portal.
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <memory>
#include <string>
#include <vector>

namespace zelt::testing {

inline void ColetarErroXml(void* ctx, const xmlError* erro) {
  static_cast<std::vector<std::string>*>(ctx)->push_back("linha " + std::to_string(erro->line) + ": " +
                                                         (erro->message ? erro->message : "?"));
}
inline void ColetarErroXmlCompat(void* ctx, xmlErrorPtr erro) { ColetarErroXml(ctx, erro); }

// The problems found; empty when `xml` is valid against the schema file.
inline std::vector<std::string> ValidarNoSchema(const std::string& xml, const std::string& arquivoXsd) {
  std::vector<std::string> erros;
  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> pctx(
      xmlSchemaNewParserCtxt(arquivoXsd.c_str()), xmlSchemaFreeParserCtxt);
  std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(pctx.get()), xmlSchemaFree);
  if (!schema) return {"schema ilegível: " + arquivoXsd};
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> vctx(
      xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(vctx.get(), ColetarErroXmlCompat, &erros);
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "mensagem.xml", "UTF-8", XML_PARSE_NONET),
      xmlFreeDoc);
  if (!doc) return {"XML mal formado"};
  if (xmlSchemaValidateDoc(vctx.get(), doc.get()) != 0 && erros.empty()) erros.push_back("inválido");
  return erros;
}

}  // namespace zelt::testing
