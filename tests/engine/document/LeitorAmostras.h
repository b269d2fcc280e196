#pragma once
// Sample service replies and official schemas from the reference folder;
// tests skip when it is absent.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace amostras {

inline std::filesystem::path Pasta() {
  return std::filesystem::path(QUARVO_REFERENCE_DIR) / "gnre" / "samples";
}

// The file's text, or empty when the reference folder is absent.
inline std::string Ler(const std::string& nome) {
  std::ifstream f(Pasta() / nome, std::ios::binary);
  if (!f) return {};
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::filesystem::path PastaXsd() {
  return std::filesystem::path(QUARVO_REFERENCE_DIR) / "gnre" / "xsd";
}

inline void ColetarErro(void* ctx, xmlErrorPtr erro) {
  static_cast<std::vector<std::string>*>(ctx)->push_back(erro->message ? erro->message : "?");
}

// The schema's complaints about `xml` (none when valid); parsed without network.
inline std::vector<std::string> ValidarNoSchema(const std::string& xml, const std::string& xsd) {
  const std::string caminho = (PastaXsd() / xsd).string();
  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> pctx(
      xmlSchemaNewParserCtxt(caminho.c_str()), xmlSchemaFreeParserCtxt);
  std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(pctx.get()), xmlSchemaFree);
  if (!schema) return {"schema ilegivel: " + caminho};
  std::vector<std::string> erros;
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> vctx(
      xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(vctx.get(), ColetarErro, &erros);
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "mensagem.xml", "UTF-8", XML_PARSE_NONET), xmlFreeDoc);
  if (!doc) return {"xml mal formado"};
  if (xmlSchemaValidateDoc(vctx.get(), doc.get()) != 0 && erros.empty()) erros.push_back("invalido");
  return erros;
}

}  // namespace amostras

// Loads a sample into `var`, skipping the test when the reference folder is absent.
#define EXIGIR_SCHEMAS()                                                                      \
  if (!std::filesystem::exists(amostras::PastaXsd())) GTEST_SKIP() << "GNRE schemas absent: " << amostras::PastaXsd()

#define CARREGAR_AMOSTRA(var, nome)                                                           \
  const std::string var = amostras::Ler(nome);                                                \
  if (var.empty()) GTEST_SKIP() << "reference samples absent: " << (amostras::Pasta() / (nome)).string()
