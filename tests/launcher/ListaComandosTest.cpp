// Reading the command list the program hands to the launcher.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "LauncherErro.h"
#include "LauncherTestUtil.h"
#include "ListaComandos.h"

using namespace quarvo::launcher;
using namespace quarvo::launcher::teste;

namespace {

using TCampos = std::vector<std::pair<std::string, std::string>>;

// Flattens a command's fields into ordered pairs, prefixing "#" to values read as integers. That
// way 1 and '1' compare differently, and the field order must match the list.
TCampos CamposDe(const TComandoLauncher& c) {
  TCampos campos;
  for (const auto& [chave, valor] : c.Campos)
    campos.emplace_back(chave, (valor.EhInteiro ? "#" : "") + valor.Texto);
  return campos;
}

// P as the program would pass it, and P as the launcher must read it back.
struct TCasoPasta {
  const char* Nome;
  std::string P;
  // The path as the reader returns it; the Windows case shows each backslash read back as a slash.
  std::string Lido;
};

class ListaAtualizacao : public testing::TestWithParam<TCasoPasta> {};

TEST_P(ListaAtualizacao, ReadsTheSevenCommandsExactly) {
  const auto& caso = GetParam();
  TListaAtualizacao dados;
  dados.P = caso.P;
  dados.Url = "http://127.0.0.1:8080/atualizacoes/Quarvo_GNRE.exe";
  std::string texto = MontarListaAtualizacao(dados);
  // MontarListaAtualizacao has swapped every double quote, so the reader here meets only
  // apostrophe quoting.
  ASSERT_EQ(texto.find('"'), std::string::npos);

  auto comandos = LerListaComandos(texto);
  const std::string& P = caso.Lido;
  // A "#" value must come back as an integer field; params is an empty text field, not a missing
  // one.
  const std::vector<std::pair<std::string, TCampos>> esperado = {
      {"download", {{"command", "download"}, {"url", dados.Url}, {"path", P + "QUARVO_EFD_update.exe"}}},
      {"closeapp",
       {{"command", "closeapp"}, {"source", "Quarvo_GNRE.exe"}, {"retry", "#1"}, {"interval", "#1000"}}},
      {"wait", {{"command", "wait"}, {"time", "#1000"}}},
      {"delete", {{"command", "delete"}, {"source", P + "Quarvo_GNRE.exe"}}},
      {"move",
       {{"command", "move"}, {"source", P + "QUARVO_EFD_update.exe"}, {"destiny", P + "Quarvo_GNRE.exe"}}},
      {"wait", {{"command", "wait"}, {"internaval", "#500"}}},
      {"runfile",
       {{"command", "runfile"},
        {"source", P + "Quarvo_GNRE.exe"},
        {"directory", P},
        {"show", "#0"},
        {"params", ""}}},
  };
  ASSERT_EQ(comandos.size(), esperado.size());
  for (size_t i = 0; i < esperado.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // Positions count from 1 in list order.
    EXPECT_EQ(comandos[i].Posicao, static_cast<int>(i + 1));
    EXPECT_EQ(comandos[i].Nome, esperado[i].first);
    EXPECT_EQ(CamposDe(comandos[i]), esperado[i].second);
  }

  // Passed through a shell or a split argument vector, the pieces join back.
  std::vector<std::string> pedacos{"QuarvoLauncher"};
  std::istringstream partes(texto);
  // Splitting on whitespace also breaks paths with blanks, such as "Quarvo Sistemas", into
  // separate arguments. argv[0] stands in for the program name, and the expectation requires the
  // later pieces to rejoin into the exact list text.
  for (std::string p; partes >> p;) pedacos.push_back(p);
  std::vector<const char*> argv;
  for (const auto& p : pedacos) argv.push_back(p.c_str());
  EXPECT_EQ(JuntarArgumentos(static_cast<int>(argv.size()), argv.data()), texto);
}

// Besides plain Linux and Windows folders, the cases put apostrophes, which the list now also uses
// as quotes, inside values, before a colon and right before the closing quote. The folder must
// still come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Pastas, ListaAtualizacao,
    testing::Values(TCasoPasta{"Linux", "/opt/quarvo/", "/opt/quarvo/"},
                    TCasoPasta{"Windows", "C:\\Quarvo Sistemas\\GNRE\\", "C:/Quarvo Sistemas/GNRE/"},
                    TCasoPasta{"Apostrophes", "/home/o'neil/it's, 'mine'/", "/home/o'neil/it's, 'mine'/"},
                    TCasoPasta{"ApostropheBeforeColon", "/srv/x':y/", "/srv/x':y/"},
                    TCasoPasta{"TrailingApostrophe", "/srv/d'/", "/srv/d'/"}),
    [](const testing::TestParamInfo<TCasoPasta>& info) { return std::string(info.param.Nome); });

TEST(ListaComandos, AcceptsBlanksDoubleQuotesTextNumbersAndAnyCaseCommand) {
  // Blanks, a newline, double quotes and an uppercase command are accepted. The command name is
  // lowered to "wait", and the quoted '25' is still read as the integer 25.
  auto comandos = LerListaComandos(
      "  [ { \"command\" : \"WAIT\" , 'time' : '25' } ,\n{'command':'closeapp','source':'a','retry':-1} ]  ");
  ASSERT_EQ(comandos.size(), 2u);
  EXPECT_EQ(comandos[0].Nome, "wait");
  EXPECT_EQ(comandos[0].Inteiro("time", 0), 25);
  EXPECT_EQ(comandos[1].Inteiro("retry", 3), -1);
  // When a key is absent, Inteiro returns the given default.
  EXPECT_EQ(comandos[1].Inteiro("interval", 1000), 1000);
  EXPECT_TRUE(LerListaComandos("[]").empty());
}

TEST(ListaComandos, RejectsMalformedTextWithAReason) {
  // Each text pairs with a part of the reason that must appear after the fixed prefix. For
  // example, 99999999999999999999 does not fit a 64-bit integer, and a trailing comma before ']'
  // is reported as a missing '{'.
  const std::map<std::string, std::string> casos = {
      {"", "esperado '['"},
      {"{'command':'wait','time':1}", "esperado '['"},
      {"[{'command':'wait','time':1}", "esperado ',' ou ']'"},
      {"[{'command':'wait','time':1},]", "esperado '{'"},
      {"[{'command':'wait','time':1}] x", "texto após o fim"},
      {"[{'command':'wait','time':abc}]", "número inteiro"},
      {"[{'command':'wait','time':99999999999999999999}]", "número inteiro"},
      {"[{'command':'wait','time':'1}]", "sem aspas de fechamento"},
      {"[{'command':'wait' 'time':1}]", "sem aspas de fechamento"},
      {"[{'command':'wait','time':1 'x':2}]", "esperado ',' ou '}'"},
      {"[{command:'wait'}]", "chave entre aspas"},
      {"[{'time':1}]", "não tem a chave \"command\""},
      {"[{'command':'wait','time':1,'time':2}]", "\"time\" repetida"},
  };
  for (const auto& [texto, motivo] : casos) {
    SCOPED_TRACE(texto);
    try {
      LerListaComandos(texto);
      // Reached only when no exception is thrown; an exception of another type escapes the catch
      // and fails the test as well.
      ADD_FAILURE() << "aceitou uma lista inválida";
    } catch (const EListaInvalida& e) {
      EXPECT_NE(std::string(e.what()).find("Lista de comandos inválida: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(motivo), std::string::npos) << e.what();
    }
  }
}

}  // namespace
