#include "EsquemaBanco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

#include "SqlUtil.h"

namespace quarvo {
namespace {

// Firebird applies table definitions at commit, so rows cannot go into a
// table made in the same transaction: the version table is made on its own
// first. Empty, it still reads as version 1.
const QString kTabelaVersao = QStringLiteral("VERSAO_ESQUEMA");

std::runtime_error Falha(const QString& texto) { return std::runtime_error(texto.toStdString()); }

bool TabelaExiste(const QSqlDatabase& db, const QString& tabela) {
  QSqlQuery q =
      sql::Preparar(db, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NOME"));
  q.bindValue(QStringLiteral(":NOME"), tabela);
  sql::Executar(q);
  return q.next();
}

void Executar(const QSqlDatabase& db, const QString& comando) {
  QSqlQuery q(db);
  if (!q.exec(comando)) throw Falha(q.lastError().text());
}

}  // namespace

const std::vector<TPassoEsquema>& TEsquemaBanco::Passos() {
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

int TEsquemaBanco::VersaoPrograma() { return Passos().empty() ? 1 : Passos().back().Versao; }

QStringList TEsquemaBanco::Tabelas() {
  return {QStringLiteral("EMITENTE"),        QStringLiteral("EMITENTE_UF"),
          QStringLiteral("LOTE_ENVIO"),      QStringLiteral("LOTE_ENVIO_ITENS"),
          QStringLiteral("LOTE_ENVIO_RET"),  QStringLiteral("LOTE_ENVIO_RET_PDF"),
          QStringLiteral("NOTAS"),           QStringLiteral("NOTAS_TIPO"),
          QStringLiteral("PARAM"),           QStringLiteral("VERSAO_ESQUEMA"),
          QStringLiteral("ENVIO_TENTATIVA"), QStringLiteral("ENVIO_TENTATIVA_NOTA"),
          QStringLiteral("REGRAS_UF")};
}

int TEsquemaBanco::VersaoBanco(const QSqlDatabase& db) {
  if (!TabelaExiste(db, kTabelaVersao)) return 1;
  QSqlQuery q = sql::Preparar(db, QStringLiteral("select max(VERSAO) from VERSAO_ESQUEMA"));
  sql::Executar(q);
  return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 1;
}

void TEsquemaBanco::Atualizar(const QSqlDatabase& db, const std::function<void(const QString&)>& aoLog) {
  const int versao = VersaoBanco(db);
  const int programa = VersaoPrograma();
  if (versao > programa)
    throw Falha(
        QStringLiteral("O banco de dados é de uma versão mais nova do programa (esquema %1; este programa "
                       "conhece até o esquema %2). Atualize o programa antes de usar este banco de dados.")
            .arg(versao)
            .arg(programa));
  if (versao == programa) return;

  if (!TabelaExiste(db, kTabelaVersao))
    Executar(db, QStringLiteral("CREATE TABLE VERSAO_ESQUEMA (VERSAO INTEGER NOT NULL)"));

  aoLog(QStringLiteral("Atualizando o banco de dados do esquema %1 para o esquema %2...")
            .arg(versao)
            .arg(programa));
  try {
    sql::Transacao t(db);
    for (const TPassoEsquema& passo : Passos()) {
      if (passo.Versao <= versao) continue;
      aoLog(QStringLiteral("Esquema %1: %2").arg(passo.Versao).arg(passo.Descricao));
      for (const QString& comando : passo.Comandos) Executar(db, comando);
    }
    Executar(db, QStringLiteral("DELETE FROM VERSAO_ESQUEMA"));
    QSqlQuery q = sql::Preparar(db, QStringLiteral("INSERT INTO VERSAO_ESQUEMA (VERSAO) VALUES (:VERSAO)"));
    q.bindValue(QStringLiteral(":VERSAO"), programa);
    sql::Executar(q);
    t.Confirmar();
  } catch (const std::exception& e) {
    QString motivo = QString::fromUtf8(e.what()).trimmed();
    if (!motivo.endsWith(u'.')) motivo += u'.';
    throw Falha(
        QStringLiteral("Não foi possível atualizar o banco de dados para o esquema %1: %2 O banco de dados "
                       "continua como estava.")
            .arg(programa)
            .arg(motivo));
  }
  aoLog(QStringLiteral("Banco de dados atualizado para o esquema %1.").arg(programa));
}

}  // namespace quarvo
