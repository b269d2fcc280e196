// The lots store: the lot list, their results with the returned PDF files,
// the items of DARE-SP lots and their receipt numbers.
#include "ArmazemLotes.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <stdexcept>

#include "SqlUtil.h"
#include "TListasModel.h"

namespace quarvo {

// FNovoId hands out IDs by generator name (ID_LOTE_ENVIO here). The lot list lives for the store's
// lifetime, and AbrirLoteEnvio refills it.
TArmazemLotes::TArmazemLotes(std::function<QSqlDatabase()> conexao, std::function<int(const QString&)> novoId)
    : FConexao(std::move(conexao)),
      FNovoId(std::move(novoId)),
      FLoteEnvio(std::make_unique<TLoteEnvioModel>()) {}

TArmazemLotes::~TArmazemLotes() = default;

// Builds the query from the filters. AMBIENTE is always filtered; the date and lot number are
// filtered only when given. Example: an invalid dataIni and numLote "12" give "where AMBIENTE =
// :COD_AMBIENTE and ID = :ID_LOTE order by ID".
void TArmazemLotes::AbrirLoteEnvio(const QDate& dataIni, const QString& codAmbiente, const QString& numLote) {
  QStringList linhas = {QStringLiteral("select * from LOTE_ENVIO"),
                        QStringLiteral("where AMBIENTE = :COD_AMBIENTE")};
  if (dataIni.isValid()) linhas << QStringLiteral("and DATA >= :DATA_INI");
  int idLote = 0;
  if (!numLote.isEmpty()) {
    bool ok = false;
    idLote = numLote.toInt(&ok);
    // The lot number is checked before any query runs; "12a" throws invalid_argument with a
    // message the user can read.
    if (!ok)
      throw std::invalid_argument(
          QStringLiteral("O número do lote deve ter somente dígitos: \"%1\".").arg(numLote).toStdString());
    linhas << QStringLiteral("and ID = :ID_LOTE");
  }
  linhas << QStringLiteral("order by ID");
  QSqlQuery q = sql::Preparar(FConexao(), linhas.join(QLatin1Char('\n')));
  q.bindValue(QStringLiteral(":COD_AMBIENTE"), codAmbiente);
  // The start date is bound as midnight, so lots from any time on that day are included.
  if (dataIni.isValid()) q.bindValue(QStringLiteral(":DATA_INI"), QDateTime(dataIni, QTime(0, 0)));
  if (!numLote.isEmpty()) q.bindValue(QStringLiteral(":ID_LOTE"), idLote);
  sql::Executar(q);
  const QSqlRecord r = q.record();
  const int id = r.indexOf("ID"), data = r.indexOf("DATA"), amb = r.indexOf("AMBIENTE"),
            envio = r.indexOf("COD_ENVIO"), retorno = r.indexOf("COD_RETORNO"),
            recibo = r.indexOf("NUM_RECIBO"), protocolo = r.indexOf("NUM_PROTOCOLO"),
            status = r.indexOf("STATUS");
  std::vector<TLoteEnvio> lotes;
  while (q.next()) {
    TLoteEnvio l;
    l.Id = q.value(id).toInt();
    l.Data = q.value(data).toDateTime();
    l.Ambiente = q.value(amb).toString();
    l.CodEnvio = q.value(envio).toString();
    l.CodRetorno = q.value(retorno).toString();
    l.NumRecibo = q.value(recibo).toString();
    l.NumProtocolo = q.value(protocolo).toString();
    l.Status = q.value(status).toInt();
    lotes.push_back(std::move(l));
  }
  FLoteEnvio->Abrir(std::move(lotes));
}

void TArmazemLotes::AbrirLoteEnvioRet(int id) {
  QSqlQuery q = sql::Preparar(FConexao(), QStringLiteral("select ID, COD_RETORNO, XML_RET, JSON_PROTOCOLO\n"
                                                         "from LOTE_ENVIO_RET\n"
                                                         "where ID = :ID"));
  q.bindValue(QStringLiteral(":ID"), id);
  sql::Executar(q);
  // Reset first, so that a missing row leaves FLoteRet empty instead of keeping the previous lot's
  // return.
  FLoteRet.reset();
  if (q.next())
    FLoteRet = TLoteEnvioRet{q.value(0).toInt(), q.value(1).toString(), sql::LerBlobTexto(q.value(2)),
                             sql::LerBlobTexto(q.value(3))};
}

// Idempotent by receipt number. When the open list already holds a lot with this NumRecibo,
// nothing is written: its ID is returned and dataLote is overwritten with the stored date. Only
// the open list is searched, so a lot filtered out by AbrirLoteEnvio is not found, and a new row
// is inserted.
int TArmazemLotes::GravarLoteEnvio(QDateTime& dataLote, const QString& ambiente, const QString& codStatus,
                                   const QString& numRecibo) {
  if (const auto linha =
          FLoteEnvio->Localizar([&](const TLoteEnvio& l) { return l.NumRecibo == numRecibo; })) {
    dataLote = FLoteEnvio->Linha(*linha).Data;
    return FLoteEnvio->Linha(*linha).Id;
  }
  TLoteEnvio l;
  // The ID comes from the generator before the insert. Status starts at 0, and GravarLoteRet
  // raises it to 1.
  l.Id = FNovoId(QStringLiteral("ID_LOTE_ENVIO"));
  l.Data = dataLote;
  l.Ambiente = ambiente;
  // The status code passed in is stored as COD_ENVIO.
  l.CodEnvio = codStatus;
  l.NumRecibo = numRecibo;
  l.Status = 0;
  QSqlQuery q =
      sql::Preparar(FConexao(), QStringLiteral("insert into LOTE_ENVIO (ID, DATA, AMBIENTE, COD_ENVIO, "
                                               "NUM_RECIBO, STATUS)\nvalues (?, ?, ?, ?, ?, ?)"));
  for (const QVariant& v : {QVariant(l.Id), sql::DataHora(l.Data), QVariant(l.Ambiente), QVariant(l.CodEnvio),
                            QVariant(l.NumRecibo), QVariant(l.Status)})
    q.addBindValue(v);
  sql::Executar(q);
  FLoteEnvio->Gravar(-1, l);
  return l.Id;
}

// The item ID is max(ID)+1, read just before the write rather than taken from a generator. On an
// empty table, max returns null, toInt gives 0 and the first ID is 1.
void TArmazemLotes::GravarLoteItens(int id, const QString& numControle, const QString& situacao,
                                    const QString& identificador, const QString& infComplementar,
                                    const QString& xmlJson) {
  QSqlQuery maior =
      sql::Preparar(FConexao(), QStringLiteral("select max(ID) MAIOR_ID from LOTE_ENVIO_ITENS"));
  sql::Executar(maior);
  const int novoId = maior.next() ? maior.value(0).toInt() + 1 : 1;
  // Without a MATCHING clause, Firebird's update or insert matches on the table's primary key.
  QSqlQuery q = sql::Preparar(
      FConexao(),
      QStringLiteral("update or insert into LOTE_ENVIO_ITENS (ID, ID_LOTE_ENVIO, NUM_CONTROLE, SITUACAO, "
                     "IDENTIFICADOR, INFO_COMPL, XML)\n"
                     "  values (:ID, :ID_LOTE,:NUM_CONTROLE, :SITUACAO, :IDENTIFICADOR, :INFO_COMPL, "
                     ":XML_JSON)"));
  q.bindValue(QStringLiteral(":ID"), novoId);
  q.bindValue(QStringLiteral(":ID_LOTE"), id);
  q.bindValue(QStringLiteral(":NUM_CONTROLE"), numControle);
  q.bindValue(QStringLiteral(":SITUACAO"), situacao);
  q.bindValue(QStringLiteral(":IDENTIFICADOR"), identificador);
  q.bindValue(QStringLiteral(":INFO_COMPL"), infComplementar);
  q.bindValue(QStringLiteral(":XML_JSON"), sql::BlobTexto(xmlJson));
  sql::Executar(q);
}

// Order matters: the existing return is looked up to choose update or insert, then written, then
// PDFs are imported, then the lot's status is set.
void TArmazemLotes::GravarLoteRet(int id, const QString& codRetorno, const QString& xmlRet,
                                  const QString& jsonProtocolo, const QString& dirArqPdf) {
  // AbrirLoteEnvioRet also refreshes FLoteRet, and its presence picks the statement below.
  AbrirLoteEnvioRet(id);
  QSqlQuery q =
      sql::Preparar(FConexao(), FLoteRet ? QStringLiteral("update LOTE_ENVIO_RET set COD_RETORNO = ?, "
                                                          "XML_RET = ?, JSON_PROTOCOLO = ? where ID = ?")
                                         : QStringLiteral("insert into LOTE_ENVIO_RET (COD_RETORNO, XML_RET, "
                                                          "JSON_PROTOCOLO, ID) values (?, ?, ?, ?)"));
  // The bind order fits both statements, which each take ID last.
  q.addBindValue(codRetorno);
  q.addBindValue(sql::BlobTexto(xmlRet));
  q.addBindValue(sql::BlobTexto(jsonProtocolo));
  q.addBindValue(id);
  sql::Executar(q);
  // FLoteRet is set to what was just written, without reading it back.
  FLoteRet = TLoteEnvioRet{id, codRetorno, xmlRet, jsonProtocolo};

  // PDFs are imported only while this return has none stored, so calling again for the same lot
  // does not duplicate them. Files matching *.PDF are inserted one row each, in name order
  // ignoring case.
  if (!dirArqPdf.isEmpty() && AbrirLoteRetPdf(id).empty()) {
    const QDir pasta(dirArqPdf);
    const QStringList arquivos =
        pasta.entryList({QStringLiteral("*.PDF")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& nome : arquivos) {
      QFile f(pasta.filePath(nome));
      // A file that cannot be opened throws with its name and the system's reason.
      if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                     .arg(f.fileName(), f.errorString())
                                     .toStdString());
      QSqlQuery pdf = sql::Preparar(
          FConexao(),
          QStringLiteral("insert into LOTE_ENVIO_RET_PDF (ID, ID_LOTE_ENVIO_RET, PDF) values (0, ?, ?)"));
      pdf.addBindValue(id);
      pdf.addBindValue(f.readAll());
      sql::Executar(pdf);
    }
  }

  // Status 1 and the return code are written only when the lot is in the open list; otherwise
  // LOTE_ENVIO is left untouched. The list row is then replaced with the same two changes.
  if (const auto linha = FLoteEnvio->Procurar([id](const TLoteEnvio& l) { return l.Id == id; })) {
    QSqlQuery lote = sql::Preparar(
        FConexao(), QStringLiteral("update LOTE_ENVIO set STATUS = 1, COD_RETORNO = ? where ID = ?"));
    lote.addBindValue(codRetorno);
    lote.addBindValue(id);
    sql::Executar(lote);
    TLoteEnvio l = FLoteEnvio->Linha(*linha);
    l.Status = 1;
    l.CodRetorno = codRetorno;
    FLoteEnvio->Gravar(*linha, std::move(l));
  }
}

// Filters on ID_LOTE_ENVIO_RET, the ID under which GravarLoteRet stores the return, which is the
// lot's ID.
std::vector<TLoteEnvioRetPdf> TArmazemLotes::AbrirLoteRetPdf(int idLote) {
  QSqlQuery q = sql::Preparar(FConexao(), QStringLiteral("select ID, ID_LOTE_ENVIO_RET, PDF\n"
                                                         "from LOTE_ENVIO_RET_PDF\n"
                                                         "where ID_LOTE_ENVIO_RET = :ID_LOTE"));
  q.bindValue(QStringLiteral(":ID_LOTE"), idLote);
  sql::Executar(q);
  std::vector<TLoteEnvioRetPdf> pdfs;
  while (q.next()) pdfs.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toByteArray()});
  return pdfs;
}

// Returns one row per note of the lot. The guide value is ICMS for the destination UF plus FCP,
// with nulls as zero, cast to text and read back through sql::LerDinheiro. Each row repeats the
// JSON protocol of the lot's return, which is null when no return is stored.
std::vector<TDadosGuiaDareSP> TArmazemLotes::AbrirDadosGuiaDareSP(int idLoteEnvio) {
  QSqlQuery q = sql::Preparar(
      FConexao(),
      QStringLiteral(
          "SELECT N.NUMERO_NF, N.SERIE_NF, N.SITUACAO_GUIA, N.DEST_UF, "
          "cast((COALESCE(N.VALOR_ICMS_UF_DEST, 0) + COALESCE(N.VALOR_FCP, 0)) as varchar(24)) VALOR_GUIA,\n"
          "(SELECT R.JSON_PROTOCOLO FROM LOTE_ENVIO_RET R WHERE R.ID = :ID_LOTE_ENVIO) TXT_JSON\n"
          "FROM LOTE_ENVIO L\n"
          "INNER JOIN NOTAS N ON N.ID_LOTE = L.ID\n"
          "WHERE L.ID = :ID_LOTE_ENVIO"));
  q.bindValue(QStringLiteral(":ID_LOTE_ENVIO"), idLoteEnvio);
  sql::Executar(q);
  std::vector<TDadosGuiaDareSP> linhas;
  while (q.next())
    linhas.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString(), sql::LerDinheiro(q.value(4)), sql::LerBlobTexto(q.value(5))});
  return linhas;
}

// The next DARE-SP receipt number is the largest numeric NUM_RECIBO among DARE-SP lots plus one.
QString TArmazemLotes::getNumReciboDareSP() {
  QSqlQuery q =
      sql::Preparar(FConexao(), QStringLiteral("select MAX(CAST(NUM_RECIBO AS INTEGER)) MAIOR_NUM_RECIBO\n"
                                               "from LOTE_ENVIO\n"
                                               "where COD_ENVIO = 'DARE-SP'"));
  sql::Executar(q);
  // Example: receipts "7" and "12" give "13". With no DARE-SP lot, max is null, toLongLong gives 0
  // and the result is "1".
  const qlonglong maior = q.next() ? q.value(0).toLongLong() : 0;
  return QString::number(maior + 1);
}

}  // namespace quarvo
