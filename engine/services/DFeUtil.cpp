/*
 * Byte-level text helpers for XML and SOAP text that work without a parser. Case changes touch
 * only ASCII letters, so every upper- or lower-cased copy keeps the byte positions of its source.
 * ExtrairElemento relies on this: it searches an upper-cased copy, cuts from the original, and
 * retries once with a namespace prefix found in the text.
 */
#include "services/DFeUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/ConfUtil.h"
#include "common/Win1252.h"

namespace zelt::dfe {
namespace {

char MaiusculaAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char MinusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Minusculas(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), MinusculaAscii);
  return out;
}

// Steps 2 and 3 of the extraction, on `busca` (maybe upper-cased) with the
// positions applied to `texto`.
std::string ExtrairPorNome(const std::string& texto, const std::string& busca, const std::string& alvo,
                           bool& achou) {
  achou = false;
  const std::string abertura = "<" + alvo;
  size_t inicio = std::string::npos;
  // Only "<alvo" followed by a space or '>' counts, so a longer name with the same start, or a
  // self-closing "<alvo/>", is passed over. For "<a x='1'>v</a>" with alvo "a", the start is 0,
  // the tag ends at 8, and the content "v" runs from 9 up to 10.
  for (size_t pos = busca.find(abertura); pos != std::string::npos; pos = busca.find(abertura, pos + 1)) {
    const size_t depois = pos + abertura.size();
    if (depois < busca.size() && (busca[depois] == ' ' || busca[depois] == '>')) {
      inicio = pos;
      break;
    }
  }
  if (inicio == std::string::npos) return {};
  const size_t fimAbertura = busca.find('>', inicio);
  if (fimAbertura == std::string::npos) return {};
  const size_t conteudo = fimAbertura + 1;
  const size_t fim = busca.find("</" + alvo + ">", conteudo);
  if (fim == std::string::npos) return {};
  achou = true;
  return texto.substr(conteudo, fim - conteudo);
}

}  // namespace

bool IgualSemCaixa(std::string_view a, std::string_view b) {
  // Sizes must match first; bytes outside A–Z and a–z must be identical.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return MaiusculaAscii(x) == MaiusculaAscii(y);
         });
}

std::string Maiusculas(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), MaiusculaAscii);
  return out;
}

bool DeclaraUtf8(std::string_view xml) {
  // Only the first 50 characters are looked at, and "utf-8" must come after "encoding" within
  // them.
  const std::string inicio = Minusculas(xml.substr(0, 50));
  const size_t encoding = inicio.find("encoding");
  return encoding != std::string::npos && inicio.find("utf-8", encoding) != std::string::npos;
}

bool ContemAssinatura(std::string_view xml) {
  const std::string texto = Minusculas(xml);
  for (size_t pos = texto.find("signature"); pos != std::string::npos;
       pos = texto.find("signature", pos + 1)) {
    // A match at 0 has no preceding character. After a ':', a match counts only when the text from
    // the last '<' to that colon holds no space, '>', quote or '='. So "<ds:Signature" counts and
    // an attribute value such as "x:signature" does not.
    if (pos == 0) continue;
    if (texto[pos - 1] == '<') return true;
    if (texto[pos - 1] == ':') {  // a prefixed element name: "<ds:Signature"
      const size_t menor = texto.rfind('<', pos);
      if (menor != std::string::npos && texto.find_first_of(" \t\r\n>\"'=", menor) > pos - 1) return true;
    }
  }
  return false;
}

std::string ConverterParaUtf8(std::string_view xml) {
  if (DeclaraUtf8(xml)) return std::string(xml);
  std::string out(kDeclaracaoUtf8);
  out += IsValidUtf8(xml) ? std::string(xml) : Win1252ToUtf8(xml);
  return out;
}

std::string VersaoParaTexto(double versao) {
  // Written as !(versao > 0) so that NaN also gives empty; 1.5 becomes "1.50".
  if (!(versao > 0)) return {};
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, versao, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

double TextoParaVersao(std::string_view texto) {
  const std::string t = conf::Trim(texto);
  if (t.empty()) return 0;
  const char* ini = t.data();
  // std::from_chars accepts no leading '+'. The whole trimmed text must be consumed, so "2.00abc"
  // gives 0, and so does "1e3" in fixed format.
  if (*ini == '+') ++ini;
  double valor = 0;
  const auto r = std::from_chars(ini, t.data() + t.size(), valor, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(valor)) return 0;
  return valor;
}

std::string ExtrairElemento(const std::string& texto, const std::string& nome, bool ignorarCaixa,
                            bool permitirPrefixo) {
  const std::string busca = ignorarCaixa ? Maiusculas(texto) : texto;
  const std::string alvo = ignorarCaixa ? Maiusculas(nome) : nome;
  bool achou = false;
  std::string conteudo = ExtrairPorNome(texto, busca, alvo, achou);
  if (achou || !permitirPrefixo) return conteudo;

  // The element may carry a namespace prefix ("ns2:processarResponse").
  const size_t doisPontos = texto.find(":" + nome);
  if (doisPontos == std::string::npos || doisPontos == 0) return {};
  const size_t menor = texto.rfind('<', doisPontos);
  if (menor == std::string::npos) return {};
  const std::string prefixo = texto.substr(menor + 1, doisPontos - menor - 1);
  return ExtrairElemento(texto, prefixo + ":" + nome, ignorarCaixa, false);
}

}  // namespace zelt::dfe
