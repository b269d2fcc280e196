/*
 * Keeps the note search results together with a per-row mark held in FSelec, parallel to the rows,
 * and a running count FQtdeSelec capped at kMaxNotasLote. The base model's hooks keep FSelec in
 * step with the rows: Abrir clears it, Acrescentada appends to it, Removida erases from it and
 * Permutado reorders it after a sort. The SELEC column reads and writes the mark through data,
 * setData and flags. IdsSelecionados collects the IDs of the marked notes.
 */
#include "TNotasModel.h"

#include <QColor>

#include "Exibicao.h"

namespace quarvo {

// Formats the date to the minute: day, month, four-digit year, hours and minutes.
QString TextoEnvioSemResposta(const QDateTime& envio) {
  return QStringLiteral("Envio sem resposta em ") + envio.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

ELimiteNotas::ELimiteNotas() : std::runtime_error("A quantidade máxima de Notas por Lote é 50.") {}

namespace {

QVariant Data(const QDateTime& dt) { return dt.isNull() ? QVariant() : QVariant(dt); }
// Money's stored value is the text that c.Format(2) produces, not a double.
QVariant Valor(zelt::Currency c) { return QString::fromStdString(c.Format(2)); }

}  // namespace

TNotasModel::TNotasModel(std::function<QString(const QString&)> descSituacao, QObject* parent)
    : TTabelaModel(parent) {
  using C = TColuna;
  // Same pointer-to-member getter as in the other models: texto(&TNota::ChaveNfe) yields
  // n.ChaveNfe.
  auto texto = [](QString TNota::*campo) { return [campo](const TNota& n) -> QVariant { return n.*campo; }; };
  FColunas = {
      C{"ID", "", 0, [](const TNota& n) -> QVariant { return n.Id; }, {}},
      C{"CHAVE_NFE", "Chave NFe", 44, texto(&TNota::ChaveNfe), {}},
      C{"DATA_EMISSAO", "Dt. Emissão", 0, [](const TNota& n) { return Data(n.DataEmissao); },
        [](const TNota& n) { return TextoData(n.DataEmissao); }},
      C{"EMITENTE_CNPJ_CPF", "CNPJ/CPF Emitente", 0, texto(&TNota::EmitenteCnpjCpf), {}},
      C{"VALOR_NOTA", "Valor NF", 0, [](const TNota& n) { return Valor(n.ValorNota); },
        [](const TNota& n) { return TextoValor(n.ValorNota); }},
      C{"IMPORTADO_EM", "Importado em", 0, [](const TNota& n) { return Data(n.ImportadoEm); },
        [](const TNota& n) { return TextoData(n.ImportadoEm); }},
      C{"DEST_CNPJ_CPF", "CNPJ/CPF Dest.", 0, texto(&TNota::DestCnpjCpf), {}},
      C{"DEST_INSC_ESTADUAL", "Insc. Est. Dest.", 0, texto(&TNota::DestInscEstadual), {}},
      C{"DEST_NOME", "Nome Destinatário", 40, texto(&TNota::DestNome), {}},
      C{"DEST_COD_MUNIC", "Cód. Município Dest.", 0, texto(&TNota::DestCodMunic), {}},
      C{"VALOR_ICMS_UF_DEST", "Vr. ICMS UF Dest.", 0, [](const TNota& n) { return Valor(n.ValorIcmsUfDest); },
        [](const TNota& n) { return TextoValor(n.ValorIcmsUfDest); }},
      C{"VALOR_FCP", "Valor FCP", 0, [](const TNota& n) { return Valor(n.ValorFcp); },
        [](const TNota& n) { return TextoValor(n.ValorFcp); }},
      C{"ID_NOTAS_TIPO", "", 0, [](const TNota& n) -> QVariant { return n.IdNotasTipo; }, {}},
      C{"ID_EMITENTE", "", 0, [](const TNota& n) -> QVariant { return n.IdEmitente; }, {}},
      C{"NUMERO_NF", "Número NF", 0, texto(&TNota::NumeroNf), {}},
      C{"SERIE_NF", "Série NF", 0, texto(&TNota::SerieNf), {}},
      C{"DEST_UF", "UF Dest.", 0, texto(&TNota::DestUf), {}},
      C{"SITUACAO_GUIA", "Sit. Guia", 0, texto(&TNota::SituacaoGuia),
        [descSituacao](const TNota& n) { return descSituacao(n.SituacaoGuia); }},
      C{"ID_LOTE",
        "Id. Lote",
        6,
        [](const TNota& n) { return n.IdLote ? QVariant(*n.IdLote) : QVariant(); },
        {}},
      C{"DEST_ENDERECO", "", 0, texto(&TNota::DestEndereco), {}},
      C{"SELEC", " ", 3, {}, [](const TNota&) { return QString(); }},
  };
  // SELEC is the last entry, so its index is the column count minus one. data, setData, flags and
  // ChaveOrdem find the mark column through this field.
  FColunaSelec = int(FColunas.size()) - 1;
  // The mark lives beside the row; the sort key of SELEC is read from it.
  FColunas.back().Valor = [](const TNota&) { return QVariant(); };
}

void TNotasModel::Abrir(std::vector<TNota> linhas) {
  // FSelec is sized before the base reset, so views that re-read during endResetModel find a mark
  // for every new row.
  FSelec.assign(linhas.size(), 0);
  FQtdeSelec = 0;
  TTabelaModel::Abrir(std::move(linhas));
}

void TNotasModel::SetSelec(int linha, bool marcado) {
  // at() throws std::out_of_range for a row outside the list.
  char& atual = FSelec.at(linha);
  // Setting the mark a row already has returns before the limit check. Re-marking a marked row at
  // 50 therefore never throws, and unmarking never reaches the check.
  if ((atual != 0) == marcado) return;
  // With 49 marked, marking one more gives 50 and succeeds. With 50 marked, marking another throws
  // here before anything changes.
  if (marcado && FQtdeSelec >= kMaxNotasLote) throw ELimiteNotas();
  atual = marcado ? 1 : 0;
  FQtdeSelec += marcado ? 1 : -1;
  const QModelIndex idx = index(linha, FColunaSelec);
  // Only the mark cell is announced, for the two roles the SELEC column answers.
  emit dataChanged(idx, idx, {Qt::CheckStateRole, Qt::EditRole});
}

QVariant TNotasModel::data(const QModelIndex& idx, int role) const {
  // The mark is answered here because the SELEC column's value getter returns null.
  if (idx.isValid() && idx.column() == FColunaSelec && idx.row() < rowCount()) {
    if (role == Qt::CheckStateRole) return Selec(idx.row()) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::EditRole) return Selec(idx.row());
  }
  // A note an earlier lot may have taken to the portal stands out, with when it was sent.
  if (idx.isValid() && idx.row() < rowCount() && (role == Qt::BackgroundRole || role == Qt::ToolTipRole)) {
    // Background and tooltip apply to every column of such a row. A null EnvioSemResposta falls
    // through to the base, which returns nothing for these roles.
    const QDateTime& envio = Linha(idx.row()).EnvioSemResposta;
    if (!envio.isNull()) {
      if (role == Qt::BackgroundRole) return QColor(255, 196, 140);
      return TextoEnvioSemResposta(envio);
    }
  }
  return TTabelaModel::data(idx, role);
}

bool TNotasModel::setData(const QModelIndex& idx, const QVariant& valor, int role) {
  // Only SELEC cells of existing rows are edited here; anything else is refused.
  if (!idx.isValid() || idx.column() != FColunaSelec || idx.row() >= rowCount()) return false;
  if (role != Qt::CheckStateRole && role != Qt::EditRole) return false;
  // A check state counts only Qt::Checked as marked, so a partial check unmarks. EditRole reads
  // the value as a bool.
  const bool marcado =
      role == Qt::CheckStateRole ? valor.value<Qt::CheckState>() == Qt::Checked : valor.toBool();
  try {
    SetSelec(idx.row(), marcado);
    return true;
  } catch (const ELimiteNotas&) {
    // A refused 51st mark reaches the view as false instead of as an exception.
    return false;
  }
}

Qt::ItemFlags TNotasModel::flags(const QModelIndex& idx) const {
  Qt::ItemFlags f = TTabelaModel::flags(idx);
  // Adds the user-checkable flag to SELEC so the view draws and toggles its check box.
  if (idx.isValid() && idx.column() == FColunaSelec) f |= Qt::ItemIsUserCheckable;
  return f;
}

void TNotasModel::Removida(int linha) {
  // Remover calls this after the row has left FLinhas and before endRemoveRows. The count drops
  // when the removed row was marked, and FSelec shifts the same way the rows did.
  if (FSelec.at(linha)) --FQtdeSelec;
  FSelec.erase(FSelec.begin() + linha);
}

void TNotasModel::Permutado(const std::vector<int>& ordem) {
  std::vector<char> novo;
  novo.reserve(ordem.size());
  // ordem[k] is the old index of the row now at position k. For example, ordem {2,0,1} puts the
  // old mark 2 first, matching how Ordenar rebuilt FLinhas.
  for (int i : ordem) novo.push_back(FSelec[i]);
  FSelec = std::move(novo);
}

std::vector<int> TNotasModel::IdsSelecionados() const {
  // Walks the rows in their current order, so a sort changes the order of the returned IDs.
  std::vector<int> ids;
  for (int i = 0; i < rowCount(); ++i)
    if (Selec(i)) ids.push_back(Linha(i).Id);
  return ids;
}

}  // namespace quarvo
