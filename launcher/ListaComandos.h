#pragma once
// The command list the program hands to the launcher: a JSON-like array of
// objects whose texts are written between single quotes.
//
// The list is built by plain text concatenation and then has every double
// quote turned into a single quote, so it has no escapes and a path may hold
// an apostrophe that looks exactly like a closing quote. The reader therefore
// takes a quote as closing only where the grammar can go on after it: after a
// key, a ":" must follow; after a value, a "}" (then ",", "]" or the end) or a "," and
// the opening quote of the next key. An apostrophe inside a text is read as
// part of it unless it is itself followed by such a sequence (for example
// "a',b" in a path). Backslashes are ordinary characters. Texts in double
// quotes are read the same way, so a list that kept its double quotes works.
#include <string>
#include <utility>
#include <vector>

namespace quarvo::launcher {

// One value of a command: a text or an integer.
struct TValorComando {
  bool EhInteiro = false;
  std::string Texto;  // the text, or the digits of an integer
  long long Inteiro = 0;
};

// One command object: its name (the "command" key, in lower case), its
// position in the list (from 1) and its keys in the order written.
class TComandoLauncher {
 public:
  std::string Nome;
  int Posicao = 0;
  std::vector<std::pair<std::string, TValorComando>> Campos;

  const TValorComando* Procurar(const std::string& chave) const;
  bool Tem(const std::string& chave) const { return Procurar(chave) != nullptr; }
  // The text of a key; an integer value gives its digits. Throws EListaInvalida
  // when the key is absent.
  std::string Texto(const std::string& chave) const;
  // The text of a key, or `padrao` when absent.
  std::string Texto(const std::string& chave, const std::string& padrao) const;
  // The integer of a key (a text of digits is accepted too), or `padrao` when
  // absent. Throws EListaInvalida for a value that is not an integer.
  long long Inteiro(const std::string& chave, long long padrao) const;
  // "comando 3 (wait)": how messages name this command.
  std::string Descricao() const;
};

// Reads the whole list. Throws EListaInvalida with the reason and position.
std::vector<TComandoLauncher> LerListaComandos(const std::string& texto);

// The command line as one text: the arguments after the program name joined
// with single blanks (the list may arrive as one argument or split at blanks).
std::string JuntarArgumentos(int argc, const char* const* argv);

}  // namespace quarvo::launcher
