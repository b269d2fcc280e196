#pragma once
// The application's one libxml2 wrapper: a read-only XML document with child
// look-up by name. Network access, DTD loading and entity expansion are off:
// entity references stay unexpanded nodes and element texts are taken from
// text nodes only, so entity bombs cost nothing.
#include <QString>
#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace quarvo {

// A handle on one element of a TXmlDocumento; empty when a look-up found
// nothing. Looking up under an empty element gives an empty element again,
// so chains like no.Filho("a").Filho("b").Texto() never fail.
class TXmlNo {
 public:
  TXmlNo() = default;
  explicit TXmlNo(_xmlNode* no) : FNo(no) {}

  bool Existe() const { return FNo != nullptr; }
  // First child element called `nome` (qualified or local name) that sits in
  // this element's default namespace.
  TXmlNo Filho(const char* nome) const;
  // First child element with that local name, in any namespace.
  TXmlNo FilhoLocal(const char* nome) const;
  // Child elements in document order.
  std::vector<TXmlNo> Filhos() const;
  // Follows a path of child names separated by "/".
  TXmlNo Caminho(const char* caminho) const;
  // First child element, whatever its name.
  TXmlNo PrimeiroFilho() const;
  QString NomeLocal() const;
  // The element's own text (its direct text and CDATA children).
  QString Texto() const;
  QString Atributo(const char* nome) const;

 private:
  _xmlNode* FNo = nullptr;
};

class TXmlDocumento {
 public:
  TXmlDocumento();
  ~TXmlDocumento();
  TXmlDocumento(const TXmlDocumento&) = delete;
  TXmlDocumento& operator=(const TXmlDocumento&) = delete;

  // Parses `texto`; throws std::runtime_error with a Portuguese message when
  // it is not well-formed XML. The previous document is dropped first.
  void Carregar(const QString& texto);
  void Limpar();
  bool Ativo() const { return FDoc != nullptr; }
  TXmlNo Raiz() const;

 private:
  _xmlDoc* FDoc = nullptr;
};

}  // namespace quarvo
