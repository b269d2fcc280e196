#pragma once
// The lot workflow's view of the data module.
#include "DadosLote.h"
#include "NotaGuia.h"

namespace quarvo {

class TdmPrinc;
struct TNota;

class TDadosLoteDm : public IDadosLote {
 public:
  explicit TDadosLoteDm(TdmPrinc& dm) : FDm(dm) {}

  QString CodReceitaEnvLote() const override;
  bool ValidarLote() const override;
  QString getCodAmbiente() const override;
  QString getInscEstadualEmitenteUf(int idEmitente, const QString& uf) override;
  int getCodProdutoEmitenteUf(int idEmitente, const QString& uf) override;
  int getCodDetReceitaEmitenteUf(int idEmitente, const QString& uf) override;
  int getCodCampoExtra(const QString& uf, const QString& nomeCampo, int idxAmbiente) const override;
  void GravarLog(const QString& msg) override;
  int GravarLoteEnvio(QDateTime& dataLote, const QString& ambiente, const QString& codStatus,
                      const QString& numRecibo) override;
  void GravarLoteRet(int id, const QString& codRetorno, const QString& xmlRet) override;
  int GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                        const QString& sitGuia, int idLote, const QString& docEmitente) override;
  std::optional<QString> XmlRetLote(int id) override;
  std::optional<TLoteAtual> LocalizarLote(int id) override;
  QString getDescSituacaoGuia(const QString& cod) const override;

  // The marked notes of the open list, in list order.
  std::vector<TNotaGuia> NotasSelecionadas() const;
  // The current row of the lot list; empty when the list is empty.
  std::optional<TLoteAtual> LoteAtual() const;

 private:
  TdmPrinc& FDm;
};

TNotaGuia NotaGuia(const TNota& nota);

}  // namespace quarvo
