// Times "Quarvo_GNRE importar" (the real program, a fresh installation) on a
// generated folder of 5,000 distinct NF-e files (several issuers, every UF as
// destination, ten sub-folders) against the floor measured in the same run:
//   - reading: the file search of the import (listing the tree, reading and
//     parsing every file), in this process;
//   - writing: the same issuers and note rows inserted into a fresh database
//     by one prepared statement each, in one transaction, through the same
//     driver.
// The floor has no process start-up, no look-up of a stored key and no
// per-note savepoint; the import has them all. Each side runs three times,
// each time on a new database, and its best time counts: the machine is
// shared. Goal: the import takes at most 2.0 times the floor and imports at
// least 2,500 notes a second.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "FixturasNFe.h"
#include "RecordingDialogService.h"
#include "TestPaths.h"
#include "data/SqlUtil.h"
#include "data/TdmPrinc.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"

namespace {

constexpr int kNotas = 5000;
constexpr double kRazaoMaxima = 2.0;
constexpr double kNotasPorSegundoMinimo = 2500;

const char* const kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                            "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                            "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
const char* const kEmitentes[] = {"11222333000181", "12345678000190", "33000167000101", "60701190000104",
                                  "45543915000181"};

void GerarArvore(const QString& pasta) {
  for (int i = 0; i < kNotas; ++i) {
    quarvo::test::NFeFixture f;
    const QString cnpj = QString::fromLatin1(kEmitentes[i % 5]);
    f.emitCNPJ = cnpj;
    f.emitNome = QStringLiteral("Emitente %1 Ltda").arg(i % 5);
    f.destUF = QString::fromLatin1(kUfs[i % 27]);
    f.nNF = QString::number(i + 1);
    f.chave = QStringLiteral("352405%1550010%2%3")
                  .arg(cnpj)
                  .arg(i + 1, 9, 10, QLatin1Char('0'))
                  .arg(i % 100000, 9, 10, QLatin1Char('0'));
    f.vNF = QStringLiteral("%1.%2").arg(100 + i).arg(i % 100, 2, 10, QLatin1Char('0'));
    quarvo::test::Gravar(QStringLiteral("%1/mes%2/nfe%3.xml").arg(pasta).arg(i % 10).arg(i), f.Xml());
  }
}

constexpr int kRodadas = 3;

// A new installation: the program, the Firebird tool beside it and a copy of
// the new database `modelo` (made once by the program's own creation).
void Instalar(const QString& dir, const QString& isql, const QString& modelo) {
  namespace fs = std::filesystem;
  QFile::link(isql, dir + QStringLiteral("/isql"));
  fs::copy_file(fs::path(QUARVO_BINARY_DIR) / "Quarvo_GNRE", fs::path(dir.toStdString()) / "Quarvo_GNRE");
  if (modelo.isEmpty()) {
    quarvo::test::RecordingDialogService dialogos;
    quarvo::TdmPrinc dm(dir);
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    if (!dm.Banco().Conectado()) std::exit(1);
    return;
  }
  fs::create_directories(fs::path(dir.toStdString()) / "DADOS");
  fs::copy_file(modelo.toStdString(), (dir + QStringLiteral("/DADOS/QUARVO_GNRE.FDB")).toStdString());
}

// Seconds for the program's "importar"; exits when it does not import every note.
double ImportarPeloPrograma(const QString& dir, const QString& pasta) {
  QProcess p;
  p.setProgram(dir + QStringLiteral("/Quarvo_GNRE"));
  p.setArguments({QStringLiteral("importar"), pasta, QStringLiteral("--json")});
  p.setWorkingDirectory(dir);
  QElapsedTimer t;
  t.start();
  p.start();
  if (!p.waitForFinished(600000)) std::exit(1);
  const double s = t.nsecsElapsed() / 1e9;
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  if (p.exitCode() != 0 || o.value(QStringLiteral("inseridas")).toInt() != kNotas) {
    std::fprintf(stderr, "importar failed (%d): %s\n", p.exitCode(), p.readAllStandardError().constData());
    std::exit(1);
  }
  return s;
}

// Seconds for the file search of the import over `pasta`; fills `lista`.
double Ler(const QString& pasta, quarvo::TListaArquivos& lista) {
  quarvo::test::RecordingDialogService dialogos;
  quarvo::TPesquisaArquivos pesquisa(lista, dialogos);
  QElapsedTimer t;
  t.start();
  if (!pesquisa.PesquisarArquivos(pasta, QStringLiteral("*.XML"), QDate())) std::exit(1);
  pesquisa.AguardarFim();
  const double s = t.nsecsElapsed() / 1e9;
  if (pesquisa.QtdeNotasInseridas() != kNotas) std::exit(1);
  return s;
}

// Seconds to insert the issuers and notes of `lista` in one transaction.
double Gravar(const QString& dir, const quarvo::TListaArquivos& lista) {
  namespace sql = quarvo::sql;
  quarvo::test::RecordingDialogService dialogos;
  quarvo::TdmPrinc dm(dir);
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  QSqlDatabase db = dm.Banco().ConexaoAtiva();
  QElapsedTimer t;
  t.start();
  {
    sql::Transacao transacao(db);
    QSqlQuery emitente = sql::Preparar(
        db, QStringLiteral(
                "insert into EMITENTE (ID, NOME, CNPJ_CPF, INSC_ESTADUAL, UF, ENDERECO, COD_MUNIC, CEP, "
                "FONE, ENDERECO_NUMERO, BAIRRO, ENDERECO_COMPL, CIDADE) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery nota = sql::Preparar(
        db, QStringLiteral(
                "insert into NOTAS (ID, CHAVE_NFE, DATA_EMISSAO, EMITENTE_CNPJ_CPF, VALOR_NOTA, "
                "IMPORTADO_EM, DEST_CNPJ_CPF, DEST_INSC_ESTADUAL, DEST_NOME, DEST_COD_MUNIC, "
                "VALOR_ICMS_UF_DEST, VALOR_FCP, ID_NOTAS_TIPO, ID_EMITENTE, NUMERO_NF, SERIE_NF, DEST_UF, "
                "DEST_ENDERECO) values (?, ?, ?, ?, cast(? as varchar(24)), ?, ?, ?, ?, ?, "
                "cast(? as varchar(24)), cast(? as varchar(24)), 1, ?, ?, ?, ?, ?)"));
    QHash<QString, int> ids;
    const QDateTime agora = QDateTime::currentDateTime();
    int idNota = 0;
    for (const quarvo::TRegArquivo& r : lista.Linhas()) {
      int& idEmitente = ids[r.EMITENTE_CNPJ_CPF];
      if (idEmitente == 0) {
        idEmitente = int(ids.size());
        for (const QVariant& v :
             {QVariant(idEmitente), QVariant(r.EMITENTE_NOME), QVariant(r.EMITENTE_CNPJ_CPF),
              QVariant(r.EMITENTE_INSC_ESTADUAL), QVariant(r.EMITENTE_UF), QVariant(r.EMITENTE_ENDERECO),
              QVariant(r.EMITENTE_COD_MUNIC), QVariant(r.EMITENTE_CEP), QVariant(r.EMITENTE_FONE),
              QVariant(r.EMITENTE_ENDERECO_NUMERO), QVariant(r.EMITENTE_BAIRRO),
              QVariant(r.EMITENTE_ENDERECO_COMPL), QVariant(r.EMITENTE_CIDADE)})
          emitente.addBindValue(v);
        sql::Executar(emitente);
      }
      for (const QVariant& v :
           {QVariant(++idNota), QVariant(r.CHAVE_NFE), sql::DataHora(r.DATA_EMISSAO.startOfDay()),
            QVariant(r.EMITENTE_CNPJ_CPF), sql::Dinheiro(r.VALOR_NOTA), sql::DataHora(agora),
            QVariant(r.DEST_CNPJ_CPF), QVariant(r.DEST_INSC_ESTADUAL), QVariant(r.DEST_NOME),
            QVariant(r.DEST_COD_MUNIC), sql::Dinheiro(r.VALOR_ICMS_UF_DEST), sql::Dinheiro(r.VALOR_FCP),
            QVariant(idEmitente), QVariant(r.NUM_NF), QVariant(r.SERIE_NF), QVariant(r.DEST_UF),
            QVariant(r.DEST_ENDERECO)})
        nota.addBindValue(v);
      sql::Executar(nota);
    }
    transacao.Confirmar();
  }
  return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString isql = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/bin/isql-fb");
  QTemporaryDir arquivos, modelo;
  const QString pasta = arquivos.path() + QStringLiteral("/xml");
  GerarArvore(pasta);
  Instalar(modelo.path(), isql, QString());
  const QString banco = modelo.path() + QStringLiteral("/DADOS/QUARVO_GNRE.FDB");

  double leitura = 1e9, gravacao = 1e9, importacao = 1e9;
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    QTemporaryDir instalacao, baseLimite;
    Instalar(instalacao.path(), isql, banco);
    Instalar(baseLimite.path(), isql, banco);
    // The floor first: the files are then in the page cache for both sides.
    quarvo::TListaArquivos lista;
    leitura = std::min(leitura, Ler(pasta, lista));
    gravacao = std::min(gravacao, Gravar(baseLimite.path(), lista));
    importacao = std::min(importacao, ImportarPeloPrograma(instalacao.path(), pasta));
  }
  const double limite = leitura + gravacao;
  const double razao = importacao / limite;
  const double notasPorSegundo = kNotas / importacao;
  std::printf("floor, reading (search of %d files):  %.3f s (best of %d)\n", kNotas, leitura, kRodadas);
  std::printf("floor, writing (one transaction):      %.3f s (best of %d)\n", gravacao, kRodadas);
  std::printf("floor, total:                          %.3f s\n", limite);
  std::printf("importar (program, new database):      %.3f s = %.0f notes/s (best of %d; goal >= %.0f)\n",
              importacao, notasPorSegundo, kRodadas, kNotasPorSegundoMinimo);
  std::printf("ratio: %.2fx (goal <= %.1fx)\n", razao, kRazaoMaxima);
  return razao <= kRazaoMaxima && notasPorSegundo >= kNotasPorSegundoMinimo ? 0 : 2;
}
