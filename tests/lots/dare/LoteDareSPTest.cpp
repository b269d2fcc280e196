// DARE-SP lot issuance end to end: the marked notes of a fresh database go to
// a local mock of the DARE service; the lot, its items, the situations, the
// PDFs and the summary are recorded as the reply says.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <memory>

#include "PkiTeste.h"
#include "RecordingDialogService.h"
#include "ServidorTeste.h"
#include "TempInstall.h"
#include "ZipTeste.h"
#include "common/Clock.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "lots/dare/LoteDareSP.h"

using namespace quarvo;
using namespace quarvo::teste;
using quarvo::test::RecordingDialogService;
using quarvo::test::TempInstall;

namespace {

// Builds one reply item. The last barcode digit is copied from the control number so the two items
// differ. The value is pasted raw, so a caller can pass a number or a quoted string.
std::string ItemResposta(const std::string& controle, const std::string& valor) {
  return R"({"numeroControleDarePrincipal":")" + controle +
         R"(","codigoBarra44":"8581000000016000185112405900020837392024110)" +
         controle.substr(controle.size() - 1) +
         R"(","codigoBarra48":"858100000005160001851128405900020837739202411044","dataVencimento":"2024-03-15T00:00:00","valorTotal":)" +
         valor + "}";
}

class LoteDareSPTest : public ::testing::Test {
 protected:
  // The clock is pinned to 2024-03-10 09:30. The TLS mock reads `resposta` when each request
  // arrives, so a test may set the reply after SetUp has run.
  void SetUp() override {
    zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 3, 10, 9, 30, 0, 0));
    TCertificadoTeste cert = pki.EmitirServidor();
    servidor = std::make_unique<TServidorTeste>(TOpcoesServidor{true, cert.CadeiaPem, cert.ChavePem, ""},
                                                [this](const TRequisicaoRecebida&) { return resposta; });
    // The test authority goes where the installation keeps trusted certificates, so the service
    // accepts the mock server.
    QDir().mkpath(inst.Dir() + "/certificados/AC");
    GravarArquivoTeste((inst.Dir() + "/certificados/AC/ac-teste.pem").toStdString(), pki.CaPem());

    dm = std::make_unique<TdmPrinc>(inst.Dir());
    MostrarFalhasInicio(dm->DataModuleCreate(), dialogos);
    // Points the homologation URL at the mock, so the lot is sent there.
    dm->Parametros().Gravar("Servicos", "UrlDareHomologacao",
                            QString::fromStdString(servidor->Url("/dare-icms")));

    TEmitente e;
    e.Id = 1;
    e.Nome = "Comércio Teste Ltda";
    e.CnpjCpf = "11222333000181";
    e.Uf = "MG";
    dm->Emitentes().GravarEmitente(e);
    // Three notes, ids 1 to 3 and numbers 100 to 102, all from issuer 1 to SP and dated in March.
    for (int i = 0; i < 3; ++i) {
      TNota n;
      n.Id = i + 1;
      n.ChaveNfe = QString("3124031122233300018155001000000%1").arg(100 + i) + "1000000011";
      n.DataEmissao = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
      n.EmitenteCnpjCpf = e.CnpjCpf;
      n.IdEmitente = 1;
      n.NumeroNf = QString::number(100 + i);
      n.SerieNf = "1";
      n.DestUf = "SP";
      n.ValorIcmsUfDest = zelt::Currency::FromRaw(105000);
      n.ValorFcp = zelt::Currency::FromRaw(21000);
      dm->Notas().GravarNota(n);
    }
    // Fills the grid with the March notes of issuer 1 to SP. Rows 0 and 2 are marked, so notes 100
    // and 102 go into the lot and note 101 stays out.
    dm->Notas().PesqNotasEmissao(QDate(2024, 3, 1), QDate(2024, 3, 31), 1, "SP", false, false);
    ASSERT_EQ(dm->Notas().Lista()->rowCount(), 3);
    dm->Notas().Lista()->SetSelec(0, true);
    dm->Notas().Lista()->SetSelec(2, true);

    emitente.Id = 1;
    emitente.CNPJ_CPF = "11222333000181";
    emitente.Nome = "Comércio Teste Ltda";
    emitente.UF = "MG";
    // Every progress or error line the lot reports is collected in log for the tests to compare.
    lote = std::make_unique<TLoteDareSP>(*dm, dialogos, [this](const QString& l) { log << l; });
  }
  // Releases the lot, then the data module, then the server, the reverse of how they were built,
  // and frees the clock.
  void TearDown() override {
    lote.reset();
    dm.reset();
    servidor.reset();
    zelt::Clock::SetFixed(std::nullopt);
  }

  // Returns "situation/lot id". A note never sent reads "/0": an empty situation and lot 0.
  QString Situacao(int id) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    q.prepare("select SITUACAO_GUIA, ID_LOTE from NOTAS where ID = ?");
    q.addBindValue(id);
    q.exec();
    q.next();
    return q.value(0).toString() + "/" + q.value(1).toString();
  }
  // The table name is concatenated into the SQL; only fixed names are passed here.
  int Contar(const QString& tabela) {
    QSqlQuery q("select count(*) from " + tabela, dm->Banco().ConexaoAtiva());
    q.next();
    return q.value(0).toInt();
  }

  TPkiTeste pki;
  TempInstall inst;
  RecordingDialogService dialogos;
  TRespostaTeste resposta;
  std::unique_ptr<TServidorTeste> servidor;
  std::unique_ptr<TdmPrinc> dm;
  std::unique_ptr<TLoteDareSP> lote;
  TDadosEmitente emitente;
  QStringList log;
};

}  // namespace

TEST_F(LoteDareSPTest, LoteAceitoGravaLoteItensSituacoesPdfsEResumo) {
  const std::string zip =
      ZipBase64({{"DocumentoDare_1.pdf", "%PDF-a"}, {"DocumentoDare_2.pdf", "%PDF-b"}}).toStdString();
  // The second item's value is a quoted string, so the reply is read the same whether valorTotal
  // is a number or text.
  resposta.Corpo = R"({"itensParaGeracao":[)" + ItemResposta("240590002083731", "12.60") + "," +
                   ItemResposta("240590002083732", "\"12.60\"") +
                   R"(],"erro":{"estaOk":true,"mensagens":[]},"zipDownload":")" + zip + "\"}";
  const int id = lote->EnviarLoteDareSP(emitente);
  ASSERT_GT(id, 0) << log.join("\n").toStdString();
  EXPECT_EQ(log, (QStringList{"Enviando Lote Dare - SP...", "Processando retorno do Lote Dare - SP...",
                              QString("Lote Dare SP: %1 gerado com sucesso.").arg(id)}));

  // The request: the two marked notes, in grid order, with the homologation key.
  auto q = servidor->Recebidas().at(0);
  EXPECT_EQ(q.Caminho, "/dare-icms/dare-lote/emitir");
  EXPECT_FALSE(q.Cabecalho("api-key").empty());
  auto corpo = nlohmann::json::parse(q.Corpo);
  ASSERT_EQ(corpo["itensParaGeracao"].size(), 2u);
  // Item 1 is note 102, the second marked row, with its number padded to 9 digits.
  EXPECT_EQ(corpo["itensParaGeracao"][1]["observacao"], "Nota Fiscal: 000000102");
  EXPECT_EQ(corpo["itensParaGeracao"][0]["dataVencimento"], "2024-03-15T00:00:00.000-00:00");

  // Both marked notes get situation 0 and the new lot id; note 2 was not marked and is left
  // unchanged.
  EXPECT_EQ(Situacao(1), QString("0/%1").arg(id));
  EXPECT_EQ(Situacao(2), "/0");
  EXPECT_EQ(Situacao(3), QString("0/%1").arg(id));
  EXPECT_EQ(Contar("LOTE_ENVIO_ITENS"), 2);
  EXPECT_EQ(dm->Lotes().AbrirLoteRetPdf(id).size(), 2u);
  EXPECT_TRUE(QFile::exists(inst.Dir() + QString("/ArqPDFDareSP/Lote_%1/Lote_%1_2.pdf").arg(id)));

  QFile resumo(inst.Dir() + QString("/GNRE/202403/GNRE/%1-pro-rec.json").arg(id));
  ASSERT_TRUE(resumo.open(QIODevice::ReadOnly));
  const QString texto = QString::fromUtf8(resumo.readAll());
  // Number padded to 9 digits, series to 3; the value comes from the reply as 12.6.
  EXPECT_TRUE(texto.startsWith(
      QString(
          R"([{"numNF":"000000100","serieNF":"001","destUF":"SP","idLoteEnvio":"%1","valorDare":12.6,"dataVencimentoDare":"2024-03-15T00:00:00.000-00:00","codBarrasDare":")")
          .arg(id)))
      << texto.toStdString();
  // The summary ends with CRLF.
  EXPECT_TRUE(texto.endsWith("\r\n"));

  // The receipt numbers count up: the next DARE lot gets receipt 2.
  EXPECT_EQ(dm->Lotes().getNumReciboDareSP(), "2");

  // The lot's notes for the returned-guides grid.
  auto guias = lote->ExibirGuiasDareSP(id);
  ASSERT_EQ(guias.size(), 2u);
  // 126000 raw is the 12.60 of the reply.
  EXPECT_EQ(guias[0].Valor, zelt::Currency::FromRaw(126000));

  // Opening the PDFs twice writes nothing the second time.
  QDir(inst.Dir() + QString("/ArqPDFDareSP/Lote_%1").arg(id)).removeRecursively();
  lote->AbrirPdfsDareSP(id);
  EXPECT_EQ(dialogos.Textos("abrir").size(), 2);
  const QString primeiro = inst.Dir() + QString("/ArqPDFDareSP/Lote_%1/Lote_%1_1.pdf").arg(id);
  // With file 2 deleted, the second open shows only the file still present, file 1. The missing
  // one is neither rewritten nor opened.
  QFile::remove(inst.Dir() + QString("/ArqPDFDareSP/Lote_%1/Lote_%1_2.pdf").arg(id));
  lote->AbrirPdfsDareSP(id);
  EXPECT_EQ(dialogos.Textos("abrir").size(), 3);
  EXPECT_EQ(dialogos.Textos("abrir").last(), primeiro);
}

TEST_F(LoteDareSPTest, Status500NaoGravaNada) {
  resposta.Status = 500;
  // Zero means no lot id. The log ends with the status and the retry hint, and no lot row or note
  // change is written.
  EXPECT_EQ(lote->EnviarLoteDareSP(emitente), 0);
  EXPECT_EQ(log, (QStringList{"Enviando Lote Dare - SP...", "*** ERRRO ***", "Cód. Status: 500",
                              "Erro 500 é falha de conexão tente novamente."}));
  EXPECT_EQ(Contar("LOTE_ENVIO"), 0);
  EXPECT_EQ(Situacao(1), "/0");
}

TEST_F(LoteDareSPTest, RecusaSemMensagensDizOErroENaoMudaAsNotas) {
  resposta.Corpo = R"({"erro":{"estaOk":false,"mensagens":[]}})";
  EXPECT_EQ(lote->EnviarLoteDareSP(emitente), 0);
  // mid(2) skips the "sending" and "processing" lines. With no messages, the service's refusal
  // gets a fixed explanation.
  EXPECT_EQ(log.mid(2),
            (QStringList{"*** ERRRO ***", "O serviço DARE-SP recusou o lote sem informar o motivo."}));
  EXPECT_EQ(Situacao(1), "/0");
  EXPECT_EQ(Situacao(3), "/0");
  EXPECT_EQ(Contar("LOTE_ENVIO"), 0);

  // With messages present, each one is logged on its own line, even when estaOk is missing.
  resposta.Corpo = R"({"erro":{"mensagens":["Falha na geração do Dare.","Código: 1"]}})";
  log.clear();
  lote->EnviarLoteDareSP(emitente);
  EXPECT_EQ(log.mid(2), (QStringList{"*** ERRRO ***", "Falha na geração do Dare.", "Código: 1"}));
}

TEST_F(LoteDareSPTest, SemZipDownloadGravaLoteEItensMasNaoAsNotas) {
  resposta.Corpo = R"({"itensParaGeracao":[)" + ItemResposta("240590002083731", "12.60") + "," +
                   ItemResposta("240590002083732", "12.60") + R"(],"erro":{"estaOk":true}})";
  // The lot and its items are stored before the zip is read, so the id is positive while the notes
  // stay unchanged and no guides are listed.
  const int id = lote->EnviarLoteDareSP(emitente);
  EXPECT_GT(id, 0);
  // The missing-member text from TextoMembroDare reaches the log after "Erro: ".
  EXPECT_EQ(log.mid(2), (QStringList{"*** ERRRO ***", "Erro: Value 'zipDownload' not found"}));
  EXPECT_EQ(Contar("LOTE_ENVIO"), 1);
  EXPECT_EQ(Contar("LOTE_ENVIO_ITENS"), 2);
  EXPECT_EQ(Situacao(1), "/0");
  EXPECT_TRUE(lote->ExibirGuiasDareSP(id).empty());
}

TEST_F(LoteDareSPTest, EntradaZipForaDaPastaERecusadaEOLoteGravado) {
  const std::string zip =
      ZipBase64({{"../../../fora.pdf", "mal"}, {"DocumentoDare_1.pdf", "%PDF"}}).toStdString();
  resposta.Corpo = R"({"itensParaGeracao":[)" + ItemResposta("240590002083731", "12.60") +
                   R"(],"erro":{"estaOk":true},"zipDownload":")" + zip + "\"}";
  const int id = lote->EnviarLoteDareSP(emitente);
  ASSERT_GT(id, 0);
  // The refused name is logged with its reason, and the lot still keeps its one valid PDF.
  EXPECT_TRUE(
      log.contains("Arquivo \"../../../fora.pdf\" do ZIP do Lote Dare SP recusado: o nome aponta para fora "
                   "da pasta do lote."));
  EXPECT_EQ(dm->Lotes().AbrirLoteRetPdf(id).size(), 1u);
  EXPECT_FALSE(QFile::exists(inst.Dir() + "/fora.pdf"));
}
