// Submitting a lot and polling for its result against the stand-in portal.
#include <algorithm>

#include "AmbienteGNRE.h"
#include "SchemaXml.h"
#include "common/Base64.h"
#include "services/DFeUtil.h"

namespace zelt::testing {
namespace {

class EnvioLoteTest : public MotorGNRETest {
 protected:
  // Two processed guides and the portal's PDF of them.
  void PortalComDuasGuias(const std::string& pdf = "%PDF-1.4 guias\n") {
    Portal->DefinirGuias({{"0", "2026000000000017", "120101"}, {"0", "2026000000000025", "120201"}},
                         pdf.empty() ? "" : EncodeBase64(pdf));
  }
};

TEST_F(EnvioLoteTest, ReciboDepoisTresConsultasAteProcessar) {
  AdicionarGuia(1201);
  AdicionarGuia(1202);
  PortalComDuasGuias();
  Portal->DefinirResultados({401, 401, 402});
  Motor->Configuracoes().WebServices().SetAguardarConsultaRet(3000);

  EXPECT_TRUE(Motor->Enviar(false));

  EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), 1u);
  EXPECT_EQ(Portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size(), 3u);
  // The first wait, then the pause before each repeated query.
  EXPECT_EQ(Esperas, (std::vector<uint32_t>{3000, 1000, 1000}));
  TGNRERetRecepcao& ret = Motor->WebServices().Retorno();
  EXPECT_EQ(ret.numeroRecibo, "2600000000001");
  EXPECT_EQ(ret.codigo, 402);
  EXPECT_EQ(ret.descricao, "Lote processado com sucesso");
  EXPECT_EQ(Motor->Status(), TStatusZeltGNRE::stGNREIdle);

  // The receipt goes to the log as six lines the application reads back.
  EXPECT_NE(std::find(Log.begin(), Log.end(),
                      "Ambiente: 2 \r\nStatus Código: 100 \r\nStatus Descrição: Lote recebido com Sucesso \r\n"
                      "Recibo: 2600000000001 \r\nRecebimento: 08/03/2026 14:30:05 \r\nTempo Médio: 2000 \r\n"),
            Log.end());
}

}  // namespace
}  // namespace zelt::testing
