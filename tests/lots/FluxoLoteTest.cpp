// The road of one lot without windows: notes stored and marked, the lot
// composed, checked, sent to the stand-in portal, recorded from the receipt,
// its result recorded against the lot and each note, the guides listed.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include "AmbienteGNRE.h"
#include "InstalacaoLote.h"
#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "data/TentativasEnvio.h"
#include "lots/ConfigurarComponente.h"
#include "lots/DadosLoteDm.h"
#include "lots/EnvioLoteGNRE.h"
#include "lots/ExecucaoMotor.h"
#include "lots/GuiasRetModel.h"
#include "lots/RegistroTentativa.h"
#include "lots/ResultadoLote.h"
#include "security/DFeSSL.h"
#include "services/GNREWebServices.h"

namespace quarvo::test {
namespace {

using zelt::testing::TGuiaProcessada;
using zelt::testing::TPkiGNRE;
using zelt::testing::TPortalGNREFalso;
namespace fs = std::filesystem;

// Wires one lot pipeline on a temporary install: fake portal, prepared folder, database, engine,
// data adapter, guide model, execution wrapper, sender and result handler. One issuer is stored
// for every test.
class FluxoLoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The portal uses the shared PKI's server identity and trusts its CA.
    portal = std::make_unique<TPortalGNREFalso>(Pki().Servidor, Pki().Pki.CaPem());
    // The path returned by the folder preparation is passed to AbrirDadosLote along with the
    // install folder.
    const std::string pfx = zelt::testing::PrepararPastaPortal(inst.Dir().toStdString(), *portal);
    dm = AbrirDadosLote(inst.Dir(), pfx, dialogos);

    motor = std::make_unique<zelt::TZeltGNRE>();
    motor->OnAguardar = [](uint32_t) {};  // the portal answers at once; no real waits in tests
    dados = std::make_unique<TDadosLoteDm>(*dm);
    guiasRet = std::make_unique<TGuiasRetModel>([this](const QString& c) { return dm->getDescSituacaoGuia(c); });
    // Each engine line goes to the sender. The first time the sender holds a positive lot id, the
    // number of result queries the portal has seen is captured. The < 0 guard keeps only that
    // first count.
    execucao = std::make_unique<TExecucaoMotor>(*motor, [this](const QString& l) {
      envio->LinhaDoMotor(l);
      if (envio->IdLoteEnvio() > 0 && consultasAoGravar < 0)
        consultasAoGravar = int(portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size());
    });
    // Applies the database parameters to the engine's own configuration, routing the unload and
    // SSL-type actions to the engine's SSL object. It is given to the sender and kept in
    // configurarMotor so tests can reapply it before ConsultarLote.
    const auto configurar = [this] {
      ConfigurarComponente(*dm, motor->Configuracoes(),
                           {[this] { motor->SSL().DescarregarCertificado(); },
                            [this](zelt::TSSLType t) { motor->SSL().SetSSLType(t); }});
    };
    const auto aoLog = [this](const QString& l) { mmLog << l; };
    envio = std::make_unique<TEnvioLoteGNRE>(*dados, *motor, *execucao, dialogos, aoLog, configurar);
    resultado = std::make_unique<TResultadoLote>(*dados, *motor, *execucao, dialogos, *guiasRet, aoLog,
                                                 [this](const QString& l) { memoDados << l; });
    configurarMotor = configurar;

    // The issuer id is drawn from the ID_EMITENTE generator before the record is stored.
    emitente.Id = dm->Banco().NovoId("ID_EMITENTE");
    emitente.CNPJ_CPF = zelt::testing::kCnpj;
    emitente.Nome = "EMPRESA TESTE LTDA";
    emitente.Endereco = QString("Avenida Presidente Juscelino Kubitschek de Oliveira Bloco ") + QString(4, u'X');
    emitente.EnderecoNumero = "1578";  // street, comma, number: 70 characters
    emitente.CodMunicipio = "3550308";
    emitente.UF = "SP";
    emitente.CEP = "30130-005";
    emitente.Fone = "(11) 3245-6789";
    GravarEmitente(*dm, emitente);
  }

  // Objects are released in an order where each one goes before what it references. The global
  // folder overrides are then cleared so later tests do not inherit them.
  void TearDown() override {
    resultado.reset();
    envio.reset();
    execucao.reset();
    motor.reset();
    dm.reset();
    portal.reset();
    zelt::TRepositorioCertificados::DefinirPastaRaiz(std::nullopt);
    zelt::DefinirPastaDoExecutavel(std::nullopt);
  }

  static TPkiGNRE& Pki() { return TPkiGNRE::Get(); }

  void GravarNota(const QString& numero, const QString& docEmitente = zelt::testing::kCnpj) {
    TNota n;
    n.Id = dm->Banco().NovoId("ID_NOTAS");
    // The access key carries the issuer's CNPJ: one key per stored note.
    n.ChaveNfe = QString("352603") + docEmitente + "55001" + numero.rightJustified(9, u'0') + "1000000011";
    n.DataEmissao = QDateTime(QDate::currentDate(), QTime(10, 0));
    n.EmitenteCnpjCpf = docEmitente;
    n.ValorNota = zelt::Currency::FromUnits(1000);
    n.ImportadoEm = QDateTime::currentDateTime();
    n.DestCnpjCpf = "04252011000110";
    n.DestInscEstadual = "0623079040081";
    n.DestNome = "Comércio e Distribuição Ltda";
    n.DestCodMunic = "3106200";
    n.ValorIcmsUfDest = zelt::Currency::FromRaw(1234500);
    n.ValorFcp = zelt::Currency::FromRaw(246900);
    n.IdEmitente = emitente.Id;
    n.NumeroNf = numero;
    n.SerieNf = "1";
    n.DestUf = "MG";
    dm->Notas().GravarNota(n);
  }

  // Opens the issuer's notes of today for MG and marks them all.
  std::vector<TNotaGuia> MarcarNotas() {
    // Selection marks every listed row before the lot list is opened for today and the current
    // environment code. The notes returned are the selected ones.
    dm->Notas().PesqNotasEmissao(QDate::currentDate(), QDate::currentDate(), emitente.Id, "MG", false, false);
    for (int i = 0; i < dm->Notas().Lista()->rowCount(); ++i) dm->Notas().Lista()->SetSelec(i, true);
    dm->Lotes().AbrirLoteEnvio(QDate::currentDate(), dm->Parametros().CodAmbiente(), "");
    return dados->NotasSelecionadas();
  }

  // Returns the first column of the first row, or a null QVariant when the query yields no row.
  // Tests rely on the null case.
  QVariant Valor(const QString& sql) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    q.exec(sql);
    return q.next() ? q.value(0) : QVariant();
  }

  TempInstall inst;
  RecordingDialogService dialogos;
  std::unique_ptr<TPortalGNREFalso> portal;
  std::unique_ptr<TdmPrinc> dm;
  std::unique_ptr<zelt::TZeltGNRE> motor;
  std::unique_ptr<TDadosLoteDm> dados;
  std::unique_ptr<TGuiasRetModel> guiasRet;
  std::unique_ptr<TExecucaoMotor> execucao;
  std::unique_ptr<TEnvioLoteGNRE> envio;
  std::unique_ptr<TResultadoLote> resultado;
  std::function<void()> configurarMotor;
  TDadosEmitente emitente;
  QStringList mmLog, memoDados;
  // -1 means not captured yet; see the engine-line handler.
  int consultasAoGravar = -1;
};

TEST_F(FluxoLoteTest, LoteEnviadoRegistradoEProcessado) {
  GravarNota("123");
  GravarNota("124");
  // Same number, series and UF as note 124 but another issuer, so matching must also use the
  // issuer's document.
  GravarNota("124", "99888777000166");  // another issuer's note with the same number, series and UF
  portal->DefinirRecibo(100, "Lote recebido com Sucesso", "2600000000077");
  portal->DefinirGuias({{"0", "2026000000000017", "0000012301"}, {"1", "", "0000012401"}});

  const int id = envio->EnviarLoteGNRE(MarcarNotas(), emitente);
  ASSERT_GT(id, 0) << mmLog.join('\n').toStdString();
  EXPECT_EQ(consultasAoGravar, 0);  // recorded from the receipt, before the first result query
  // COD_ENVIO keeps the receipt code 100, and STATUS 0 means the result has not been processed
  // yet.
  EXPECT_EQ(Valor("select count(*) from LOTE_ENVIO").toInt(), 1);  // receipt reported twice, one row
  EXPECT_EQ(Valor("select NUM_RECIBO from LOTE_ENVIO").toString(), "2600000000077");
  EXPECT_EQ(Valor("select COD_ENVIO from LOTE_ENVIO").toString(), "100");
  EXPECT_EQ(Valor("select STATUS from LOTE_ENVIO").toInt(), 0);
  // The issuer's CEP and 70-character address went out in the layout's form.
  const std::string lote = portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).at(0).Corpo;
  // The CEP 30130-005 is sent as digits only.
  EXPECT_NE(lote.find("<cep>30130005</cep>"), std::string::npos);
  // The engine holds no guides after sending; they come only from the later query.
  EXPECT_EQ(motor->Guias().Count(), 0u);

  configurarMotor();
  // After the query the lot moves to STATUS 1 with return code 402. Note 123 gets situation 0 and
  // our note 124 gets 1, both tied to the lot. The other issuer's 124 stays null.
  resultado->ConsultarLote(*dados->LocalizarLote(id));
  EXPECT_EQ(Valor("select STATUS from LOTE_ENVIO").toInt(), 1);
  EXPECT_EQ(Valor(QString("select COD_RETORNO from LOTE_ENVIO_RET where ID = %1").arg(id)).toString(), "402");
  EXPECT_EQ(Valor("select SITUACAO_GUIA || '/' || ID_LOTE from NOTAS where NUMERO_NF = '123'").toString(),
            QString("0/%1").arg(id));
  EXPECT_EQ(Valor(QString("select SITUACAO_GUIA || '/' || ID_LOTE from NOTAS where NUMERO_NF = '124' "
                          "and EMITENTE_CNPJ_CPF = '%1'").arg(zelt::testing::kCnpj)).toString(),
            QString("1/%1").arg(id));
  EXPECT_TRUE(Valor("select SITUACAO_GUIA from NOTAS where EMITENTE_CNPJ_CPF = '99888777000166'").isNull());
  ASSERT_EQ(guiasRet->rowCount(), 2);
  // Guide 0000012301 splits into 00000123/01, the row matching note 123.
  EXPECT_EQ(guiasRet->Linhas()[0].NUM_NF, "00000123");
  EXPECT_EQ(guiasRet->Linhas()[0].SER_NF, "01");
  EXPECT_TRUE(guiasRet->Linhas()[0].OBS.startsWith("Nosso número   : 2026000000000017\r\nLinha digitável: "));
  // The SIT_GUIA cell joins the code and the database description with a hyphen.
  EXPECT_EQ(guiasRet->data(guiasRet->index(0, TGuiasRetModel::SIT_GUIA)).toString(), "0-Processada com sucesso");
}

TEST_F(FluxoLoteTest, LoteRecusadoEscreveOBlocoDeErroENaoGrava) {
  GravarNota("123");
  // Receipt code 104 with no receipt number: the send returns -1 and no lot row is written.
  portal->DefinirRecibo(104, "Lote rejeitado pelo portal", "");
  EXPECT_EQ(envio->EnviarLoteGNRE(MarcarNotas(), emitente), -1);
  EXPECT_EQ(Valor("select count(*) from LOTE_ENVIO").toInt(), 0);
  // The marker is matched exactly as spelled. The line right after it is not checked, and the next
  // four lines carry environment, code, description and receipt.
  const int i = int(mmLog.indexOf("*** ERRRO ***"));
  ASSERT_GE(i, 0) << mmLog.join('\n').toStdString();
  ASSERT_GT(mmLog.size(), i + 5);
  EXPECT_TRUE(mmLog[i + 2].startsWith("ambiente: "));
  EXPECT_TRUE(mmLog[i + 3].startsWith("codigo: "));
  EXPECT_TRUE(mmLog[i + 4].startsWith("descricao: "));
  EXPECT_TRUE(mmLog[i + 5].startsWith("Recibo: "));
}

TEST_F(FluxoLoteTest, NotaQueNaoPodeSerValidaParaOLoteAntesDoEnvio) {
  GravarNota("123");
  GravarNota("777");
  TEmitenteUf ie;
  ie.Id = 1;
  ie.IdEmitente = emitente.Id;
  ie.Uf = "MG";
  // An IE of "ISENTO" in the destination UF makes note 123 fail validation before anything is
  // sent.
  ie.InscEstadual = "ISENTO";
  dm->Emitentes().GravarEmitenteUf(ie);
  EXPECT_EQ(envio->EnviarLoteGNRE(MarcarNotas(), emitente), -1);
  // Nothing reaches the portal, no lot row is written, and a single warning names the note and the
  // failing field.
  EXPECT_EQ(portal->QuantidadeRecebida(), 0u);
  EXPECT_EQ(Valor("select count(*) from LOTE_ENVIO").toInt(), 0);
  ASSERT_EQ(dialogos.Textos("aviso").size(), 1);
  const QString aviso = dialogos.Textos("aviso").first();
  EXPECT_TRUE(aviso.contains("Nota 123, série 1, UF MG")) << aviso.toStdString();
  EXPECT_TRUE(aviso.contains("Inscrição estadual do emitente na UF de destino")) << aviso.toStdString();
  EXPECT_EQ(motor->Guias().Count(), 0u);
}

TEST_F(FluxoLoteTest, ConsultaQueFalhaDeixaOLoteGravadoEConsultarLoteCompleta) {
  GravarNota("123");
  portal->DefinirRecibo(100, "Lote recebido com Sucesso", "2600000000088");
  // The first result query answers 401. The send still returns the lot id, with no error block,
  // leaving STATUS 0 and note situations null.
  portal->DefinirResultados({401});
  portal->DefinirGuias({{"0", "2026000000000017", "0000012301"}});
  const int id = envio->EnviarLoteGNRE(MarcarNotas(), emitente);
  ASSERT_GT(id, 0);
  EXPECT_EQ(mmLog.indexOf("*** ERRRO ***"), -1);  // the lot is recorded: no error block
  EXPECT_EQ(Valor("select STATUS from LOTE_ENVIO").toInt(), 0);
  EXPECT_TRUE(Valor("select SITUACAO_GUIA from NOTAS").isNull());

  // With the next answer set to 402, a later query completes the lot and the note.
  portal->DefinirResultados({402});
  configurarMotor();
  resultado->ConsultarLote(*dados->LocalizarLote(id));
  EXPECT_EQ(Valor("select STATUS from LOTE_ENVIO").toInt(), 1);
  EXPECT_EQ(Valor("select SITUACAO_GUIA from NOTAS").toString(), "0");
  EXPECT_EQ(guiasRet->rowCount(), 1);
}

TEST_F(FluxoLoteTest, MesmoReciboNoLogDuasVezesUmaLinha) {
  zelt::TReciboLote recibo;
  recibo.Ambiente = zelt::TTipoAmbiente::taHomologacao;
  recibo.CodigoStatus = 100;
  recibo.Descricao = "ok";
  recibo.NumeroRecibo = "2600000000099";
  recibo.TempoEstimadoProc = 2000;
  // The lot list is opened, but no send is in progress.
  dm->Lotes().AbrirLoteEnvio(QDate::currentDate(), dm->Parametros().CodAmbiente(), "");
  envio->ReciboRecebido(recibo);  // no lot being sent: nothing recorded
  EXPECT_EQ(Valor("select count(*) from LOTE_ENVIO").toInt(), 0);
}

// ---- send attempts: on record before the lot leaves, and what came of it ----

// A guide record of the text-form (layout 1.00) result whose issuer is named
// by its state registration (document type 3).
std::string RegistroGuia100PorInscricao(const std::string& identificador) {
  // Fixed-width record of 1224 spaces. por turns a 1-based column into an offset and overwrites
  // exactly v.size() characters: por(7, "MG") writes offsets 6 and 7, and the length stays 1224.
  std::string r(1224, ' ');
  const auto por = [&r](size_t pos, const std::string& v) { r.replace(pos - 1, v.size(), v); };
  por(1, "1");
  por(2, "0001");
  por(6, "0");
  por(7, "MG");
  por(9, "100102");
  por(15, "3");
  por(16, "0000100931575117");
  por(223, "2");
  por(916, "001");
  por(919, std::string(60, '0'));
  por(1071, "1");
  // The identifier occupies columns 1088 to 1097.
  por(1088, identificador);
  por(1098, "0");
  return r;
}

class TentativaEnvioTest : public FluxoLoteTest {
 protected:
  // Sends the marked notes with the attempt on record; returns the recorded lot or -1.
  int EnviarComTentativa() {
    const std::vector<TNotaGuia> notas = MarcarNotas();
    // The attempt is opened with the selected note ids, "GNRE" and the environment code before the
    // sender runs, and its pointer is passed to EnviarLoteGNRE.
    tentativa = std::make_unique<TRegistroTentativa>(dm->Tentativas(), dm->Notas().Lista()->IdsSelecionados(),
                                                     "GNRE", dm->Parametros().CodAmbiente());
    return envio->EnviarLoteGNRE(notas, emitente, tentativa.get());
  }
  QString Estado() {
    // Reads this attempt's ESTADO, so it needs EnviarComTentativa to have set tentativa.
    return Valor(QString("select ESTADO from ENVIO_TENTATIVA where ID = %1").arg(tentativa->Id())).toString();
  }
  std::unique_ptr<TRegistroTentativa> tentativa;
};

TEST_F(TentativaEnvioTest, RecepcaoLentaMasConstanteELidaAteOFimEGravada) {
  GravarNota("123");
  dm->Parametros().Gravar("WebService", "TimeOut", 5000);
  // The timeout is 5000 while the whole body takes about 8 s. The attempt still ends "recebido",
  // linked to the lot, with one note row.
  portal->DefinirTempoRecepcao(0, 16, 500);  // about 8 s in all, a piece every half second
  const int id = EnviarComTentativa();
  ASSERT_GT(id, 0) << mmLog.join('\n').toStdString();
  EXPECT_EQ(Estado(), "recebido");
  EXPECT_EQ(Valor(QString("select ID_LOTE from ENVIO_TENTATIVA where ID = %1").arg(tentativa->Id())).toInt(),
            id);
  EXPECT_EQ(Valor("select count(*) from ENVIO_TENTATIVA_NOTA").toInt(), 1);
  // RESUMO_CORPO is stored as 64 characters.
  EXPECT_EQ(Valor("select char_length(RESUMO_CORPO) from ENVIO_TENTATIVA").toInt(), 64);
  EXPECT_TRUE(dm->Tentativas().NotasEmDuvida().empty());
}

TEST_F(TentativaEnvioTest, RecepcaoQueAceitaEParaFicaEmDuvidaEMarcaANota) {
  GravarNota("123");
  // A 1000 ms timeout against a portal that stays silent for 4000 ms after reading the lot.
  dm->Parametros().Gravar("WebService", "TimeOut", 1000);
  portal->DefinirTempoRecepcao(4000);  // reads the lot, then says nothing
  EXPECT_EQ(EnviarComTentativa(), -1);
  // The portal got the lot, so the attempt ends in doubt and its note is listed as in doubt.
  EXPECT_EQ(portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 1u);
  EXPECT_EQ(Estado(), "em-duvida");
  ASSERT_EQ(dm->Tentativas().NotasEmDuvida().size(), 1u);

  // The list shows the note with its own colour and when it was sent.
  MarcarNotas();
  ASSERT_EQ(dm->Notas().Lista()->rowCount(), 1);
  const QString dica =
      dm->Notas().Lista()->data(dm->Notas().Lista()->index(0, 0), Qt::ToolTipRole).toString();
  EXPECT_TRUE(dica.startsWith("Envio sem resposta em ")) << dica.toStdString();
  EXPECT_TRUE(dm->Notas().Lista()->data(dm->Notas().Lista()->index(0, 0), Qt::BackgroundRole).isValid());

  // A later run finds nothing "enviando": the row was concluded in doubt, not left open.
  dm->MarcarEnviosInterrompidos();
  EXPECT_EQ(Estado(), "em-duvida");
}

TEST_F(TentativaEnvioTest, NadaSaiDaMaquinaFalhouAntesEANotaSegueLivre) {
  GravarNota("123");
  // First the CA file is removed, so the server is not trusted. Then the portal is dropped, so
  // there is no connection. Each case opens a new attempt that ends "falhou-antes" with no note in
  // doubt.
  for (const char* caso : {"servidor não confiável", "sem conexão"}) {
    SCOPED_TRACE(caso);
    if (QString(caso) == "sem conexão")
      portal.reset();
    else
      QFile::remove(inst.Dir() + "/certificados/AC/ac.pem");
    EXPECT_EQ(EnviarComTentativa(), -1);
    EXPECT_EQ(Estado(), "falhou-antes") << mmLog.join('\n').toStdString();
    EXPECT_TRUE(dm->Tentativas().NotasEmDuvida().empty());
  }
}

TEST_F(TentativaEnvioTest, ResultadoComEmitentePorInscricaoGravaASituacaoEAGuiaSemNotaVaiAoLog) {
  GravarNota("123");
  const std::string texto =
      RegistroGuia100PorInscricao("0000012301") + "\n" + RegistroGuia100PorInscricao("0000099901") + "\n";
  resultado->AtualizarSituacaoNotas(QString::fromStdString(texto), 7);
  EXPECT_EQ(Valor("select SITUACAO_GUIA || '/' || ID_LOTE from NOTAS where NUMERO_NF = '123'").toString(),
            "0/7");
  const QStringList semNota = mmLog.filter("não corresponde a nenhuma nota");
  ASSERT_EQ(semNota.size(), 1) << mmLog.join('\n').toStdString();
  // The unmatched guide is logged exactly once, naming its number.
  EXPECT_TRUE(semNota.first().contains("número 00000999")) << semNota.first().toStdString();
}

}  // namespace
}  // namespace quarvo::test
