// The rules the UFs publish, against the stand-in portal's configuration
// answers: fetched and kept with their date, a lot's guides checked before
// sending, and the difference from the program's table reported once a day.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <map>

#include "AmbienteGNRE.h"
#include "InstalacaoLote.h"
#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "core/QtClock.h"
#include "data/TListasModel.h"
#include "data/TdmPrinc.h"
#include "lots/ComposicaoGuia.h"
#include "lots/ServicoLotes.h"
#include "lots/regras/RegrasLote.h"
#include "security/DFeSSL.h"
#include "services/ZeltGNRE.h"

namespace quarvo::test {
namespace {

using zelt::testing::TCampoAdicionalFalso;
using zelt::testing::TConfigUFFalsa;
using zelt::testing::TPkiGNRE;
using zelt::testing::TPortalGNREFalso;
using zelt::testing::TReceitaConfigFalsa;
namespace fs = std::filesystem;

const QDateTime kInicio(QDate(2026, 3, 9), QTime(9, 0));

// Each test gets a fresh temporary installation, test portal, data module and lot service; the
// service's log lines land in `log` and each divergence warning adds its UF to `avisos`, which the
// tests count.
class RegrasUFTest : public ::testing::Test {
 protected:
  // The clock is fixed first so that everything stored during set-up, and the first fetch of
  // rules, carries kInicio; the portal must exist before its folder is prepared, and the data
  // module opens with the certificate that preparation returns.
  void SetUp() override {
    FixarRelogio(kInicio);
    portal = std::make_unique<TPortalGNREFalso>(Pki().Servidor, Pki().Pki.CaPem());
    const std::string pfx = zelt::testing::PrepararPastaPortal(inst.Dir().toStdString(), *portal);
    dm = AbrirDadosLote(inst.Dir(), pfx, dialogos);
    // Every line the service logs is appended to `log`; LinhasDoLog and the failure messages read
    // it back.
    servico = std::make_unique<TServicoLotes>(*dm, dialogos,
                                              TSaidasLote{[this](const QString& l) { log << l; }, {}});
    // The engine's wait hook does nothing with the count it is given.
    servico->Motor().OnAguardar = [](uint32_t) {};
    // Only the UF is kept; the list of differences is ignored here and checked through Comparar
    // instead.
    servico->Regras().AoDivergencia = [this](const QString& uf, const QStringList&) { avisos << uf; };

    // The issuer gets its id from the ID_EMITENTE generator and is stored before any note, because
    // GravarNota copies emitente.Id into each note.
    emitente.Id = dm->Banco().NovoId("ID_EMITENTE");
    emitente.CNPJ_CPF = zelt::testing::kCnpj;
    emitente.Nome = "EMPRESA TESTE LTDA";
    emitente.Endereco = "Avenida Paulista";
    emitente.EnderecoNumero = "1000";
    emitente.CodMunicipio = "3550308";
    emitente.UF = "SP";
    emitente.CEP = "01310-100";
    emitente.Fone = "(11) 3245-6789";
    GravarEmitente(*dm, emitente);
  }

  // Teardown runs in reverse order of creation, since the service was built on the data module;
  // the global overrides are then cleared so the next test starts without a fixed clock or
  // redirected folders.
  void TearDown() override {
    servico.reset();
    dm.reset();
    portal.reset();
    zelt::TRepositorioCertificados::DefinirPastaRaiz(std::nullopt);
    zelt::DefinirPastaDoExecutavel(std::nullopt);
    zelt::Clock::SetFixed(std::nullopt);
  }

  static TPkiGNRE& Pki() { return TPkiGNRE::Get(); }
  static void FixarRelogio(const QDateTime& dt) { zelt::Clock::SetFixed(QtClock::FromQDateTime(dt)); }

  // The access key is a 25-character prefix, the number padded to 9 digits and a 10-character
  // suffix, 44 in all: "1101" becomes "000001101" in the middle. Returns the new note's id.
  int GravarNota(const QString& numero, const QString& uf) {
    TNota n;
    n.Id = dm->Banco().NovoId("ID_NOTAS");
    n.ChaveNfe = QString("3526031122233300018155001") + numero.rightJustified(9, u'0') + "1000000011";
    n.DataEmissao = kInicio;
    n.EmitenteCnpjCpf = zelt::testing::kCnpj;
    n.ValorNota = zelt::Currency::FromUnits(1000);
    n.ImportadoEm = kInicio;
    n.DestCnpjCpf = "04252011000110";
    n.DestInscEstadual = "0623079040081";
    n.DestNome = "Comércio e Distribuição Ltda";
    n.DestCodMunic = "2611606";
    n.ValorIcmsUfDest = zelt::Currency::FromRaw(1234500);
    n.ValorFcp = zelt::Currency::FromRaw(246900);
    n.IdEmitente = emitente.Id;
    n.NumeroNf = numero;
    n.SerieNf = "1";
    n.DestUf = uf;
    dm->Notas().GravarNota(n);
    return n.Id;
  }

  // A send lot for today's date in the configured environment is opened before each send; the
  // third argument names the UFs MG and PE.
  TEnvioLote Enviar(const std::vector<int>& ids) {
    dm->Lotes().AbrirLoteEnvio(QtClock::Today(), dm->Parametros().CodAmbiente(), "");
    return servico->Enviar(ids, emitente, "MG,PE");
  }

  // The guides of the lot the portal received, by identifier.
  std::string LoteRecebido() const {
    // Only the last reception request counts; an empty string means nothing was received, which
    // the refusal tests rely on.
    const auto lotes = portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao);
    return lotes.empty() ? std::string() : lotes.back().Corpo;
  }
  // A plain substring search for the identifier built from the note's number and series "1".
  static bool TemGuia(const std::string& lote, const QString& numero) {
    return lote.find(TComposicaoGuia::IdentificadorGuia(numero, "1").toStdString()) != std::string::npos;
  }

  // Each config query the portal receives is one fetch of a UF's rules; the caching checks count
  // them.
  size_t ConsultasConfig() const { return portal->Recebidas(TPortalGNREFalso::kCaminhoConfigUF).size(); }

  // Yields a null QVariant when the query returns no row, including when it fails to run.
  QVariant Valor(const QString& sql) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    q.exec(sql);
    return q.next() ? q.value(0) : QVariant();
  }

  // A line that contains the fragment twice still counts once.
  int LinhasDoLog(const QString& trecho) const {
    int n = 0;
    for (const QString& l : log) n += l.contains(trecho) ? 1 : 0;
    return n;
  }

  TempInstall inst;
  RecordingDialogService dialogos;
  std::unique_ptr<TPortalGNREFalso> portal;
  std::unique_ptr<TdmPrinc> dm;
  std::unique_ptr<TServicoLotes> servico;
  TDadosEmitente emitente;
  QStringList log, avisos;
};

struct TCasoRegra {
  const char* nome;
  TConfigUFFalsa config;             // what PE publishes
  std::vector<const char*> notasPE;  // notes for PE; one note for MG goes too
  std::vector<const char*> retidas;  // the notes held back
  const char* mensagem;              // what the user reads about the first one held back
};

TEST_F(RegrasUFTest, GuiaForaDaRegraFicaForaEAsDemaisSaoEnviadas) {
  TReceitaConfigFalsa comProduto;
  comProduto.Produtos = {11, 23};
  TReceitaConfigFalsa comCampo;
  comCampo.Campos = {TCampoAdicionalFalso{88, "T", 44, true, "Chave de acesso"}};
  TReceitaConfigFalsa outraReceita;
  outraReceita.Codigo = 100099;
  // Of each config, the last two fields are the accepted leiaute versions and the limit of guides
  // per lot (test 259 reads them back as Versoes and GuiasPorLote). With a limit of 1 and notes
  // 101 and 102, the second one is held. The version case checks only the message's start, since
  // the version found is not set here.
  const std::vector<TCasoRegra> casos = {
      {"produto exigido",
       {450, {comProduto}, {}, 0},
       {"101"},
       {"101"},
       "Nota 101, série 1, UF PE - produto: encontrado nenhum; a UF espera um destes códigos: 11, 23."},
      {"campo extra obrigatório",
       {450, {comCampo}, {}, 0},
       {"101"},
       {"101"},
       "Nota 101, série 1, UF PE - campo extra 88 (Chave de acesso): encontrado nenhum; a UF espera o campo "
       "preenchido (texto de até 44 caracteres)."},
      {"receita não aceita",
       {450, {outraReceita}, {}, 0},
       {"101"},
       {"101"},
       "Nota 101, série 1, UF PE - receita: encontrado 100102; a UF espera uma das receitas que a UF aceita: "
       "100099."},
      {"guias por lote",
       {450, {TReceitaConfigFalsa{}}, {}, 1},
       {"101", "102"},
       {"102"},
       "Nota 102, série 1, UF PE - guias por lote: encontrado 2 guias da UF no lote; a UF espera no máximo 1 "
       "guias da UF por lote."},
      {"versão do leiaute",
       {450, {TReceitaConfigFalsa{}}, {"3.00"}, 0},
       {"101"},
       {"101"},
       "Nota 101, série 1, UF PE - versão do leiaute: encontrado "},
  };
  // `lote` numbers the cases from 1 and gives each its own receipt, note prefix and day: the third
  // case sends notes 3101 and 3900 with receipt 2600000000103.
  int lote = 0;
  for (const TCasoRegra& caso : casos) {
    SCOPED_TRACE(caso.nome);
    portal->DefinirConfigUF("PE", caso.config);
    portal->DefinirRecibo(100, "Lote recebido com Sucesso", std::to_string(2600000000100 + ++lote));
    std::vector<int> ids;
    std::map<QString, int> idPorNumero;
    const QString prefixo = QString::number(lote);
    // The database persists across cases, so the prefix keeps every access key distinct.
    for (const char* n : caso.notasPE) ids.push_back(idPorNumero[n] = GravarNota(prefixo + n, "PE"));
    ids.push_back(idPorNumero["mg"] = GravarNota(prefixo + "900", "MG"));
    dialogos.mensagens.clear();
    // Answering "sim" to the question about the held guides lets the rest of the lot go.
    dialogos.SetNextAnswer("sim");

    // Rules of another day: fetched again for this case.
    FixarRelogio(kInicio.addDays(lote));
    const TEnvioLote envio = Enviar(ids);

    ASSERT_EQ(dialogos.Textos("confirmacao").size(), 1);
    const QString pergunta = dialogos.Textos("confirmacao").first();
    // The message is written for the unprefixed numbers; for case 4, "Nota 102" becomes "Nota
    // 4102".
    EXPECT_TRUE(
        pergunta.contains(QString::fromUtf8(caso.mensagem).replace("Nota 1", "Nota " + prefixo + "1")))
        << pergunta.toStdString();
    EXPECT_GT(envio.IdLote, 0) << log.join('\n').toStdString();
    const std::string recebido = LoteRecebido();
    // Built in the order of notasPE and compared whole with ForaDasRegras, so that order has to
    // match.
    std::vector<int> retidas;
    for (const char* n : caso.notasPE) {
      const bool retida = std::find_if(caso.retidas.begin(), caso.retidas.end(),
                                       [&](const char* r) { return QString(r) == n; }) != caso.retidas.end();
      EXPECT_EQ(TemGuia(recebido, prefixo + n), !retida) << n;
      if (retida) retidas.push_back(idPorNumero[n]);
    }
    // The MG note goes out in every case.
    EXPECT_TRUE(TemGuia(recebido, prefixo + "900"));
    EXPECT_EQ(envio.ForaDasRegras, retidas);
    // Only the guides that left are in the send attempt; the others stay free for another lot.
    for (int id : retidas) {
      EXPECT_EQ(
          Valor(QString("select count(*) from ENVIO_TENTATIVA_NOTA where ID_NOTA = %1").arg(id)).toInt(), 0);
      EXPECT_TRUE(Valor(QString("select ID_LOTE from NOTAS where ID = %1").arg(id)).isNull());
    }
    EXPECT_TRUE(servico->NotasSemResposta(retidas).empty());
    // The attempt holds exactly the notes that were sent: e.g. three notes with one held back give
    // two rows.
    EXPECT_EQ(Valor(QString("select count(*) from ENVIO_TENTATIVA_NOTA where ID_TENTATIVA = %1")
                        .arg(envio.IdTentativa))
                  .toInt(),
              int(ids.size() - retidas.size()));
  }
}

TEST_F(RegrasUFTest, RecusandoAsDemaisNadaEEnviado) {
  TReceitaConfigFalsa comProduto;
  comProduto.Produtos = {11};
  portal->DefinirConfigUF("PE", {450, {comProduto}, {}, 0});
  const std::vector<int> ids = {GravarNota("101", "PE"), GravarNota("102", "MG")};
  // "nao" refuses the whole lot: nothing reaches the portal and no lot id is given.
  dialogos.SetNextAnswer("nao");
  const TEnvioLote envio = Enviar(ids);
  EXPECT_EQ(envio.IdLote, 0);
  EXPECT_EQ(envio.Desfecho, TDesfechoEnvio::Recusado);
  EXPECT_TRUE(LoteRecebido().empty());
  // The notes were reserved before the lot was composed; the attempt ends
  // "falhou-antes" and holds nothing.
  EXPECT_EQ(Valor("select count(*) from ENVIO_TENTATIVA where ESTADO <> 'falhou-antes'").toInt(), 0);

  // With every guide out of its UF's rules there is nothing to ask: the user is told.
  dialogos.mensagens.clear();
  // When the single note is outside PE's rules, no guide remains to send, so the user gets one
  // notice instead of a question.
  EXPECT_EQ(Enviar({ids[0]}).IdLote, 0);
  EXPECT_TRUE(dialogos.Textos("confirmacao").isEmpty());
  ASSERT_EQ(dialogos.Textos("aviso").size(), 1);
  EXPECT_TRUE(dialogos.Textos("aviso").first().contains("Nota 101, série 1, UF PE - produto"));
  EXPECT_TRUE(LoteRecebido().empty());
}

TEST_F(RegrasUFTest, ComAVerificacaoDesligadaOLoteVaiComoHoje) {
  TReceitaConfigFalsa comProduto;
  comProduto.Produtos = {11};
  portal->DefinirConfigUF("PE", {450, {comProduto}, {}, 0});
  // With Verificar off, no rules are fetched (zero config queries) and no dialog appears; both
  // guides go.
  dm->Parametros().Gravar("RegrasUF", "Verificar", false);
  const TEnvioLote envio = Enviar({GravarNota("101", "PE"), GravarNota("102", "MG")});
  EXPECT_GT(envio.IdLote, 0) << log.join('\n').toStdString();
  EXPECT_TRUE(TemGuia(LoteRecebido(), "101"));
  EXPECT_TRUE(TemGuia(LoteRecebido(), "102"));
  EXPECT_TRUE(envio.ForaDasRegras.empty());
  EXPECT_EQ(ConsultasConfig(), 0u);
  EXPECT_TRUE(dialogos.mensagens.empty());
}

TEST_F(RegrasUFTest, RegrasVelhasSaoConsultadasDeNovoEUmaFalhaUsaACopiaGuardada) {
  // Configurar runs before Regras() is used here and in the divergence test.
  servico->Configurar();
  TRegrasLote& regras = servico->Regras();
  TReceitaConfigFalsa comProduto;
  comProduto.Produtos = {11};
  portal->DefinirConfigUF("PE", {450, {comProduto}, {"2.00"}, 20});

  TRegrasObtidas r = regras.Obter("PE", 100102, false);
  EXPECT_TRUE(r.Consultadas);
  ASSERT_TRUE(r.Regras);
  EXPECT_EQ(r.Regras->GuiasPorLote, 20);
  EXPECT_EQ(r.Regras->Versoes, QStringList{"2.00"});
  ASSERT_NE(r.Regras->Receita(100102), nullptr);
  EXPECT_EQ(r.Regras->Receita(100102)->Produtos.size(), 1u);
  // The fetch date is stored with the rules and equals the fixed clock.
  EXPECT_EQ(Valor("select DATA_CONSULTA from REGRAS_UF where UF = 'PE'").toDateTime(), kInicio);

  // Younger than a day: the kept copy, no query.
  FixarRelogio(kInicio.addSecs(23 * 3600));
  r = regras.Obter("PE", 100102, false);
  EXPECT_FALSE(r.Consultadas);
  EXPECT_EQ(r.DataConsulta, kInicio);
  EXPECT_EQ(ConsultasConfig(), 1u);

  // Older than a day: fetched again.
  FixarRelogio(kInicio.addSecs(25 * 3600));
  r = regras.Obter("PE", 100102, false);
  EXPECT_TRUE(r.Consultadas);
  EXPECT_EQ(ConsultasConfig(), 2u);

  // A failed fetch falls back on the kept copy and says how old it is.
  portal->DefinirFalhaConfigUF("PE");
  // The kept copy dates from 25 hours after the start; four days after the start it is 2 days and
  // 23 hours old, which the log reports as 2 days.
  FixarRelogio(kInicio.addDays(4));
  r = regras.Obter("PE", 100102, false);
  EXPECT_FALSE(r.Consultadas);
  EXPECT_FALSE(r.Falha.isEmpty());
  ASSERT_TRUE(r.Regras);
  EXPECT_EQ(r.DataConsulta, kInicio.addSecs(25 * 3600));
  EXPECT_EQ(LinhasDoLog("Não foi possível consultar as regras da UF PE"), 1);
  EXPECT_EQ(LinhasDoLog("usada a cópia guardada de 10/03/2026 10:00 (há 2 dias)"), 1)
      << log.join('\n').toStdString();

  // Without a kept copy the check is skipped, with one line saying so.
  portal->DefinirFalhaConfigUF("RJ");
  r = regras.Obter("RJ", 100102, false);
  EXPECT_FALSE(r.Regras);
  EXPECT_EQ(LinhasDoLog("Regras da UF RJ não verificadas"), 1);
  const TEnvioLote envio = Enviar({GravarNota("201", "RJ")});
  EXPECT_GT(envio.IdLote, 0) << log.join('\n').toStdString();
  EXPECT_EQ(LinhasDoLog("Regras da UF RJ não verificadas"), 2);
}

// PE's divergence is warned once per day: a call 8 hours later adds nothing, a call the next day
// warns again, and MG, matching the table, never warns.
TEST_F(RegrasUFTest, DivergenciaDaTabelaAvisadaUmaVezPorUFEDia) {
  servico->Configurar();
  // PE no longer lists the document type the program sends (24) and demands an extra field.
  TReceitaConfigFalsa mudou;
  mudou.TiposDocOrigem = {10, 22};
  mudou.Campos = {TCampoAdicionalFalso{88, "T", 44, true, "Chave de acesso"}};
  portal->DefinirConfigUF("PE", {450, {mudou}, {}, 0});
  const QString aviso =
      "Atenção: as regras publicadas pela UF PE (receita 100102) diferem da tabela do programa";

  servico->AtualizarRegras({"PE", "MG"});
  EXPECT_EQ(avisos, QStringList{"PE"});
  EXPECT_EQ(LinhasDoLog(aviso), 1);
  EXPECT_EQ(
      LinhasDoLog("o tipo de documento de origem 24 da tabela do programa não está na lista da UF (10, 22)"),
      1);
  EXPECT_EQ(
      LinhasDoLog("a UF exige o campo extra 88 (Chave de acesso), que a tabela do programa não preenche"), 1);

  FixarRelogio(kInicio.addSecs(8 * 3600));
  servico->AtualizarRegras({"PE"});
  EXPECT_EQ(avisos.size(), 1);
  EXPECT_EQ(LinhasDoLog(aviso), 1);

  FixarRelogio(kInicio.addDays(1));
  servico->AtualizarRegras({"PE"});
  EXPECT_EQ(avisos, QStringList({"PE", "PE"}));
  EXPECT_EQ(LinhasDoLog(aviso), 2);

  // With an empty argument Comparar returns both UFs checked so far, MG first; PE's two
  // differences are the missing document type and the extra field.
  const std::vector<TComparacaoRegras> comparacao = servico->Regras().Comparar({});
  ASSERT_EQ(comparacao.size(), 2u);
  EXPECT_EQ(comparacao[0].Uf, "MG");
  EXPECT_TRUE(comparacao[0].Divergencias.isEmpty());
  EXPECT_EQ(comparacao[1].Programa.TipoDocOrigem, 24);
  EXPECT_EQ(comparacao[1].Divergencias.size(), 2);
}

}  // namespace
}  // namespace quarvo::test
