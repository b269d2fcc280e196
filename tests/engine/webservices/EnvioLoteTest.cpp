// Submitting a lot and polling for its result against the stand-in portal.
#include <algorithm>
#include <cstdio>

#include "AmbienteGNRE.h"
#include "SchemaXml.h"
#include "common/Base64.h"
#include "services/DFeUtil.h"

namespace zelt::testing {
namespace {

// The portal answers every result query from this guide list, whatever guides were sent.
class EnvioLoteTest : public MotorGNRETest {
 protected:
  // Two processed guides and the portal's PDF of them.
  void PortalComDuasGuias(const std::string& pdf = "%PDF-1.4 guias\n") {
    // An empty pdf leaves the pdfGuias element out of the reply; otherwise the text goes
    // Base64-encoded.
    Portal->DefinirGuias({{"0", "2026000000000017", "120101"}, {"0", "2026000000000025", "120201"}},
                         pdf.empty() ? "" : EncodeBase64(pdf));
  }
};

TEST_F(EnvioLoteTest, ReciboDepoisTresConsultasAteProcessar) {
  AdicionarGuia(1201);
  AdicionarGuia(1202);
  PortalComDuasGuias();
  // The first two result queries get 401 (in processing) and the third 402, so the engine polls
  // three times.
  Portal->DefinirResultados({401, 401, 402});
  Motor->Configuracoes().WebServices().SetAguardarConsultaRet(3000);

  EXPECT_TRUE(Motor->Enviar(false));

  EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 1u);
  EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size(), 3u);
  // The first wait, then the pause before each repeated query.
  EXPECT_EQ(Esperas, (std::vector<uint32_t>{3000, 1000, 1000}));
  // Retorno keeps the receipt number from the reception reply and the code and description of the
  // last result query.
  TGNRERetRecepcao& ret = Motor->WebServices().Retorno();
  EXPECT_EQ(ret.numeroRecibo, "2600000000001");
  EXPECT_EQ(ret.codigo, 402);
  EXPECT_EQ(ret.descricao, "Lote processado com sucesso");
  EXPECT_EQ(Motor->Status(), TStatusZeltGNRE::stGNREIdle);

  // The receipt goes to the log as six lines the application reads back.
  EXPECT_NE(
      std::find(Log.begin(), Log.end(),
                "Ambiente: 2 \r\nStatus Código: 100 \r\nStatus Descrição: Lote recebido com Sucesso \r\n"
                "Recibo: 2600000000001 \r\nRecebimento: 08/03/2026 14:30:05 \r\nTempo Médio: 2000 \r\n"),
      Log.end());
}

TEST_F(EnvioLoteTest, LoteQueChegaAoPortalValidaNosSchemas) {
  AdicionarGuia(1201);
  AdicionarGuia(1202);
  PortalComDuasGuias();
  ASSERT_TRUE(Motor->Enviar(false));

  const auto recebidas = Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao);
  ASSERT_EQ(recebidas.size(), 1u);
  // The lot is cut from the gnreDadosMsg element of the SOAP body the portal recorded.
  const std::string lote = dfe::ExtrairElemento(recebidas[0].Corpo, "gnreDadosMsg");
  // Version 2.00 puts versao on the TLote_GNRE root, ahead of the namespace.
  ASSERT_EQ(lote.rfind("<TLote_GNRE versao=\"2.00\" xmlns=\"http://www.gnre.pe.gov.br\">", 0), 0u);
  for (const auto& e : ValidarNoSchema(lote, (Pasta / "schemas" / "GNRE_v2.00.xsd").string()))
    ADD_FAILURE() << e;

  const auto oficial = std::filesystem::path(QUARVO_REFERENCE_DIR) / "gnre" / "xsd" / "lote_gnre_v2.00.xsd";
  // The team's schemas always run; the published ones only when present in the reference folder.
  if (!std::filesystem::exists(oficial)) GTEST_SKIP() << "schemas oficiais ausentes em " << oficial;
  for (const auto& e : ValidarNoSchema(lote, oficial.string())) ADD_FAILURE() << e;
}

TEST_F(EnvioLoteTest, EnvelopeComoEnviado) {
  struct Caso {
    TVersaoGNRE versao;
    const char* versaoDados;
    const char* raizLote;
  };
  // Version 1.00 writes the root without versao, while the header's versaoDados follows the
  // configured version.
  for (const Caso& c : {Caso{TVersaoGNRE::ve200, "2.00", "<TLote_GNRE versao=\"2.00\" xmlns="},
                        Caso{TVersaoGNRE::ve100, "1.00", "<TLote_GNRE xmlns="}}) {
    SCOPED_TRACE(c.versaoDados);
    Motor->Guias().Clear();
    Motor->Configuracoes().Geral().SetVersaoDF(c.versao);
    AdicionarGuia(1201);
    // The guides are generated by hand because the reception step runs on its own here, not
    // through Motor->Enviar.
    Motor->Guias().GerarGNRE();
    TGNRERecepcao& env = Motor->WebServices().Enviar();
    ASSERT_TRUE(env.Executar());

    const std::string ns = "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao";
    // cUF 35 is SP, set in Configurar; the SOAP action is the service namespace itself.
    EXPECT_EQ(env.EnvelopeSoap,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
              "<soap12:Header><gnreCabecMsg xmlns=\"" +
                  ns + "\"><cUF>35</cUF><versaoDados>" + c.versaoDados +
                  "</versaoDados></gnreCabecMsg></soap12:Header>"
                  "<soap12:Body><gnreDadosMsg xmlns=\"" +
                  ns + "\">" + env.DadosMsg + "</gnreDadosMsg></soap12:Body></soap12:Envelope>");
    EXPECT_EQ(env.DadosMsg.rfind(c.raizLote, 0), 0u);
    EXPECT_EQ(env.SoapAction, ns);
    // The bytes that reached the portal are the envelope.
    EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).back().Corpo, env.EnvelopeSoap);
    // Number and code come from the portal's default receipt reply.
    EXPECT_EQ(env.numero, "2600000000001");
    EXPECT_EQ(env.codigo, 100);
  }
}

TEST_F(EnvioLoteTest, ArquivosDasTrocasConformeAsDuasOpcoesDeSalvar) {
  struct Caso {
    bool geral, webServices;
    std::vector<std::string> esperados;
  };
  // The fixed clock's 2026-03-08 14:30:00 names the reception files; the receipt number names
  // those of the result query.
  const std::string ts = "20260308143000";
  const std::string r = "2600000000001";
  // Geral().Salvar writes each exchange as XML, WebServices().Salvar adds the raw -soap copies;
  // with both off nothing is written. Names are compared sorted.
  const std::vector<Caso> casos = {
      {false, false, {}},
      {true, false, {ts + "-env-lot.xml", ts + "-rec.xml", r + "-ped-rec.xml", r + "-pro-rec.xml"}},
      {true,
       true,
       {ts + "-env-lot-soap.xml", ts + "-env-lot.xml", ts + "-rec-soap.xml", ts + "-rec.xml",
        r + "-ped-rec-soap.xml", r + "-ped-rec.xml", r + "-pro-rec-soap.xml", r + "-pro-rec.xml"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.geral) + std::to_string(c.webServices));
    // Docs is wiped per case, so each list holds only that run's files.
    std::filesystem::remove_all(Pasta / "Docs");
    Motor->Guias().Clear();
    Motor->Configuracoes().Geral().SetSalvar(c.geral);
    Motor->Configuracoes().WebServices().SetSalvar(c.webServices);
    Motor->Configuracoes().Arquivos().SetSalvar(false);
    AdicionarGuia(1201);
    PortalComDuasGuias();
    ASSERT_TRUE(Motor->Enviar(false));
    EXPECT_EQ(Arquivos(Pasta / "Docs"), c.esperados);
  }
  // Saved as UTF-8 with the declaration; the reply as its element, the raw reply whole.
  const std::string rec = LerArquivo(Pasta / "Docs" / (ts + "-rec.xml"));
  EXPECT_EQ(rec.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ns1:TRetLote_GNRE", 0), 0u) << rec;
  EXPECT_EQ(LerArquivo(Pasta / "Docs" / (ts + "-rec-soap.xml")),
            TPortalGNREFalso::RespostaRecibo(100, "Lote recebido com Sucesso", r));
  EXPECT_EQ(LerArquivo(Pasta / "Docs" / (ts + "-env-lot-soap.xml")),
            Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).back().Corpo);
}

// Each of the three result queries writes the same receipt-named file, so it ends holding the
// third reply.
TEST_F(EnvioLoteTest, AsTentativasRepetidasSobrescrevemOsArquivosDoRecibo) {
  Motor->Configuracoes().WebServices().SetSalvar(true);
  AdicionarGuia(1201);
  PortalComDuasGuias();
  Portal->DefinirResultados({401, 401, 402});
  ASSERT_TRUE(Motor->Enviar(false));
  const auto respostas = Portal->RespostasResultado();
  ASSERT_EQ(respostas.size(), 3u);
  EXPECT_EQ(LerArquivo(Pasta / "Docs" / "2600000000001-pro-rec-soap.xml"), respostas[2]);
}

// The portal keeps answering 401, so the engine exhausts its retries and fails with the last
// description.
TEST_F(EnvioLoteTest, TentativasEIntervaloDaConsulta) {
  struct Caso {
    int tentativas;
    uint32_t intervalo;
    size_t consultas;
    uint32_t pausa;
  };
  // Tentativas 0 is stored as 5: six queries in all. The pause is at least a second.
  for (const Caso& c : {Caso{0, 200, 6, 1000}, Caso{2, 2500, 3, 2500}}) {
    SCOPED_TRACE(c.tentativas);
    Esperas.clear();
    Log.clear();
    // A one-code list repeats that code for every later query.
    Portal->DefinirResultados({401});
    Motor->Guias().Clear();
    AdicionarGuia(1201);
    Motor->Configuracoes().WebServices().SetTentativas(c.tentativas);
    Motor->Configuracoes().WebServices().SetIntervaloTentativas(c.intervalo);
    // The portal's record spans all cases, hence the count taken before the call.
    const size_t antes = Portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size();

    const std::string erro = Erro([&] { Motor->Enviar(false); });

    EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size() - antes, c.consultas);
    // No wait is recorded before the first query here, only one pause before each repeat.
    EXPECT_EQ(Esperas, std::vector<uint32_t>(c.consultas - 1, c.pausa));
    EXPECT_EQ(erro, "Lote em processamento\r");
    EsperarErroNoLog(erro);
    // A failure still returns the engine to idle.
    EXPECT_EQ(Motor->Status(), TStatusZeltGNRE::stGNREIdle);
  }
}

TEST_F(EnvioLoteTest, LoteProcessadoGravaAsGuiasEOPdf) {
  AdicionarGuia(1201);
  AdicionarGuia(1202);
  PortalComDuasGuias("%PDF-1.4 duas guias\n");
  ASSERT_TRUE(Motor->Enviar(false));

  // Guides are filed under GNRE, the issuer CNPJ and the year and month 202603.
  const auto pasta = Pasta / "GNRE" / kCnpj / "202603";
  const std::vector<std::string> guias = {"2026000000000017-guia.xml", "2026000000000017-guias.pdf",
                                          "2026000000000025-guia.xml"};
  std::vector<std::string> salvos;
  // The -guia filter leaves out the sent guides' own documents kept in the same tree; the PDF
  // takes the first returned guide's number.
  for (const auto& nome : Arquivos(Pasta / "GNRE", true))
    if (nome.find("-guia") != std::string::npos) salvos.push_back(nome);
  EXPECT_EQ(salvos, guias);
  const auto& resultado = Motor->WebServices().Retorno().GNRERetorno();
  ASSERT_EQ(resultado.resGuia.Count(), 2u);
  const std::string nome = resultado.resGuia[0].NomeArq;
  ASSERT_FALSE(nome.empty());
  // NomeArq is the full path of the saved guide XML, which starts with a UTF-8 declaration and the
  // guia root without the ns1 prefix the portal sent.
  EXPECT_EQ(std::filesystem::path(nome).filename(), "2026000000000017-guia.xml");
  EXPECT_EQ(LerArquivo(std::filesystem::path(nome).parent_path() / "2026000000000017-guias.pdf"),
            "%PDF-1.4 duas guias\n");
  const std::string xml = LerArquivo(nome);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><guia versao=\"2.00\"", 0), 0u) << xml;
}

TEST_F(EnvioLoteTest, SemSalvarArquivosNenhumaGuiaEGravada) {
  Motor->Configuracoes().Arquivos().SetSalvar(false);
  AdicionarGuia(1201);
  AdicionarGuia(1202);
  PortalComDuasGuias();
  EXPECT_TRUE(Motor->Enviar(false));
  EXPECT_EQ(Arquivos(Pasta / "GNRE", true), std::vector<std::string>{});
  // With guide saving off, NomeArq stays empty while the send still succeeds.
  EXPECT_TRUE(Motor->WebServices().Retorno().GNRERetorno().resGuia[0].NomeArq.empty());
}

TEST_F(EnvioLoteTest, ReciboRecusadoNaoConsultaOResultado) {
  // Code 103 with no number: the reply has no recibo element, and the engine fails with the
  // portal's description before any result query or wait.
  Portal->DefinirRecibo(103, "Lote com mais de 50 guias", "");
  AdicionarGuia(1201);
  const std::string erro = Erro([&] { Motor->Enviar(false); });
  EXPECT_EQ(erro, "Lote com mais de 50 guias");
  EsperarErroNoLog(erro);
  EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size(), 0u);
  EXPECT_TRUE(Esperas.empty());
}

TEST_F(EnvioLoteTest, LoteAcimaDe300KbytesFalhaAntesDeEnviar) {
  // 50 guides whose issuer names make the lot exceed the service's limit.
  for (int i = 0; i < 50; ++i) AdicionarGuia(1201 + i, std::string(6200, 'A'));
  const std::string erro = Erro([&] { Motor->Enviar(false); });
  const size_t tamanho = Motor->WebServices().Enviar().DadosMsg.size();
  // The 50 names of 6200 characters push the lot past 307200 bytes, 300 x 1024.
  ASSERT_GT(tamanho, 307200u);
  // The size is reported in whole Kbytes, truncated by integer division.
  EXPECT_EQ(erro, "Tamanho do XML de Dados superior a 300 Kbytes. Tamanho atual: " +
                      std::to_string(tamanho / 1024) + " Kbytes");
  EsperarErroNoLog(erro);
  // The check runs before any request reaches the portal.
  EXPECT_EQ(Portal->QuantidadeRecebida(), 0u);
}

TEST_F(EnvioLoteTest, ConsultaPorReciboEmProcessamentoFalhaComADescricao) {
  PortalComDuasGuias();
  Portal->DefinirResultados({401});
  // A query by receipt number goes once, with no retry or wait, and nothing is saved under GNRE
  // while the lot is still processing.
  const std::string erro = Erro([&] { Motor->ConsultarResultadoLote("2600000000099"); });
  EXPECT_EQ(erro, "Lote em processamento");
  EsperarErroNoLog(erro);
  EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size(), 1u);
  EXPECT_TRUE(Esperas.empty());
  EXPECT_EQ(Arquivos(Pasta / "GNRE", true), std::vector<std::string>{});
  // Recibo() keeps the 401 code of the failed query.
  EXPECT_EQ(Motor->WebServices().Recibo().codigo, 401);
}

TEST_F(EnvioLoteTest, ConsultaPorReciboProcessado) {
  PortalComDuasGuias();
  Portal->DefinirResultados({402});
  EXPECT_TRUE(Motor->ConsultarResultadoLote("2600000000099"));
  TGNRERecibo& recibo = Motor->WebServices().Recibo();
  EXPECT_EQ(recibo.codigo, 402);
  // The reply echoes the receipt number the request carried, as Atender extracts it.
  EXPECT_EQ(recibo.GNRERetorno().numeroRecibo, "2600000000099");
  EXPECT_EQ(recibo.GNRERetorno().resGuia.Count(), 2u);
  // Named by the receipt number; the query went with the message version of its schema file.
  EXPECT_TRUE(std::filesystem::exists(Pasta / "Docs" / "2600000000099-pro-rec.xml"));
  const auto req = Portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).back();
  EXPECT_NE(req.Corpo.find("<versaoDados>1.00</versaoDados>"), std::string::npos);
  EXPECT_NE(req.Corpo.find("<numeroRecibo>2600000000099</numeroRecibo>"), std::string::npos);
}

TEST_F(EnvioLoteTest, PastaDeSchemasVaziaFalhaAntesDeEnviar) {
  std::filesystem::remove_all(Pasta / "schemas");
  std::filesystem::create_directories(Pasta / "schemas");
  AdicionarGuia(1201);
  const std::string erro = Erro([&] { Motor->Enviar(false); });
  // The message names the schemas folder with a trailing slash, after a CR LF.
  EXPECT_EQ(erro, "Nenhum arquivo de Schema encontrado na pasta: \r\n" + (Pasta / "schemas").string() + "/");
  EsperarErroNoLog(erro);
  EXPECT_EQ(Portal->QuantidadeRecebida(), 0u);
}

TEST_F(EnvioLoteTest, CertificadoVencidoParaAntesDeQualquerTrafego) {
  Clock::SetFixed(std::nullopt);  // the expiry is compared with the real time
  quarvo::teste::GravarArquivoTeste(Pfx, quarvo::teste::TPkiTeste::Pfx(P().Vencido, kSenha));
  Motor->Configuracoes().Certificados().SetVerificarValidade(true);
  // The same PFX path now holds the expired certificate; DescarregarCertificado makes the engine
  // load it again.
  Motor->SSL().DescarregarCertificado();
  TGNRERecepcao& env = Motor->WebServices().Enviar();
  AdicionarGuia(1201).GerarXML();
  // The guide is prepared by hand: preparing checks the certificate's company only.
  const std::string erro = Erro([&] { env.Executar(); });
  // The expected date is read back from the loaded certificate as dd/mm/yyyy, so the test does not
  // depend on when it runs.
  const std::string vencimento = Motor->SSL().CertDataVenc().Format("dd/mm/yyyy");
  EXPECT_EQ(erro, "\r\nData de Validade do Certificado já expirou: " + vencimento);
  EsperarErroNoLog(erro);
  EXPECT_EQ(Portal->QuantidadeRecebida(), 0u);
}

// A guide record of the text-form result: fields at their 1-based positions.
std::string RegistroGuiaTexto(int sequencial, char situacao, const std::string& linhaDigitavel) {
  // A 1224-character blank line; por writes each value at its 1-based column, replacing as many
  // characters as the value holds.
  std::string r(1224, ' ');
  const auto por = [&r](size_t pos, const std::string& v) { r.replace(pos - 1, v.size(), v); };
  char seq[8];
  // %04d gives four digits, 1 as 0001, with room in seq for the terminator.
  std::snprintf(seq, sizeof seq, "%04d", sequencial);
  por(1, "1");
  por(2, seq);
  // Column 6 is the situation: the tests below pass '0' for the guide that is kept and '1' for the
  // one left out.
  por(6, std::string(1, situacao));
  por(7, "MG");
  por(9, "100102");
  por(15, "2");
  por(16, "  11222333000181");
  por(223, "2");
  por(916, "001");
  por(919, std::string(60, '0'));
  // The 48-character typeable line starts at column 979 and names the saved text file.
  por(979, linhaDigitavel);
  por(1071, "1");
  por(1098, "0");
  return r;
}

TEST_F(EnvioLoteTest, LoteProcessadoNoLayout100GravaAsGuiasEmTexto) {
  TArquivosConfGNRE& arquivos = Motor->Configuracoes().Arquivos();
  Motor->Configuracoes().Geral().SetVersaoDF(TVersaoGNRE::ve100);
  arquivos.SetSalvarTXT(true);
  arquivos.SetPathArqTXT((Pasta / "TXT").string());
  AdicionarGuia(1201);
  AdicionarGuia(1202);
  const std::string processada = RegistroGuiaTexto(1, '0', std::string(44, '8') + "1234");
  const std::string rejeitada = RegistroGuiaTexto(2, '1', std::string(48, '9'));
  Portal->DefinirResultadoTexto(processada + "\n" + rejeitada + "\n");

  ASSERT_TRUE(Motor->Enviar(false));

  // Only the processed guide, named by its typeable line, holding its record.
  const std::string nome = std::string(44, '8') + "1234-guia.txt";
  EXPECT_EQ(Arquivos(Pasta / "TXT"), std::vector<std::string>{nome});
  // The file holds the processed record as received, ended by CR LF, not the portal's LF.
  EXPECT_EQ(LerArquivo(Pasta / "TXT" / nome), processada + "\r\n");
  const auto& resultado = Motor->WebServices().Retorno().GNRERetorno();
  ASSERT_EQ(resultado.resGuia.Count(), 2u);
  // NomeArq is the full path for the saved guide and empty for the rejected one.
  EXPECT_EQ(resultado.resGuia[0].NomeArq, (Pasta / "TXT" / nome).string());
  EXPECT_EQ(resultado.resGuia[1].NomeArq, "");
  // The sent guides' own documents are there; no returned guide is saved as XML.
  for (const auto& arquivo : Arquivos(Pasta / "GNRE", true))
    EXPECT_EQ(arquivo.find("-guia."), std::string::npos);
}

// UTF-8 text padded with blanks to `largura` characters.
std::string CampoTexto(const std::string& texto, size_t largura) {
  size_t caracteres = 0;
  // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx); the text must not exceed
  // largura characters, or the padding length underflows. Example: JOSÉ is 5 bytes and 4
  // characters, so a width of 60 adds 56 blanks.
  for (unsigned char c : texto) caracteres += (c & 0xC0) != 0x80;
  return texto + std::string(largura - caracteres, ' ');
}

TEST_F(EnvioLoteTest, LoteNoLayout100ComNomesAcentuadosNomeiaAGuiaPelaLinhaDigitavel) {
  TArquivosConfGNRE& arquivos = Motor->Configuracoes().Arquivos();
  Motor->Configuracoes().Geral().SetVersaoDF(TVersaoGNRE::ve100);
  arquivos.SetSalvarTXT(true);
  arquivos.SetPathArqTXT((Pasta / "TXT").string());
  AdicionarGuia(1301);
  AdicionarGuia(1302);
  // Name and address (columns 32 to 151) with accents: more octets than characters.
  const std::string base = RegistroGuiaTexto(1, '0', std::string(44, '7') + "4321");
  // Columns 1 to 31 and 152 onward come from the base record; the two 60-character fields between
  // them carry accents, so the line has more than 1224 bytes while the typeable line still starts
  // at character column 979.
  const std::string processada = base.substr(0, 31) + CampoTexto("JOSÉ DA CONCEIÇÃO ÁGUAS", 60) +
                                 CampoTexto("AVENIDA SÃO JOÃO, 1º ANDAR", 60) + base.substr(151);
  const std::string rejeitada = RegistroGuiaTexto(2, '1', std::string(48, '9'));
  Portal->DefinirResultadoTexto(processada + "\n" + rejeitada + "\n");

  ASSERT_TRUE(Motor->Enviar(false));

  // The name still comes from the typeable line despite the extra bytes before it.
  const std::string nome = std::string(44, '7') + "4321-guia.txt";
  EXPECT_EQ(Arquivos(Pasta / "TXT"), std::vector<std::string>{nome});
  EXPECT_EQ(LerArquivo(Pasta / "TXT" / nome), processada + "\r\n");
}

}  // namespace
}  // namespace zelt::testing
