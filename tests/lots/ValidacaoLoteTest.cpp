/*
 * Checks that lots of GNRE guides pass or fail the schema check in both layouts, 1.00 and 2.00.
 * Each lot is built from notes and an issuer through TComposicaoGuia and written by GerarXmlLote.
 * The fixture fixes the clock in SetUp and releases it in TearDown, so every date taken from the
 * current time is the same on each run. Each error from ValidarXmlLote carries the guide index and
 * the offending value, and MensagemLoteInvalido turns those into text that names the note and the
 * field. The last test runs a set of broken cases through both the project's schemas and the
 * official package and expects the same verdict; it is skipped when the reference folder is
 * absent.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "FakeDadosComposicao.h"
#include "TestPaths.h"
#include "common/Clock.h"
#include "document/GNRE.h"
#include "lots/ComposicaoGuia.h"
#include "lots/ValidacaoLote.h"

namespace quarvo::test {
namespace {

using zelt::TVersaoGNRE;

// The schema folder inside the source tree, built at compile time from the QUARVO_SOURCE_DIR
// macro.
const QString kNossos = QStringLiteral(QUARVO_SOURCE_DIR "/resources/schemas");
// The reference folder can be pointed elsewhere (a worktree beside the checkout).
const QString kOficiais =
    qEnvironmentVariable("QUARVO_REFERENCE_DIR", QStringLiteral(QUARVO_REFERENCE_DIR)) + QStringLiteral("/gnre/xsd");

// Only the UF varies between notes built here, so two notes in one lot differ only in their
// destination rules. The 44-digit key is what the AM case relies on.
TNotaGuia Nota(const QString& uf) {
  TNotaGuia n;
  n.DestUf = uf;
  n.ValorIcmsUfDest = zelt::Currency::FromRaw(105000);
  n.ValorFcp = zelt::Currency::FromRaw(21000);
  n.DestCnpjCpf = QStringLiteral("11222333000181");
  n.DestInscEstadual = QStringLiteral("123456789");
  n.DestNome = QStringLiteral("Cliente Exemplo Ltda");
  n.DestCodMunic = QStringLiteral("2927408");
  n.DataEmissao = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
  n.ChaveNfe = QStringLiteral("31240312345678000190550010000001231000001239");
  n.NumeroNf = QStringLiteral("123");
  n.SerieNf = QStringLiteral("1");
  return n;
}

// An issuer without registration in the destination UF, stored the way
// people type it: CEP with a dash and an address of 70 characters.
TDadosEmitente EmitenteDigitado() {
  TDadosEmitente e;
  e.Id = 1;
  e.CNPJ_CPF = QStringLiteral("11222333000181");
  e.Nome = QStringLiteral("Comércio de Utilidades São João Ltda");
  e.Endereco = QStringLiteral("Avenida Presidente Juscelino Kubitschek de Oliveira, Bloco Sul");  // 62
  e.EnderecoNumero = QStringLiteral("1234");
  e.CodMunicipio = QStringLiteral("3106200");
  e.UF = QStringLiteral("MG");
  e.CEP = QStringLiteral("30130-005");
  e.Fone = QStringLiteral("(31) 3333-4444");
  return e;
}

// The fake data and the issuer are fields, so a test can change them before calling Lote and the
// change reaches every guide composed afterwards.
class ValidacaoLoteTest : public ::testing::Test {
 protected:
  // Pins "now" to 2024-04-10 09:00; TearDown passes nullopt, so the fixed time does not leak into
  // other tests.
  void SetUp() override { zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 4, 10, 9, 0, 0)); }
  void TearDown() override { zelt::Clock::SetFixed(std::nullopt); }

  // Composes one guide per note and serializes them as a single lot. The guide vector is sized
  // before any pointer is taken, so the pointers in ptrs stay valid while the loop runs.
  std::string Lote(const std::vector<TNotaGuia>& notas, TVersaoGNRE versao) {
    std::vector<zelt::TGNRE> guias(notas.size());
    std::vector<const zelt::TGNRE*> ptrs;
    for (size_t i = 0; i < notas.size(); ++i) {
      // A new composer is built for each note from the current dados and emitente, so any edit a
      // test made to either is picked up.
      TComposicaoGuia(dados, emitente).AdicionarGuiaLote(notas[i], guias[i]);
      ptrs.push_back(&guias[i]);
    }
    return GerarXmlLote(ptrs, {versao, true, true});
  }

  // Tests write into emitenteUf, keyed by issuer id and UF; id 1 matches the issuer from
  // EmitenteDigitado.
  FakeDadosComposicao dados;
  TDadosEmitente emitente = EmitenteDigitado();
};

TEST_F(ValidacaoLoteTest, EmitenteDigitadoSaiValidoNosDoisLeiautes) {
  // Street, a 2-character separator and the number give 62 + 2 + 4 = 68. The assertion stops the
  // fixture from being shortened without anyone noticing.
  ASSERT_EQ(emitente.Endereco.size() + 2 + emitente.EnderecoNumero.size(), 68);
  for (TVersaoGNRE v : {TVersaoGNRE::ve100, TVersaoGNRE::ve200}) {
    SCOPED_TRACE(static_cast<int>(v));
    const auto erros = ValidarXmlLote(Lote({Nota(QStringLiteral("MG")), Nota(QStringLiteral("BA"))}, v), v, kNossos);
    // Each error is reported with its detail, so the test passes only when the error list is empty
    // for both layouts.
    for (const auto& e : erros) ADD_FAILURE() << e.Detalhe.toStdString();
  }
}

TEST_F(ValidacaoLoteTest, InscricaoComLetrasApontaNotaECampo) {
  // Stores "ISENTO" as the issuer's state registration in BA, so only the BA note's guide gets a
  // value with letters.
  dados.emitenteUf[{1, QStringLiteral("BA")}] = {QStringLiteral("ISENTO"), 0, 0};
  TNotaGuia ruim = Nota(QStringLiteral("BA"));
  ruim.NumeroNf = QStringLiteral("4567");
  ruim.SerieNf = QStringLiteral("2");
  const std::vector<TNotaGuia> notas = {Nota(QStringLiteral("MG")), ruim};
  for (TVersaoGNRE v : {TVersaoGNRE::ve100, TVersaoGNRE::ve200}) {
    SCOPED_TRACE(static_cast<int>(v));
    const auto erros = ValidarXmlLote(Lote(notas, v), v, kNossos);
    ASSERT_FALSE(erros.empty());
    // The guide index is zero-based in lot order, so 1 is the BA note, the second entry of notas.
    EXPECT_EQ(erros.front().Guia, 1);
    EXPECT_EQ(erros.front().Valor, QStringLiteral("ISENTO"));
    // The list of number, series and UF is matched to guides by position; index 1 picks "4567",
    // "2", "BA" for the message.
    const QString msg = MensagemLoteInvalido(erros, {{"123", "1", "MG"}, {"4567", "2", "BA"}}, v);
    EXPECT_TRUE(msg.contains(QStringLiteral("Nota 4567, série 2, UF BA"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("Inscrição estadual do emitente na UF de destino"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("\"ISENTO\""))) << msg.toStdString();
    // The valid MG note must not be blamed for the other note's error.
    EXPECT_FALSE(msg.contains(QStringLiteral("Nota 123,"))) << msg.toStdString();
  }
}

// AM takes the 44-digit key as document of origin: layout 1.00 cannot hold
// it, and the message says to move to layout 2.00, where the lot is valid.
TEST_F(ValidacaoLoteTest, ChaveComoDocumentoDeOrigemPedeLeiaute200) {
  const std::vector<TNotaGuia> notas = {Nota(QStringLiteral("AM"))};
  // The same note is checked in layout 1.00 to get the error and in 2.00 to show the lot is
  // accepted there.
  const auto erros = ValidarXmlLote(Lote(notas, TVersaoGNRE::ve100), TVersaoGNRE::ve100, kNossos);
  ASSERT_FALSE(erros.empty());
  const QString msg = MensagemLoteInvalido(erros, {{"123", "1", "AM"}}, TVersaoGNRE::ve100);
  EXPECT_TRUE(msg.contains(QStringLiteral("Documento de origem"))) << msg.toStdString();
  EXPECT_TRUE(msg.contains(QStringLiteral("leiaute 2.00"))) << msg.toStdString();
  EXPECT_TRUE(ValidarXmlLote(Lote(notas, TVersaoGNRE::ve200), TVersaoGNRE::ve200, kNossos).empty());
}

// A missing schema folder must throw. An empty error list would read as a valid lot.
TEST_F(ValidacaoLoteTest, SemArquivoDeSchemaRecusa) {
  EXPECT_THROW(ValidarXmlLote(Lote({Nota(QStringLiteral("MG"))}, TVersaoGNRE::ve100), TVersaoGNRE::ve100,
                              QStringLiteral("/nao/existe")),
               std::runtime_error);
}

// Our schema files accept and refuse the same lots as the official package.
struct CasoLote {
  // The case name is used in the trace and to pick out the case that must pass.
  const char* nome;
  // Changes the note, the issuer or the fake data before the guide is composed. When empty, the
  // inputs are left as built.
  std::function<void(TNotaGuia&, TDadosEmitente&, FakeDadosComposicao&)> estragar;
  // Changes the composed guide directly, for values the composer would not produce. When empty,
  // the guide is left as composed.
  std::function<void(zelt::TGNRE&)> estragarGuia;
};

TEST_F(ValidacaoLoteTest, MesmoVereditoQueOsSchemasOficiais) {
  // The reference folder may be missing in some checkouts; the test is skipped instead of failing.
  if (!QFileInfo::exists(kOficiais)) GTEST_SKIP() << "pasta de referência ausente: " << kOficiais.toStdString();
  // The "valido" case has neither hook, so it serializes the untouched MG note.
  const std::vector<CasoLote> casos = {
      {"valido", {}, {}},
      {"ie_destino_com_letras",
       [](TNotaGuia&, TDadosEmitente&, FakeDadosComposicao& d) {
         d.emitenteUf[{1, QStringLiteral("MG")}] = {QStringLiteral("ISENTO"), 0, 0};
       },
       {}},
      {"ie_destinatario_pontuada",
       [](TNotaGuia& n, TDadosEmitente&, FakeDadosComposicao&) { n.DestInscEstadual = QStringLiteral("062.307.904"); },
       {}},
      {"municipio_curto", [](TNotaGuia&, TDadosEmitente& e, FakeDadosComposicao&) { e.CodMunicipio = "31062"; }, {}},
      {"cpf_destinatario_curto",
       [](TNotaGuia& n, TDadosEmitente&, FakeDadosComposicao&) { n.DestCnpjCpf = QStringLiteral("1234567890"); }, {}},
      {"telefone_curto", [](TNotaGuia&, TDadosEmitente& e, FakeDadosComposicao&) { e.Fone = "1234"; }, {}},
      {"produto_e_detalhamento",
       [](TNotaGuia&, TDadosEmitente&, FakeDadosComposicao& d) {
         d.emitenteUf[{1, QStringLiteral("MG")}] = {QStringLiteral("0620123456789"), 45, 100110};
       },
       {}},
      {"chave_como_documento", [](TNotaGuia& n, TDadosEmitente&, FakeDadosComposicao&) { n.DestUf = "AM"; }, {}},
      {"cep_curto", {}, [](zelt::TGNRE& g) { g.c21_cepEmitente = "3013000"; }},
      {"nome_longo", {}, [](zelt::TGNRE& g) { g.c37_razaoSocialDestinatario = std::string(61, 'x'); }},
      {"receita_curta", {}, [](zelt::TGNRE& g) { g.c02_receita = 1001; }},
      {"mes_invalido", {}, [](zelt::TGNRE& g) { g.referencia.mes = "13"; }},
      {"identificador_com_letra", {}, [](zelt::TGNRE& g) { g.c42_identificadorGuia = "00000A2301"; }},
      {"valor_grande", {}, [](zelt::TGNRE& g) { g.c06_valorPrincipal = g.c10_valorTotal = zelt::Currency::FromUnits(20000000000LL); }},
      {"campo_extra_longo", [](TNotaGuia& n, TDadosEmitente&, FakeDadosComposicao&) { n.DestUf = "BA"; },
       [](zelt::TGNRE& g) { g.camposExtras[0].valor = std::string(101, '1'); }},
  };
  // Pairs each layout with the file name of its schema in the official package.
  const struct {
    TVersaoGNRE versao;
    const char* oficial;
  } leiautes[] = {{TVersaoGNRE::ve100, "lote_gnre_v1.00.xsd"}, {TVersaoGNRE::ve200, "lote_gnre_v2.00.xsd"}};
  for (const auto& l : leiautes) {
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.nome) + (l.versao == TVersaoGNRE::ve100 ? " 1.00" : " 2.00"));
      // Fresh fake data, issuer and note for each case, so one case's changes do not carry into
      // the next.
      FakeDadosComposicao d;
      TDadosEmitente e = EmitenteDigitado();
      TNotaGuia n = Nota(QStringLiteral("MG"));
      if (c.estragar) c.estragar(n, e, d);
      zelt::TGNRE g;
      TComposicaoGuia(d, e).AdicionarGuiaLote(n, g);
      if (c.estragarGuia) c.estragarGuia(g);
      const std::string xml = GerarXmlLote({&g}, {l.versao, true, true});
      // The same XML is checked against the project's schema, named by NomeArquivoSchemaLote, and
      // against the official one.
      const bool nosso = ValidarXmlLoteArquivo(xml, kNossos + u'/' + NomeArquivoSchemaLote(l.versao)).empty();
      const bool oficial = ValidarXmlLoteArquivo(xml, kOficiais + u'/' + QLatin1String(l.oficial)).empty();
      // On a mismatch the XML is printed to show which field the schemas disagree on.
      EXPECT_EQ(nosso, oficial) << xml;
      // Without this check, both schemas refusing the valid lot would still count as agreement.
      if (std::string(c.nome) == "valido") {
        EXPECT_TRUE(nosso);
      }
    }
  }
}

}  // namespace
}  // namespace quarvo::test
