#include "TentativasEnvio.h"

#include <QSqlQuery>
#include <QStringList>
#include <map>

#include "SqlUtil.h"

namespace quarvo {
namespace {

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
  QStringList partes;
  for (int id : ids) partes << QString::number(id);
  return partes.join(u',');
}

const QString kCamposTentativa = QStringLiteral(
    "select ID, DATA_HORA, AMBIENTE, SERVICO, ESTADO, RESUMO_CORPO, ESTACAO, ID_LOTE, DATA_HORA_FIM, OBS "
    "from ENVIO_TENTATIVA ");

TTentativa LerTentativa(const QSqlQuery& q) {
  TTentativa t;
  t.Id = q.value(0).toInt();
  t.DataHora = q.value(1).toDateTime();
  t.Ambiente = q.value(2).toString().trimmed();
  t.Servico = q.value(3).toString();
  t.Estado = EstadoDoTexto(q.value(4).toString()).value_or(TEstadoTentativa::EmDuvida);
  t.ResumoCorpo = q.value(5).toString();
  t.Estacao = q.value(6).toString();
  t.IdLote = sql::LerInteiro(q.value(7));
  t.DataHoraFim = q.value(8).toDateTime();
  t.Obs = q.value(9).toString();
  return t;
}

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

int TTentativasEnvio::Registrar(const TNovaTentativa& nova) {
  QSqlDatabase db = Conexao();
  sql::Transacao t(db);
  QSqlQuery gen = sql::Preparar(db, QStringLiteral("select gen_id(ID_ENVIO_TENTATIVA, 1) from RDB$DATABASE"));
  sql::Executar(gen);
  gen.next();
  const int id = gen.value(0).toInt();

  QSqlQuery q = sql::Preparar(
      db, QStringLiteral(
              "insert into ENVIO_TENTATIVA (ID, DATA_HORA, AMBIENTE, SERVICO, ESTADO, RESUMO_CORPO, ESTACAO) "
              "values (:ID, :DATA_HORA, :AMBIENTE, :SERVICO, :ESTADO, :RESUMO, :ESTACAO)"));
  q.bindValue(QStringLiteral(":ID"), id);
  q.bindValue(QStringLiteral(":DATA_HORA"), sql::DataHora(nova.DataHora));
  q.bindValue(QStringLiteral(":AMBIENTE"), nova.Ambiente);
  q.bindValue(QStringLiteral(":SERVICO"), nova.Servico);
  q.bindValue(QStringLiteral(":ESTADO"), TextoEstado(TEstadoTentativa::Enviando));
  q.bindValue(QStringLiteral(":RESUMO"), nova.ResumoCorpo);
  q.bindValue(QStringLiteral(":ESTACAO"), nova.Estacao.left(120));
  sql::Executar(q);

  if (!nova.Notas.empty()) {
    QSqlQuery liberar = sql::Preparar(
        db,
        QStringLiteral(
            "update ENVIO_TENTATIVA_NOTA set LIBERADA = 'S' where ID_NOTA in (%1) and ID_TENTATIVA <> :ID")
            .arg(ListaIds(nova.Notas)));
    liberar.bindValue(QStringLiteral(":ID"), id);
    sql::Executar(liberar);
  }
  QSqlQuery nota = sql::Preparar(
      db, QStringLiteral(
              "insert into ENVIO_TENTATIVA_NOTA (ID_TENTATIVA, ID_NOTA) values (:ID_TENTATIVA, :ID_NOTA)"));
  for (int idNota : nova.Notas) {
    nota.bindValue(QStringLiteral(":ID_TENTATIVA"), id);
    nota.bindValue(QStringLiteral(":ID_NOTA"), idNota);
    sql::Executar(nota);
  }
  t.Confirmar();
  return id;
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
  t.Confirmar();
}

int TTentativasEnvio::MarcarInterrompidas(const QDateTime& quando) {
  QSqlDatabase db = Conexao();
  sql::Transacao t(db);
  QSqlQuery q =
      sql::Preparar(db, QStringLiteral("update ENVIO_TENTATIVA set ESTADO = :DUVIDA, DATA_HORA_FIM = :FIM, "
                                       "OBS = :OBS where ESTADO = :ENVIANDO"));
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
