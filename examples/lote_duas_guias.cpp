// Composes a lot of two GNRE guides (layout 2.00) with the engine component
// and checks it against the schema files shipped with the package.
//   lote_duas_guias <schemas folder>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "document/GNRE.h"
#include "document/Guias.h"
#include "document/LoteGNRE.h"
#include "security/DFeSSL.h"
#include "services/Configuracoes.h"
#include "services/ZeltGNRE.h"

namespace {

// Fills one guide with fixed sample values; only the origin document and the guide identifier
// depend on numero.
void Preencher(zelt::TGNRE& g, int numero) {
  const zelt::TDateTime dia = zelt::TDateTime::EncodeDate(2026, 3, 10);
  g.c01_UfFavorecida = "MG";
  g.tipoGNRE = zelt::TTipoGNRE::tgSimples;
  g.c02_receita = 100102;
  g.c27_tipoIdentificacaoEmitente = 1;
  g.c03_idContribuinteEmitente = "11222333000181";
  g.c16_razaoSocialEmitente = "EMPRESA EXEMPLO LTDA";
  g.c18_enderecoEmitente = "Avenida Paulista, 1578";
  g.c19_municipioEmitente = "50308";
  g.c20_ufEnderecoEmitente = "SP";
  g.c21_cepEmitente = "01310200";
  g.c28_tipoDocOrigem = 10;
  g.c04_docOrigem = std::to_string(numero);
  g.c06_valorPrincipal = *zelt::Currency::Parse("148.14");
  // The total repeats the principal, since no other amount is set here.
  g.c10_valorTotal = g.c06_valorPrincipal;
  g.c14_dataVencimento = dia;
  g.c33_dataPagamento = dia;
  g.c34_tipoIdentificacaoDestinatario = 1;
  g.c35_idContribuinteDestinatario = "04252011000110";
  g.c37_razaoSocialDestinatario = "Comércio & Distribuição Ltda";
  g.c38_municipioDestinatario = "06200";
  g.referencia.mes = "03";
  g.referencia.ano = 2026;
  const std::string n = std::to_string(numero);
  // The number is zero-padded to eight digits and followed by "01", so guide 1 gets "0000000101".
  g.c42_identificadorGuia = std::string(8 - n.size(), '0') + n + "01";
}

}  // namespace

int main(int argc, char* argv[]) {
  // Exit codes are 2 for wrong usage, 1 for a refused lot or any exception, and 0 for a valid lot.
  if (argc != 2) {
    std::cerr << "uso: lote_duas_guias <pasta dos schemas>\n";
    return 2;
  }
  const std::filesystem::path schema = std::filesystem::path(argv[1]) / "GNRE_v2.00.xsd";
  try {
    zelt::TZeltGNRE motor;
    // Layout 2.00 matches the GNRE_v2.00.xsd file that the lot is checked against below.
    motor.Configuracoes().Geral().SetVersaoDF(zelt::TVersaoGNRE::ve200);
    motor.Configuracoes().Arquivos().SetSalvar(false);

    std::vector<std::string> guias;
    for (int numero : {1, 2}) {
      zelt::Guia& guia = motor.Guias().Add();
      Preencher(guia.GNRE(), numero);
      // Each guide's XML is generated right after it is filled and collected for the lot.
      guias.push_back(guia.GerarXML());
    }
    const std::string lote = zelt::GerarLoteGNRE(guias, zelt::TVersaoGNRE::ve200);
    // Any non-empty text from ConferirTamanhoLoteGNRE is the refusal; it is printed as it stands
    // and the schema check is skipped.
    if (const std::string recusa = zelt::ConferirTamanhoLoteGNRE(lote); !recusa.empty()) {
      std::cerr << recusa << '\n';
      return 1;
    }

    zelt::TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(zelt::TSSLXmlSignLib::xsLibXml2);
    std::string erros;
    // Uses libxml2 to check the lot against the schema, with the messages collected in erros.
    if (!ssl.Validar(lote, schema.string(), erros)) {
      std::cerr << "lote recusado pelo schema " << schema << ":\n" << erros << '\n';
      return 1;
    }
    std::cout << "lote de " << guias.size() << " guias válido (" << lote.size() << " octetos)\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
