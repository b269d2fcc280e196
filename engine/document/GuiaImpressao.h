#pragma once
// The guide printer as the engine sees it. The printer component (which needs
// a report engine) implements it; the engine only hands it the job.
namespace zelt {

struct TGNRERetorno;

class IGNREGuiaImpressao {
 public:
  virtual ~IGNREGuiaImpressao() = default;
  // Prints (or previews) one returned guide, or every returned guide of the
  // engine component when guia is null.
  virtual void ImprimirGuia(const TGNRERetorno* guia = nullptr) = 0;
  // The same, written as a PDF file.
  virtual void ImprimirGuiaPDF(const TGNRERetorno* guia = nullptr) = 0;
};

}  // namespace zelt
