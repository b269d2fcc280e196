/*
 * Brings an older database's schema up to the one this program knows by applying numbered steps in
 * ascending order, each step's data clean-up, commands and new version row running inside one
 * transaction. Passos lists the steps, VersaoPrograma is the last step's number, VersaoBanco reads
 * the version stored in VERSAO_ESQUEMA (1 when that table is absent or empty), and Atualizar runs
 * every step above the stored version. A step may first merge duplicate rows so that the
 * uniqueness constraint it adds can be created. On the first failure Atualizar throws, naming the
 * last version committed.
 */
#include "EsquemaBanco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "SqlUtil.h"

namespace quarvo {
namespace {

// Firebird applies table definitions at commit, so rows cannot go into a
// table made in the same transaction: the version table is made on its own
// first. Empty, it still reads as version 1.
const QString kTabelaVersao = QStringLiteral("VERSAO_ESQUEMA");

// The message is converted with toStdString (UTF-8), which is why Atualizar reads what() back with
// fromUtf8.
std::runtime_error Falha(const QString& texto) { return std::runtime_error(texto.toStdString()); }

// Looks the name up in Firebird's system table of relations; true when at least one row comes
// back.
bool TabelaExiste(const QSqlDatabase& db, const QString& tabela) {
  QSqlQuery q =
      sql::Preparar(db, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NOME"));
  q.bindValue(QStringLiteral(":NOME"), tabela);
  sql::Executar(q);
  return q.next();
}

// Runs a command without preparing it, for DDL and statements with no parameters; the driver's
// error text becomes the thrown message.
void Executar(const QSqlDatabase& db, const QString& comando) {
  QSqlQuery q(db);
  if (!q.exec(comando)) throw Falha(q.lastError().text());
}

// One stored note per access key: of the rows that repeat a key the one with
// a guide (situation or lot) is kept, else the oldest; the attempts of the
// others are moved to it and what only they carried (situation, lot) is
// copied before they go. Every key merged is reported.
void UnirNotasRepetidas(const QSqlDatabase& db, const TLogEsquema& aoLog) {
  // Groups by key and type together, the same pair the constraint of step 3 makes unique, so one
  // key stored under two types is not merged.
  QSqlQuery chaves =
      sql::Preparar(db, QStringLiteral("select CHAVE_NFE, ID_NOTAS_TIPO from NOTAS "
                                       "group by CHAVE_NFE, ID_NOTAS_TIPO having count(*) > 1"));
  sql::Executar(chaves);
  std::vector<std::pair<QString, int>> repetidas;
  while (chaves.next()) repetidas.emplace_back(chaves.value(0).toString(), chaves.value(1).toInt());
  if (repetidas.empty()) return;

  // Rows with a situation or a lot sort first (0 before 1), then by ID, so front() is the row
  // kept: for IDs 5 (no guide) and 9 (with a lot) the order is 9, 5 and 9 stays.
  QSqlQuery notas = sql::Preparar(
      db, QStringLiteral("select ID, SITUACAO_GUIA, ID_LOTE from NOTAS where CHAVE_NFE = :CHAVE and "
                         "ID_NOTAS_TIPO = :TIPO order by case when SITUACAO_GUIA is null and ID_LOTE is null "
                         "then 1 else 0 end, ID"));
  // Drops the duplicate's links to attempts the kept note is already linked to; moving those would
  // repeat the primary key (ID_TENTATIVA, ID_NOTA), so this runs before tentativas.
  QSqlQuery semDobra = sql::Preparar(
      db, QStringLiteral("delete from ENVIO_TENTATIVA_NOTA where ID_NOTA = :REPETIDA and ID_TENTATIVA in "
                         "(select ID_TENTATIVA from ENVIO_TENTATIVA_NOTA where ID_NOTA = :MANTIDA)"));
  QSqlQuery tentativas = sql::Preparar(
      db, QStringLiteral("update ENVIO_TENTATIVA_NOTA set ID_NOTA = :MANTIDA where ID_NOTA = :REPETIDA"));
  // coalesce fills only the kept row's empty fields, so a value it already has wins and, among
  // duplicates, the first one processed that has a value supplies it.
  QSqlQuery copiar =
      sql::Preparar(db, QStringLiteral("update NOTAS set SITUACAO_GUIA = coalesce(SITUACAO_GUIA, :SITUACAO), "
                                       "ID_LOTE = coalesce(ID_LOTE, :LOTE) where ID = :MANTIDA"));
  QSqlQuery apagar = sql::Preparar(db, QStringLiteral("delete from NOTAS where ID = :REPETIDA"));
  for (const auto& [chave, tipo] : repetidas) {
    notas.bindValue(QStringLiteral(":CHAVE"), chave);
    notas.bindValue(QStringLiteral(":TIPO"), tipo);
    sql::Executar(notas);
    std::vector<std::tuple<int, QVariant, QVariant>> linhas;
    while (notas.next()) linhas.emplace_back(notas.value(0).toInt(), notas.value(1), notas.value(2));
    // Releases the result set before the other statements run and before this query is bound again
    // for the next key.
    notas.finish();
    // The group had count > 1, so linhas holds at least two rows while nothing else changes them.
    const int mantida = std::get<0>(linhas.front());
    QStringList unidas;
    for (size_t i = 1; i < linhas.size(); ++i) {
      const auto& [repetida, situacao, lote] = linhas[i];
      // Order matters: semDobra must clear the clashing links before tentativas moves the rest.
      for (QSqlQuery* q : {&semDobra, &tentativas}) {
        q->bindValue(QStringLiteral(":MANTIDA"), mantida);
        q->bindValue(QStringLiteral(":REPETIDA"), repetida);
        sql::Executar(*q);
      }
      copiar.bindValue(QStringLiteral(":SITUACAO"), situacao);
      copiar.bindValue(QStringLiteral(":LOTE"), lote);
      copiar.bindValue(QStringLiteral(":MANTIDA"), mantida);
      sql::Executar(copiar);
      apagar.bindValue(QStringLiteral(":REPETIDA"), repetida);
      sql::Executar(apagar);
      unidas << QString::number(repetida);
    }
    aoLog(QStringLiteral("Nota de chave %1 gravada %2 vezes: os registros %3 foram unidos ao registro %4.")
              .arg(chave)
              .arg(linhas.size())
              .arg(unidas.join(QStringLiteral(", ")))
              .arg(mantida));
  }
  // Reported once after all keys, with the number of key/type pairs merged.
  aoLog(QStringLiteral("%1 chave(s) de acesso repetida(s) unida(s).").arg(repetidas.size()));
}

// One issuer per CNPJ/CPF: of the rows that repeat one, the oldest stays;
// the notes and registrations per UF of the others move to it (a UF it has
// already keeps its own registration) before they go. Every CNPJ/CPF merged
// is reported.
void UnirEmitentesRepetidos(const QSqlDatabase& db, const TLogEsquema& aoLog) {
  // min(ID) is the row kept; list(ID) is Firebird's aggregate returning the group's IDs as one
  // comma-separated string, split below.
  QSqlQuery repetidos = sql::Preparar(
      db, QStringLiteral(
              "select CNPJ_CPF, min(ID), list(ID) from EMITENTE group by CNPJ_CPF having count(*) > 1"));
  sql::Executar(repetidos);
  std::vector<std::tuple<QString, int, QString>> lista;
  while (repetidos.next())
    lista.emplace_back(repetidos.value(0).toString(), repetidos.value(1).toInt(),
                       repetidos.value(2).toString());
  // Notes move first, then the duplicate's registrations for UFs the kept issuer already has are
  // deleted so the move that follows keeps one per UF, and only then is the issuer row removed;
  // the ID <> :MANTIDO guard never lets the kept row be deleted.
  const QStringList comandos = {
      QStringLiteral("update NOTAS set ID_EMITENTE = :MANTIDO where ID_EMITENTE = :REPETIDO"),
      QStringLiteral(
          "delete from EMITENTE_UF where ID_EMITENTE = :REPETIDO and UF in (select UF from EMITENTE_UF "
          "where ID_EMITENTE = :MANTIDO)"),
      QStringLiteral("update EMITENTE_UF set ID_EMITENTE = :MANTIDO where ID_EMITENTE = :REPETIDO"),
      QStringLiteral("delete from EMITENTE where ID = :REPETIDO and ID <> :MANTIDO")};
  for (const auto& [documento, mantido, ids] : lista) {
    QStringList unidos;
    // Items of list(ID) may carry spaces, hence the trimming before each comparison and bind.
    for (const QString& id : ids.split(u',')) {
      if (id.trimmed().toInt() == mantido) continue;
      unidos << id.trimmed();
      for (const QString& comando : comandos) {
        // Each command is prepared again for every duplicate ID rather than reused.
        QSqlQuery q = sql::Preparar(db, comando);
        q.bindValue(QStringLiteral(":MANTIDO"), mantido);
        q.bindValue(QStringLiteral(":REPETIDO"), id.trimmed().toInt());
        sql::Executar(q);
      }
    }
    // The count logged is the duplicates plus the kept row.
    aoLog(QStringLiteral("Emitente %1 gravado %2 vezes: os registros %3 foram unidos ao registro %4.")
              .arg(documento)
              .arg(unidos.size() + 1)
              .arg(unidos.join(QStringLiteral(", ")))
              .arg(mantido));
  }
}

}  // namespace

// Each step carries its version, a description, its commands and an optional data function;
// Atualizar relies on versions ascending and on the last one being the program's. Version 1 is the
// base schema and has no step.
const std::vector<TPassoEsquema>& TEsquemaBanco::Passos() {
  // Step 5 reserves, for each note with an unreleased link to attempts still "enviando" or
  // "em-duvida", only the link of the newest such attempt (the NOT EXISTS on a higher
  // ID_TENTATIVA), so the unique constraint added in step 4 holds; it is a separate step because
  // the column added in step 4 takes rows only after that step commits.
  static const std::vector<TPassoEsquema> passos = {
      {2,
       QStringLiteral("tentativas de envio de lotes"),
       {QStringLiteral("CREATE GENERATOR ID_ENVIO_TENTATIVA"),
        QStringLiteral("CREATE TABLE ENVIO_TENTATIVA (\n"
                       "  ID INTEGER NOT NULL,\n"
                       "  DATA_HORA TIMESTAMP NOT NULL,\n"
                       "  AMBIENTE CHAR(1),\n"
                       "  SERVICO VARCHAR(10) NOT NULL,\n"
                       "  ESTADO VARCHAR(12) NOT NULL,\n"
                       "  RESUMO_CORPO VARCHAR(64),\n"
                       "  ESTACAO VARCHAR(120),\n"
                       "  ID_LOTE INTEGER,\n"
                       "  DATA_HORA_FIM TIMESTAMP,\n"
                       "  OBS VARCHAR(500),\n"
                       "  CONSTRAINT PK_ENVIO_TENTATIVA PRIMARY KEY (ID))"),
        QStringLiteral("CREATE TABLE ENVIO_TENTATIVA_NOTA (\n"
                       "  ID_TENTATIVA INTEGER NOT NULL,\n"
                       "  ID_NOTA INTEGER NOT NULL,\n"
                       "  LIBERADA CHAR(1),\n"
                       "  CONSTRAINT PK_ENVIO_TENTATIVA_NOTA PRIMARY KEY (ID_TENTATIVA, ID_NOTA))"),
        QStringLiteral("CREATE INDEX IX_ENVIO_TENTATIVA_NOTA ON ENVIO_TENTATIVA_NOTA (ID_NOTA)"),
        QStringLiteral("CREATE INDEX IX_ENVIO_TENTATIVA_ESTADO ON ENVIO_TENTATIVA (ESTADO)")}},
      {3,
       QStringLiteral("uma nota por chave de acesso"),
       {QStringLiteral("ALTER TABLE NOTAS ADD CONSTRAINT UQ_NOTAS_CHAVE UNIQUE (CHAVE_NFE, ID_NOTAS_TIPO)")},
       &UnirNotasRepetidas},
      // A note is reserved by at most one attempt: NOTA_RESERVADA holds the
      // note's id while the attempt is "enviando" or "em-duvida" and no knowing
      // resend released it, null otherwise. CONEXAO is the server attachment
      // that sends, so a start-up tells a running send from an interrupted one.
      {4,
       QStringLiteral("reserva das notas em envio"),
       {QStringLiteral("ALTER TABLE ENVIO_TENTATIVA_NOTA ADD NOTA_RESERVADA INTEGER"),
        QStringLiteral("ALTER TABLE ENVIO_TENTATIVA_NOTA ADD CONSTRAINT UQ_ENVIO_NOTA_RESERVADA UNIQUE "
                       "(NOTA_RESERVADA)"),
        QStringLiteral("ALTER TABLE ENVIO_TENTATIVA ADD CONEXAO BIGINT")}},
      {5,
       QStringLiteral("reserva das notas de envios sem resposta"),
       {QStringLiteral(
           "UPDATE ENVIO_TENTATIVA_NOTA tn SET tn.NOTA_RESERVADA = tn.ID_NOTA WHERE tn.LIBERADA IS NULL "
           "AND EXISTS (SELECT 1 FROM ENVIO_TENTATIVA t WHERE t.ID = tn.ID_TENTATIVA AND t.ESTADO IN "
           "('enviando', 'em-duvida')) AND NOT EXISTS (SELECT 1 FROM ENVIO_TENTATIVA_NOTA o JOIN "
           "ENVIO_TENTATIVA t2 ON t2.ID = o.ID_TENTATIVA WHERE o.ID_NOTA = tn.ID_NOTA AND o.LIBERADA IS NULL "
           "AND t2.ESTADO IN ('enviando', 'em-duvida') AND o.ID_TENTATIVA > tn.ID_TENTATIVA)")}},
      {6,
       QStringLiteral("um emitente por CNPJ/CPF"),
       {QStringLiteral("ALTER TABLE EMITENTE ADD CONSTRAINT UQ_EMITENTE_CNPJ_CPF UNIQUE (CNPJ_CPF)")},
       &UnirEmitentesRepetidos},
      {7,
       QStringLiteral("regras publicadas pelas UFs"),
       {QStringLiteral("CREATE TABLE REGRAS_UF (\n"
                       "  UF CHAR(2) NOT NULL,\n"
                       "  AMBIENTE CHAR(1) NOT NULL,\n"
                       "  RECEITA INTEGER NOT NULL,\n"
                       "  DATA_CONSULTA TIMESTAMP NOT NULL,\n"
                       "  XML BLOB SUB_TYPE TEXT,\n"
                       "  DATA_AVISO DATE,\n"
                       "  CONSTRAINT PK_REGRAS_UF PRIMARY KEY (UF, AMBIENTE, RECEITA))")}},
  };
  return passos;
}

// An empty list yields 1, the base schema; with the steps above it is 7.
int TEsquemaBanco::VersaoPrograma() { return Passos().empty() ? 1 : Passos().back().Versao; }

// The tables of a complete database at the program's version, including those the steps add.
QStringList TEsquemaBanco::Tabelas() {
  return {QStringLiteral("EMITENTE"),        QStringLiteral("EMITENTE_UF"),
          QStringLiteral("LOTE_ENVIO"),      QStringLiteral("LOTE_ENVIO_ITENS"),
          QStringLiteral("LOTE_ENVIO_RET"),  QStringLiteral("LOTE_ENVIO_RET_PDF"),
          QStringLiteral("NOTAS"),           QStringLiteral("NOTAS_TIPO"),
          QStringLiteral("PARAM"),           QStringLiteral("VERSAO_ESQUEMA"),
          QStringLiteral("ENVIO_TENTATIVA"), QStringLiteral("ENVIO_TENTATIVA_NOTA"),
          QStringLiteral("REGRAS_UF")};
}

// Without the version table the database predates every step and reads as 1.
int TEsquemaBanco::VersaoBanco(const QSqlDatabase& db) {
  if (!TabelaExiste(db, kTabelaVersao)) return 1;
  QSqlQuery q = sql::Preparar(db, QStringLiteral("select max(VERSAO) from VERSAO_ESQUEMA"));
  sql::Executar(q);
  // max over an empty table is null, which also reads as 1.
  return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 1;
}

void TEsquemaBanco::Atualizar(const QSqlDatabase& db, const std::function<void(const QString&)>& aoLog) {
  const int versao = VersaoBanco(db);
  const int programa = VersaoPrograma();
  // A database from a newer program is refused rather than used with a schema this program does
  // not know.
  if (versao > programa)
    throw Falha(
        QStringLiteral("O banco de dados é de uma versão mais nova do programa (esquema %1; este programa "
                       "conhece até o esquema %2). Atualize o programa antes de usar este banco de dados.")
            .arg(versao)
            .arg(programa));
  if (versao == programa) return;

  // Created outside any step's transaction, before the steps, since rows cannot go into a table
  // made in the same transaction.
  if (!TabelaExiste(db, kTabelaVersao))
    Executar(db, QStringLiteral("CREATE TABLE VERSAO_ESQUEMA (VERSAO INTEGER NOT NULL)"));

  aoLog(QStringLiteral("Atualizando o banco de dados do esquema %1 para o esquema %2...")
            .arg(versao)
            .arg(programa));
  // Tracks the last committed version so the failure message states where the database was left.
  int atual = versao;
  try {
    for (const TPassoEsquema& passo : Passos()) {
      // Steps already applied are skipped; for a database at version 3 only steps 4 to 7 run.
      if (passo.Versao <= versao) continue;
      aoLog(QStringLiteral("Esquema %1: %2").arg(passo.Versao).arg(passo.Descricao));
      // Everything a step writes, including its version row, sits between this transaction's
      // creation and Confirmar.
      sql::Transacao t(db);
      // Data clean-up runs before the commands so that a constraint they add finds no duplicates.
      if (passo.Dados) passo.Dados(db, aoLog);
      for (const QString& comando : passo.Comandos) Executar(db, comando);
      // Delete then insert keeps a single row, the version of the last step done.
      Executar(db, QStringLiteral("DELETE FROM VERSAO_ESQUEMA"));
      QSqlQuery q = sql::Preparar(db, QStringLiteral("INSERT INTO VERSAO_ESQUEMA (VERSAO) VALUES (:VERSAO)"));
      q.bindValue(QStringLiteral(":VERSAO"), passo.Versao);
      sql::Executar(q);
      t.Confirmar();
      atual = passo.Versao;
    }
  } catch (const std::exception& e) {
    // A reason without a final period gets one so the sentence that follows reads correctly, e.g.
    // "tabela em uso" becomes "tabela em uso.".
    QString motivo = QString::fromUtf8(e.what()).trimmed();
    if (!motivo.endsWith(u'.')) motivo += u'.';
    throw Falha(QStringLiteral("Não foi possível atualizar o banco de dados para o esquema %1: %2 O banco de "
                               "dados continua no esquema %3.")
                    .arg(programa)
                    .arg(motivo)
                    .arg(atual));
  }
  aoLog(QStringLiteral("Banco de dados atualizado para o esquema %1.").arg(programa));
}

}  // namespace quarvo
