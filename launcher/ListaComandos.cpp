/*
 * Reads the command list text by recursive descent. TLeitor keeps a reference to the text and a
 * cursor FPos. Ler reads the array, LerObjeto each object, LerValor a quoted text or an integer,
 * and LerTexto a quoted text whose closing quote is chosen by looking ahead in FechaTexto. Every
 * error goes through Falhar, which throws EListaInvalida with a position counted from 1.
 * TComandoLauncher then looks keys up by a linear scan and converts values on demand.
 */
#include "ListaComandos.h"

#include <algorithm>
#include <charconv>

#include "LauncherErro.h"

namespace quarvo::launcher {

namespace {

bool EhBranco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EhAspas(char c) { return c == '\'' || c == '"'; }

// ASCII-only and independent of locale: "RunFile" becomes "runfile".
std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

// FTexto is a reference, so the reader must not outlive the text; LerListaComandos uses it within
// one expression.
class TLeitor {
 public:
  explicit TLeitor(const std::string& texto) : FTexto(texto) {}

  std::vector<TComandoLauncher> Ler() {
    std::vector<TComandoLauncher> lista;
    PularBrancos();
    Esperar('[', "esperado '[' no início da lista");
    PularBrancos();
    if (Atual() == ']') {
      ++FPos;
    } else {
      for (;;) {
        // Positions count from 1, so the third object gets 3.
        lista.push_back(LerObjeto(static_cast<int>(lista.size()) + 1));
        PularBrancos();
        if (Atual() == ',') {
          ++FPos;
          PularBrancos();
          continue;
        }
        Esperar(']', "esperado ',' ou ']' após um comando");
        break;
      }
    }
    PularBrancos();
    // Any non-blank text after the closing "]" rejects the whole list.
    if (FPos != FTexto.size()) Falhar("texto após o fim da lista");
    return lista;
  }

 private:
  const std::string& FTexto;
  size_t FPos = 0;

  // '\0' at the end makes every Esperar fail at the end of the text instead of reading past it.
  char Atual() const { return FPos < FTexto.size() ? FTexto[FPos] : '\0'; }
  void PularBrancos() {
    while (FPos < FTexto.size() && EhBranco(FTexto[FPos])) ++FPos;
  }
  size_t PularBrancosDe(size_t p) const {
    while (p < FTexto.size() && EhBranco(FTexto[p])) ++p;
    return p;
  }
  [[noreturn]] void Falhar(const std::string& motivo) const {
    // FPos + 1 gives a position counted from 1.
    throw EListaInvalida("Lista de comandos inválida: " + motivo + " (posição " + std::to_string(FPos + 1) +
                         ")");
  }
  void Esperar(char c, const char* motivo) {
    if (Atual() != c) Falhar(motivo);
    ++FPos;
  }

  TComandoLauncher LerObjeto(int posicao) {
    Esperar('{', "esperado '{' no início de um comando");
    TComandoLauncher comando;
    comando.Posicao = posicao;
    PularBrancos();
    if (Atual() == '}') {
      ++FPos;
    } else {
      for (;;) {
        std::string chave = LerTexto(true);
        PularBrancos();
        Esperar(':', "esperado ':' após a chave");
        PularBrancos();
        TValorComando valor = LerValor();
        // Checked after the value is read, so a malformed value is reported before a repeated key.
        if (comando.Tem(chave)) Falhar("chave \"" + chave + "\" repetida");
        comando.Campos.emplace_back(std::move(chave), std::move(valor));
        PularBrancos();
        if (Atual() == ',') {
          ++FPos;
          PularBrancos();
          continue;
        }
        Esperar('}', "esperado ',' ou '}' dentro de um comando");
        break;
      }
    }
    // "command" must be a non-empty text; an integer value is refused too.
    const TValorComando* nome = comando.Procurar("command");
    if (!nome || nome->EhInteiro || nome->Texto.empty())
      throw EListaInvalida("Lista de comandos inválida: o comando " + std::to_string(posicao) +
                           " não tem a chave \"command\"");
    comando.Nome = Minusculas(nome->Texto);
    return comando;
  }

  TValorComando LerValor() {
    TValorComando valor;
    if (EhAspas(Atual())) {
      valor.Texto = LerTexto(false);
      return valor;
    }
    size_t inicio = FPos;
    // An optional minus sign, then digits. from_chars rejects "-" alone and out-of-range digits
    // such as twenty nines. FPos is moved back to `inicio` so the error points at the value.
    if (Atual() == '-') ++FPos;
    while (Atual() >= '0' && Atual() <= '9') ++FPos;
    valor.Texto = FTexto.substr(inicio, FPos - inicio);
    auto [fim, erro] =
        std::from_chars(valor.Texto.data(), valor.Texto.data() + valor.Texto.size(), valor.Inteiro);
    if (valor.Texto.empty() || erro != std::errc() || fim != valor.Texto.data() + valor.Texto.size()) {
      FPos = inicio;
      Falhar("valor deve ser um texto entre aspas ou um número inteiro");
    }
    valor.EhInteiro = true;
    return valor;
  }

  // Whether the quote at `p` can close a key (`chave`) or a value: only where
  // the rest of the grammar can follow it.
  bool FechaTexto(size_t p, bool chave) const {
    // Looks past the quote and any blanks. In the key 'a'b':1 the quote after "a" is followed by
    // "b", not ":", so it does not close the key.
    size_t q = PularBrancosDe(p + 1);
    char c = q < FTexto.size() ? FTexto[q] : '\0';
    if (chave) return c == ':';
    if (c == '}') {
      // End of text too, so a list missing its "]" is reported as such.
      size_t r = PularBrancosDe(q + 1);
      // A value closes before "}" only if ",", "]" or the end of the text comes next: 'x'}]
      // closes, while 'x'}y does not.
      return r >= FTexto.size() || FTexto[r] == ',' || FTexto[r] == ']';
    }
    if (c == ',') {
      size_t r = PularBrancosDe(q + 1);
      // "," closes a value only when a quote, the start of the next key, follows.
      return r < FTexto.size() && EhAspas(FTexto[r]);
    }
    return false;
  }

  std::string LerTexto(bool chave) {
    if (!EhAspas(Atual())) Falhar(chave ? "esperada uma chave entre aspas" : "esperado um texto entre aspas");
    char aspas = Atual();
    size_t inicio = ++FPos;
    // The first quote of the same kind that FechaTexto accepts ends the text; a quote of the other
    // kind is always ordinary.
    for (size_t p = inicio; p < FTexto.size(); ++p) {
      if (FTexto[p] == aspas && FechaTexto(p, chave)) {
        FPos = p + 1;
        return FTexto.substr(inicio, p - inicio);
      }
    }
    // On failure the position points at the opening quote.
    FPos = inicio - 1;
    Falhar("texto sem aspas de fechamento");
  }
};

}  // namespace

// Linear scan returning the first match; LerObjeto already rejects repeated keys.
const TValorComando* TComandoLauncher::Procurar(const std::string& chave) const {
  for (const auto& [nome, valor] : Campos)
    if (nome == chave) return &valor;
  return nullptr;
}

std::string TComandoLauncher::Texto(const std::string& chave) const {
  const TValorComando* valor = Procurar(chave);
  if (!valor)
    throw EListaInvalida("Lista de comandos inválida: " + Descricao() + " sem a chave \"" + chave + "\"");
  return valor->Texto;
}

std::string TComandoLauncher::Texto(const std::string& chave, const std::string& padrao) const {
  const TValorComando* valor = Procurar(chave);
  return valor ? valor->Texto : padrao;
}

long long TComandoLauncher::Inteiro(const std::string& chave, long long padrao) const {
  const TValorComando* valor = Procurar(chave);
  if (!valor) return padrao;
  // An integer literal was converted while reading.
  if (valor->EhInteiro) return valor->Inteiro;
  long long numero = 0;
  const std::string& t = valor->Texto;
  // A quoted text of digits is accepted: '250' gives 250, while '25x' or '' throws.
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), numero);
  if (t.empty() || erro != std::errc() || fim != t.data() + t.size())
    throw EListaInvalida("Lista de comandos inválida: " + Descricao() + ": \"" + chave +
                         "\" deve ser um número inteiro");
  return numero;
}

std::string TComandoLauncher::Descricao() const {
  return "comando " + std::to_string(Posicao) + " (" + Nome + ")";
}

std::vector<TComandoLauncher> LerListaComandos(const std::string& texto) { return TLeitor(texto).Ler(); }

// argv[0] is skipped, and the rest is joined with one blank each: "prog", "[{'a'", "1}]" gives
// "[{'a' 1}]".
std::string JuntarArgumentos(int argc, const char* const* argv) {
  std::string linha;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) linha += ' ';
    linha += argv[i];
  }
  return linha;
}

}  // namespace quarvo::launcher
