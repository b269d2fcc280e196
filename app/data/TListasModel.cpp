/*
 * Builds the column tables of the issuer, per-UF registration and lot grids. Each entry gives the
 * field name, the header label, the width in characters, a getter of the stored value and,
 * optionally, the text the grid shows instead. TTabelaModel reads these entries for every cell and
 * header, so the order of entries here is the column order of the grid.
 */
#include "TListasModel.h"

#include "Exibicao.h"

namespace quarvo {
namespace {

// A null date-time becomes a null QVariant, so the cell is empty instead of holding an invalid
// date.
QVariant Data(const QDateTime& dt) { return dt.isNull() ? QVariant() : QVariant(dt); }
// An empty optional gives a null QVariant; a present one gives its int.
QVariant Opcional(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }

// Turns a pointer to a QString member into a value getter. For example, Texto(&TEmitente::Nome)
// returns a lambda that yields r.Nome for row r.
template <class Row>
auto Texto(QString Row::*campo) {
  return [campo](const Row& r) -> QVariant { return r.*campo; };
}

}  // namespace

TEmitenteModel::TEmitenteModel(QObject* parent) : TTabelaModel(parent) {
  using E = TEmitente;
  // An empty label makes the header fall back to the field name, a width of 0 leaves the column
  // free, and an empty text getter shows the stored value itself.
  FColunas = {
      {"ID", "", 0, [](const E& e) -> QVariant { return e.Id; }, {}},
      {"NOME", "Nome Emitente", 30, Texto(&E::Nome), {}},
      {"CNPJ_CPF", "CNPJ/CPF Emitente", 0, Texto(&E::CnpjCpf), {}},
      {"INSC_ESTADUAL", "Insc. Estadual Emitente", 0, Texto(&E::InscEstadual), {}},
      {"UF", "", 0, Texto(&E::Uf), {}},
      {"DATA_CRIACAO", "", 0, [](const E& e) { return Data(e.DataCriacao); }, {}},
      {"DATA_ALTERACAO", "", 0, [](const E& e) { return Data(e.DataAlteracao); }, {}},
      {"ENDERECO", "Endereço", 0, Texto(&E::Endereco), {}},
      {"COD_MUNIC", "Cód. Município", 0, Texto(&E::CodMunic), {}},
      {"CEP", "", 0, Texto(&E::Cep), {}},
      {"FONE", "Fone", 0, Texto(&E::Fone), {}},
      {"ENDERECO_NUMERO", "", 0, Texto(&E::EnderecoNumero), {}},
      {"BAIRRO", "", 0, Texto(&E::Bairro), {}},
      {"ENDERECO_COMPL", "", 0, Texto(&E::EnderecoCompl), {}},
      {"CIDADE", "", 0, Texto(&E::Cidade), {}},
      {"NOME_CNPJ", "", 0, [](const E& e) -> QVariant { return e.NomeCnpj(); }, {}},
  };
}

TEmitenteUfModel::TEmitenteUfModel(const TEmitenteModel& emitentes, QObject* parent) : TTabelaModel(parent) {
  using E = TEmitenteUf;
  // Only the pointer is captured, so the issuer model must outlive this one. Its current rows are
  // read at each display, so names follow later reloads of the issuer list.
  const TEmitenteModel* lista = &emitentes;
  FColunas = {
      {"ID", "", 0, [](const E& e) -> QVariant { return e.Id; }, {}},
      {"ID_EMITENTE", "Emitente", 0, [](const E& e) -> QVariant { return e.IdEmitente; },
       [lista](const E& e) {
         // Procurar is const and leaves the issuer list's current row where it was, unlike
         // Localizar.
         const auto linha = lista->Procurar([&](const TEmitente& x) { return x.Id == e.IdEmitente; });
         // An issuer that is not loaded shows its ID as text. For example, IdEmitente 7 with no
         // matching row gives "7".
         return linha ? lista->Linha(*linha).Nome : QString::number(e.IdEmitente);
       }},
      {"UF", "", 0, Texto(&E::Uf), {}},
      {"INSC_ESTADUAL", "Insc. Estadual", 0, Texto(&E::InscEstadual), {}},
      {"DATA_CRIACAO", "", 0, [](const E& e) { return Data(e.DataCriacao); }, {}},
      {"DATA_ALTERACAO", "", 0, [](const E& e) { return Data(e.DataAlteracao); }, {}},
      {"COD_PRODUTO", "Cód. Produto", 0, [](const E& e) { return Opcional(e.CodProduto); }, {}},
      {"COD_DET_RECEITA", "Det. Receita", 0, [](const E& e) { return Opcional(e.CodDetReceita); }, {}},
  };
}

TLoteEnvioModel::TLoteEnvioModel(QObject* parent) : TTabelaModel(parent) {
  using L = TLoteEnvio;
  FColunas = {
      {"ID", "", 0, [](const L& l) -> QVariant { return l.Id; }, {}},
      {"DATA", "Data", 14, [](const L& l) { return Data(l.Data); },
       [](const L& l) { return TextoDataHora(l.Data); }},
      {"AMBIENTE", "Ambiente", 0, Texto(&L::Ambiente), [](const L& l) { return TextoAmbiente(l.Ambiente); }},
      {"COD_ENVIO", "Cód. Envio", 0, Texto(&L::CodEnvio), {}},
      {"COD_RETORNO", "Cód. Retorno", 0, Texto(&L::CodRetorno), {}},
      {"NUM_RECIBO", "Num. Recibo", 0, Texto(&L::NumRecibo), {}},
      {"NUM_PROTOCOLO", "", 0, Texto(&L::NumProtocolo), {}},
      {"STATUS", "Status", 0, [](const L& l) -> QVariant { return l.Status; },
       [](const L& l) { return TextoStatus(l.Status); }},
  };
}

QString TLoteEnvioModel::TextoAmbiente(const QString& ambiente) {
  if (ambiente == QLatin1String("1")) return QStringLiteral("Produção");
  if (ambiente == QLatin1String("2")) return QStringLiteral("Homologação");
  // Any other stored value, a blank one included, is returned unchanged.
  return ambiente;
}

QString TLoteEnvioModel::TextoStatus(int status) {
  switch (status) {
    case 0:
      return QStringLiteral("Lote enviado");
    case 1:
      return QStringLiteral("Lote processado");
    // Codes other than 0 and 1 show as their number; for example, status 3 gives "3".
    default:
      return QString::number(status);
  }
}

}  // namespace quarvo
