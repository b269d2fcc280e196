/*
 * Wraps a libxml2 document read from text and lets callers walk its elements by name and read
 * their text without touching libxml2 directly. An empty TNo answers every query with empty
 * results, so lookups can be chained past missing elements.
 */
#include "XmlLeitura.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <stdexcept>

namespace quarvo::xml {

TNo TNo::Filho(const char* nome) const {
  // Only element children count; text and comment nodes are skipped, and the first match wins.
  if (!FNo) return {};
  for (xmlNodePtr c = FNo->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST nome) == 0) return TNo(c);
  return {};
}

std::vector<TNo> TNo::Filhos() const {
  std::vector<TNo> r;
  if (FNo)
    for (xmlNodePtr c = FNo->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) r.emplace_back(c);
  return r;
}

QString TNo::Nome() const { return FNo ? QString::fromUtf8(reinterpret_cast<const char*>(FNo->name)) : QString(); }

QString TNo::Texto() const {
  if (!FNo) return {};
  // The content includes all descendant text and is freed after conversion.
  xmlChar* t = xmlNodeGetContent(FNo);
  const QString r = t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
  xmlFree(t);
  return r;
}

TDocumento::TDocumento(const QString& texto) {
  const QByteArray bytes = texto.toUtf8();
  // The text is re-encoded as UTF-8 and parsed without network access, with libxml2's own error
  // output suppressed.
  FDoc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "retorno.xml", "UTF-8",
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!FDoc) throw std::runtime_error("O retorno do lote não é um XML válido.");
}

TDocumento::~TDocumento() { xmlFreeDoc(FDoc); }

// A document without a root element gives an empty node.
TNo TDocumento::Raiz() const { return TNo(xmlDocGetRootElement(FDoc)); }

}  // namespace quarvo::xml
