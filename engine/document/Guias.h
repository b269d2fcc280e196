#pragma once
// TGuias: the guides of the lot being prepared. Each Guia owns its TGNRE, the
// writer and the reader bound to it; on sending, every guide is generated,
// named, saved when configured and prepared for the service.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "GNRE.h"
#include "GNRER.h"
#include "GNREW.h"
#include "GuiasOwner.h"

namespace zelt {

class TGuias;

class Guia {
 public:
  explicit Guia(TGuias& AOwner);
  Guia(const Guia&) = delete;
  Guia& operator=(const Guia&) = delete;

  TGNRE& GNRE() { return FGNRE; }
  const TGNRE& GNRE() const { return FGNRE; }

  // Full name under which the XML was or will be saved; empty until set.
  const std::string& NomeArq() const { return FNomeArq; }
  void SetNomeArq(const std::string& AValue) { FNomeArq = AValue; }
  // The document as last generated. Setting it keeps XMLAssinado only when
  // the text carries a signature ("<signature", any case).
  const std::string& XMLOriginal() const { return FXMLOriginal; }
  void SetXMLOriginal(const std::string& AValue);
  // Reading gives XMLOriginal; setting reads the document into GNRE.
  const std::string& XML() const { return FXMLOriginal; }
  void SetXML(const std::string& AValue);
  // The document prepared for sending (UTF-8, with its declaration);
  // reading it while empty runs Assinar first.
  const std::string& XMLAssinado();
  // The writer's alerts of the last generation, each line ended by CR LF.
  const std::string& Alertas() const { return FAlertas; }
  bool Confirmada() const { return true; }
  bool Processada() const { return true; }
  std::string Msg() const { return {}; }
  // The digits of GNRE.c42_identificadorGuia.
  std::string NumID() const;

  // Generates the guide document with the configured writer options, saves it
  // when Arquivos.Salvar is on, and returns XMLOriginal.
  std::string GerarXML();
  // Certificate CNPJ check, generation, UTF-8 declaration; saves the result
  // when Salvar is on and SalvarApenasGNREProcessadas is off.
  void Assinar();
  // Ask the printer for all returned guides; EZeltGNREException without one.
  void Imprimir();
  void ImprimirPDF();
  // Generates when XMLOriginal is empty, sets NomeArq to the full name (empty
  // arguments: the computed name and folder) and saves XMLOriginal there.
  bool GravarXML(const std::string& NomeArquivo = "", const std::string& PathArquivo = "");

  // NumID + "-gnre.xml"; EZeltGNREException "ID Inválido. Impossível Salvar
  // XML" when NumID is empty.
  std::string CalcularNomeArquivo() const;
  // The configured GNRE folder for the issuer and the date (due date with
  // EmissaoPathGNRE, now otherwise), trimmed, with a final separator.
  std::string CalcularPathArquivo() const;
  // Folder + name; given parts replace the computed ones.
  std::string CalcularNomeArquivoCompleto(const std::string& NomeArquivo = "",
                                          const std::string& PathArquivo = "") const;

 private:
  void Salvar(const std::string& conteudo);

  TGuias& FOwner;
  TGNRE FGNRE;
  TGNREW FGNREW;
  TGNRER FGNRER;
  std::string FNomeArq;
  std::string FXMLOriginal;
  std::string FXMLAssinado;
  std::string FAlertas;
};

class TGuias {
 public:
  // The owner must be the engine component: a null owner raises
  // EZeltGNREException "AOwner deve ser do tipo TZeltGNRE".
  explicit TGuias(IGuiasOwner* AOwner);
  TGuias(const TGuias&) = delete;
  TGuias& operator=(const TGuias&) = delete;

  Guia& Add();
  Guia& Insert(std::size_t Index);  // Index beyond the end appends
  Guia& Items(std::size_t i) { return *FItens.at(i); }
  const Guia& Items(std::size_t i) const { return *FItens.at(i); }
  Guia& operator[](std::size_t i) { return Items(i); }
  std::size_t Count() const { return FItens.size(); }
  void Delete(std::size_t i);
  void Clear() { FItens.clear(); }

  // GerarXML (Assinar) on every guide, in order.
  void GerarGNRE();
  void Assinar();
  // All guides through the printer; EZeltGNREException without one.
  void Imprimir();
  void ImprimirPDF();

  IGuiasOwner& ZeltGNRE() const { return *FZeltGNRE; }

 private:
  IGuiasOwner* FZeltGNRE;
  std::vector<std::unique_ptr<Guia>> FItens;
};

// Unless its first 50 characters declare UTF-8 ("encoding" and later "utf-8",
// any case), the text is preceded by <?xml version="1.0" encoding="UTF-8"?>.
// Engine text is UTF-8 already, so nothing else changes.
std::string ConverterParaUtf8Declarado(const std::string& texto);
bool DeclaraUtf8(const std::string& texto);

}  // namespace zelt
