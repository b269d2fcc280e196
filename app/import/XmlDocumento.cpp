/*
 * Wraps libxml2 parsing and read-only navigation of elements. TXmlDocumento::Carregar parses text
 * that is already decoded, with network access and entity substitution off, and throws
 * std::runtime_error with a Portuguese message built from the context's last error. TXmlNo wraps a
 * raw node pointer into the document, and every look-up returns an empty handle when nothing
 * matches. Handles stay usable only while their TXmlDocumento holds the same document, because
 * Limpar and Carregar free it.
 */
#include "XmlDocumento.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <stdexcept>

namespace quarvo {
namespace {

// Matches either the bare local name or "prefix:local": an element named infNFe with prefix nfe
// matches "infNFe" and "nfe:infNFe", but not "x:infNFe".
bool NomeConfere(const xmlNode* no, const char* nome) {
  const char* local = reinterpret_cast<const char*>(no->name);
  if (std::strcmp(local, nome) == 0) return true;
  // Qualified name: "prefixo:local".
  if (no->ns && no->ns->prefix) {
    const char* prefixo = reinterpret_cast<const char*>(no->ns->prefix);
    const size_t n = std::strlen(prefixo);
    // The strncmp already matched n characters of nome, so reading nome[n] stays inside the
    // string.
    return std::strncmp(nome, prefixo, n) == 0 && nome[n] == ':' && std::strcmp(nome + n + 1, local) == 0;
  }
  return false;
}

// A missing namespace maps to "", so elements without one compare equal to each other in strcmp.
const char* UriDe(const xmlNs* ns) { return ns && ns->href ? reinterpret_cast<const char*>(ns->href) : ""; }

// The namespace that unprefixed children of `no` belong to.
const char* NamespacePadrao(xmlNode* no) { return UriDe(xmlSearchNs(no->doc, no, nullptr)); }

QString TextoDe(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

QString MensagemErro(const xmlError* e) {
  if (!e) return QStringLiteral("documento XML inválido");
  QString detalhe;
  switch (e->code) {
    case XML_ERR_DOCUMENT_EMPTY: detalhe = QStringLiteral("o documento está vazio"); break;
    case XML_ERR_ENTITY_LOOP: detalhe = QStringLiteral("referência circular de entidades"); break;
    case XML_ERR_INTERNAL_ERROR:
    case XML_ERR_NO_MEMORY: detalhe = QStringLiteral("o documento é grande ou aninhado demais"); break;
    default: detalhe = TextoDe(reinterpret_cast<const xmlChar*>(e->message)).trimmed();
  }
  // e->line is the line in the text passed to Carregar.
  return QStringLiteral("XML mal formado na linha %1: %2").arg(e->line).arg(detalhe);
}

}  // namespace

TXmlNo TXmlNo::Filho(const char* nome) const {
  if (!FNo) return {};
  const char* uri = NamespacePadrao(FNo);
  for (xmlNode* c = FNo->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && NomeConfere(c, nome) && std::strcmp(UriDe(c->ns), uri) == 0) return TXmlNo(c);
  return {};
}

TXmlNo TXmlNo::FilhoLocal(const char* nome) const {
  if (!FNo) return {};
  for (xmlNode* c = FNo->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), nome) == 0)
      return TXmlNo(c);
  return {};
}

std::vector<TXmlNo> TXmlNo::Filhos() const {
  std::vector<TXmlNo> r;
  if (FNo)
    for (xmlNode* c = FNo->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) r.emplace_back(c);
  return r;
}

TXmlNo TXmlNo::Caminho(const char* caminho) const {
  TXmlNo no = *this;
  std::string parte;
  for (const char* p = caminho;; ++p) {
    if (*p == '/' || *p == '\0') {
      // Each segment goes through Filho, so "a/b/c" makes three look-ups; once one step finds
      // nothing, the later ones stay empty.
      no = no.Filho(parte.c_str());
      parte.clear();
      if (*p == '\0') break;
    } else {
      parte += *p;
    }
  }
  return no;
}

TXmlNo TXmlNo::PrimeiroFilho() const {
  if (!FNo) return {};
  for (xmlNode* c = FNo->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return TXmlNo(c);
  return {};
}

QString TXmlNo::NomeLocal() const { return FNo ? TextoDe(FNo->name) : QString(); }

QString TXmlNo::Texto() const {
  if (!FNo) return {};
  QByteArray bytes;
  // Entity references are left out on purpose: expanding them is what entity
  // bombs rely on.
  for (xmlNode* c = FNo->children; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      bytes += reinterpret_cast<const char*>(c->content);
  return QString::fromUtf8(bytes);
}

QString TXmlNo::Atributo(const char* nome) const {
  if (!FNo) return {};
  for (xmlAttr* a = FNo->properties; a; a = a->next) {
    // The first attribute with that name wins, whatever its namespace.
    if (std::strcmp(reinterpret_cast<const char*>(a->name), nome) != 0) continue;
    QByteArray bytes;
    for (xmlNode* c = a->children; c; c = c->next)
      if (c->type == XML_TEXT_NODE && c->content) bytes += reinterpret_cast<const char*>(c->content);
    return QString::fromUtf8(bytes);
  }
  return {};
}

TXmlDocumento::TXmlDocumento() = default;
TXmlDocumento::~TXmlDocumento() { Limpar(); }

void TXmlDocumento::Limpar() {
  if (FDoc) xmlFreeDoc(FDoc);
  FDoc = nullptr;
}

void TXmlDocumento::Carregar(const QString& texto) {
  // The old document is freed first, so a failed parse leaves the object with no document.
  Limpar();
  const QByteArray utf8 = texto.toUtf8();
  xmlParserCtxtPtr ctx = xmlNewParserCtxt();
  if (!ctx) throw std::runtime_error("Memória insuficiente para ler o documento XML.");
  // The text is already decoded: the declared encoding must not re-decode it.
  // No network, no DTD loading, no entity substitution; libxml2 keeps its
  // default size and depth limits (no XML_PARSE_HUGE).
  const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
  // The encoding is forced to UTF-8 because the bytes come from QString::toUtf8, whatever the
  // document declares.
  FDoc = xmlCtxtReadMemory(ctx, utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8", opcoes);
  // A document can be returned while the context still marks the input as not well-formed; both
  // cases are refused.
  if (!FDoc || !ctx->wellFormed) {
    // The message is built before the context is freed, because the error belongs to the context.
    const QString msg = MensagemErro(xmlCtxtGetLastError(ctx));
    Limpar();
    xmlFreeParserCtxt(ctx);
    throw std::runtime_error(msg.toStdString());
  }
  xmlFreeParserCtxt(ctx);
}

TXmlNo TXmlDocumento::Raiz() const { return FDoc ? TXmlNo(xmlDocGetRootElement(FDoc)) : TXmlNo(); }

}  // namespace quarvo
