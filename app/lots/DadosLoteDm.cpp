/*
 * Adapts the data module to the lot workflow's interface. Each override forwards to one part of
 * TdmPrinc (parameters, issuers, lots, notes, or the module itself) and adds no logic of its own.
 * The two extra readers turn rows of the open note list and lot list into plain records.
 * XmlRetLote opens the lot's result row before reading it, so it changes what the lots part has
 * open.
 */
#include "DadosLoteDm.h"

#include "data/Parametros.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"

namespace quarvo {
namespace {

// Copies the four lot-list fields the actions use, so callers never hold a reference into the
// model's rows.
TLoteAtual Atual(const TLoteEnvio& l) { return {l.Id, l.NumRecibo, l.Data, l.CodEnvio}; }

}  // namespace

// Copies only the note fields that guide composition reads. The guide keeps no link to the note
// row.
TNotaGuia NotaGuia(const TNota& n) {
  TNotaGuia g;
  g.DestUf = n.DestUf;
  g.ValorIcmsUfDest = n.ValorIcmsUfDest;
  g.ValorFcp = n.ValorFcp;
  g.DestCnpjCpf = n.DestCnpjCpf;
  g.DestInscEstadual = n.DestInscEstadual;
  g.DestNome = n.DestNome;
  g.DestCodMunic = n.DestCodMunic;
  g.DataEmissao = n.DataEmissao;
  g.ChaveNfe = n.ChaveNfe;
  g.NumeroNf = n.NumeroNf;
  g.SerieNf = n.SerieNf;
  return g;
}

QString TDadosLoteDm::CodReceitaEnvLote() const { return FDm.Parametros().Geral().CodReceitaEnvLote; }
bool TDadosLoteDm::ValidarLote() const { return FDm.Parametros().Geral().ValidarLote; }
QString TDadosLoteDm::getCodAmbiente() const { return FDm.Parametros().CodAmbiente(); }
QString TDadosLoteDm::getInscEstadualEmitenteUf(int id, const QString& uf) {
  return FDm.Emitentes().getInscEstadualEmitenteUf(id, uf);
}
int TDadosLoteDm::getCodProdutoEmitenteUf(int id, const QString& uf) {
  return FDm.Emitentes().getCodProdutoEmitenteUf(id, uf);
}
int TDadosLoteDm::getCodDetReceitaEmitenteUf(int id, const QString& uf) {
  return FDm.Emitentes().getCodDetReceitaEmitenteUf(id, uf);
}
int TDadosLoteDm::getCodCampoExtra(const QString& uf, const QString& campo, int idx) const {
  return FDm.getCodCampoExtra(uf, campo, idx);
}
void TDadosLoteDm::GravarLog(const QString& msg) { FDm.GravarLog(msg); }
int TDadosLoteDm::GravarLoteEnvio(QDateTime& data, const QString& amb, const QString& cod, const QString& recibo) {
  return FDm.Lotes().GravarLoteEnvio(data, amb, cod, recibo);
}
void TDadosLoteDm::GravarLoteRet(int id, const QString& codRetorno, const QString& xmlRet) {
  // Passes two empty strings for the last two parameters of the lots part's GravarLoteRet.
  FDm.Lotes().GravarLoteRet(id, codRetorno, xmlRet, QString(), QString());
}
int TDadosLoteDm::GravarStatusNotas(const QString& num, const QString& ser, const QString& uf,
                                    const QString& sit, int idLote, const QString& docEmitente) {
  return FDm.Notas().GravarStatusNotas(num, ser, uf, sit, idLote, docEmitente);
}
std::optional<QString> TDadosLoteDm::XmlRetLote(int id) {
  FDm.Lotes().AbrirLoteEnvioRet(id);
  // The lots part exposes no result row when opening found none; that case becomes an empty
  // optional instead of an empty text.
  if (!FDm.Lotes().LoteRet()) return std::nullopt;
  return FDm.Lotes().LoteRet()->XmlRet;
}
std::optional<TLoteAtual> TDadosLoteDm::LocalizarLote(int id) {
  TLoteEnvioModel& lotes = *FDm.Lotes().Lista();
  // Searches the lot list as it is now loaded, so a lot outside the list gives an empty optional
  // even when it exists in the database.
  const auto linha = lotes.Localizar([id](const TLoteEnvio& l) { return l.Id == id; });
  if (!linha) return std::nullopt;
  return Atual(lotes.Linha(*linha));
}
QString TDadosLoteDm::getDescSituacaoGuia(const QString& cod) const { return FDm.getDescSituacaoGuia(cod); }

std::vector<TNotaGuia> TDadosLoteDm::NotasSelecionadas() const {
  std::vector<TNotaGuia> r;
  const TNotasModel& notas = *FDm.Notas().Lista();
  // Walks every row in list order and keeps only the marked ones. No marks, or an empty list,
  // gives an empty vector.
  for (int i = 0; i < notas.rowCount(); ++i)
    if (notas.Selec(i)) r.push_back(NotaGuia(notas.Linha(i)));
  return r;
}

std::optional<TLoteAtual> TDadosLoteDm::LoteAtual() const {
  const TLoteEnvioModel& lotes = *FDm.Lotes().Lista();
  // A current index of -1 or one past the last row both give an empty optional, so no row is read
  // from an empty list.
  if (lotes.Atual() < 0 || lotes.Atual() >= lotes.rowCount()) return std::nullopt;
  return Atual(lotes.Linha(lotes.Atual()));
}

}  // namespace quarvo
