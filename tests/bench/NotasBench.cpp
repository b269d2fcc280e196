// Times opening 10,000 notes of one issuer in the notes list and marking 50
// of them, against a plain select of the same rows through the same
// connection that reads every value. Goal: at most 1.5 times the select.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "RecordingDialogService.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"

namespace {

constexpr int kNotas = 10'000;

// Writes issuer 1 and kNotas notes in one transaction; any failed insert ends the run with exit
// code 1.
void Preencher(quarvo::TdmPrinc& dm) {
  quarvo::TEmitente e;
  e.Id = 1;
  e.Nome = "Emitente";
  e.CnpjCpf = "11222333000181";
  e.InscEstadual = "1";
  e.Uf = "MG";
  dm.Emitentes().GravarEmitente(e);
  QSqlDatabase db = dm.Banco().ConexaoAtiva();
  db.transaction();
  {
    QSqlQuery q(db);
    q.prepare(
        "insert into NOTAS (ID, CHAVE_NFE, DATA_EMISSAO, EMITENTE_CNPJ_CPF, VALOR_NOTA, IMPORTADO_EM, DEST_CNPJ_CPF, "
        "DEST_INSC_ESTADUAL, DEST_NOME, DEST_COD_MUNIC, VALOR_ICMS_UF_DEST, VALOR_FCP, ID_NOTAS_TIPO, ID_EMITENTE, "
        "NUMERO_NF, SERIE_NF, DEST_UF, DEST_ENDERECO) values (?, ?, ?, '11222333000181', cast(? as varchar(24)), ?, "
        "'99999999000191', 'ISENTO', 'Destinatário de teste', '2927408', cast(? as varchar(24)), "
        "cast(? as varchar(24)), 1, 1, ?, '1', 'BA', 'Rua das Flores, 100 - Centro')");
    // Every note gets the same emission and import date, so the one-day search in AbrirEMarcar
    // covers all the rows.
    const QDateTime dia(QDate(2024, 5, 2), QTime(0, 0));
    for (int i = 1; i <= kNotas; ++i) {
      q.addBindValue(i);
      // Keys are "3124" followed by i padded with zeros to 40 digits, so each note gets a distinct
      // 44-character key.
      q.addBindValue(QString("3124%1").arg(i, 40, 10, QChar('0')));
      q.addBindValue(dia);
      // For example, i = 5 gives "1005.05" and i = 123 gives "1123.23".
      q.addBindValue(QString("%1.%2").arg(1000 + i).arg(i % 100, 2, 10, QChar('0')));
      q.addBindValue(dia);
      q.addBindValue(QString("%1.50").arg(i % 700));
      q.addBindValue(QString("%1.05").arg(i % 90));
      q.addBindValue(QString::number(i));
      if (!q.exec()) std::exit(1);
    }
  }
  db.commit();
}

// The timing includes prepare and exec, and the result is in milliseconds.
double SelectSimples(quarvo::TdmPrinc& dm) {
  QElapsedTimer t;
  t.start();
  QSqlQuery q(dm.Banco().ConexaoAtiva());
  q.setForwardOnly(true);
  q.prepare("select N.* from NOTAS N where N.ID_EMITENTE = ?");
  q.addBindValue(1);
  q.exec();
  int linhas = 0;
  while (q.next()) {
    // Reads columns 0 to 19 of each row, so that the values are actually fetched and not only
    // counted.
    for (int c = 0; c < 20; ++c) q.value(c);
    ++linhas;
  }
  // The row count check stops a failed or empty query from passing as a fast time.
  if (linhas != kNotas) std::exit(1);
  return t.nsecsElapsed() / 1e6;
}

double AbrirEMarcar(quarvo::TdmPrinc& dm) {
  QElapsedTimer t;
  t.start();
  dm.Notas().PesqNotasEmissao(QDate(2024, 5, 2), QDate(2024, 5, 2), 1, "", false, false);
  // Marks rows 0, 7, …, 343, which are 50 distinct rows, so QtdeNotasSelec must report exactly 50.
  for (int i = 0; i < 50; ++i) dm.Notas().Lista()->SetSelec(i * 7, true);
  if (dm.Notas().Lista()->rowCount() != kNotas || dm.Notas().QtdeNotasSelec() != 50) std::exit(1);
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString isql = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/bin/isql-fb");
  QTemporaryDir dir;
  QFile::link(isql, dir.path() + "/isql");
  quarvo::test::RecordingDialogService dialogos;
  quarvo::TdmPrinc dm(dir.path());
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  if (!dm.Banco().Conectado()) return 1;
  Preencher(dm);

  double modelo = 1e9, select = 1e9;
  // Alternates the two measurements five times and keeps the best of each, so both sides run under
  // similar cache conditions.
  for (int i = 0; i < 5; ++i) {
    select = std::min(select, SelectSimples(dm));
    modelo = std::min(modelo, AbrirEMarcar(dm));
  }
  const double razao = modelo / select;
  std::printf("plain select of %d notes:           %.1f ms (best of 5)\n", kNotas, select);
  std::printf("notes list opened, 50 marked:       %.1f ms (best of 5)\n", modelo);
  std::printf("ratio: %.2fx (goal <= 1.5x)\n", razao);
  // Exit code 2 means the goal was missed, which keeps it apart from code 1, a failed setup.
  return razao <= 1.5 ? 0 : 2;
}
