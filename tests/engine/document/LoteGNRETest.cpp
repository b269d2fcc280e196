/*
 * Tests for GerarLoteGNRE, which joins guide XML documents into one TLote_GNRE lot. Guides are
 * composed per destination UF the way the application fills TGNRE, then written by TGNREW in
 * layout 1.00 or 2.00. The lot text is checked for its wrapper, the removal of each declaration
 * and the order of the guides. Schema tests validate whole lots with libxml2 against XSD files
 * under the reference directory and skip when those files are absent. Further tests cover the size
 * limit measured in UTF-8 octets, and a disabled benchmark times lot generation.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "common/Currency.h"
#include "common/DateTime.h"
#include "document/GNRE.h"
#include "document/GNREW.h"
#include "document/GnreNamespace.h"
#include "document/LoteGNRE.h"

using namespace zelt;

namespace {

// Prepended to every written guide, so the lot builder always has a declaration to strip.
const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// ---- guide composition as the application does it, one guide per note ----

struct Nota {
  std::string uf;
  // Amounts are kept as text and parsed with Currency::Parse when a guide is composed.
  const char* icms;
  const char* fcp;
  std::string destDoc, destIE, destNome, destCodMunic;
  TDateTime emissao;
  std::string chave, numero, serie;
};

struct Emitente {
  // The same issuer backs every guide. Only the last five digits of codMunicipio go into the
  // guide: 3550308 gives 50308.
  std::string cnpj = "11222333000181";
  std::string nome = "Quarvo Indústria e Comércio Ltda";
  std::string endereco = "Avenida Paulista", numero = "1578";
  std::string codMunicipio = "3550308", uf = "SP", cep = "01310200", fone = "1132456789";
};

// The lists hold two-letter codes joined by dashes, so a two-letter UF can only match a whole
// code.
bool Em(const std::string& lista, const std::string& uf) { return lista.find(uf) != std::string::npos; }
// Eleven characters, the cpf case in GuiasDoLote, gives 0, and any other length gives 1.
int TipoIdentificacao(const std::string& doc) { return doc.size() == 11 ? 0 : 1; }

// ambiente: "1" production, "2" homologation; inscUfDest: the issuer's registration there.
void Compor(TGNRE& g, const Nota& n, const Emitente& e, const std::string& inscUfDest,
            const std::string& ambiente) {
  // A fixed instant keeps due and payment dates identical across runs.
  const TDateTime agora = TDateTime::EncodeDateTime(2024, 3, 8, 14, 30, 0);
  g.c01_UfFavorecida = n.uf;
  g.tipoGNRE = TTipoGNRE::tgSimples;
  g.c02_receita = 100102;
  g.c03_idContribuinteEmitente = e.cnpj;
  g.c27_tipoIdentificacaoEmitente = TipoIdentificacao(e.cnpj);
  // Principal is ICMS plus FCP: 123.45 + 24.69 = 148.14, and the total repeats it.
  g.c06_valorPrincipal = *Currency::Parse(n.icms) + *Currency::Parse(n.fcp);
  g.c10_valorTotal = g.c06_valorPrincipal;
  g.c14_dataVencimento = agora;
  // With a registration in the destination UF, only c17 is filled. Otherwise the issuer's name,
  // address, municipality, UF, CEP and phone are sent.
  if (!inscUfDest.empty()) {
    g.c17_inscricaoEstadualEmitente = inscUfDest;
  } else {
    g.c16_razaoSocialEmitente = e.nome;
    g.c18_enderecoEmitente = e.endereco + ", " + e.numero;
    g.c19_municipioEmitente = e.codMunicipio.substr(2, 5);
    g.c20_ufEnderecoEmitente = e.uf;
    g.c21_cepEmitente = e.cep;
    g.c22_telefoneEmitente = e.fone;
  }
  // PA under homologation takes the branch of SC, PE and RJ: type 24 with the access key as
  // document of origin.
  const bool paHomolog = n.uf == "PA" && ambiente == "2";
  // A UF in none of these lists and not PA, such as BA, ES, MS or PB, leaves c28 unset.
  if (Em("AC-AL-AP-CE-DF-GO-MA-MG-PI-PR-RO-RR-SE-TO", n.uf))
    g.c28_tipoDocOrigem = 10;
  else if (Em("AM-MT-RN-RS", n.uf))
    g.c28_tipoDocOrigem = 22;
  else if (Em("SC-PE-RJ", n.uf) || paHomolog)
    g.c28_tipoDocOrigem = 24;
  else if (n.uf == "PA")
    g.c28_tipoDocOrigem = 10;
  // The access key is used where type 22 or 24 applies, and the note number everywhere else.
  g.c04_docOrigem = (paHomolog || Em("AM-MT-RN-RS-SC-PE-RJ", n.uf)) ? n.chave : n.numero;
  g.c33_dataPagamento = agora;
  g.c34_tipoIdentificacaoDestinatario = TipoIdentificacao(n.destDoc);
  g.c35_idContribuinteDestinatario = n.destDoc;
  g.c36_inscricaoEstadualDestinatario = n.destIE;
  g.c37_razaoSocialDestinatario = n.destNome;
  // The destination municipality also keeps only the last five digits: 3106200 gives 06200.
  g.c38_municipioDestinatario = n.destCodMunic.substr(2, 5);
  g.referencia.periodo = 0;
  g.referencia.mes = n.emissao.Format("mm");
  g.referencia.ano = std::stoi(n.emissao.Format("yyyy"));
  g.referencia.parcela = 1;
  // The UFs in this list carry the access key as extra field 88.
  if (Em("AC-AL-AP-BA-GO-MA-MS-PA-PB-PR-RN-RO-RR-SE-TO", n.uf)) {
    TCampoExtra& c = g.camposExtras.New();
    c.codigo = 88;
    c.tipo = "T";
    c.valor = n.chave;
  }
  if (n.uf == "RJ") {
    TCampoExtra& c = g.camposExtras.New();
    // RJ sends the emission date under code 132 in homologation and 117 in production.
    c.codigo = ambiente == "2" ? 132 : 117;
    c.tipo = "D";
    c.valor = n.emissao.Format("yyyy-mm-dd");
  }
  if (n.uf == "TO" && ambiente == "2") {
    TCampoExtra& c = g.camposExtras.New();
    c.codigo = 106;
    c.tipo = "T";
    c.valor = "NF: " + n.numero;
  }
  std::string serie;
  for (char ch : n.serie.substr(0, 2))
    if (ch >= '0' && ch <= '9') serie += ch;
  // The note number is left-padded with zeros to 8 characters and cut to 8, then up to two digits
  // of the series are appended, padded to 2. Number 1201 with series 1 gives 0000120101. The min
  // keeps the padding count from going negative for numbers longer than 8.
  g.c42_identificadorGuia = std::string(8 - std::min<size_t>(8, n.numero.size()), '0') +
                            n.numero.substr(0, 8) + std::string(2 - serie.size(), '0') + serie;
}

Nota NotaPara(const std::string& uf, int numero, std::string destDoc, std::string destIE,
              std::string destNome, std::string codMunic) {
  char chave[64];
  // Formats a 44-digit access key that embeds the note number twice, and 64 bytes leave room for
  // it.
  std::snprintf(chave, sizeof chave, "3524031122233300018155001%09d1%08d0", numero, numero);
  return Nota{uf,
              "123.45",
              "24.69",
              std::move(destDoc),
              std::move(destIE),
              std::move(destNome),
              std::move(codMunic),
              TDateTime::EncodeDate(2024, 3, 5),
              chave,
              std::to_string(numero),
              "1"};
}

// One guide per destination UF, as the application composes a real lot.
std::vector<std::string> GuiasDoLote(TVersaoGNRE versao, const std::vector<std::string>& ufs,
                                     std::vector<std::string>* alertas = nullptr) {
  const Emitente e;
  std::vector<std::string> guias;
  // Numbers start at 1201. Every third one uses an 11-digit recipient without a state
  // registration, and every even one gives the issuer a registration in the destination UF.
  int numero = 1200;
  for (const auto& uf : ufs) {
    ++numero;
    const bool cpf = numero % 3 == 0;
    Nota n = NotaPara(uf, numero, cpf ? "52998224725" : "04252011000110", cpf ? "" : "0623079040081",
                      cpf ? "João D'Ávila" : "Comércio & Distribuição <Norte> Ltda", "3106200");
    TGNRE g;
    // The registration is the fixed prefix, the number's last digit, then 00.
    const std::string inscUfDest = numero % 2 == 0 ? "0623079040" + std::to_string(numero % 10) + "00" : "";
    // TO and PA are composed for homologation, and all other UFs for production.
    Compor(g, n, e, inscUfDest, uf == "TO" || uf == "PA" ? "2" : "1");
    TGNREW w(g);
    w.Versao = versao;
    w.GerarXml();
    if (alertas)
      for (const auto& a : w.Gerador.ListaDeAlertas) alertas->push_back(uf + ": " + a);
    guias.push_back(kDeclaracao + w.Gerador.ArquivoFormatoXML);
  }
  return guias;
}

// ---- schema validation with libxml2 (no network, no entity expansion) ----

std::filesystem::path PastaXsd() { return std::filesystem::path(QUARVO_REFERENCE_DIR) / "gnre" / "xsd"; }

// Records each schema error with its line number, using ? when libxml2 gives no message.
void Coletar(void* ctx, const xmlError* erro) {
  auto* lista = static_cast<std::vector<std::string>*>(ctx);
  lista->push_back("linha " + std::to_string(erro->line) + ": " + (erro->message ? erro->message : "?"));
}
// Adapter with the non-const xmlErrorPtr parameter, passed to xmlSchemaSetValidStructuredErrors.
void ColetarCompat(void* ctx, xmlErrorPtr erro) { Coletar(ctx, erro); }

// Returns the collected errors, so an empty list means the lot is valid. The unique_ptr deleters
// free the document, validation context, schema and parser context in reverse order of creation.
// XML_PARSE_NONET blocks network access. Without XML_PARSE_NOENT, entities are not substituted.
std::vector<std::string> ValidarNoSchema(const std::string& xml, const std::string& xsd) {
  std::vector<std::string> erros;
  const std::string caminho = (PastaXsd() / xsd).string();
  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> pctx(
      xmlSchemaNewParserCtxt(caminho.c_str()), xmlSchemaFreeParserCtxt);
  std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(pctx.get()), xmlSchemaFree);
  if (!schema) return {"schema ilegivel: " + caminho};
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> vctx(
      xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(vctx.get(), ColetarCompat, &erros);
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "lote.xml", "UTF-8", XML_PARSE_NONET),
      xmlFreeDoc);
  if (!doc) return {"xml mal formado"};
  // A failed validation that reported nothing still yields one entry, so the caller never mistakes
  // it for success.
  if (xmlSchemaValidateDoc(vctx.get(), doc.get()) != 0 && erros.empty()) erros.push_back("invalido");
  return erros;
}

// ---- tests ----

TEST(LoteGNRE, DuasGuiasNosDoisLayouts) {
  const auto guias200 = GuiasDoLote(TVersaoGNRE::ve200, {"MG", "PR"});
  const std::string lote200 = GerarLoteGNRE(guias200, TVersaoGNRE::ve200);
  EXPECT_EQ(lote200.rfind("<TLote_GNRE versao=\"2.00\" xmlns=\"http://www.gnre.pe.gov.br\"><guias>"
                          "<TDadosGNRE versao=\"2.00\"><ufFavorecida>MG</ufFavorecida>",
                          0),
            0u);
  const size_t segunda = lote200.find("</TDadosGNRE><TDadosGNRE versao=\"2.00\"><ufFavorecida>PR<");
  EXPECT_NE(segunda, std::string::npos);
  // 14 steps past </TDadosGNRE> and the < that follows it, so the search starts inside the second
  // guide and must find no third one.
  EXPECT_EQ(lote200.find("<TDadosGNRE", segunda + 14), std::string::npos);
  EXPECT_EQ(lote200.find("<?"), std::string::npos);
  // 34 is the length of the closing suffix.
  EXPECT_EQ(lote200.substr(lote200.size() - 34), "</TDadosGNRE></guias></TLote_GNRE>");

  const auto guias100 = GuiasDoLote(TVersaoGNRE::ve100, {"MG", "PR"});
  const std::string lote100 = GerarLoteGNRE(guias100, TVersaoGNRE::ve100);
  EXPECT_EQ(lote100.rfind(
                "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE><c01_UfFavorecida>MG", 0),
            0u);
  // Layout 1.00 has no versao attribute anywhere, neither on the lot nor on the guides.
  EXPECT_EQ(lote100.find("versao"), std::string::npos);
  // The 1.00 lot is exactly the wrapper around each guide with its declaration cut off, in input
  // order.
  EXPECT_EQ(lote100, "<TLote_GNRE xmlns=\"" + std::string(GnreNamespace) + "\"><guias>" +
                         guias100[0].substr(kDeclaracao.size()) + guias100[1].substr(kDeclaracao.size()) +
                         "</guias></TLote_GNRE>");
}

TEST(LoteGNRE, RemoveSoAPrimeiraDeclaracao) {
  // Only a leading declaration is removed. A later processing instruction stays, and an unclosed
  // declaration leaves the text untouched. The third argument of GerarLoteGNRE replaces the
  // namespace.
  EXPECT_EQ(RemoverDeclaracaoXml("<?xml version=\"1.0\"?><a/>"), "<a/>");
  EXPECT_EQ(RemoverDeclaracaoXml("<?xml?><a><?pi x?></a>"), "<a><?pi x?></a>");
  EXPECT_EQ(RemoverDeclaracaoXml("<a/>"), "<a/>");
  EXPECT_EQ(RemoverDeclaracaoXml("<?xml sem fim <a/>"), "<?xml sem fim <a/>");
  EXPECT_EQ(GerarLoteGNRE({"<?xml version=\"1.0\"?><x/>"}, TVersaoGNRE::ve200, "urn:t"),
            "<TLote_GNRE versao=\"2.00\" xmlns=\"urn:t\"><guias><x/></guias></TLote_GNRE>");
}

TEST(LoteGNRE, LimiteDeTamanho) {
  const std::string base = "<TLote_GNRE xmlns=\"\"><guias></guias></TLote_GNRE>";
  // Padding the smallest lot with blanks up to kTamanhoMaximoLoteGNRE is still accepted, and one
  // octet more is refused.
  std::string lote = base + std::string(kTamanhoMaximoLoteGNRE - base.size(), ' ');
  EXPECT_EQ(ConferirTamanhoLoteGNRE(lote), "");
  lote += " ";
  EXPECT_EQ(ConferirTamanhoLoteGNRE(lote),
            "Tamanho do XML de Dados superior a 300 Kbytes. Tamanho atual: 300 Kbytes");
  lote += std::string(2048, 'x');
  // The reported size grows with the content: 2048 octets more raise it by two Kbytes.
  EXPECT_EQ(ConferirTamanhoLoteGNRE(lote),
            "Tamanho do XML de Dados superior a 300 Kbytes. Tamanho atual: 302 Kbytes");
  // measured in UTF-8 octets as sent: an accented letter weighs two
  EXPECT_EQ(TamanhoLoteGNRE("ção"), 5u);
  // One short of the limit. Adding a plain letter reaches it exactly, while ã adds two octets and
  // passes it.
  const std::string acentos = base + std::string(kTamanhoMaximoLoteGNRE - base.size() - 1, 'x');
  EXPECT_EQ(ConferirTamanhoLoteGNRE(acentos + "a"), "");
  EXPECT_EQ(ConferirTamanhoLoteGNRE(acentos + "ã"),
            "Tamanho do XML de Dados superior a 300 Kbytes. Tamanho atual: 300 Kbytes");
}

// All 26 UFs, so every branch of Compor is written in one lot.
const std::vector<std::string> kUfsLote = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                           "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                           "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "TO"};

TEST(LoteGNRESchema, Layout200ValidaNoSchemaOficial) {
  if (!std::filesystem::exists(PastaXsd() / "lote_gnre_v2.00.xsd"))
    GTEST_SKIP() << "schemas GNRE ausentes em " << PastaXsd();
  std::vector<std::string> alertas;
  const std::string lote =
      GerarLoteGNRE(GuiasDoLote(TVersaoGNRE::ve200, kUfsLote, &alertas), TVersaoGNRE::ve200);
  const auto erros = ValidarNoSchema(lote, "lote_gnre_v2.00.xsd");
  for (const auto& e : erros) ADD_FAILURE() << e;
  // The only alerts are the access keys used as document of origin, longer
  // than the writer's bound of 18 characters (the schema accepts 44 digits).
  for (const auto& a : alertas)
    EXPECT_NE(a.find("/documentoOrigem() - Tamanho maior que o máximo permitido"), std::string::npos) << a;
  // The eight alerts come from the UFs whose document of origin is the key in Compor: AM, MT, RN,
  // RS, SC, PE and RJ, plus PA, which GuiasDoLote composes for homologation.
  EXPECT_EQ(alertas.size(), 8u);  // AM MT PA(homologation) PE RJ RN RS SC
}

TEST(LoteGNRESchema, Layout100ValidaNoSchemaOficial) {
  if (!std::filesystem::exists(PastaXsd() / "lote_gnre_v1.00.xsd"))
    GTEST_SKIP() << "schemas GNRE ausentes em " << PastaXsd();
  // Layout 1.00 takes only numbers as document of origin: the UFs that send the note number.
  std::vector<std::string> alertas;
  const std::string lote =
      GerarLoteGNRE(GuiasDoLote(TVersaoGNRE::ve100,
                                {"AC", "BA", "CE", "DF", "ES", "GO", "MG", "MS", "PB", "PR", "TO"}, &alertas),
                    TVersaoGNRE::ve100);
  const auto erros = ValidarNoSchema(lote, "lote_gnre_v1.00.xsd");
  for (const auto& e : erros) ADD_FAILURE() << e;
  EXPECT_TRUE(alertas.empty());
}

TEST(LoteGNRESchema, SchemaRecusaDocumentoErrado) {
  if (!std::filesystem::exists(PastaXsd() / "lote_gnre_v2.00.xsd"))
    GTEST_SKIP() << "schemas GNRE ausentes em " << PastaXsd();
  // A guard that the validation really runs: a bad UF and a 1.00 lot under the 2.00 schema fail.
  auto guias = GuiasDoLote(TVersaoGNRE::ve200, {"MG"});
  // Swaps the favoured UF for a code outside the schema's list.
  guias[0].replace(guias[0].find(">MG<"), 4, ">XX<");
  EXPECT_FALSE(ValidarNoSchema(GerarLoteGNRE(guias, TVersaoGNRE::ve200), "lote_gnre_v2.00.xsd").empty());
  // A 1.00 lot lacks the versao attributes and uses other element names, so the 2.00 schema must
  // reject it.
  EXPECT_FALSE(ValidarNoSchema(GerarLoteGNRE(GuiasDoLote(TVersaoGNRE::ve100, {"MG"}), TVersaoGNRE::ve100),
                               "lote_gnre_v2.00.xsd")
                   .empty());
}

// Timing only; run with --gtest_also_run_disabled_tests.
TEST(LoteGNREBench, DISABLED_Lote50Guias) {
  std::vector<std::string> ufs;
  // Fifty guides cycling through the 26 UFs.
  for (int i = 0; i < 50; ++i) ufs.push_back(kUfsLote[static_cast<size_t>(i) % kUfsLote.size()]);
  constexpr int kRodadas = 200;
  size_t tamanho = 0;
  const auto inicio = std::chrono::steady_clock::now();
  for (int r = 0; r < kRodadas; ++r)
    tamanho += GerarLoteGNRE(GuiasDoLote(TVersaoGNRE::ve200, ufs), TVersaoGNRE::ve200).size();
  const auto fim = std::chrono::steady_clock::now();
  // The time per guide covers composing and writing each guide as well as joining the lot,
  // averaged over all rounds.
  const double us = std::chrono::duration<double, std::micro>(fim - inicio).count() / (kRodadas * 50.0);
  std::printf("lote de 50 guias (2.00): %.1f us por guia, %zu caracteres por lote\n", us, tamanho / kRodadas);
}

}  // namespace
