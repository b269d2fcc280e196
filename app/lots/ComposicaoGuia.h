#pragma once
// Composition of one GNRE guide per note: the values and the per-UF rules
// (document of origin, extra fields, issuer block) fixed by destination UF
// and environment.
#include <QString>
#include <vector>

#include "DadosEmitente.h"
#include "NotaGuia.h"

namespace zelt {
class TGNRE;
}

namespace quarvo {

// What composition reads besides the note and the issuer: parameters and
// the per-UF look-ups of the data module. Read afresh at every use.
class IDadosComposicao {
 public:
  virtual ~IDadosComposicao() = default;
  // The revenue code setting as stored ("100102" when not set).
  virtual QString CodReceitaEnvLote() const = 0;
  virtual QString getCodAmbiente() const = 0;  // "1" production, "2" homologation
  virtual QString getInscEstadualEmitenteUf(int idEmitente, const QString& uf) = 0;  // empty when none
  virtual int getCodProdutoEmitenteUf(int idEmitente, const QString& uf) = 0;       // 0 when none
  virtual int getCodDetReceitaEmitenteUf(int idEmitente, const QString& uf) = 0;    // 0 when none
  virtual int getCodCampoExtra(const QString& uf, const QString& nomeCampo, int idxAmbiente) const = 0;
};

struct TCamposExtras {
  int Codigo = 0;
  QString Tipo;
  QString Valor;
};

class TComposicaoGuia {
 public:
  TComposicaoGuia(IDadosComposicao& dados, TDadosEmitente& emitente) : FDados(dados), FDadosEmitente(emitente) {}

  // Fills `guia` (a new guide of the engine's list) from `nota`, the issuer
  // and the rules of its destination UF. Checks nothing and shows nothing;
  // the copies take the form the layout requires (CEP and phone digits
  // only, texts cut to their maximum lengths). Sets the issuer's InscUfDest.
  void AdicionarGuiaLote(const TNotaGuia& nota, zelt::TGNRE& guia);

  // PARAM Geral/CodReceitaEnvLote (default 100102): its leading digits, 0 when none.
  int getCodReceitaEnvLote() const;
  // 0 for 11 characters once trimmed (a CPF), 1 otherwise.
  static int getTipoIdentificacao(const QString& texto);
  // Type of the document of origin by destination UF.
  int getTipoDocOrigem(const QString& uf) const;
  // The code under which the UF expects the access key in the current environment.
  int getCodCampoChaveNFe(const QString& uf) const;
  // The extra fields the destination UF asks for, in order.
  std::vector<TCamposExtras> MontarCamposExtras(const QString& uf, const TNotaGuia& nota) const;
  // The access key or the note number, by UF and environment.
  QString getDocOrigem(const QString& uf, const TNotaGuia& nota) const;
  // Number zero-filled to 8 followed by the series' digits zero-filled to 2.
  static QString IdentificadorGuia(const QString& numeroNf, const QString& serieNf);

 private:
  bool Homologacao() const { return FDados.getCodAmbiente() == QLatin1String("2"); }

  IDadosComposicao& FDados;
  TDadosEmitente& FDadosEmitente;
};

}  // namespace quarvo
