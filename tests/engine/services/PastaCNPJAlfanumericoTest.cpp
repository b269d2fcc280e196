#include <gtest/gtest.h>

#include <filesystem>

#include "FakeOwner.h"
#include "services/Configuracoes.h"

using namespace zelt;
using namespace zelt::testing;

namespace {

// The CNPJ folder keeps the letters of an alphanumeric CNPJ, whether the CNPJ
// comes from the document or from the certificate; the IE stays digits only.
TEST(PastaCNPJAlfanumerico, PastaGuardaAsLetras) {
  AmbienteTeste ambiente;
  FakeOwner owner;
  const std::string B = ambiente.Dir() + "base";
  const TDateTime data = TDateTime::EncodeDate(2026, 7, 15);
  struct {
    const char* cnpj;
    const char* certificado;
    const char* pasta;
  } casos[] = {
      {"12.ABC.345/01DE-35", "", "/12ABC34501DE35/202607"},
      {"12.abc.345/01de-35", "", "/12ABC34501DE35/202607"},  // the same company whatever the case
      {"12ABC34501DE35", "", "/12ABC34501DE35/202607"},
      {"11.222.333/0001-81", "", "/11222333000181/202607"},
      {"", "AB.1CD.2EF/0001-70", "/AB1CD2EF000170/202607"},
      {"", "", "/202607"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cnpj);
    owner.CNPJCertificado = c.certificado;
    TConfiguracoesGNRE conf{&owner};
    conf.Arquivos().SetSepararPorCNPJ(true);
    conf.Arquivos().SetSepararPorMes(true);
    EXPECT_EQ(conf.Arquivos().GetPath(B, "GNRE", c.cnpj, "", data), B + c.pasta);
  }
}

}  // namespace
