// The DARE request: body bytes, headers and the failure of an untrusted server.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "PkiTeste.h"
#include "ServidorTeste.h"
#include "lots/dare/DareJson.h"
#include "lots/dare/DareServico.h"

using namespace quarvo;
using namespace quarvo::teste;

namespace {

// An SP issuer whose document is given by the caller. The cases pass a 14-digit or an 11-digit
// document to get a "cnpj" or a "cpf" member.
TDadosEmitente Emitente(const QString& doc) {
  TDadosEmitente e;
  e.CNPJ_CPF = doc;
  e.InscEstadual = "123456789";
  e.Nome = "Comércio Teste Ltda";
  e.Endereco = "Rua A";
  e.Cidade = "São Paulo";
  e.UF = "SP";
  e.Fone = "1133334444";
  return e;
}

// Values in raw units: 105000 + 21000 = 126000, which is the 12.6 in the expected "valor".
TNotaGuia Nota() {
  TNotaGuia n;
  n.NumeroNf = "123";
  n.SerieNf = "1";
  n.DestUf = "SP";
  n.DataEmissao = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
  n.ValorIcmsUfDest = zelt::Currency::FromRaw(105000);
  n.ValorFcp = zelt::Currency::FromRaw(21000);
  return n;
}

}  // namespace

// The item is compared as dumped text, so member order, number format and accented characters must
// all match exactly.
TEST(DareJson, ItemByteABytePorTipoDeDocumentoEEndereco) {
  struct Caso {
    const char* nome;
    TDadosEmitente emitente;
    std::string esperado;
  };
  TDadosEmitente completo = Emitente("11222333000181");
  completo.EnderecoNumero = "45";
  completo.EnderecoCompl = "Sala 2";
  completo.Bairro = "Centro";
  const std::string meio =
      R"("receita":{"codigoServicoDARE":"10101"},"referencia":"03/2024","dataVencimento":"2024-03-15T00:00:00.000-00:00","valor":12.6,"insricaoEstadual":"123456789",)";
  const std::string fim =
      R"("razaoSocial":"Comércio Teste Ltda","endereco":"%E","cidade":"São Paulo","uf":"SP","telefone":"1133334444","gerarPDF":true,"linha06":"","linha08":"","observacao":"Nota Fiscal: 000000123"})";
  // Puts the document member between the shared head and tail and replaces %E with the expected
  // address. For the full address that gives "Rua A, 45 Sala 2 Centro".
  auto montar = [&](const std::string& doc, const std::string& endereco) {
    std::string f = fim;
    f.replace(f.find("%E"), 2, endereco);
    return "{" + meio + doc + "," + f;
  };
  const Caso casos[] = {
      {"CNPJ, só a rua", Emitente("11222333000181"), montar(R"("cnpj":"11222333000181")", "Rua A")},
      {"CPF", Emitente("12345678909"), montar(R"("cpf":"12345678909")", "Rua A")},
      {"endereço completo", completo, montar(R"("cnpj":"11222333000181")", "Rua A, 45 Sala 2 Centro")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(MontarItemDare(c.emitente, Nota(), QDate(2024, 3, 10)).dump(), c.esperado);
  }
  // An empty list of items still produces both members of the body, with grouping 0.
  EXPECT_EQ(MontarCorpoDare(nlohmann::ordered_json::array()).dump(),
            R"({"itensParaGeracao":[],"tipoAgrupamentoFilhotes":0})");
}

// A string comes back as it is, a number as its text ("11.5"), null as empty, and a missing member
// throws with its name in the message.
TEST(DareJson, MembroDaRespostaComoTexto) {
  auto j = nlohmann::json::parse(R"({"a":"x","n":11.5,"z":null})");
  EXPECT_EQ(TextoMembroDare(j, "a"), "x");
  EXPECT_EQ(TextoMembroDare(j, "n"), "11.5");
  EXPECT_EQ(TextoMembroDare(j, "z"), "");
  try {
    TextoMembroDare(j, "zipDownload");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Value 'zipDownload' not found");
  }
}

TEST(DareServico, PostaCorpoUtf8ComChaveEVerificaOServidor) {
  TPkiTeste pki;
  TCertificadoTeste cert = pki.EmitirServidor();
  // The server always answers 500 "falha", to show that EnviarRequisicaoDare returns the status
  // and body instead of throwing on an HTTP error.
  TServidorTeste srv({true, cert.CadeiaPem, cert.ChavePem, ""}, [](const TRequisicaoRecebida&) {
    return TRespostaTeste{500, "", {}, "falha"};
  });
  QTemporaryDir ac;
  // The test PKI's authority is written to a temporary folder, which is passed as the folder of
  // trusted authorities.
  GravarArquivoTeste((ac.path() + "/ac.pem").toStdString(), pki.CaPem());

  TEnderecoDare endereco{QString::fromStdString(srv.Url("/dare-icms/dare-lote/emitir")), "CHAVE123"};
  THttpResp r = EnviarRequisicaoDare(endereco, QStringLiteral("{\"razaoSocial\":\"Comércio\"}"), ac.path());
  EXPECT_EQ(r.StatusCode, 500);
  EXPECT_EQ(r.RespStr, "falha");
  auto q = srv.Recebidas().at(0);
  EXPECT_EQ(q.Metodo, "POST");
  EXPECT_EQ(q.Caminho, "/dare-icms/dare-lote/emitir");
  EXPECT_EQ(q.Cabecalho("api-key"), "CHAVE123");
  EXPECT_EQ(q.Cabecalho("Content-Type"), "application/json");
  // The body reaches the server byte for byte, including the UTF-8 "ç".
  EXPECT_EQ(q.Corpo, "{\"razaoSocial\":\"Comércio\"}");

  // Without the test authority the server is not trusted: nothing is posted.
  QTemporaryDir vazia;
  EXPECT_THROW(EnviarRequisicaoDare(endereco, "{}", vazia.path()), std::runtime_error);
  // The count is still 1, so the refused connection sent no request.
  EXPECT_EQ(srv.QuantidadeRecebida(), 1u);
}
