// The engine component: lot limits, status, printer link, events of the call
// base (OnTransmit, OnTransmitError), file saving and mail.
#include "AmbienteGNRE.h"
#include "document/GuiasRetorno.h"
#include "services/DFeUtil.h"

namespace zelt::testing {
namespace {

// Fixture that scripts one returned guide for every test, so that sending a lot of one guide finds
// a processed result.
class ZeltGNRETest : public MotorGNRETest {
 protected:
  void SetUp() override {
    MotorGNRETest::SetUp();
    // The fields are situation "0", the 16-digit control number and the identifier.
    Portal->DefinirGuias({{"0", "2026000000000017", "120101"}});
  }
};

// A printer that counts the jobs it is given.
class TImpressoraFalsa : public TZeltGNREGuiaClass {
 public:
  // Keeps each pointer it is handed, so tests can count the jobs and see which guide was asked
  // for.
  void ImprimirGuia(const TGNRERetorno* guia) override { Trabalhos.push_back(guia); }
  std::vector<const TGNRERetorno*> Trabalhos;
};

// Zero and 51 guides are refused before any request reaches the portal. Exactly 50 is still sent.
TEST_F(ZeltGNRETest, LimitesDoLote) {
  struct Caso {
    int guias;
    std::string erro;
  };
  const Caso casos[] = {
      {0, "ERRO: Nenhuma GNRE adicionada ao Lote"},
      {51, "ERRO: Conjunto de GNRE transmitidas (máximo de 50 GNRE) excedido. Quantidade atual: 51"},
      {50, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guias);
    Motor->Guias().Clear();
    for (int i = 0; i < c.guias; ++i) AdicionarGuia(1201 + i);
    // The request count is read before each case, so each case compares only its own requests.
    const size_t antes = Portal->QuantidadeRecebida();
    EXPECT_EQ(Erro([&] { Motor->Enviar(false); }), c.erro);
    if (c.erro.empty()) {
      EXPECT_GT(Portal->QuantidadeRecebida(), antes);
    } else {
      EXPECT_EQ(Portal->QuantidadeRecebida(), antes);
      // The log line carries a second "ERRO: " in front.
      EsperarErroNoLog(c.erro);
    }
  }
}

TEST_F(ZeltGNRETest, ErroTratadoNoLogNaoInterrompe) {
  // Marking "ERRO: " lines as handled makes the engine report the problem and carry on instead of
  // throwing.
  Motor->OnGerarLog = [this](const std::string& linha, bool& tratado) {
    Log.push_back(linha);
    tratado = linha.rfind("ERRO: ", 0) == 0;
  };
  // The empty lot is reported and the sending goes on; the service then refuses it.
  Portal->DefinirRecibo(199, "Lote sem guias", "");
  EXPECT_TRUE(Motor->Enviar(false));
  // The engine's message already starts with "ERRO: " and the log adds another.
  EXPECT_EQ(Log.front(), "ERRO: ERRO: Nenhuma GNRE adicionada ao Lote");
  EsperarErroNoLog("Lote sem guias");
  EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 1u);
}

TEST_F(ZeltGNRETest, StatusDuranteOEnvio) {
  std::vector<TStatusZeltGNRE> vistos;
  Motor->OnStatusChange = [&](TZeltDFe& sender) {
    EXPECT_EQ(&sender, static_cast<TZeltDFe*>(Motor.get()));
    vistos.push_back(Motor->Status());
  };
  AdicionarGuia(1201);
  // Two result queries are made, 401 and then 402, yet the status list below shows a single
  // stGNRERetRecepcao.
  Portal->DefinirResultados({401, 402});
  ASSERT_TRUE(Motor->Enviar(false));
  using enum TStatusZeltGNRE;
  // The result status holds through the whole polling.
  EXPECT_EQ(vistos,
            (std::vector<TStatusZeltGNRE>{stGNRERecepcao, stGNREIdle, stGNRERetRecepcao, stGNREIdle}));

  vistos.clear();
  Motor->SetStatus(stGNREConsulta);
  // Setting the same status again raises no second OnStatusChange.
  Motor->SetStatus(stGNREConsulta);
  EXPECT_EQ(vistos.size(), 1u);
}

TEST_F(ZeltGNRETest, ImpressoraLigadaNosDoisSentidos) {
  auto impressora = std::make_unique<TImpressoraFalsa>();
  Motor->SetGNREGuia(impressora.get());
  EXPECT_EQ(impressora->ZeltGNRE(), Motor.get());

  // Another engine takes the printer: the first one lets it go.
  TZeltGNRE outro;
  // Linking from the printer's side moves the link, so the first engine no longer points at it.
  impressora->SetZeltGNRE(&outro);
  EXPECT_EQ(Motor->GNREGuia(), nullptr);
  EXPECT_EQ(outro.GNREGuia(), impressora.get());

  impressora->SetZeltGNRE(Motor.get());
  EXPECT_EQ(outro.GNREGuia(), nullptr);
  // Destroying the printer clears the pointer its engine held.
  impressora.reset();
  EXPECT_EQ(Motor->GNREGuia(), nullptr);

  // An engine that goes away leaves its printer unlinked.
  TImpressoraFalsa sobrevivente;
  {
    // The temporary engine's destruction must clear the back pointer of a printer that outlives
    // it.
    TZeltGNRE temporario;
    temporario.SetGNREGuia(&sobrevivente);
  }
  EXPECT_EQ(sobrevivente.ZeltGNRE(), nullptr);
}

TEST_F(ZeltGNRETest, EnviarComImpressaoPedeUmaVezAImpressora) {
  AdicionarGuia(1201);
  // With no printer linked, asking to print is not an error.
  EXPECT_TRUE(Motor->Enviar(true));  // no printer: nothing printed

  TImpressoraFalsa impressora;
  Motor->SetGNREGuia(&impressora);
  Motor->Guias().Clear();
  AdicionarGuia(1201);
  AdicionarGuia(1202);
  Portal->DefinirGuias({{"0", "2026000000000017", "120101"}, {"0", "2026000000000025", "120201"}});
  EXPECT_TRUE(Motor->Enviar(true));
  // Two guides lead to a single job, and the printer is handed null rather than one guide.
  EXPECT_EQ(impressora.Trabalhos, std::vector<const TGNRERetorno*>{nullptr});
  EXPECT_TRUE(Motor->Enviar(false));
  // Sending without printing adds no job.
  EXPECT_EQ(impressora.Trabalhos.size(), 1u);
}

TEST_F(ZeltGNRETest, OnTransmitSubstituiATroca) {
  std::string enviado, acao;
  // With OnTransmit set, the handler fills the reply and the HTTP code, and the portal receives
  // nothing.
  Motor->OnTransmit = [&](const std::string& dados, const std::string& url, const std::string& soapAction,
                          const std::string&, std::string& resposta, int& http, int&) {
    enviado = dados;
    acao = soapAction;
    EXPECT_EQ(url, Portal->Url(TPortalGNREFalso::kCaminhoRecepcao));
    resposta = TPortalGNREFalso::RespostaRecibo(100, "Lote recebido com Sucesso", "2600000000777");
    http = 200;
  };
  AdicionarGuia(1201).GerarXML();
  TGNRERecepcao& env = Motor->WebServices().Enviar();
  EXPECT_TRUE(env.Executar());
  EXPECT_EQ(env.numero, "2600000000777");
  EXPECT_EQ(enviado, env.EnvelopeSoap);
  // The action is built from the GNRE webservice namespace plus the service name.
  EXPECT_EQ(acao, "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao");
  EXPECT_EQ(Portal->QuantidadeRecebida(), 0u);

  // An internal code of 5 with no reply makes Executar raise, with a leading line break.
  Motor->OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int&, int& interno) { interno = 5; };
  EXPECT_EQ(Erro([&] { env.Executar(); }), "\r\nErro ao Transmitir");
  EsperarErroNoLog("\r\nErro ao Transmitir");
}

TEST_F(ZeltGNRETest, OnTransmitErrorRepeteOuTrata) {
  int falhas = 0;
  std::vector<int> codigos;
  // The first call fails with internal code 12002. Every later call answers with a valid receipt.
  Motor->OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                          std::string& resposta, int&, int& interno) {
    if (falhas++ == 0) {
      interno = 12002;
      return;
    }
    resposta = TPortalGNREFalso::RespostaRecibo(100, "Lote recebido com Sucesso", "2600000000888");
  };
  Motor->OnTransmitError = [&](int, int interno, const std::string&, const std::string& dados,
                               const std::string&, bool& retentar, bool&) {
    codigos.push_back(interno);
    EXPECT_FALSE(dados.empty());
    // Asking for a retry makes the call run again, so OnTransmitError is called once and the
    // second try succeeds.
    retentar = true;
  };
  AdicionarGuia(1201).GerarXML();
  TGNRERecepcao& env = Motor->WebServices().Enviar();
  EXPECT_TRUE(env.Executar());
  EXPECT_EQ(codigos, std::vector<int>{12002});
  EXPECT_EQ(env.numero, "2600000000888");

  // Handled without a retry: the call goes on with an empty reply, which is no receipt.
  Motor->OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int&, int& interno) { interno = 12029; };
  Motor->OnTransmitError = [](int, int, const std::string&, const std::string&, const std::string&, bool&,
                              bool& tratado) { tratado = true; };
  EXPECT_FALSE(env.Executar());
  EXPECT_EQ(env.RetornoWS, "");
  EXPECT_EQ(env.codigo, 0);
}

TEST_F(ZeltGNRETest, FalhaDoTransporteChegaComQuebraDeLinha) {
  // An address the portal does not serve: an engine exception whose text
  // starts with a line break, then the facade's message.
  Motor->Configuracoes().WebServices().SetParams(
      {"[GNRE_PE_H]", "GnreRecepcao=" + Portal->Url("/naoexiste")});
  AdicionarGuia(1201);
  // A path the portal does not serve answers HTTP 404, which becomes the engine's error text.
  const std::string erro = Erro([&] { Motor->Enviar(false); });
  EXPECT_EQ(erro.rfind("\r\nErro Interno: ", 0), 0u) << erro;
  EXPECT_NE(erro.find("Erro HTTP: 404"), std::string::npos) << erro;
  EsperarErroNoLog(erro);
}

// A call of another service, to see the base class on its own.
class TChamadaSemAcao : public TDFeWebService {
 public:
  TChamadaSemAcao(TZeltDFe& owner, std::string url) : TDFeWebService(owner), FUrl(std::move(url)) {
    // With HeaderElement emptied, the envelope is sent with no soap12:Header.
    HeaderElement.clear();
  }
  std::string NomeClasse() const override { return "TChamadaSemAcao"; }
  bool Resultado = true;

 protected:
  void DefinirURL() override { URL = FUrl; }
  void DefinirServicoEAction() override {
    Servico = "urn:servico";
    // "*" means no action at all: no SOAPAction header, no action in Content-Type, and SoapAction
    // ends up empty.
    SoapAction = "*";
  }
  void DefinirDadosMsg() override { DadosMsg = "<consulta/>"; }
  bool TratarResposta() override {
    // The useful part is taken from the processarResponse element. Resultado decides what Executar
    // returns.
    RetWS = dfe::ExtrairElemento(RetornoWS, "processarResponse");
    return Resultado;
  }

 private:
  std::string FUrl;
};

TEST_F(ZeltGNRETest, SoapActionAsteriscoNaoEnviaAcao) {
  TChamadaSemAcao chamada(*Motor, Portal->Url(TPortalGNREFalso::kCaminhoRecepcao));
  EXPECT_TRUE(chamada.Executar());
  const auto req = Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).at(0);
  EXPECT_EQ(req.Cabecalho("SOAPAction"), "");
  EXPECT_EQ(req.Cabecalho("Content-Type").find("action"), std::string::npos) << req.Cabecalho("Content-Type");
  EXPECT_EQ(chamada.SoapAction, "");
  // Without a header element the envelope has no header.
  EXPECT_EQ(req.Corpo,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope " + chamada.SoapEnvelopeAtributtes +
                "><soap12:Body><nfeDadosMsg xmlns=\"urn:servico\"><consulta/></nfeDadosMsg></soap12:Body>"
                "</soap12:Envelope>");
  // The first log line is "Inicio " followed by NomeClasse().
  EXPECT_EQ(Log.front(), "Inicio TChamadaSemAcao");
}

TEST_F(ZeltGNRETest, BaseSemServicoDefinido) {
  TDFeWebService base(*Motor);
  // The base class has no DefinirURL of its own, so it raises with its class name.
  EXPECT_EQ(Erro([&] { base.Executar(); }), "DefinirURL não implementado para: TDFeWebService");
  EsperarErroNoLog("DefinirURL não implementado para: TDFeWebService");
  TChamadaSemAcao semUrl(*Motor, "");
  // A subclass that sets an empty URL is refused with a different message.
  EXPECT_EQ(Erro([&] { semUrl.Executar(); }), "URL não definida para: TChamadaSemAcao");
}

TEST_F(ZeltGNRETest, GravarArquivo) {
  struct Caso {
    const char* nome;
    std::string conteudo;
    bool utf8;
    std::string gravado;
  };
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // A declaration is added when the text has none and kept when it has one. When utf8 is true, the
  // "<->" markers are dropped, so b.xml is written as "<a>x</a>".
  const Caso casos[] = {
      {"a.xml", "<a>ção</a>", false, decl + "<a>ção</a>"},
      {"b.xml", "<a><-><->x<-><-></a>", true, decl + "<a>x</a>"},
      {"c.xml", "<?xml version='1.0' encoding='utf-8'?><a/>", true,
       "<?xml version='1.0' encoding='utf-8'?><a/>"},
      // Bytes that are not UTF-8 are taken as Windows-1252 when the text is ours.
      {"d.xml", "<a>\xE7</a>", false, decl + "<a>ç</a>"},
      // A reply's bytes are kept as they came.
      {"e.xml", "<a>\xE7</a>", true, decl + "<a>\xE7</a>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_TRUE(Motor->Gravar(c.nome, c.conteudo, "", c.utf8));
    EXPECT_EQ(LerArquivo(Pasta / "Docs" / c.nome), c.gravado);
  }
  // A folder in the name wins over aPath; aPath over PathSalvar; missing folders are made.
  EXPECT_TRUE(Motor->Gravar((Pasta / "x" / "y" / "f.xml").string(), "<f/>", (Pasta / "z").string()));
  EXPECT_TRUE(std::filesystem::exists(Pasta / "x" / "y" / "f.xml"));
  EXPECT_TRUE(Motor->Gravar("g.xml", "<g/>", (Pasta / "z").string()));
  EXPECT_TRUE(std::filesystem::exists(Pasta / "z" / "g.xml"));

  // A name that ends in a folder separator has no file name, and saving raises.
  EXPECT_EQ(Erro([&] { Motor->Gravar((Pasta / "x").string() + "/", "<f/>"); }),
            "Erro ao salvar.\r\nNome de arquivo não informado");
  EsperarErroNoLog("Erro ao salvar.\r\nNome de arquivo não informado");
}

TEST_F(ZeltGNRETest, ConsultaDaConfiguracaoDaUF) {
  TGNREConsultaUF& cfg = Motor->WebServices().ConsultaUF();
  // The queried UF travels in the body, while the message header carries cUF 35.
  cfg.Uf = "RJ";
  cfg.receita = 100099;
  EXPECT_TRUE(cfg.Executar());
  EXPECT_EQ(cfg.codigo, 450);
  EXPECT_EQ(cfg.Uf, "RJ");
  EXPECT_EQ(cfg.exigeReceita, "S");
  EXPECT_EQ(cfg.exigeUfFavorecida, "S");
  EXPECT_EQ(cfg.exigeDataVencimento, "");
  const auto req = Portal->Recebidas(TPortalGNREFalso::kCaminhoConfigUF).at(0);
  EXPECT_NE(
      req.Corpo.find("<gnreCabecMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\"><cUF>35</cUF>"
                     "<versaoDados>1.00</versaoDados>"),
      std::string::npos);
  EXPECT_NE(req.Corpo.find(
                "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>RJ</uf>"),
            std::string::npos);
  // The query's reply is saved under Docs with a name ending in "-cfg.xml".
  EXPECT_TRUE(std::filesystem::exists(Pasta / "Docs" / "20260308143000-cfg.xml"));
}

TEST_F(ZeltGNRETest, MensagensVisiveisSoComVisualizar) {
  std::vector<std::string> mostradas;
  // OnMostrarMensagem is only reached when Visualizar is on, and only with the reply's summary.
  Motor->OnMostrarMensagem = [&](const std::string& m) { mostradas.push_back(m); };
  AdicionarGuia(1201).GerarXML();
  TGNRERecepcao& env = Motor->WebServices().Enviar();
  ASSERT_TRUE(env.Executar());
  EXPECT_TRUE(mostradas.empty());
  Motor->Configuracoes().WebServices().SetVisualizar(true);
  ASSERT_TRUE(env.Executar());
  // Only the reply's summary is shown, not the start of the call.
  ASSERT_EQ(mostradas.size(), 1u);
  // The summary opens with the environment and the status code, each followed by a space and CRLF.
  EXPECT_EQ(mostradas[0].rfind("Ambiente: 2 \r\nStatus Código: 100 \r\n", 0), 0u);
  // A message the log handler took is not shown.
  Motor->OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
  ASSERT_TRUE(env.Executar());
  EXPECT_EQ(mostradas.size(), 1u);
}

TEST_F(ZeltGNRETest, FalhasDePreparoTambemChegamAoLog) {
  // A guide without an identifier cannot be named when saved.
  AdicionarGuia(1201).GNRE().c42_identificadorGuia = "NF/";
  std::string erro;
  try {
    Motor->Enviar(false);
  } catch (const EZeltGNREException& e) {
    erro = e.what();  // raised again as it was
  }
  EXPECT_EQ(erro, "ID Inválido. Impossível Salvar XML");
  EsperarErroNoLog(erro);

  // A certificate that cannot be opened while the lot is prepared.
  Motor->Guias().Clear();
  Log.clear();
  AdicionarGuia(1201);
  // A wrong certificate password fails while the lot is prepared. The check below expects exactly
  // one "ERRO: " line in the log and no request to the portal.
  Motor->Configuracoes().Certificados().SetSenha("errada");
  erro = Erro([&] { Motor->Enviar(false); });
  EXPECT_FALSE(erro.empty());
  EsperarErroNoLog(erro);
  EXPECT_EQ(
      std::count_if(Log.begin(), Log.end(), [](const std::string& l) { return l.rfind("ERRO: ", 0) == 0; }),
      1);
  EXPECT_EQ(Portal->QuantidadeRecebida(), 0u);
}

}  // namespace
}  // namespace zelt::testing
