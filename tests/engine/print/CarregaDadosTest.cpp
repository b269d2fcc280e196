/*
 * Checks that TdmZeltGNREFR::CarregaDados turns one returned guide (TGNRERetorno) into a single
 * record of the cdsGuia data set, which is then read back through Valor by field name. Each test
 * builds a sample guide with testes::Guia, changes one or two members, loads it and checks the
 * stored value. Together they cover field order, document punctuation by type, the period label,
 * date parsing with the deadline fallback, conversion errors, the total of the text form and
 * cutting to the field size. Carregar makes a fresh data module on each call, so the cases of a
 * loop never share a record.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "GuiasExemplo.h"
#include "print/TdmZeltGNREFR.h"

using namespace zelt;

namespace {

// Reads the named field of the current cdsGuia record. The name is converted from Latin-1, so
// plain ASCII field names are expected.
QVariant Campo(TdmZeltGNREFR& dm, const char* nome) { return dm.cdsGuia.Valor(QString::fromLatin1(nome)); }

// The module keeps only the address of g. The caller owns g, so it outlives the load, and the
// value comes back as a QVariant before dm is destroyed.
QVariant Carregar(const TGNRERetorno& g, const char* campo) {
  TdmZeltGNREFR dm;
  dm.GNRE = &g;
  dm.CarregaDados();
  return Campo(dm, campo);
}

}  // namespace

TEST(CarregaDados, OneRecordWithEveryFieldInOrder) {
  const TGNRERetorno g = testes::Guia(1);
  TdmZeltGNREFR dm;
  dm.GNRE = &g;
  dm.CarregaDados();
  dm.CarregaDados();  // rebuilt, not appended
  // One record after two loads is what shows the data set is rebuilt.
  EXPECT_EQ(dm.cdsGuia.QtdeRegistros(), 1);
  QStringList nomes;
  for (const auto& d : dm.cdsGuia.Definicoes()) nomes << d.Nome;
  // The definitions come back in definition order, and the check pins all 38 names joined by
  // commas.
  EXPECT_EQ(nomes.join(u','),
            "Ambiente,SequencialGuia,UFFavorecida,CodReceita,TipoDocEmitente,DocEmitente,RazaoSocialEmitente,"
            "EnderecoEmitente,MunicipioEmitente,UFEmitente,CEPEmitente,TelefoneEmitente,TipoDocDestinatario,"
            "DocDestinatario,MunicipioDestinatario,Produto,NumDocOrigem,Convenio,InfoComplementares,DataVencimento,"
            "DataLimitePagamento,PeriodoReferencia,PerMesAnoRef,MesAnoReferencia,Parcela,ValorPrincipal,ValorGNRE,"
            "AtualizacaoMonetaria,Juros,Multa,RepresentacaoNumerica,CodigoBarras,QtdeVias,NumeroControle,"
            "IdentificadorGuia,Reservado,ValorFECP,QrCodePayload");
  EXPECT_EQ(Campo(dm, "MunicipioEmitente").toString(), "Curitiba");
  EXPECT_EQ(Campo(dm, "MunicipioDestinatario").toString(), "Salvador");
  EXPECT_EQ(Campo(dm, "TelefoneEmitente").toString(), "4133334444");  // leading zeros removed
  // The sample's "000012345" loses its leading zeros.
  EXPECT_EQ(Campo(dm, "NumDocOrigem").toString(), "12345");
  // Type 2 on the recipient gives CNPJ punctuation to 33444555000172.
  EXPECT_EQ(Campo(dm, "DocDestinatario").toString(), "33.444.555/0001-72");
  EXPECT_EQ(Campo(dm, "Parcela").toString(), "1");
  // Guia(1) sets "00" + 1234501; the identifier stays text, so its zeros remain.
  EXPECT_EQ(Campo(dm, "IdentificadorGuia").toString(), "001234501");
  // Guia(1) stores FromRaw((12345 + 1) * 100), which reads back as 123.46.
  EXPECT_DOUBLE_EQ(Campo(dm, "ValorGNRE").toDouble(), 123.46);
  EXPECT_EQ(Campo(dm, "DataVencimento").toDate(), QDate(2024, 4, 15));
  EXPECT_EQ(Campo(dm, "DataLimitePagamento").toDate(), QDate(2024, 4, 30));
}

// One case: the input document and type, the type the load must report and the text it must store.
struct CasoDocumento {
  const char* doc;
  int tipo;
  int tipoEsperado;
  const char* impresso;
};

// Type 0 lets the load choose the type from the document; the given type 3 in the last case is
// kept, and its zeros still drop.
TEST(CarregaDados, IssuerDocumentTypeAndPunctuation) {
  const CasoDocumento casos[] = {
      {"12345678909", 0, 1, "123.456.789-09"},          // 11 digits: a CPF
      {"11222333000181", 0, 2, "11.222.333/0001-81"},   // 14 digits: a CNPJ
      {"12ABC34501DE35", 0, 2, "12.ABC.345/01DE-35"},   // the letters of the new CNPJ keep their place
      {"0000123456", 0, 3, "123456"},                   // other lengths: a registration, zeros dropped
      {"0000000012345678", 3, 3, "12345678"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.doc);
    TGNRERetorno g = testes::Guia(1);
    g.DocEmitente = c.doc;
    g.TipoDocEmitente = c.tipo;
    EXPECT_EQ(Carregar(g, "TipoDocEmitente").toInt(), c.tipoEsperado);
    EXPECT_EQ(Carregar(g, "DocEmitente").toString().toStdString(), c.impresso);
  }
}

// For the recipient only TipoDocDestinatario picks the format, so a CPF-length document with type
// 1 gets CPF punctuation.
TEST(CarregaDados, RecipientDocumentFollowsItsTypeOnly) {
  TGNRERetorno g = testes::Guia(1);
  g.DocDestinatario = "12345678909";
  g.TipoDocDestinatario = 1;
  EXPECT_EQ(Carregar(g, "DocDestinatario").toString(), "123.456.789-09");
  g.TipoDocDestinatario = 0;  // no fallback by length: nothing printed
  EXPECT_EQ(Carregar(g, "TipoDocDestinatario").toInt(), 0);
  EXPECT_EQ(Carregar(g, "DocDestinatario").toString(), "");
}

// PerMesAnoRef is the period label, a hyphen, and MesAnoReferencia as mm/yyyy. For example, "2"
// and "112025" give "2a Quinzena-11/2025". Spaces around the period are ignored, and an empty
// period gives neither label nor hyphen.
TEST(CarregaDados, PeriodMonthAndYear) {
  const struct {
    const char* periodo;
    const char* mesAno;
    const char* esperado;
  } casos[] = {
      {"0", "032024", "Mensal-03/2024"},
      {"", "032024", "03/2024"},
      {"9", "032024", "-03/2024"},  // an unknown period has no label
      {" 1 ", "032024", "1a Quinzena-03/2024"},
      {"2", "112025", "2a Quinzena-11/2025"},
      {"3", "012024", "1o Decêndio-01/2024"},
      {"5", "012024", "3o Decêndio-01/2024"},
      {"0", "", "Mensal"},  // no month and year: the label alone, not a lone "/"
      {"", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.periodo) + "|" + c.mesAno);
    TGNRERetorno g = testes::Guia(1);
    g.PeriodoReferencia = c.periodo;
    g.MesAnoReferencia = c.mesAno;
    EXPECT_EQ(Carregar(g, "PerMesAnoRef").toString().toStdString(), c.esperado);
  }
}

// Due dates are read as dd/mm/yyyy, ddmmyyyy or yyyy-mm-dd. A deadline of "00000000", "30/12/1899"
// or empty takes the due date, and an empty due date stays a null QDate.
TEST(CarregaDados, DatesAndThePaymentDeadlineFallback) {
  const struct {
    const char* vencimento;
    const char* limite;
    QDate esperadoVenc, esperadoLimite;
  } casos[] = {
      {"15/04/2024", "00000000", QDate(2024, 4, 15), QDate(2024, 4, 15)},  // no deadline: the due date
      {"15042024", "30042024", QDate(2024, 4, 15), QDate(2024, 4, 30)},    // text form ddmmyyyy
      {"2024-04-15", "2024-04-30", QDate(2024, 4, 15), QDate(2024, 4, 30)},
      {"15/04/2024", "30/12/1899", QDate(2024, 4, 15), QDate(2024, 4, 15)},  // absent element: zero date
      {"15/04/2024", "", QDate(2024, 4, 15), QDate(2024, 4, 15)},
      {"", "", QDate(), QDate()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.vencimento) + "|" + c.limite);
    TGNRERetorno g = testes::Guia(1);
    g.DataVencimento = c.vencimento;
    g.DataLimitePagamento = c.limite;
    EXPECT_EQ(Carregar(g, "DataVencimento").toDate(), c.esperadoVenc);
    EXPECT_EQ(Carregar(g, "DataLimitePagamento").toDate(), c.esperadoLimite);
  }
}

// An impossible date or a period that is not a whole number raises EConversaoGuia instead of
// loading a null, and the period message quotes the text it refused.
TEST(CarregaDados, ValuesThatDoNotConvertStopTheLoad) {
  TGNRERetorno g = testes::Guia(1);
  g.DataVencimento = "31/02/2024";
  EXPECT_THROW(Carregar(g, "DataVencimento"), EConversaoGuia);
  // Reset so that only the period is wrong in the second check.
  g = testes::Guia(1);
  g.PeriodoReferencia = "M";
  try {
    Carregar(g, "PerMesAnoRef");
    FAIL() << "no error";
  } catch (const EConversaoGuia& e) {
    EXPECT_STREQ(e.what(), "\"M\" não é um número inteiro válido");
  }
}

// With valorGNRE cleared, the total is rebuilt from its parts: 100 + 1 + 2 + 3 = 106.
TEST(CarregaDados, TotalOfTheTextFormIsTheSumOfItsParts) {
  TGNRERetorno g = testes::Guia(1);
  g.valorGNRE = Currency();
  g.ValorPrincipal = Currency::FromUnits(100);
  g.AtualizacaoMonetaria = Currency::FromUnits(1);
  g.Juros = Currency::FromUnits(2);
  g.Multa = Currency::FromUnits(3);
  EXPECT_DOUBLE_EQ(Carregar(g, "ValorGNRE").toDouble(), 106.0);
}

TEST(CarregaDados, TextIsCutToTheFieldSize) {
  TGNRERetorno g = testes::Guia(1);
  g.RazaoSocialEmitente = std::string(70, 'A');
  // RazaoSocialEmitente holds at most 60 characters, so 70 come back as 60.
  EXPECT_EQ(Carregar(g, "RazaoSocialEmitente").toString().size(), 60);
}
