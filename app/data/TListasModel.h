#pragma once
// The issuer list (fdEmitente), the registrations per UF (fdEmitenteUf) and
// the lot list (fdLoteEnvio), with the labels and display texts of their grids.
#include "TTabelaModel.h"
#include "TdmPrincTipos.h"

namespace quarvo {

class TEmitenteModel : public TTabelaModel<TEmitente> {
 public:
  explicit TEmitenteModel(QObject* parent = nullptr);
  // The issuer with that ID or that CNPJ/CPF (exact); it becomes current.
  std::optional<int> LocalizarId(int id) {
    return Localizar([id](const TEmitente& e) { return e.Id == id; });
  }
  std::optional<int> LocalizarCnpjCpf(const QString& cnpjCpf) {
    return Localizar([&](const TEmitente& e) { return e.CnpjCpf == cnpjCpf; });
  }
};

class TEmitenteUfModel : public TTabelaModel<TEmitenteUf> {
 public:
  // ID_EMITENTE shows the issuer's name found in `emitentes`.
  explicit TEmitenteUfModel(const TEmitenteModel& emitentes, QObject* parent = nullptr);
  std::optional<int> Localizar(int idEmitente, const QString& uf) {
    return TTabelaModel::Localizar(
        [&](const TEmitenteUf& e) { return e.IdEmitente == idEmitente && e.Uf == uf; });
  }
};

class TLoteEnvioModel : public TTabelaModel<TLoteEnvio> {
 public:
  explicit TLoteEnvioModel(QObject* parent = nullptr);
  static QString TextoAmbiente(const QString& ambiente);  // "Produção", "Homologação" or as stored
  static QString TextoStatus(int status);                 // "Lote enviado", "Lote processado" or the number
};

}  // namespace quarvo
