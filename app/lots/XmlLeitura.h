#pragma once
// Minimal read-only XML access for stored service replies, over libxml2 with
// network access and entity expansion off. Elements are found by local name.
#include <QString>
#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace quarvo::xml {

class TNo {
 public:
  TNo() = default;
  explicit TNo(_xmlNode* no) : FNo(no) {}
  bool Existe() const { return FNo != nullptr; }
  // First child element with that local name; an empty node when none.
  TNo Filho(const char* nome) const;
  std::vector<TNo> Filhos() const;  // child elements in document order
  QString Nome() const;             // local name
  QString Texto() const;            // text content, empty for an empty node

 private:
  _xmlNode* FNo = nullptr;
};

class TDocumento {
 public:
  // Throws std::runtime_error (Portuguese message) when `texto` is not XML.
  explicit TDocumento(const QString& texto);
  ~TDocumento();
  TDocumento(const TDocumento&) = delete;
  TDocumento& operator=(const TDocumento&) = delete;
  TNo Raiz() const;

 private:
  _xmlDoc* FDoc = nullptr;
};

}  // namespace quarvo::xml
