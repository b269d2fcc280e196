/*
 * Records send attempts in ENVIO_TENTATIVA and the notes of each in ENVIO_TENTATIVA_NOTA, where
 * NOTA_RESERVADA carries the note id while the attempt holds it and null afterwards. Reservar
 * writes an attempt as "enviando" and takes its notes one savepoint at a time. GravarCorpo and
 * DeixarDeFora adjust it before the body leaves, and Concluir gives it its final state and frees
 * its notes. MarcarInterrompidas turns stale "enviando" rows into "em-duvida", and the read
 * methods report what is still in doubt.
 */
#include "TentativasEnvio.h"

#include <QSqlQuery>
#include <QStringList>
#include <QSysInfo>
#include <map>
#include <stdexcept>

#include "SqlUtil.h"

namespace quarvo {
namespace {

// Pairs each state with the text stored in ESTADO; both TextoEstado and EstadoDoTexto search
// kEstados, so a state without a row here is written as empty text.
struct TNomeEstado {
  TEstadoTentativa Estado;
  const char* Texto;
};

constexpr TNomeEstado kEstados[] = {
    {TEstadoTentativa::Enviando, "enviando"},  {TEstadoTentativa::Recebido, "recebido"},
    {TEstadoTentativa::Recusado, "recusado"},  {TEstadoTentativa::FalhouAntes, "falhou-antes"},
    {TEstadoTentativa::EmDuvida, "em-duvida"},
};

// Ids as a literal list: they are integers read from the database, never text from a user.
QString ListaIds(const std::vector<int>& ids) {
  // Turns {3, 7, 12} into "3,7,12". An empty vector gives an empty string, so callers use it only
  // when ids are present.
  QStringList partes;
  for (int id : ids) partes << QString::number(id);
  return partes.join(u',');
}

// LerTentativa reads these ten columns by position, and callers append their where clause right
// after the trailing space.
const QString kCamposTentativa = QStringLiteral(
    "select ID, DATA_HORA, AMBIENTE, SERVICO, ESTADO, RESUMO_CORPO, ESTACAO, ID_LOTE, DATA_HORA_FIM, OBS "
    "from ENVIO_TENTATIVA ");

TTentativa LerTentativa(const QSqlQuery& q) {
  TTentativa t;
  t.Id = q.value(0).toInt();
  t.DataHora = q.value(1).toDateTime();
  t.Ambiente = q.value(2).toString().trimmed();
  t.Servico = q.value(3).toString();
  // Text that matches no entry, null included, is read as EmDuvida.
  t.Estado = EstadoDoTexto(q.value(4).toString()).value_or(TEstadoTentativa::EmDuvida);
  t.ResumoCorpo = q.value(5).toString();
  t.Estacao = q.value(6).toString();
  t.IdLote = sql::LerInteiro(q.value(7));
  t.DataHoraFim = q.value(8).toDateTime();
  t.Obs = q.value(9).toString();
  return t;
}

// Appends the attempt's notes in ascending id with a query of its own; t.Id must already be set.
void LerNotas(const QSqlDatabase& db, TTentativa& t) {
  QSqlQuery q =
      sql::Preparar(db, QStringLiteral("select ID_NOTA from ENVIO_TENTATIVA_NOTA where ID_TENTATIVA = :ID "
                                       "order by ID_NOTA"));
  q.bindValue(QStringLiteral(":ID"), t.Id);
  sql::Executar(q);
  while (q.next()) t.Notas.push_back(q.value(0).toInt());
}

}  // namespace

QString TextoEstado(TEstadoTentativa estado) {
  for (const auto& e : kEstados)
    if (e.Estado == estado) return QString::fromLatin1(e.Texto);
  return {};
}

std::optional<TEstadoTentativa> EstadoDoTexto(const QString& texto) {
  for (const auto& e : kEstados)
    if (texto.trimmed() == QLatin1String(e.Texto)) return e.Estado;
  return std::nullopt;
}

// The host name, then " (user)" from USER or, when that is empty or unset, from USERNAME; with
// neither, only the host.
QString EstacaoAtual() {
  QString usuario = qEnvironmentVariable("USER");
  if (usuario.isEmpty()) usuario = qEnvironmentVariable("USERNAME");
  return QSysInfo::machineHostName() + (usuario.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(usuario));
}

// With todas set, any refused note throws before the transaction is confirmed, so either every
// note is reserved or none is.
int TTentativasEnvio::Registrar(const TNovaTentativa& nova) { return Reservar(nova, true).Id; }

TReserva TTentativasEnvio::Reservar(const TNovaTentativa& nova) { return Reservar(nova, false); }

// The attempt's insert and all note reservations share one transaction; refusals are collected and
// then either rejected as a whole (todas) or returned, described by Detentoras.
TReserva TTentativasEnvio::Reservar(const TNovaTentativa& nova, bool todas) {
  TReserva reserva;
  std::vector<int> recusadas;
  {
    QSqlDatabase db = Conexao();
    sql::Transacao t(db);
    // The id comes from generator ID_ENVIO_TENTATIVA rather than from the insert, so it is known
    // before the notes are bound to it.
    QSqlQuery gen =
        sql::Preparar(db, QStringLiteral("select gen_id(ID_ENVIO_TENTATIVA, 1) from RDB$DATABASE"));
    sql::Executar(gen);
    gen.next();
    reserva.Id = gen.value(0).toInt();

    // CURRENT_CONNECTION stores this session's attachment id, which MarcarInterrompidas later
    // looks up in MON$ATTACHMENTS to tell a running send from one whose process is gone.
    QSqlQuery q = sql::Preparar(
        db,
        QStringLiteral("insert into ENVIO_TENTATIVA (ID, DATA_HORA, AMBIENTE, SERVICO, ESTADO, RESUMO_CORPO, "
                       "ESTACAO, CONEXAO) values (:ID, :DATA_HORA, :AMBIENTE, :SERVICO, :ESTADO, :RESUMO, "
                       ":ESTACAO, CURRENT_CONNECTION)"));
    q.bindValue(QStringLiteral(":ID"), reserva.Id);
    q.bindValue(QStringLiteral(":DATA_HORA"), sql::DataHora(nova.DataHora));
    q.bindValue(QStringLiteral(":AMBIENTE"), nova.Ambiente);
    q.bindValue(QStringLiteral(":SERVICO"), nova.Servico);
    q.bindValue(QStringLiteral(":ESTADO"), TextoEstado(TEstadoTentativa::Enviando));
    q.bindValue(QStringLiteral(":RESUMO"), nova.ResumoCorpo);
    q.bindValue(QStringLiteral(":ESTACAO"), nova.Estacao.left(120));
    sql::Executar(q);

    // Each note is a savepoint: a note another attempt holds fails its insert
    // on the unique reservation (at once, or when that attempt's reservation
    // commits) and goes back alone.
    QSqlQuery ponto = sql::Preparar(db, QStringLiteral("savepoint RESERVA_NOTA"));
    QSqlQuery desfazer = sql::Preparar(db, QStringLiteral("rollback to savepoint RESERVA_NOTA"));
    // Marks earlier "em-duvida" rows of the note as LIBERADA and drops their reservation, freeing
    // the unique slot for this attempt; NotasEmDuvida then stops listing them.
    QSqlQuery liberar = sql::Preparar(
        db, QStringLiteral("update ENVIO_TENTATIVA_NOTA set LIBERADA = 'S', NOTA_RESERVADA = null "
                           "where ID_NOTA = :NOTA and LIBERADA is null and ID_TENTATIVA in "
                           "(select ID from ENVIO_TENTATIVA where ESTADO = 'em-duvida')"));
    // A received GNRE lot holds its notes until their result is recorded
    // (NOTAS.ID_LOTE is that lot): until then another send could post them again.
    QSqlQuery resultado = sql::Preparar(
        db, QStringLiteral(
                "update ENVIO_TENTATIVA_NOTA tn set tn.NOTA_RESERVADA = null where tn.NOTA_RESERVADA = "
                ":NOTA and exists (select 1 from ENVIO_TENTATIVA t join NOTAS n on n.ID = tn.ID_NOTA "
                "where t.ID = tn.ID_TENTATIVA and t.ESTADO = 'recebido' and n.ID_LOTE = t.ID_LOTE)"));
    // NOTA_RESERVADA gets the note id itself, so two attempts holding one note collide on it and
    // raise sql::EConflito.
    QSqlQuery nota =
        sql::Preparar(db, QStringLiteral("insert into ENVIO_TENTATIVA_NOTA (ID_TENTATIVA, "
                                         "ID_NOTA, NOTA_RESERVADA) values (:ID, :NOTA, :RESERVA)"));
    for (int idNota : nova.Notas) {
      // The savepoint is set before the release steps, so a conflict undoes this note's release
      // and result clearing too, not just its insert.
      sql::Executar(ponto);
      try {
        liberar.bindValue(QStringLiteral(":NOTA"), idNota);
        sql::Executar(liberar);
        resultado.bindValue(QStringLiteral(":NOTA"), idNota);
        sql::Executar(resultado);
        nota.bindValue(QStringLiteral(":ID"), reserva.Id);
        nota.bindValue(QStringLiteral(":NOTA"), idNota);
        nota.bindValue(QStringLiteral(":RESERVA"), idNota);
        sql::Executar(nota);
        reserva.Notas.push_back(idNota);
      } catch (const sql::EConflito&) {
        sql::Executar(desfazer);
        recusadas.push_back(idNota);
      }
    }
    if (!recusadas.empty() && todas)
      throw std::runtime_error(
          QStringLiteral("As notas %1 já estão em outro envio.").arg(ListaIds(recusadas)).toStdString());
    // When notes were asked for and all were refused, Id goes back to 0 and nothing is confirmed;
    // a request with no notes at all is still committed.
    if (reserva.Notas.empty() && !nova.Notas.empty()) {
      reserva.Id = 0;  // nothing to send: the transaction goes back with the attempt
    } else {
      t.Confirmar();
    }
  }
  // Runs once the transaction block has ended; each refused note is reported with its holder's
  // attempt, state, station and time.
  if (!recusadas.empty()) reserva.Recusadas = Detentoras(recusadas);
  return reserva;
}

// Results follow the order of ids; a note whose reservation is gone by the time of the query
// appears with attempt 0 and an empty station and time.
std::vector<TNotaReservada> TTentativasEnvio::Detentoras(const std::vector<int>& ids) const {
  QSqlQuery q = sql::Preparar(
      Conexao(),
      QStringLiteral("select tn.NOTA_RESERVADA, t.ID, t.ESTADO, t.ESTACAO, t.DATA_HORA "
                     "from ENVIO_TENTATIVA_NOTA tn join ENVIO_TENTATIVA t on t.ID = tn.ID_TENTATIVA "
                     "where tn.NOTA_RESERVADA in (%1)")
          .arg(ListaIds(ids)));
  sql::Executar(q);
  std::map<int, TNotaReservada> lidas;
  while (q.next())
    lidas[q.value(0).toInt()] = {q.value(0).toInt(), q.value(1).toInt(),
                                 EstadoDoTexto(q.value(2).toString()).value_or(TEstadoTentativa::Enviando),
                                 q.value(3).toString(), q.value(4).toDateTime()};
  std::vector<TNotaReservada> lista;
  for (int id : ids) {
    const auto it = lidas.find(id);
    lista.push_back(it != lidas.end() ? it->second
                                      : TNotaReservada{id, 0, TEstadoTentativa::Enviando, {}, {}});
  }
  return lista;
}

// Overwrites DATA_HORA as well, so the attempt's time becomes the moment the body was digested
// instead of when it was reserved.
void TTentativasEnvio::GravarCorpo(int id, const QString& resumoCorpo, const QDateTime& quando) {
  QSqlDatabase db = Conexao();
  sql::Transacao t(db);
  QSqlQuery q = sql::Preparar(
      db, QStringLiteral(
              "update ENVIO_TENTATIVA set RESUMO_CORPO = :RESUMO, DATA_HORA = :DATA_HORA where ID = :ID"));
  q.bindValue(QStringLiteral(":RESUMO"), resumoCorpo);
  q.bindValue(QStringLiteral(":DATA_HORA"), sql::DataHora(quando));
  q.bindValue(QStringLiteral(":ID"), id);
  sql::Executar(q);
  t.Confirmar();
}

// Deleting the rows, rather than only clearing NOTA_RESERVADA, also drops these notes from the
// attempt's list read by LerNotas.
void TTentativasEnvio::DeixarDeFora(int id, const std::vector<int>& idsNotas) {
  QSqlDatabase db = Conexao();
  sql::Transacao t(db);
  QSqlQuery q = sql::Preparar(
      db, QStringLiteral("delete from ENVIO_TENTATIVA_NOTA where ID_TENTATIVA = :ID and ID_NOTA = :NOTA"));
  for (int idNota : idsNotas) {
    q.bindValue(QStringLiteral(":ID"), id);
    q.bindValue(QStringLiteral(":NOTA"), idNota);
    sql::Executar(q);
  }
  t.Confirmar();
}

void TTentativasEnvio::Concluir(int id, TEstadoTentativa estado, std::optional<int> idLote,
                                const QString& obs, const QDateTime& quando) {
  QSqlDatabase db = Conexao();
  sql::Transacao t(db);
  QSqlQuery q =
      sql::Preparar(db, QStringLiteral("update ENVIO_TENTATIVA set ESTADO = :ESTADO, ID_LOTE = :ID_LOTE, "
                                       "DATA_HORA_FIM = :FIM, OBS = :OBS where ID = :ID"));
  q.bindValue(QStringLiteral(":ESTADO"), TextoEstado(estado));
  q.bindValue(QStringLiteral(":ID_LOTE"), sql::Inteiro(idLote));
  q.bindValue(QStringLiteral(":FIM"), sql::DataHora(quando));
  q.bindValue(QStringLiteral(":OBS"), obs.left(500));
  q.bindValue(QStringLiteral(":ID"), id);
  sql::Executar(q);
  // An attempt that ended no longer holds its notes, except a received GNRE
  // lot: its notes stay held until their result is recorded (see Reservar).
  const bool guardaAteResultado = estado == TEstadoTentativa::Recebido && idLote.has_value();
  // Enviando and EmDuvida keep their notes held, because the body may still have reached the
  // portal.
  if (estado != TEstadoTentativa::Enviando && estado != TEstadoTentativa::EmDuvida) {
    QSqlQuery livre = sql::Preparar(
        db, QStringLiteral("update ENVIO_TENTATIVA_NOTA set NOTA_RESERVADA = null where ID_TENTATIVA = :ID%1")
                .arg(guardaAteResultado ? QStringLiteral(" and exists (select 1 from ENVIO_TENTATIVA t where "
                                                         "t.ID = :ID2 and t.SERVICO <> 'GNRE')")
                                        : QString()));
    // :ID2 is bound only when its clause was added, since the plain text has no such placeholder.
    if (guardaAteResultado) livre.bindValue(QStringLiteral(":ID2"), id);
    livre.bindValue(QStringLiteral(":ID"), id);
    sql::Executar(livre);
  }
  t.Confirmar();
}

int TTentativasEnvio::MarcarInterrompidas(const QDateTime& quando, const QString& estacao) {
  QSqlDatabase db = Conexao();
  sql::Transacao t(db);
  QString texto = QStringLiteral(
      "update ENVIO_TENTATIVA set ESTADO = :DUVIDA, DATA_HORA_FIM = :FIM, OBS = :OBS where ESTADO = "
      ":ENVIANDO");
  // Without a station, every "enviando" row is marked. With one, a row whose CONEXAO is still
  // attached belongs to a live process and is skipped.
  if (!estacao.isEmpty())
    texto += QStringLiteral(
        " and ESTACAO = :ESTACAO and (CONEXAO is null or not exists (select 1 from MON$ATTACHMENTS a "
        "where a.MON$ATTACHMENT_ID = ENVIO_TENTATIVA.CONEXAO))");
  QSqlQuery q = sql::Preparar(db, texto);
  if (!estacao.isEmpty()) q.bindValue(QStringLiteral(":ESTACAO"), estacao.left(120));
  q.bindValue(QStringLiteral(":DUVIDA"), TextoEstado(TEstadoTentativa::EmDuvida));
  q.bindValue(QStringLiteral(":FIM"), sql::DataHora(quando));
  q.bindValue(QStringLiteral(":OBS"), QStringLiteral("O programa foi encerrado durante o envio."));
  q.bindValue(QStringLiteral(":ENVIANDO"), TextoEstado(TEstadoTentativa::Enviando));
  sql::Executar(q);
  const int n = q.numRowsAffected();
  t.Confirmar();
  return n;
}

std::vector<TNotaEmDuvida> TTentativasEnvio::NotasEmDuvida(const std::vector<int>& ids) const {
  QString texto = QStringLiteral(
      "select tn.ID_NOTA, t.ID, t.ESTADO, t.DATA_HORA from ENVIO_TENTATIVA_NOTA tn "
      "join ENVIO_TENTATIVA t on t.ID = tn.ID_TENTATIVA "
      "where t.ESTADO in ('enviando', 'em-duvida') and tn.LIBERADA is null");
  if (!ids.empty()) texto += QStringLiteral(" and tn.ID_NOTA in (%1)").arg(ListaIds(ids));
  // Rows of one note come together, newest attempt first, which lets the loop below keep only the
  // first of each.
  texto += QStringLiteral(" order by tn.ID_NOTA, t.ID desc");
  QSqlQuery q = sql::Preparar(Conexao(), texto);
  sql::Executar(q);
  std::vector<TNotaEmDuvida> notas;
  while (q.next()) {
    const int idNota = q.value(0).toInt();
    if (!notas.empty() && notas.back().IdNota == idNota) continue;  // the newest attempt is enough
    notas.push_back({idNota, q.value(1).toInt(),
                     EstadoDoTexto(q.value(2).toString()).value_or(TEstadoTentativa::EmDuvida),
                     q.value(3).toDateTime()});
  }
  return notas;
}

std::optional<TTentativa> TTentativasEnvio::Tentativa(int id) const {
  QSqlQuery q = sql::Preparar(Conexao(), kCamposTentativa + QStringLiteral("where ID = :ID"));
  q.bindValue(QStringLiteral(":ID"), id);
  sql::Executar(q);
  // An unknown id gives nullopt; otherwise the notes are loaded by a second query on a new
  // Conexao() call.
  if (!q.next()) return std::nullopt;
  TTentativa t = LerTentativa(q);
  LerNotas(Conexao(), t);
  return t;
}

std::vector<TTentativa> TTentativasEnvio::TentativasEmDuvida() const {
  QSqlQuery q = sql::Preparar(
      Conexao(),
      kCamposTentativa + QStringLiteral("where ESTADO in ('enviando', 'em-duvida') order by ID desc"));
  sql::Executar(q);
  std::vector<TTentativa> lista;
  while (q.next()) lista.push_back(LerTentativa(q));
  for (TTentativa& t : lista) LerNotas(Conexao(), t);
  return lista;
}

}  // namespace quarvo
