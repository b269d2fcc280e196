/*
 * Validates an XML document against an XSD schema with libxml2. Validar parses the schema, then
 * parses the document from memory, then validates it. At each stage libxml2's structured errors go
 * through Coletar into one local vector, and Juntar joins them into the message. A schema that
 * cannot be loaded throws, while a malformed or invalid document returns false with MsgErro
 * filled.
 */
#include "security/DFeSSLXmlSignLibXml2.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <memory>
#include <vector>

#include "common/ConfUtil.h"
#include "common/Exceptions.h"

namespace zelt {

namespace {

void Coletar(void* ctx, xmlErrorPtr erro) {
  if (!erro || !erro->message) return;
  auto* linhas = static_cast<std::vector<std::string>*>(ctx);
  std::string linha = conf::Trim(erro->message);
  if (erro->line > 0) linha = "Linha " + std::to_string(erro->line) + ": " + linha;
  linhas->push_back(linha);
}

// Joins with newlines and no leading separator; an empty list gives an empty string.
std::string Juntar(const std::vector<std::string>& linhas) {
  std::string out;
  for (const std::string& l : linhas) out += (out.empty() ? "" : "\n") + l;
  return out;
}

// No network, no DTD loading, no entity substitution: a document can never
// make the validator fetch or expand anything.
constexpr int kOpcoes = XML_PARSE_NONET | XML_PARSE_NOWARNING;

}  // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL) : TDFeSSLXmlSignClass(ADFeSSL) {
  try {
    xmlInitParser();
  } catch (...) {
    throw EZeltDFeException("Erro ao inicializar a Biblioteca LibXML2");
  }
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                                    std::string& MsgErro) {
  MsgErro.clear();
  std::vector<std::string> erros;

  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> pctx(
      xmlSchemaNewParserCtxt(ArqSchema.c_str()), xmlSchemaFreeParserCtxt);
  // A schema that cannot be opened or parsed throws, whereas a bad document only makes Validar
  // return false.
  if (!pctx) throw EZeltDFeException("Erro ao carregar o Schema: " + ArqSchema);
  xmlSchemaSetParserStructuredErrors(pctx.get(), Coletar, &erros);
  std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(pctx.get()), xmlSchemaFree);
  if (!schema) throw EZeltDFeException("Erro ao carregar o Schema: " + ArqSchema + "\n" + Juntar(erros));

  // Cleared so warnings left by a successful schema parse do not show up among the document's
  // errors.
  erros.clear();
  // Document parsing reports through libxml2's process-wide handler, so it is pointed at the local
  // vector only for this call and reset right after, before any return, so it never points at a
  // destroyed vector.
  xmlSetStructuredErrorFunc(&erros, Coletar);
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(ConteudoXML.data(), static_cast<int>(ConteudoXML.size()), "documento.xml", nullptr, kOpcoes),
      xmlFreeDoc);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc) {
    MsgErro = "XML mal formado: " + Juntar(erros);
    return false;
  }

  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> vctx(xmlSchemaNewValidCtxt(schema.get()),
                                                                              xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(vctx.get(), Coletar, &erros);
  // Any nonzero result returns false with the collected messages, including an internal failure
  // (-1), which may have collected none.
  const int r = xmlSchemaValidateDoc(vctx.get(), doc.get());
  if (r == 0) return true;
  MsgErro = Juntar(erros);
  return false;
}

}  // namespace zelt
