/*
 * A flat table model over FLinhas, one TRegArquivo per file. Rows arrive through Adicionar, are
 * replaced by AtualizarLidas once their files are read, and TratarNotasCanceladas then folds
 * cancellation events into their notes; the import records each row's outcome through
 * DefinirSitReg. `data` answers text, check state, alignment, tooltip, colour (CorRole) and sort
 * value (RoleOrdem) per column. Every change emits a reset, an insert or dataChanged, so attached
 * views repaint.
 */
#include "ListaArquivos.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include "data/OrdemValores.h"

namespace quarvo {
namespace {

QString Valor(zelt::Currency c) {
  // "###,###,##0.00" with the locale's separators.
  return QLocale().toString(c.ToDouble(), 'f', 2);
}

QString Data(const QDate& d) { return d.isNull() ? QString() : d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

TListaArquivos::TListaArquivos(QObject* parent) : QAbstractTableModel(parent) {}

// A valid parent means a child of a cell, which a flat table does not have.
int TListaArquivos::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FLinhas.size()); }
int TListaArquivos::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : QtdeColunas; }

TListaArquivos::Cor TListaArquivos::CorLinha(int i) const {
  const TRegArquivo& r = FLinhas.at(i);
  // The order decides ties: a row that is both ignored and cancelled draws as Ignorada, and a
  // cancelled row stays red even after an "I" or "E".
  if (r.Ignorado()) return Cor::Ignorada;
  if (r.Cancelada()) return Cor::Cancelada;
  if (r.SIT_REG == QLatin1String("I") || r.SIT_REG == QLatin1String("E")) return Cor::Importada;
  return Cor::Padrao;
}

QVariant TListaArquivos::data(const QModelIndex& index, int role) const {
  // Guards against indexes from a view that has not yet caught up with a removal.
  if (!index.isValid() || index.row() >= FLinhas.size()) return {};
  const TRegArquivo& r = FLinhas.at(index.row());
  // The colour and the tooltip are answered for every column, before the per-column cases.
  if (role == CorRole) return static_cast<int>(CorLinha(index.row()));
  if (role == Qt::ToolTipRole) return r.Ignorado() ? QVariant(r.MOTIVO_IGNORADO) : QVariant();
  if (index.column() == colSELEC) {
    if (role == Qt::CheckStateRole) return r.SELEC ? Qt::Checked : Qt::Unchecked;
    // The check column has no text; it sorts by its bool mark.
    if (role == RoleOrdem) return r.SELEC;
    return {};
  }
  if (role == RoleOrdem) {
    // Amounts and dates by value; an unread file has none.
    const bool lido = !r.DATA_EMISSAO.isNull();
    switch (index.column()) {
      case colVALOR_NOTA:
        return lido ? QVariant(r.VALOR_NOTA.ToDouble()) : QVariant();
      case colVALOR_ICMS_UF_DEST:
        return lido ? QVariant(r.VALOR_ICMS_UF_DEST.ToDouble()) : QVariant();
      case colVALOR_FCP:
        return lido ? QVariant(r.VALOR_FCP.ToDouble()) : QVariant();
      case colDATA_EMISSAO:
        return lido ? QVariant(r.DATA_EMISSAO) : QVariant();
      default:
        // Any other column sorts by its shown text, through a recursive DisplayRole call.
        return data(index, Qt::DisplayRole);
    }
  }
  if (role == Qt::TextAlignmentRole) {
    switch (index.column()) {
      case colVALOR_NOTA: case colVALOR_ICMS_UF_DEST: case colVALOR_FCP:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      default: return {};
    }
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colDEST_UF: return r.DEST_UF;
    case colSERIE_NF: return r.SERIE_NF;
    case colNUM_NF: return r.NUM_NF;
    // An unread file shows no amounts, as its fields are still empty.
    case colVALOR_NOTA: return r.DATA_EMISSAO.isNull() ? QString() : Valor(r.VALOR_NOTA);
    case colVALOR_ICMS_UF_DEST: return r.DATA_EMISSAO.isNull() ? QString() : Valor(r.VALOR_ICMS_UF_DEST);
    case colVALOR_FCP: return r.DATA_EMISSAO.isNull() ? QString() : Valor(r.VALOR_FCP);
    case colCHAVE_NFE: return r.CHAVE_NFE;
    case colDATA_EMISSAO: return Data(r.DATA_EMISSAO);
    case colDEST_NOME: return r.DEST_NOME;
    case colDEST_CNPJ_CPF: return r.DEST_CNPJ_CPF;
    case colDEST_INSC_ESTADUAL: return r.DEST_INSC_ESTADUAL;
    case colDEST_COD_MUNIC: return r.DEST_COD_MUNIC;
    case colEMITENTE_CNPJ_CPF: return r.EMITENTE_CNPJ_CPF;
    case colEMITENTE_NOME: return r.EMITENTE_NOME;
    case colEMITENTE_COD_MUNIC: return r.EMITENTE_COD_MUNIC;
    case colEMITENTE_UF: return r.EMITENTE_UF;
    case colNF_CANCELADA: return r.NF_CANCELADA;
    case colMOTIVO_IGNORADO:
      return r.MOTIVO_IGNORADO;
    default: return {};
  }
}

QVariant TListaArquivos::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  // Indexed by Coluna: the labels must stay in the enum's order, and the array's size ties them to
  // QtdeColunas.
  static const char* const rotulos[QtdeColunas] = {" ",
                                                   "UF Destinatário",
                                                   "Série NF",
                                                   "Número NF",
                                                   "Valor Nota",
                                                   "Vr. ICMS UF Dest.",
                                                   "Valor FCP",
                                                   "Chave NFe",
                                                   "Data Emissão",
                                                   "Nome Destinatário",
                                                   "CNPJ/CPF Destinatário",
                                                   "IE Destinatário",
                                                   "Cód. Município Destinatário",
                                                   "CNPJ/CPF Emitente",
                                                   "Nome Emitente",
                                                   "EMITENTE_COD_MUNIC",
                                                   "UF Emitente",
                                                   "Cancelada",
                                                   "Arquivo ignorado"};
  if (section < 0 || section >= QtdeColunas) return {};
  return QString::fromUtf8(rotulos[section]);
}

void TListaArquivos::LimparListaArquivos() {
  // Returning early avoids a pointless reset, which would also drop the view's selection.
  if (FLinhas.isEmpty()) return;
  beginResetModel();
  FLinhas.clear();
  endResetModel();
}

void TListaArquivos::Adicionar(const QList<TRegArquivo>& novas) {
  if (novas.isEmpty()) return;
  const int ini = int(FLinhas.size());
  // Example: with 5 rows and 3 new ones, rows 5 to 7 are announced.
  beginInsertRows({}, ini, ini + int(novas.size()) - 1);
  FLinhas.append(novas);
  endInsertRows();
}

void TListaArquivos::AtualizarLidas(int inicio, const QList<TRegArquivo>& lidas) {
  int fim = inicio;
  for (const TRegArquivo& lida : lidas) {
    // Surplus rows are dropped: with 10 rows, `inicio` 8 and 3 read rows, only rows 8 and 9
    // change.
    if (fim >= FLinhas.size()) break;
    TRegArquivo& atual = FLinhas[fim];
    // The user's current mark survives the replacement; a cancellation or an ignored file always
    // ends up unmarked.
    const bool selec = lida.Cancelada() || lida.Ignorado() ? false : atual.SELEC;
    atual = lida;
    atual.SELEC = selec;
    ++fim;
  }
  if (fim > inicio) LinhasMudaram(inicio, fim - 1);
}

void TListaArquivos::DefinirSitReg(int i, const QString& sitReg) {
  // CorLinha turns "I" or "E" into the imported colour once the row is repainted.
  FLinhas[i].SIT_REG = sitReg;
  LinhasMudaram(i, i);
}

void TListaArquivos::TratarNotasCanceladas() {
  // One pass collects the keys that events cancel; a second marks the notes
  // and flags the event rows; a third removes those. Linear, not quadratic.
  QSet<QString> chaves;
  for (const TRegArquivo& r : FLinhas)
    if (r.Cancelada() && !r.CHAVE_NFE.isEmpty()) chaves.insert(r.CHAVE_NFE);
  bool remover = false;
  for (TRegArquivo& r : FLinhas) {
    // An event without a key cancels nothing; it still leaves the list.
    const bool doEvento = r.CHAVE_NFE.isEmpty() ? r.Cancelada() : chaves.contains(r.CHAVE_NFE);
    if (!doEvento) continue;
    // A note number tells a note row from an event row; events are flagged "*" to be dropped
    // below.
    if (!r.NUM_NF.isEmpty()) {
      r.NF_CANCELADA = QStringLiteral("S");
      r.SELEC = false;
    } else {
      r.NF_CANCELADA = QStringLiteral("*");
      remover = true;
    }
  }
  // Without removals one dataChanged over every row is enough; a removal needs a full reset.
  if (!remover) {
    if (!FLinhas.isEmpty()) LinhasMudaram(0, int(FLinhas.size()) - 1);
    return;
  }
  beginResetModel();
  FLinhas.removeIf([](const TRegArquivo& r) { return r.NF_CANCELADA == QLatin1String("*"); });
  endResetModel();
}

void TListaArquivos::AlternarSelecao(int i, bool selec) {
  // An out-of-range row or an unchanged mark emits nothing.
  if (i < 0 || i >= FLinhas.size() || FLinhas[i].SELEC == selec) return;
  FLinhas[i].SELEC = selec;
  LinhasMudaram(i, i);
}

void TListaArquivos::MarcarDesmarcarTodos(bool marcar) {
  for (TRegArquivo& r : FLinhas)
    if (!r.Cancelada() && !r.Ignorado()) r.SELEC = marcar;
  if (!FLinhas.isEmpty()) LinhasMudaram(0, int(FLinhas.size()) - 1);
}

int TListaArquivos::QtdeSelecionadas() const {
  int n = 0;
  for (const TRegArquivo& r : FLinhas) n += r.SELEC ? 1 : 0;
  return n;
}

int TListaArquivos::QtdeIgnorados() const {
  int n = 0;
  for (const TRegArquivo& r : FLinhas) n += r.Ignorado() ? 1 : 0;
  return n;
}

void TListaArquivos::LinhasMudaram(int primeira, int ultima) {
  // Spans every column of the rows, so the colour and the check box are repainted as well as the
  // text.
  emit dataChanged(index(primeira, 0), index(ultima, QtdeColunas - 1));
}

}  // namespace quarvo
