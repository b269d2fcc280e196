/*
 * Gives TCampoExtraCollection deep copies, cloning each pointed-to item so the two collections
 * never share items.
 */
#include "GNRE.h"

namespace zelt {

TCampoExtraCollection::TCampoExtraCollection(const TCampoExtraCollection& o) { *this = o; }

TCampoExtraCollection& TCampoExtraCollection::operator=(const TCampoExtraCollection& o) {
  if (this == &o) return *this;
  // Copies are built in a separate vector and swapped in, so a throw while copying leaves this
  // list unchanged.
  std::vector<std::unique_ptr<TCampoExtra>> copia;
  copia.reserve(o.itens_.size());
  for (const auto& item : o.itens_) copia.push_back(std::make_unique<TCampoExtra>(*item));
  itens_ = std::move(copia);
  return *this;
}

TCampoExtra& TCampoExtraCollection::New() {
  itens_.push_back(std::make_unique<TCampoExtra>());
  return *itens_.back();
}

void TCampoExtraCollection::Delete(std::size_t i) {
  if (i < itens_.size()) itens_.erase(itens_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace zelt
