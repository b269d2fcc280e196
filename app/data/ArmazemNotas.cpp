// The notes store: the searches behind the notes list, their writing and the
// guide situations recorded from lot results.
#include "ArmazemNotas.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <stdexcept>

#include "SqlUtil.h"
#include "TNotasModel.h"
#include "TentativasEnvio.h"
#include "text/Rotinas.h"

namespace quarvo {
namespace {

// Every column of NOTAS in table order; money as exact decimal text.
const QString kColunasNotas = QStringLiteral(
    "N.ID, N.CHAVE_NFE, N.DATA_EMISSAO, N.EMITENTE_CNPJ_CPF, cast(N.VALOR_NOTA as varchar(24)) VALOR_NOTA, "
    "N.IMPORTADO_EM, N.DEST_CNPJ_CPF, N.DEST_INSC_ESTADUAL, N.DEST_NOME, N.DEST_COD_MUNIC, "
    "cast(N.VALOR_ICMS_UF_DEST as varchar(24)) VALOR_ICMS_UF_DEST, cast(N.VALOR_FCP as varchar(24)) "
    "VALOR_FCP, "
    "N.ID_NOTAS_TIPO, N.ID_EMITENTE, N.NUMERO_NF, N.SERIE_NF, N.DEST_UF, N.SITUACAO_GUIA, N.ID_LOTE, "
    "N.DEST_ENDERECO");

// Reads every remaining row of an executed query whose select list is kColunasNotas, by column
// position, so the two must keep the same order. Positions 4, 10 and 11 are the money columns cast
// to varchar(24) and read through sql::LerDinheiro, and ID_LOTE goes through sql::LerInteiro
// instead of toInt. The query is consumed, so a second call on it returns an empty vector.
std::vector<TNota> LerNotas(QSqlQuery& q) {
  std::vector<TNota> notas;
  while (q.next()) {
    TNota n;
    n.Id = q.value(0).toInt();
    n.ChaveNfe = q.value(1).toString();
    n.DataEmissao = q.value(2).toDateTime();
    n.EmitenteCnpjCpf = q.value(3).toString();
    n.ValorNota = sql::LerDinheiro(q.value(4));
    n.ImportadoEm = q.value(5).toDateTime();
    n.DestCnpjCpf = q.value(6).toString();
    n.DestInscEstadual = q.value(7).toString();
    n.DestNome = q.value(8).toString();
    n.DestCodMunic = q.value(9).toString();
    n.ValorIcmsUfDest = sql::LerDinheiro(q.value(10));
    n.ValorFcp = sql::LerDinheiro(q.value(11));
    n.IdNotasTipo = q.value(12).toInt();
    n.IdEmitente = q.value(13).toInt();
    n.NumeroNf = q.value(14).toString();
    n.SerieNf = q.value(15).toString();
    n.DestUf = q.value(16).toString();
    n.SituacaoGuia = q.value(17).toString();
    n.IdLote = sql::LerInteiro(q.value(18));
    n.DestEndereco = q.value(19).toString();
    notas.push_back(std::move(n));
  }
  return notas;
}

// Parses the whole text as a 64-bit integer and prints it back, so "000123" gives "123" and "0"
// stays "0". Text that does not parse comes back unchanged, such as letters, an empty string or a
// number too large for qlonglong.
QString SemZerosEsquerda(const QString& texto) {
  bool ok = false;
  const qlonglong v = texto.toLongLong(&ok);
  return ok ? QString::number(v) : texto;
}

}  // namespace

// The situation-text callback moves into the list model; the store itself keeps only the
// connection getter.
TArmazemNotas::TArmazemNotas(std::function<QSqlDatabase()> conexao,
                             std::function<QString(const QString&)> descSituacao)
    : FConexao(std::move(conexao)), FNotas(std::make_unique<TNotasModel>(std::move(descSituacao))) {}

TArmazemNotas::~TArmazemNotas() = default;

void TArmazemNotas::PesqNotaChave(const QString& chave, int idNotasTipo) {
  // Key and type are bound parameters. The list is then replaced by the rows found, with the
  // in-doubt send data filled in before the model sees them.
  QSqlQuery q = sql::Preparar(FConexao(), QStringLiteral("select %1 from NOTAS N\n"
                                                         "where N.CHAVE_NFE = :CHAVE\n"
                                                         "and N.ID_NOTAS_TIPO = :ID_NOTAS_TIPO")
                                              .arg(kColunasNotas));
  q.bindValue(QStringLiteral(":CHAVE"), chave);
  q.bindValue(QStringLiteral(":ID_NOTAS_TIPO"), idNotasTipo);
  sql::Executar(q);
  FNotas->Abrir(MarcarEmDuvida(LerNotas(q)));
}

// With nfUfEmitente false, notes whose destination UF equals the issuer's UF (joined through
// EMITENTE) are left out. With nfGuiaProcessada false, notes with situation '0' are left out, and
// the explicit "is null" keeps notes with no situation, which `<>` alone would drop.
QStringList TArmazemNotas::SqlNotasEmissao(bool nfUfEmitente, bool nfGuiaProcessada, const QString& ufs) {
  QStringList linhas = {
      QStringLiteral("select %1 from NOTAS N").arg(kColunasNotas),
      QStringLiteral("inner join EMITENTE E on E.ID = N.ID_EMITENTE"),
      QStringLiteral("where N.DATA_EMISSAO between :DATA_INI and :DATA_FIM"),
      QStringLiteral("and N.ID_EMITENTE = :ID_EMITENTE"),
  };
  if (!nfUfEmitente) linhas << QStringLiteral("and N.DEST_UF <> E.UF");
  if (!nfGuiaProcessada)
    linhas << QStringLiteral("and ((N.SITUACAO_GUIA <> '0') or (N.SITUACAO_GUIA is null))");
  // The UF list is split on commas and whitespace with empty pieces dropped. For example "SP, RJ
  // MG" gives "and N.DEST_UF in ('SP','RJ','MG')". The UFs go into the statement text rather than
  // being bound, so each one is wrapped in single quotes with inner quotes doubled. An empty or
  // separator-only list adds no UF filter.
  static const QRegularExpression kSeparadores(QStringLiteral("[,\\s]+"));
  QStringList itens = ufs.split(kSeparadores, Qt::SkipEmptyParts);
  if (!itens.isEmpty()) {
    for (QString& uf : itens)
      uf = QLatin1Char('\'') + uf.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    linhas << QStringLiteral("and N.DEST_UF in (") + itens.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  return linhas;
}

void TArmazemNotas::PesqNotasEmissao(const QDate& emisIni, const QDate& emisFim, int idEmitente,
                                     const QString& ufs, bool nfUfEmitente, bool nfGuiaProcessada) {
  QSqlQuery q =
      sql::Preparar(FConexao(), SqlNotasEmissao(nfUfEmitente, nfGuiaProcessada, ufs).join(QLatin1Char('\n')));
  // The bounds span whole days, from 00:00:00 of the first day through 23:59:59 of the last, so
  // notes emitted late on emisFim still match.
  q.bindValue(QStringLiteral(":DATA_INI"), DataHoraSQL(0, 0, 0, emisIni));
  q.bindValue(QStringLiteral(":DATA_FIM"), DataHoraSQL(23, 59, 59, emisFim));
  q.bindValue(QStringLiteral(":ID_EMITENTE"), idEmitente);
  sql::Executar(q);
  FNotas->Abrir(MarcarEmDuvida(LerNotas(q)));
}

std::vector<TNota> TArmazemNotas::NotasPorId(const std::vector<int>& ids) {
  // Returns at once for no ids, since "in ()" would not be valid SQL.
  if (ids.empty()) return {};
  QStringList lista;
  // The ids are integers formatted into the text, so no binding is needed.
  for (int id : ids) lista << QString::number(id);
  QSqlQuery q = sql::Preparar(
      FConexao(),
      QStringLiteral("select %1 from NOTAS N\nwhere N.ID in (%2)").arg(kColunasNotas, lista.join(u',')));
  sql::Executar(q);
  std::vector<TNota> lidas = MarcarEmDuvida(LerNotas(q));
  std::vector<TNota> notas;
  // Rebuilds the result in the order of `ids` with a linear search per id. A duplicate id yields
  // the same note twice, and an id with no row is skipped.
  for (int id : ids) {
    const auto it = std::find_if(lidas.begin(), lidas.end(), [id](const TNota& n) { return n.Id == id; });
    if (it != lidas.end()) notas.push_back(*it);
  }
  return notas;
}

// Collects every id and asks TTentativasEnvio once for all of them. Each matching record then
// overwrites the note's two send fields, so when several records name one note, the one returned
// last wins. An empty vector skips the database call.
std::vector<TNota> TArmazemNotas::MarcarEmDuvida(std::vector<TNota> notas) const {
  if (notas.empty()) return notas;
  std::vector<int> ids;
  for (const TNota& n : notas) ids.push_back(n.Id);
  for (const TNotaEmDuvida& d : TTentativasEnvio(FConexao).NotasEmDuvida(ids))
    for (TNota& n : notas)
      if (n.Id == d.IdNota) {
        n.EnvioSemResposta = d.DataHora;
        n.EstadoEnvioSemResposta = TextoEstado(d.Estado);
      }
  return notas;
}

void TArmazemNotas::GravarNota(const TNota& nota) {
  // "update or insert ... matching (ID)" makes the same call insert a new note or overwrite every
  // column of an existing one. The values are bound by position, so the array below must follow
  // this column list exactly.
  QSqlQuery q = sql::Preparar(
      FConexao(),
      QStringLiteral(
          "update or insert into NOTAS (ID, CHAVE_NFE, DATA_EMISSAO, EMITENTE_CNPJ_CPF, VALOR_NOTA, "
          "IMPORTADO_EM, "
          "DEST_CNPJ_CPF, DEST_INSC_ESTADUAL, DEST_NOME, DEST_COD_MUNIC, VALOR_ICMS_UF_DEST, VALOR_FCP, "
          "ID_NOTAS_TIPO, ID_EMITENTE, NUMERO_NF, SERIE_NF, DEST_UF, SITUACAO_GUIA, ID_LOTE, DEST_ENDERECO)\n"
          "values (?, ?, ?, ?, cast(? as varchar(24)), ?, ?, ?, ?, ?, cast(? as varchar(24)), "
          "cast(? as varchar(24)), ?, ?, ?, ?, ?, ?, ?, ?)\n"
          "matching (ID)"));
  const QVariant valores[] = {
      nota.Id,
      nota.ChaveNfe,
      sql::DataHora(nota.DataEmissao),
      nota.EmitenteCnpjCpf,
      sql::Dinheiro(nota.ValorNota),
      sql::DataHora(nota.ImportadoEm),
      nota.DestCnpjCpf,
      nota.DestInscEstadual,
      nota.DestNome,
      nota.DestCodMunic,
      sql::Dinheiro(nota.ValorIcmsUfDest),
      sql::Dinheiro(nota.ValorFcp),
      nota.IdNotasTipo,
      nota.IdEmitente,
      nota.NumeroNf,
      nota.SerieNf,
      nota.DestUf,
      nota.SituacaoGuia.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(nota.SituacaoGuia),
      sql::Inteiro(nota.IdLote),
      nota.DestEndereco};
  for (const QVariant& v : valores) q.addBindValue(v);
  sql::Executar(q);

  // The list row receives a copy whose three money values have passed through sql::Centavos, not
  // the raw values of `nota`.
  TNota gravada = nota;
  gravada.ValorNota = sql::Centavos(nota.ValorNota);
  gravada.ValorIcmsUfDest = sql::Centavos(nota.ValorIcmsUfDest);
  gravada.ValorFcp = sql::Centavos(nota.ValorFcp);
  // With no list row of that ID, -1 is passed, which makes Gravar append the note.
  const auto linha = FNotas->Procurar([&](const TNota& n) { return n.Id == nota.Id; });
  FNotas->Gravar(linha.value_or(-1), std::move(gravada));
}

int TArmazemNotas::QtdeNotasSelec() const { return FNotas->QtdeNotasSelec(); }

QString TArmazemNotas::getListaUfsNotas() {
  QSqlQuery q =
      sql::Preparar(FConexao(), QStringLiteral("select distinct DEST_UF from NOTAS order by DEST_UF"));
  sql::Executar(q);
  QString lista;
  while (q.next()) lista += q.value(0).toString() + QStringLiteral("\r\n");
  return lista;
}

int TArmazemNotas::GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                                     const QString& sitGuia, int idLote) {
  // Passes an empty issuer, which adds no issuer condition.
  return GravarStatusNotas(numNF, serNF, destUF, sitGuia, idLote, QString());
}

int TArmazemNotas::GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                                     const QString& sitGuia, int idLote, const QString& docEmitente) {
  // An issuer of only spaces trims to empty and so applies no filter.
  const QString emitente = docEmitente.trimmed();
  QString texto = QStringLiteral(
      "update NOTAS\n"
      "set SITUACAO_GUIA= :SIT_GUIA, ID_LOTE = :ID_LOTE\n"
      "where NUMERO_NF = :NUM_NF\n"
      "and SERIE_NF = :SER_NF\n"
      "and DEST_UF = :DEST_UF");
  // The condition and its binding below depend on the same test, so the placeholder and its value
  // are always added together.
  if (!emitente.isEmpty()) texto += QStringLiteral("\nand EMITENTE_CNPJ_CPF = :EMITENTE");
  QSqlQuery q = sql::Preparar(FConexao(), texto);
  q.bindValue(QStringLiteral(":SIT_GUIA"), sitGuia);
  q.bindValue(QStringLiteral(":ID_LOTE"), idLote);
  // Number and series lose their leading zeros.
  q.bindValue(QStringLiteral(":NUM_NF"), SemZerosEsquerda(numNF));
  q.bindValue(QStringLiteral(":SER_NF"), SemZerosEsquerda(serNF));
  q.bindValue(QStringLiteral(":DEST_UF"), destUF);
  if (!emitente.isEmpty()) q.bindValue(QStringLiteral(":EMITENTE"), emitente);
  sql::Executar(q);
  // Zero means no note had that number, series and UF; the update itself does not fail for it.
  return q.numRowsAffected();
}

}  // namespace quarvo
