#pragma once
// TGuiasRetorno: the guides the service returned after processing a lot,
// loaded from a stored lot result (XML form of layout 2.00 or text form of
// layout 1.00) for printing.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "GNRERetorno.h"
#include "GuiasOwner.h"

namespace zelt {

class TGuiasRetorno;

class GuiaRetorno {
 public:
  explicit GuiaRetorno(TGuiasRetorno& AOwner) : FOwner(&AOwner) {}

  TGNRERetorno& GNRE() { return FGNRE; }
  const TGNRERetorno& GNRE() const { return FGNRE; }
  bool Confirmada = false;
  std::string Msg;
  std::string Alertas;
  std::string NomeArq;

  // This guide through the printer; a plain error without one.
  void Imprimir();
  void ImprimirPDF();

 private:
  TGuiasRetorno* FOwner;
  TGNRERetorno FGNRE;
};

class TGuiasRetorno {
 public:
  // The owner must be the engine component: a null owner raises the plain
  // error "AOwner deve ser do tipo TGNRE.".
  explicit TGuiasRetorno(IGuiasOwner* AOwner);
  TGuiasRetorno(const TGuiasRetorno&) = delete;
  TGuiasRetorno& operator=(const TGuiasRetorno&) = delete;

  GuiaRetorno& Add();
  GuiaRetorno& Insert(std::size_t Index);  // Index beyond the end appends
  GuiaRetorno& Items(std::size_t i) { return *FItens.at(i); }
  const GuiaRetorno& Items(std::size_t i) const { return *FItens.at(i); }
  GuiaRetorno& operator[](std::size_t i) { return Items(i); }
  std::size_t Count() const { return FItens.size(); }
  void Delete(std::size_t i);
  void Clear() { FItens.clear(); }

  // Appends the guides of a lot-result text: the XML loader when it holds
  // guia versao="2.00">, the text-form loader otherwise. Conversion errors
  // reach the caller; guides appended before them stay.
  bool LoadFromString(const std::string& Arquivo);
  // The same on the file's bytes.
  bool LoadFromFile(const std::string& CaminhoArquivo);

  // All returned guides through the printer; a plain error without one.
  void Imprimir();
  void ImprimirPDF();

  // Text form: the last header record read. Each guide of the same text also
  // carries it in GNRE().InfoCabec (the printed guide shows its environment).
  const TInfoCabec& InfoCabec() const { return FInfoCabec; }

  IGuiasOwner& ZeltGNRE() const { return *FZeltGNRE; }

 private:
  bool LerXML(const std::string& texto);
  bool LerTXT(const std::string& texto);

  IGuiasOwner* FZeltGNRE;
  std::vector<std::unique_ptr<GuiaRetorno>> FItens;
  TInfoCabec FInfoCabec;
};

}  // namespace zelt
