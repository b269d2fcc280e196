/*
 * Tests the report engine on its own: text expressions resolved against a data set, conditions,
 * bands repeated per copy, template refusal and bar code symbols. The Dados fixture defines a
 * "Guia" data set with five typed fields, fills one record and registers it by name in the map
 * that TContextoExpressao reads. Expressions take the form [DataSet.Field], with the field quoted
 * or bare, plus Banda.Rotulo and Banda.Numero, which come from the context's band number and
 * label.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "print/CodigoBarras.h"
#include "print/Expressoes.h"
#include "print/Relatorio.h"

using namespace zelt::relatorio;

namespace {

// Fields are defined, CriarVazio opens the set, Acrescentar starts a record, Atribuir fills it and
// Gravar stores it, in that order.
struct Dados {
  TConjuntoDados guia{QStringLiteral("Guia")};
  QMap<QString, TConjuntoDados*> mapa;
  Dados() {
    guia.DefinirCampo("Nome", TTipoCampoDados::Texto, 5);
    guia.DefinirCampo("Valor", TTipoCampoDados::Real);
    guia.DefinirCampo("Data", TTipoCampoDados::Data);
    guia.DefinirCampo("Ambiente", TTipoCampoDados::Inteiro);
    guia.DefinirCampo("Linha", TTipoCampoDados::Texto, 48);
    guia.CriarVazio();
    guia.Acrescentar();
    guia.Atribuir("Nome", "ABCDEFG");  // cut to 5
    guia.Atribuir("Valor", 1234567.891);
    guia.Atribuir("Data", QDate(2024, 3, 5));
    guia.Atribuir("Ambiente", 2);
    guia.Atribuir("Linha", "856400000019234700960003000000000000000009000027");
    guia.Gravar();
    // The map key is the name expressions use, so [Guia.Nome] finds this data set.
    mapa.insert("Guia", &guia);
  }
};

}  // namespace

TEST(Relatorio, ExpressionsAndFormats) {
  Dados d;
  TContextoExpressao ctx;
  ctx.Dados = &d.mapa;
  ctx.NumeroBanda = 2;
  ctx.RotuloBanda = "2ª via";
  // Each case gives template text, a format (empty means the default for the field type) and the
  // expected result.
  const struct {
    const char* texto;
    const char* formato;
    const char* esperado;
  } casos[] = {
      {"Nome: [Guia.\"Nome\"]", "", "Nome: ABCDE"},
      {"[Guia.Nome]/[Banda.Rotulo]/[Banda.Numero]", "", "ABCDE/2ª via/2"},
      {"[Guia.\"Valor\"]", "", "1.234.567,89"},  // Brazilian notation by default
      {"[Guia.Valor]", "0.000", "1234567,891"},
      {"até [Guia.Data]", "", "até 05/03/2024"},
      {"[Guia.Data]", "MM/yyyy", "03/2024"},
      {"[Guia.Ambiente]", "000", "002"},
      {"[Guia.Linha]", "linhaDigitavel", "85640000001 9  23470096000 3  00000000000 0  00000900002 7"},
      {"sem campos [", "", "sem campos ["},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    // A Real defaults to grouped Brazilian notation with two decimals, so 1234567.891 gives
    // "1.234.567,89", while "0.000" keeps three decimals. "linhaDigitavel" splits the 48 digits
    // into four blocks of 11, each with its check digit after two spaces. A "[" with no field
    // after it stays literal.
    EXPECT_EQ(ResolverTexto(c.texto, c.formato, ctx).toStdString(), c.esperado);
  }
  // An unknown field and an unknown data set both raise runtime_error instead of printing empty
  // text.
  EXPECT_THROW(ResolverTexto("[Guia.NaoExiste]", "", ctx), std::runtime_error);
  EXPECT_THROW(ResolverTexto("[Outro.Nome]", "", ctx), std::runtime_error);

  // An empty condition is true, a bare field is true while it holds a value, and "=" compares with
  // the stored value, here 2.
  EXPECT_TRUE(AvaliarCondicao("", ctx));
  EXPECT_TRUE(AvaliarCondicao("Guia.Nome", ctx));
  EXPECT_TRUE(AvaliarCondicao("Guia.Ambiente=2", ctx));
  EXPECT_FALSE(AvaliarCondicao("Guia.Ambiente=1", ctx));
  d.guia.Acrescentar();  // a new record: every field null
  // On the new record the fields are null, so bare fields test false.
  EXPECT_FALSE(AvaliarCondicao("Guia.Nome", ctx));
  EXPECT_FALSE(AvaliarCondicao("Guia.Ambiente", ctx));
}

// The band starts at topo 10 and repeats 3 times, 40 apart, so a text at y 2 lands at 12 and 52.
// vias="2,3" keeps a text to copies 2 and 3, and the third copy's text at y 8 lands at 10 + 80 + 8
// = 98. Guia.Ambiente is 2, so "nunca" never appears.
TEST(Relatorio, BandsRepeatWithTheirConditions) {
  Dados d;
  TRelatorio r;
  r.RegistrarDados(&d.guia);
  r.CarregarTexto(R"(<Relatorio><Pagina largura="100" altura="200">
    <Linha x1="0" y1="1" x2="10" y2="1"/>
    <Banda topo="10" altura="30" repetir="3" passo="40" rotulos="a|b|c">
      <Texto x="1" y="2" largura="5" altura="5">[Banda.Rotulo]</Texto>
      <Texto x="1" y="8" largura="5" altura="5" vias="2,3">só 2 e 3</Texto>
      <Texto x="1" y="9" largura="5" altura="5" visivel="Guia.Ambiente=1">nunca</Texto>
    </Banda></Pagina></Relatorio>)");
  ASSERT_TRUE(r.Preparar());
  ASSERT_TRUE(r.Preparar(false));  // appended
  // Preparar(false) adds its page to the previous preparation's page; a plain Preparar at the end
  // replaces them with one.
  ASSERT_EQ(r.Paginas().size(), 2);
  const auto& objs = r.Paginas()[0].Objetos;
  // One line outside the band, 3 labels and 2 texts limited to copies 2 and 3 make 6.
  ASSERT_EQ(objs.size(), 6);  // the loose line, 3 labels, 2 conditional texts
  EXPECT_EQ(objs[0].Tipo, TTipoObjeto::Linha);
  EXPECT_EQ(objs[1].Conteudo, "a");
  EXPECT_DOUBLE_EQ(objs[1].Caixa.y(), 12);
  EXPECT_EQ(objs[2].Conteudo, "b");
  EXPECT_DOUBLE_EQ(objs[2].Caixa.y(), 52);
  EXPECT_EQ(objs[3].Conteudo, "só 2 e 3");
  EXPECT_EQ(objs[5].Conteudo, "só 2 e 3");
  EXPECT_DOUBLE_EQ(objs[5].Caixa.y(), 98);
  EXPECT_DOUBLE_EQ(r.Paginas()[0].Largura, 100);
  ASSERT_TRUE(r.Preparar());
  EXPECT_EQ(r.Paginas().size(), 1);
}

TEST(Relatorio, MalformedTemplatesAreRefused) {
  TRelatorio r;
  // Each template here is refused with runtime_error, and after these failures and the missing
  // file TemModelo is still false.
  for (const char* modelo : {"", "<Outro/>", "<Relatorio/>", "<Relatorio><Pagina><Circulo/></Pagina></Relatorio>",
                             "<Relatorio><Pagina><Texto x=\"um\"/></Pagina></Relatorio>",
                             "<Relatorio><Pagina><CodigoBarras tipo=\"EAN\"/></Pagina></Relatorio>",
                             "<Relatorio><Pagina>"}) {
    SCOPED_TRACE(modelo);
    EXPECT_THROW(r.CarregarTexto(modelo), std::runtime_error);
  }
  EXPECT_THROW(r.CarregarArquivo("/nao/existe.fr3"), std::runtime_error);
  EXPECT_FALSE(r.TemModelo());
}

TEST(Relatorio, BarCodeSymbols) {
  // 44 digits in Interleaved 2 of 5: 22 pairs of 18 modules, start and stop.
  const auto i25 = GerarSimbolo(TTipoCodigoBarras::Interleaved2of5, QString(44, u'8'));
  // A linear symbol has bars and no matrix, while the QR code is a matrix.
  EXPECT_FALSE(i25.Matriz);
  EXPECT_FALSE(i25.Barras.isEmpty());
  EXPECT_TRUE(GerarSimbolo(TTipoCodigoBarras::QRCode, "texto").Matriz);
  // Empty input gives no bars, and a non-digit raises runtime_error.
  EXPECT_TRUE(GerarSimbolo(TTipoCodigoBarras::Interleaved2of5, "").Barras.isEmpty());
  EXPECT_THROW(GerarSimbolo(TTipoCodigoBarras::Interleaved2of5, "85A0"), std::runtime_error);
}
