/*
 * Tests that TCertificadosConf forwards each certificate source, the password and the serial to
 * its owner only when the value changes. FakeOwner records every forwarded value as Name=value in
 * Chamadas. A separate test covers EmbaralharTexto, which XORs data with a cycled key.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FakeOwner.h"
#include "services/Configuracoes.h"
#include "services/SenhaEmbaralhada.h"

using namespace zelt;
using namespace zelt::testing;

namespace {

class CertificadosConfTest : public ::testing::Test {
 protected:
  AmbienteTeste ambiente;
  FakeOwner owner;
  TConfiguracoesGNRE conf{&owner};
  TCertificadosConf& cert = conf.Certificados();
};

// Each byte is XORed with the key character at the same position modulo the key length. For abc
// with key 12 that gives a^1, b^2, c^1. An empty key returns the data unchanged, and applying the
// function twice restores the input.
TEST(EmbaralharTexto, CombinesEachByteWithTheKeyCycled) {
  struct Case {
    std::string dado, chave, esperado;
  };
  const Case cases[] = {
      {"abc", "12", std::string{'a' ^ '1', 'b' ^ '2', 'c' ^ '1'}},
      {"a1c", "01", std::string{'a' ^ '0', '1', 'c' ^ '0'}},  // a byte equal to its key character stays
      {"senha", "", "senha"},
      {"", "123", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EmbaralharTexto(c.dado, c.chave), c.esperado) << c.dado << "/" << c.chave;
    EXPECT_EQ(EmbaralharTexto(EmbaralharTexto(c.dado, c.chave), c.chave), c.dado) << c.dado;
  }
}

// Each setter runs twice, but only one forwarded call may be recorded. The DadosPFX bytes are
// built with an explicit length of 4 so the embedded NUL is kept.
TEST_F(CertificadosConfTest, SourcesAreForwardedOnlyWhenTheyChange) {
  struct Case {
    const char* nome;
    std::function<void()> definir;
    std::string chamada;
  };
  const Case cases[] = {
      {"ArquivoPFX", [&] { cert.SetArquivoPFX("/certs/a.pfx"); }, "ArquivoPFX=/certs/a.pfx"},
      {"DadosPFX", [&] { cert.SetDadosPFX(std::string("\x30\x82\0\x01", 4)); },
       "DadosPFX=" + std::string("\x30\x82\0\x01", 4)},
      {"URLPFX", [&] { cert.SetURLPFX("https://127.0.0.1/c.pfx"); }, "URLPFX=https://127.0.0.1/c.pfx"},
      {"Senha", [&] { cert.SetSenha("1234"); }, "Senha=1234"},
  };
  for (const Case& c : cases) {
    owner.Chamadas.clear();
    c.definir();
    c.definir();
    EXPECT_EQ(owner.Chamadas, std::vector<std::string>{c.chamada}) << c.nome;
  }
  EXPECT_EQ(cert.Senha(), "1234");
}

// The serial is upper-cased and stripped of spaces before it is compared, so the later equivalent
// spellings forward nothing.
TEST_F(CertificadosConfTest, SerialIsNormalisedBeforeComparing) {
  cert.SetNumeroSerie(" 0a 1b 2c ");
  EXPECT_EQ(cert.NumeroSerie(), "0A1B2C");
  cert.SetNumeroSerie("0A1B2C");
  cert.SetNumeroSerie("0a1b2c");
  EXPECT_EQ(owner.Chamadas, std::vector<std::string>{"NumeroSerie=0A1B2C"});
}

// An empty password is still a change, so it is forwarded as Senha= and read back as empty.
TEST_F(CertificadosConfTest, PasswordIsForwardedInPlainOnlyWhenItChanges) {
  cert.SetSenha("primeira");
  Clock::SetFixed(TDateTime::EncodeDateTime(2024, 5, 2, 9, 1, 2, 3));
  cert.SetSenha("segunda");
  cert.SetSenha("segunda");
  cert.SetSenha("");
  EXPECT_EQ(owner.Chamadas, (std::vector<std::string>{"Senha=primeira", "Senha=segunda", "Senha="}));
  EXPECT_EQ(cert.Senha(), "");
}

}  // namespace
