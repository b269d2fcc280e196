/*
 * Fuzz tests for the XML reader and the reply readers. Variar feeds a callback every stepped
 * prefix of a base document, copies with random bytes overwritten (whole and truncated) and random
 * strings from a markup-heavy alphabet. A fixed seed makes every run the same. The first test
 * drives TLeitor's extraction, field and attribute reads over every level, tag, item, field name
 * and field type. The second runs each reply reader on damaged replies. EZeltDFeException is
 * caught only where a conversion can fail, so any other exception fails the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "common/Exceptions.h"
#include "document/ConfigUF.h"
#include "document/GNRER.h"
#include "document/Leitor.h"
#include "document/ResultLoteGNRE.h"
#include "document/RetLoteGNRE.h"

using namespace zelt;
using enum TTipoCampo;

namespace {

// Markup characters, entity and CDATA pieces, digits and letters from the tag names, so mutations
// tend to form near-valid markup. sizeof minus 1 leaves out the terminating NUL.
const char kAlfabeto[] = "<>/=\"'&#x;:![]CDATA0123456789-.,Tguiavlor \n";

// Runs `exercitar` on every prefix of `base` (in steps) and on mutated and
// random texts; only engine errors may come out.
void Variar(const std::string& base, const std::function<void(const std::string&)>& exercitar, size_t passo = 7,
            int mutacoes = 120) {
  // A fixed seed, so a failing input reappears on every run.
  std::mt19937 rng(12345);
  // Prefixes of length 0, passo, 2*passo and so on; the full text is included only when its length
  // is a multiple of passo.
  for (size_t n = 0; n <= base.size(); n += passo) exercitar(base.substr(0, n));
  std::uniform_int_distribution<size_t> pos(0, base.size() - 1);
  for (int i = 0; i < mutacoes; ++i) {
    std::string doc = base;
    // Eight random positions are overwritten per mutation, and the copy is then tried truncated at
    // a random point and whole.
    for (int k = 0; k < 8; ++k) doc[pos(rng)] = kAlfabeto[rng() % (sizeof kAlfabeto - 1)];
    exercitar(doc.substr(0, pos(rng)));
    exercitar(doc);
    // A random text from 0 to 119 characters long.
    std::string aleatorio(static_cast<size_t>(rng() % 120), ' ');
    for (char& c : aleatorio) c = kAlfabeto[rng() % (sizeof kAlfabeto - 1)];
    exercitar(aleatorio);
  }
}

}  // namespace

// Truncated and random documents: every operation must stay inside its input
// and end; only conversion errors may be raised.
TEST(LeitorFuzz, TruncatedAndRandomDocumentsNeverCrashOrHang) {
  // The base mixes a comma decimal "1.234,5", a date, a date-time, a character reference, an
  // entity, a CDATA section and a stop tag, so every field type meets its own input.
  const std::string base =
      "<?xml version=\"1.0\"?><ns1:TResultLote_GNRE versao=\"2.00\"><ambiente>2</ambiente><resultado>"
      "<guia versao=\"2.00\"><valor tipo=\"11\">1.234,5</valor><d>2025-11-11</d><h>2013-11-12 16:49:53</h>"
      "<x>&#x41;&amp;<![CDATA[z]]></x><stop/></guia><guia><valor tipo='12'>2</valor></guia></resultado>"
      "</ns1:TResultLote_GNRE>";
  // The empty name, "<" and "/" are included, to test tag matching on degenerate names.
  const char* tags[] = {"guia", "valor", "d", "h", "x", "resultado", "ns1", "ns1:TResultLote_GNRE", "", "<", "/"};
  const TTipoCampo tipos[] = {tcStr, tcEsp, tcInt, tcInt64, tcDat, tcDatHor, tcDe2, tcHor, tcDatCFe, tcDatVcto};
  auto exercitar = [&](const std::string& doc) {
    TLeitor l;
    l.Arquivo = doc;
    for (int nivel = 1; nivel <= 3; ++nivel) {
      for (const char* tag : tags) {
        for (int item = 1; item <= 3; ++item) {
          l.rExtrai(nivel, tag, "", item);
          for (const char* campo : tags) {
            for (TTipoCampo t : tipos) {
              try {
                // On item 2 the read is given "stop" as its end tag.
                l.rCampo(t, campo, item == 2 ? "stop" : "");
              } catch (const EZeltDFeException&) {
              }
            }
            l.rAtributo(campo, tag);
            l.rAtributo(std::string(campo) + "=", tag);
          }
        }
      }
      // Sets the group back to the whole document before the next level.
      l.Grupo = doc;
    }
  };
  Variar(base, exercitar);
}

// The reply readers on damaged replies: a result or an engine error, never a
// crash or a hang.
TEST(LeitorFuzz, ReplyReadersOnDamagedReplies) {
  const std::string resultado =
      "<ns1:TResultLote_GNRE><ns1:ambiente>2</ns1:ambiente><ns1:situacaoProcess><ns1:codigo>402</ns1:codigo>"
      "</ns1:situacaoProcess><ns1:resultado><ns1:guia versao=\"2.00\"><ns1:situacaoGuia>0</ns1:situacaoGuia>"
      "<ns1:contribuinteEmitente><ns1:identificacao><ns1:CNPJ>1</ns1:CNPJ></ns1:identificacao></ns1:contribuinteEmitente>"
      "<ns1:itensGNRE><ns1:item><ns1:receita>1</ns1:receita><ns1:documentoOrigem tipo=\"10\">5</ns1:documentoOrigem>"
      "<ns1:referencia><ns1:mes>1</ns1:mes></ns1:referencia><ns1:valor tipo=\"11\">1.5</ns1:valor>"
      "<ns1:contribuinteDestinatario><ns1:identificacao><ns1:CPF>2</ns1:CPF></ns1:identificacao>"
      "</ns1:contribuinteDestinatario></ns1:item></ns1:itensGNRE><ns1:identificadorGuia>01</ns1:identificadorGuia>"
      "<ns1:motivosRejeicao><ns1:motivo><ns1:codigo>1</ns1:codigo></ns1:motivo></ns1:motivosRejeicao>"
      "<ns1:informacoesComplementares><ns1:informacao>i</ns1:informacao></ns1:informacoesComplementares>"
      "</ns1:guia></ns1:resultado></ns1:TResultLote_GNRE>";
  // A text-form reply whose header is malformed, followed by a record line of 1100 '1' characters.
  const std::string texto = "<TResultLote_GNRE><resultado>0211222333000181141118665320001c02 205x\n1" +
                            std::string(1100, '1') + "</resultado></TResultLote_GNRE>";
  const std::string recibo =
      "<ns1:TRetLote_GNRE><ns1:ambiente>1</ns1:ambiente><ns1:situacaoRecepcao><ns1:codigo>100</ns1:codigo>"
      "</ns1:situacaoRecepcao><ns1:recibo><ns1:numero>1</ns1:numero><ns1:dataHoraRecibo>2013-11-12 16:49:53"
      "</ns1:dataHoraRecibo></ns1:recibo></ns1:TRetLote_GNRE>";
  const std::string config =
      "<ns1:TConfigUf><ns1:codigo>450</ns1:codigo><ns1:exigeReceita>S</ns1:exigeReceita><ns1:receitas>"
      "<ns1:receita codigo=\"1\" courier=\"S\"><ns1:exigeProduto>S</ns1:exigeProduto><ns1:produtos><ns1:produto>"
      "<ns1:codigo>1</ns1:codigo></ns1:produto></ns1:produtos><ns1:exigeCamposAdicionais>S</ns1:exigeCamposAdicionais>"
      "<ns1:camposAdicionais><ns1:campoAdicional><ns1:codigo>1</ns1:codigo><ns1:casasDecimais>2</ns1:casasDecimais>"
      "</ns1:campoAdicional></ns1:camposAdicionais></ns1:receita></ns1:receitas></ns1:TConfigUf>";
  const std::string guia =
      "<TDadosGNRE versao=\"2.00\"><ufFavorecida>MG</ufFavorecida><contribuinteEmitente><identificacao><CNPJ>1</CNPJ>"
      "</identificacao></contribuinteEmitente><itensGNRE><item><receita>1</receita><documentoOrigem tipo=\"10\">1"
      "</documentoOrigem><valor tipo=\"12\">1</valor><referencia><periodo>0</periodo></referencia><camposExtras>"
      "<campoExtra><codigo>1</codigo><valor>x</valor></campoExtra></camposExtras></item></itensGNRE>"
      "<dataPagamento>2025-01-01</dataPagamento></TDadosGNRE>";
  // Only the result reader's XML form may raise conversion errors; the text-form, receipt and
  // configuration readers below run without a try, so they must not throw at all.
  Variar(resultado, [](const std::string& doc) {
    TTResultLote_GNRE r;
    r.Leitor.Arquivo = doc;
    try {
      r.LerXml();
    } catch (const EZeltDFeException&) {
    }
  }, 3, 500);
  Variar(texto, [](const std::string& doc) {
    TTResultLote_GNRE r;
    r.Leitor.Arquivo = doc;
    r.LerXml();
  }, 3, 500);
  Variar(recibo, [](const std::string& doc) {
    TTretLote_GNRE r;
    r.Leitor.Arquivo = doc;
    r.LerXml();
  }, 3, 500);
  Variar(config, [](const std::string& doc) {
    TTConfigUf r;
    r.Leitor.Arquivo = doc;
    r.LerXml();
  }, 3, 500);
  // guia.substr(24) starts partway into the TDadosGNRE start tag, so the reader also meets a
  // document without that opening.
  for (const std::string& g : {guia, guia.substr(24)}) {
    Variar(g, [](const std::string& doc) {
      TGNRE gnre;
      TGNRER r(gnre);
      r.Leitor.Arquivo = doc;
      try {
        r.LerXml();
      } catch (const EZeltDFeException&) {
      }
    }, 3, 500);
  }
}
