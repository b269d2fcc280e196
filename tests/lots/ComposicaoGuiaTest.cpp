/*
 * Checks how TComposicaoGuia fills a TGNRE guide from one note and the issuer, with
 * FakeDadosComposicao supplying the environment, parameters and issuer data per UF. The fixture
 * fixes the clock, so due and payment dates equal that fixed moment. A table of all UFs, run in
 * both environments, checks the origin document type, the document value and the extra fields. The
 * remaining tests cover the guide identifier, the identification type by length, the receita code,
 * amounts and reference, the issuer block and the trimming of fields to the layout.
 */
#include <gtest/gtest.h>

#include "FakeDadosComposicao.h"
#include "common/Clock.h"
#include "document/GNRE.h"
#include "lots/ComposicaoGuia.h"

namespace quarvo::test {
namespace {

const QString kChave = QStringLiteral("31240312345678000190550010000001231000001239");

TNotaGuia Nota(const QString& uf) {
  TNotaGuia n;
  n.DestUf = uf;
  // The two raw amounts, 105000 and 21000, add up to the principal that ValoresDatasEReferencia
  // expects.
  n.ValorIcmsUfDest = zelt::Currency::FromRaw(105000);
  n.ValorFcp = zelt::Currency::FromRaw(21000);
  n.DestCnpjCpf = QStringLiteral("11222333000181");
  n.DestInscEstadual = QStringLiteral("123456789");
  n.DestNome = QStringLiteral("Cliente Exemplo Ltda");
  n.DestCodMunic = QStringLiteral("3304557");
  // The emission date supplies the reference month and year and the value of RJ's date field.
  n.DataEmissao = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
  n.ChaveNfe = kChave;
  n.NumeroNf = QStringLiteral("123");
  n.SerieNf = QStringLiteral("1");
  return n;
}

TDadosEmitente Emitente() {
  TDadosEmitente e;
  // Id 7 is the first part of the key into dados.emitenteUf.
  e.Id = 7;
  e.CNPJ_CPF = QStringLiteral("12345678000190");
  e.Nome = QStringLiteral("Comercial Quarvo Ltda");
  e.Endereco = QStringLiteral("Rua da Bahia");
  e.EnderecoNumero = QStringLiteral("1200");
  e.CodMunicipio = QStringLiteral("3106200");
  e.UF = QStringLiteral("MG");
  e.CEP = QStringLiteral("30160011");
  e.Fone = QStringLiteral("3133334444");
  return e;
}

class ComposicaoTest : public ::testing::Test {
 protected:
  void SetUp() override { zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 4, 10, 9, 15, 0)); }
  // Releasing the fixed clock keeps later tests on the real time.
  void TearDown() override { zelt::Clock::SetFixed(std::nullopt); }

  zelt::TGNRE Compor(const TNotaGuia& nota) {
    zelt::TGNRE g;
    // The fixture's emitente is passed in, and composing writes InscUfDest back into it, as
    // EmitenteComInscricaoNaUfDestino shows. Values set there carry over between calls in the same
    // test.
    TComposicaoGuia(dados, emitente).AdicionarGuiaLote(nota, g);
    return g;
  }

  FakeDadosComposicao dados;
  TDadosEmitente emitente = Emitente();
};

// ---- Every destination UF in both environments ----

struct LinhaUf {
  const char* uf;
  int tipoProd;
  int tipoHomol;
  bool chaveProd;    // c04_docOrigem is the access key in production
  bool chaveHomol;   // ... in homologation
  bool campoChave;   // the access key also goes as an extra field
};

// The per-UF rules as the GNRE portal's UFs expect them.
const LinhaUf kUfs[] = {
    {"AC", 10, 10, false, false, true},  {"AL", 10, 10, false, false, true},  {"AM", 22, 22, true, true, false},
    {"AP", 10, 10, false, false, true},  {"BA", 0, 0, false, false, true},    {"CE", 10, 10, false, false, false},
    {"DF", 10, 10, false, false, false}, {"ES", 0, 0, false, false, false},   {"GO", 10, 10, false, false, true},
    {"MA", 10, 10, false, false, true},  {"MG", 10, 10, false, false, false}, {"MS", 0, 0, false, false, true},
    {"MT", 22, 22, true, true, false},   {"PA", 10, 24, false, true, true},   {"PB", 0, 0, false, false, true},
    {"PE", 24, 24, true, true, false},   {"PI", 10, 10, false, false, false}, {"PR", 10, 10, false, false, true},
    {"RJ", 24, 24, true, true, false},   {"RN", 22, 22, true, true, true},    {"RO", 10, 10, false, false, true},
    {"RR", 10, 10, false, false, true},  {"RS", 22, 22, true, true, false},   {"SC", 24, 24, true, true, false},
    {"SE", 10, 10, false, false, true},  {"SP", 0, 0, false, false, false},   {"TO", 10, 10, false, false, true},
};

// Each case is one table row plus the homologation flag.
class TodasUfsTest : public ComposicaoTest, public ::testing::WithParamInterface<std::tuple<LinhaUf, bool>> {};

TEST_P(TodasUfsTest, TipoDocumentoECamposExtras) {
  const auto& [linha, homologacao] = GetParam();
  const QString uf = QString::fromLatin1(linha.uf);
  dados.SetAmbiente(homologacao);
  const zelt::TGNRE g = Compor(Nota(uf));

  EXPECT_EQ(g.c01_UfFavorecida, linha.uf);
  // PA, for example, expects 10 in production and 24 in homologation, and uses the access key only
  // in homologation.
  EXPECT_EQ(g.c28_tipoDocOrigem, homologacao ? linha.tipoHomol : linha.tipoProd);
  const bool chave = homologacao ? linha.chaveHomol : linha.chaveProd;
  // Without the key, the origin document is the note number "123".
  EXPECT_EQ(g.c04_docOrigem, chave ? kChave.toStdString() : std::string("123"));

  std::vector<std::tuple<int, std::string, std::string>> esperados;
  // The expected order is the key field first, then RJ's date with a code that differs by
  // environment, then TO's note text in homologation only.
  if (linha.campoChave)
    esperados.emplace_back(FakeDadosComposicao::CodigoChave(uf, homologacao), "T", kChave.toStdString());
  if (uf == QLatin1String("RJ")) esperados.emplace_back(homologacao ? 132 : 117, "D", "2024-03-05");
  if (uf == QLatin1String("TO") && homologacao) esperados.emplace_back(106, "T", "NF: 123");
  // The exact count ensures no other extra field is added.
  ASSERT_EQ(g.camposExtras.Count(), esperados.size());
  for (size_t i = 0; i < esperados.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.camposExtras[i].codigo, std::get<0>(esperados[i]));
    EXPECT_EQ(g.camposExtras[i].tipo, std::get<1>(esperados[i]));
    EXPECT_EQ(g.camposExtras[i].valor, std::get<2>(esperados[i]));
  }
}

// 27 rows times 2 environments give 54 cases, named like "PA_homologacao".
INSTANTIATE_TEST_SUITE_P(Ufs, TodasUfsTest, ::testing::Combine(::testing::ValuesIn(kUfs), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).uf) +
                                  (std::get<1>(info.param) ? "_homologacao" : "_producao");
                         });

TEST(ComposicaoUfs, TabelaCobreAs27Ufs) { EXPECT_EQ(std::size(kUfs), 27u); }

// ---- Guide identifier ----

TEST(IdentificadorGuia, NumeroESerie) {
  const struct {
    const char* numero;
    const char* serie;
    const char* esperado;
  } casos[] = {
      {"123", "1", "0000012301"},
      {"123", "A1", "0000012301"},   // the series keeps its digits only
      {"123", "", "0000012300"},     // no series: 00
      {"123456789", "1", "1234567801"},  // only the first 8 characters of a 9-digit number
      {"45", "123", "0000004512"},   // only the first 2 characters of the series
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.numero + std::string("/") + c.serie);
    // Taking the cases together, the number keeps its first 8 characters, left-padded with zeros,
    // and the series keeps at most 2 digits, padded to 2 ("00" when empty). So "123"/"1" gives
    // "0000012301".
    EXPECT_EQ(TComposicaoGuia::IdentificadorGuia(QString::fromLatin1(c.numero), QString::fromLatin1(c.serie)),
              QString::fromLatin1(c.esperado));
  }
}

// ---- Identification type, receita code ----

TEST(TipoIdentificacao, PeloTamanho) {
  EXPECT_EQ(TComposicaoGuia::getTipoIdentificacao(QStringLiteral("12345678901")), 0);
  // The value is trimmed before counting: 11 characters give 0, and any other length, empty
  // included, gives 1.
  EXPECT_EQ(TComposicaoGuia::getTipoIdentificacao(QStringLiteral("  12345678901 ")), 0);
  EXPECT_EQ(TComposicaoGuia::getTipoIdentificacao(QStringLiteral("12345678000190")), 1);
  EXPECT_EQ(TComposicaoGuia::getTipoIdentificacao(QString()), 1);
}

TEST_F(ComposicaoTest, CodigoReceita) {
  const struct {
    const char* valor;  // nullptr: parameter absent
    int esperado;
  } casos[] = {{nullptr, 100102}, {"100102x", 100102}, {"x100102", 0}, {"100201", 100201}, {"", 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor ? c.valor : "(ausente)");
    // Clearing the parameters on each pass keeps one case's value out of the next.
    dados.params.clear();
    if (c.valor) dados.params[{QStringLiteral("Geral"), QStringLiteral("CodReceitaEnvLote")}] = QString::fromLatin1(c.valor);
    EXPECT_EQ(Compor(Nota(QStringLiteral("MG"))).c02_receita, c.esperado);
  }
}

TEST_F(ComposicaoTest, CpfOuCnpjPeloTamanho) {
  emitente.CNPJ_CPF = QStringLiteral("12345678901");
  TNotaGuia nota = Nota(QStringLiteral("MG"));
  // The blanks around the destination id are trimmed before its length picks type 0.
  nota.DestCnpjCpf = QStringLiteral(" 98765432100 ");
  zelt::TGNRE g = Compor(nota);
  EXPECT_EQ(g.c27_tipoIdentificacaoEmitente, 0);
  EXPECT_EQ(g.c03_idContribuinteEmitente, "12345678901");
  EXPECT_EQ(g.c34_tipoIdentificacaoDestinatario, 0);
  EXPECT_EQ(g.c35_idContribuinteDestinatario, "98765432100");

  // The punctuation is stripped to 14 digits, which gives type 1; the fresh note also carries a
  // 14-digit destination id.
  emitente.CNPJ_CPF = QStringLiteral("12.345.678/0001-90");  // punctuation never reaches the guide
  g = Compor(Nota(QStringLiteral("MG")));
  EXPECT_EQ(g.c27_tipoIdentificacaoEmitente, 1);
  EXPECT_EQ(g.c03_idContribuinteEmitente, "12345678000190");
  EXPECT_EQ(g.c34_tipoIdentificacaoDestinatario, 1);
}

// ---- Values, dates, reference ----

TEST_F(ComposicaoTest, ValoresDatasEReferencia) {
  TNotaGuia nota = Nota(QStringLiteral("MG"));
  const zelt::TGNRE g = Compor(nota);
  EXPECT_EQ(g.c06_valorPrincipal.Format(2), "12.60");
  EXPECT_EQ(g.c10_valorTotal.Format(2), "12.60");
  EXPECT_TRUE(g.ValorFECP.IsZero());
  const zelt::TDateTime agora = zelt::TDateTime::EncodeDateTime(2024, 4, 10, 9, 15, 0);
  EXPECT_EQ(g.c14_dataVencimento, agora);
  EXPECT_EQ(g.c33_dataPagamento, agora);
  EXPECT_TRUE(g.c15_convenio.empty());
  EXPECT_EQ(g.tipoGNRE, zelt::TTipoGNRE::tgSimples);
  EXPECT_EQ(g.referencia.periodo, 0);
  EXPECT_EQ(g.referencia.mes, "03");
  EXPECT_EQ(g.referencia.ano, 2024);
  EXPECT_EQ(g.referencia.parcela, 1);
  EXPECT_EQ(g.c36_inscricaoEstadualDestinatario, "123456789");
  EXPECT_EQ(g.c37_razaoSocialDestinatario, "Cliente Exemplo Ltda");
  EXPECT_EQ(g.c38_municipioDestinatario, "04557");
  EXPECT_EQ(g.c42_identificadorGuia, "0000012301");
}

// ---- Issuer block ----

TEST_F(ComposicaoTest, EmitenteComInscricaoNaUfDestino) {
  // The tuple's fields appear in the guide as the issuer's state registration, product 12 and
  // detail 100110.
  dados.emitenteUf[{7, QStringLiteral("BA")}] = {QStringLiteral("987654321"), 12, 100110};
  const zelt::TGNRE g = Compor(Nota(QStringLiteral("BA")));
  // Composing stored the registration found for BA into the fixture's issuer.
  EXPECT_EQ(emitente.InscUfDest, QStringLiteral("987654321"));
  EXPECT_EQ(g.c17_inscricaoEstadualEmitente, "987654321");
  // With a registration in the destination UF, every name, address and contact field of the issuer
  // stays empty.
  EXPECT_TRUE(g.c16_razaoSocialEmitente.empty());
  EXPECT_TRUE(g.c18_enderecoEmitente.empty());
  EXPECT_TRUE(g.c19_municipioEmitente.empty());
  EXPECT_TRUE(g.c20_ufEnderecoEmitente.empty());
  EXPECT_TRUE(g.c21_cepEmitente.empty());
  EXPECT_TRUE(g.c22_telefoneEmitente.empty());
  EXPECT_EQ(g.c26_produto, 12);
  EXPECT_EQ(g.c25_detalhamentoReceita, 100110);
}

TEST_F(ComposicaoTest, EmitenteSemInscricaoNaUfDestino) {
  const zelt::TGNRE g = Compor(Nota(QStringLiteral("BA")));
  EXPECT_TRUE(emitente.InscUfDest.isEmpty());
  EXPECT_TRUE(g.c17_inscricaoEstadualEmitente.empty());
  EXPECT_EQ(g.c16_razaoSocialEmitente, "Comercial Quarvo Ltda");
  // The address is built as street, a comma and a blank, then the number; the municipality keeps
  // its last five digits, so 3106200 gives 06200.
  EXPECT_EQ(g.c18_enderecoEmitente, "Rua da Bahia, 1200");
  EXPECT_EQ(g.c19_municipioEmitente, "06200");
  EXPECT_EQ(g.c20_ufEnderecoEmitente, "MG");
  EXPECT_EQ(g.c21_cepEmitente, "30160011");
  EXPECT_EQ(g.c22_telefoneEmitente, "3133334444");
  // No product or detail code for the UF: they stay as a new guide has them.
  EXPECT_EQ(g.c26_produto, zelt::TGNRE().c26_produto);
  EXPECT_EQ(g.c25_detalhamentoReceita, zelt::TGNRE().c25_detalhamentoReceita);
}

// Stored values with punctuation or too long take the layout's form in the
// guide; the issuer record itself is left as it was.
TEST_F(ComposicaoTest, CopiasNaFormaDoLeiaute) {
  emitente.CEP = QStringLiteral("30130-005");
  emitente.Fone = QStringLiteral("+55 (31) 3333-4444");
  emitente.Endereco = QString(66, u'A');  // 66 + ", " + "1200" = 72 characters
  emitente.Nome = QStringLiteral("Comercial ") + QString(55, u'B');
  const TDadosEmitente antes = emitente;
  TNotaGuia nota = Nota(QStringLiteral("MG"));
  nota.DestNome = QString(59, u'C') + QStringLiteral(" D");  // cut at 60 leaves a blank at the end
  const zelt::TGNRE g = Compor(nota);

  // The CEP keeps only its digits, and the phone is expected with ten digits and no country code.
  EXPECT_EQ(g.c21_cepEmitente, "30130005");
  EXPECT_EQ(g.c22_telefoneEmitente, "3133334444");
  EXPECT_EQ(g.c18_enderecoEmitente, std::string(60, 'A'));
  // "Comercial " plus 55 characters makes 65, which is cut to 60.
  EXPECT_EQ(g.c16_razaoSocialEmitente.size(), 60u);
  EXPECT_EQ(g.c37_razaoSocialDestinatario, std::string(59, 'C'));
  // The issuer record keeps its stored form, so only the guide receives the trimmed copies.
  EXPECT_EQ(emitente.CEP, antes.CEP);
  EXPECT_EQ(emitente.Fone, antes.Fone);
  EXPECT_EQ(emitente.Endereco, antes.Endereco);
  EXPECT_EQ(emitente.Nome, antes.Nome);
}

}  // namespace
}  // namespace quarvo::test
