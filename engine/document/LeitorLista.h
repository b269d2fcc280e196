#pragma once
// An owning list of reply records: New (or Add) appends a fresh item and
// returns it; references stay valid while the item lives.
#include <cstddef>
#include <memory>
#include <vector>

namespace zelt {

template <class T>
class TListaItens {
 public:
  T& New() { return *FItens.emplace_back(std::make_unique<T>()); }
  T& Add() { return New(); }
  std::size_t Count() const { return FItens.size(); }
  T& Items(std::size_t i) { return *FItens.at(i); }
  const T& Items(std::size_t i) const { return *FItens.at(i); }
  T& operator[](std::size_t i) { return Items(i); }
  const T& operator[](std::size_t i) const { return Items(i); }
  void Delete(std::size_t i) { FItens.erase(FItens.begin() + static_cast<std::ptrdiff_t>(i)); }
  void Clear() { FItens.clear(); }

 private:
  std::vector<std::unique_ptr<T>> FItens;
};

}  // namespace zelt
