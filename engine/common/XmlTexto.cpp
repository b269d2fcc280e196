/*
 * Turns arbitrary UTF-8 into XML element content and decodes entities back. PrepararConteudoXml
 * chains, in this order, RemoverAcentuacao, the encoding branch of ConverterEntidadesXml, space
 * collapsing, AjustarQuebrasDeLinha and trimming. Both accent removal and escaping pass through
 * Windows-1252, so characters outside that set become '?' before any entity is written.
 * DecodificarEntidadesXml reads named entities from the kEntidades table and numeric references
 * through Referencia.
 */
#include "XmlTexto.h"

#include <cstdint>
#include <utility>

#include "common/Aparar.h"
#include "common/Win1252.h"

namespace zelt {

namespace xmltexto {

std::string Aparar(std::string_view texto) { return zelt::Aparar(texto); }

std::size_t ComprimentoUtf8(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string SubstituirTodos(std::string texto, std::string_view de, std::string_view para) {
  // An empty pattern is found at every position without advancing, so the text is returned
  // unchanged instead of looping forever.
  if (de.empty()) return texto;
  std::string out;
  out.reserve(texto.size());
  size_t pos = 0;
  // The search resumes after each match: "aaa" with "aa" replaced by "b" gives "ba".
  for (size_t p; (p = texto.find(de, pos)) != std::string::npos; pos = p + de.size()) {
    out.append(texto, pos, p - pos);
    out.append(para);
  }
  out.append(texto, pos, std::string::npos);
  return out;
}

}  // namespace xmltexto

namespace {

// Takes one Windows-1252 byte. Bytes below 192 pass through unchanged, and each range from 192 to
// 255 collapses to a single ASCII letter or sign.
char SemAcento(unsigned char c) {
  if (c < 192) return static_cast<char>(c);
  if (c <= 198) return 'A';
  if (c == 199) return 'C';
  if (c <= 203) return 'E';
  if (c <= 207) return 'I';
  if (c == 208) return 'D';
  if (c == 209) return 'N';
  if (c <= 214) return 'O';
  if (c == 215) return 'x';
  if (c == 216) return '0';
  if (c <= 220) return 'U';
  if (c == 221) return 'Y';
  if (c == 222) return 'b';
  if (c == 223) return 'B';
  if (c <= 230) return 'a';
  if (c == 231) return 'c';
  if (c <= 235) return 'e';
  if (c <= 239) return 'i';
  if (c == 240) return 'o';
  if (c == 241) return 'n';
  if (c <= 246) return 'o';
  if (c == 247) return '/';
  if (c == 248) return '0';
  if (c <= 252) return 'u';
  if (c == 253) return 'y';
  if (c == 254) return 'b';
  return 'y';
}

// Named entities decoded: XML's own and the accented letters some services
// write with HTML names.
constexpr std::pair<std::string_view, std::string_view> kEntidades[] = {
    {"&amp;", "&"},    {"&lt;", "<"},     {"&gt;", ">"},     {"&quot;", "\""},  {"&apos;", "'"},
    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},  {"&atilde;", "ã"},
    {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
    {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
    {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},
    {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},   {"&ccedil;", "ç"},
    {"&Ccedil;", "Ç"},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr size_t npos = std::string_view::npos;

// A character reference "&#x...;" or "&#...;" starting at i. Code points up
// to 0xFF are Windows-1252 characters (the services escape accents that way),
// larger ones Unicode. Digits that do not read give the digits themselves.
// Returns the length consumed, 0 when this is no complete reference.
size_t Referencia(std::string_view t, size_t i, std::string& out) {
  // The caller has already matched "&#" at i.
  const bool hex = t.substr(i, 3) == "&#x";
  const size_t ini = i + (hex ? 3 : 2);
  const size_t fim = t.find(';', ini);
  if (fim == npos) return 0;
  const std::string_view digitos = t.substr(ini, fim - ini);
  uint32_t cp = 0;
  bool ok = !digitos.empty();
  for (char c : digitos) {
    int d;
    if (IsDigit(c))
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else {
      ok = false;
      break;
    }
    cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    // Checked after every digit, so a long run of digits stops before the 32-bit value can wrap.
    if (cp > 0x10FFFF) {
      ok = false;
      break;
    }
  }
  // NUL and surrogate code points cannot be written as text, so they count as unreadable.
  if (ok && (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
  if (!ok) {
    if (!hex) return 0;  // "&#" followed by anything else is plain text
    // A malformed hex reference is consumed whole and replaced by its digit text: "&#xZZ;" gives
    // "ZZ".
    out.append(digitos);
  } else if (cp <= 0xFF) {
    const char byte = static_cast<char>(cp);
    // Example: "&#233;" becomes byte 233, then its two-byte UTF-8 form. Values 128 to 159 take the
    // Windows-1252 meanings of those bytes.
    out += Win1252ToUtf8(std::string_view(&byte, 1));
  } else {
    AppendUtf8(out, cp);
  }
  return fim + 1 - i;
}

}  // namespace

std::string RemoverAcentuacao(const std::string& texto) {
  // Converting first makes each accented letter a single byte that SemAcento can map. Characters
  // outside the set are already '?' and stay that way.
  std::string bytes = Utf8ToWin1252(texto);
  for (char& ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(SemAcento(static_cast<unsigned char>(ch)));
    const bool mantem = c == 8 || c == 10 || c == 13 || (c >= 32 && c <= 126);
    // Tabs and other control bytes become spaces: "São\tP" gives "Sao P".
    ch = mantem ? static_cast<char>(c) : ' ';
  }
  return bytes;  // plain ASCII: the same in UTF-8
}

std::string ConverterEntidadesXml(const std::string& texto, bool Decodificar, bool IsUTF8) {
  if (!Decodificar) {
    std::string s = Utf8ToWin1252(texto);
    // '&' is escaped first. Escaping it later would turn the "&lt;" just written into "&amp;lt;".
    s = xmltexto::SubstituirTodos(std::move(s), "&", "&amp;");
    s = xmltexto::SubstituirTodos(std::move(s), "<", "&lt;");
    s = xmltexto::SubstituirTodos(std::move(s), ">", "&gt;");
    s = xmltexto::SubstituirTodos(std::move(s), "\"", "&quot;");
    // The apostrophe uses a numeric reference, which DecodificarEntidadesXml reads back through
    // Referencia.
    s = xmltexto::SubstituirTodos(std::move(s), "'", "&#39;");
    return Win1252ToUtf8(s);
  }
  // Text that is flagged as UTF-8 but is malformed is reread as Windows-1252, so every byte
  // decodes to some character.
  return DecodificarEntidadesXml((IsUTF8 && IsValidUtf8(texto)) ? texto : Win1252ToUtf8(texto));
}

std::string DecodificarEntidadesXml(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (size_t i = 0; i < texto.size();) {
    if (texto[i] != '&') {
      out += texto[i++];
      continue;
    }
    size_t usado = 0;
    // Named entities match case-sensitively, and the first matching entry wins.
    for (const auto& [nome, valor] : kEntidades) {
      if (texto.substr(i, nome.size()) == nome) {
        out += valor;
        usado = nome.size();
        break;
      }
    }
    if (usado == 0 && texto.substr(i, 2) == "&#") usado = Referencia(texto, i, out);
    if (usado == 0) {
      // A lone '&' is copied and scanning resumes at the next byte, so "a & b" passes through
      // unchanged.
      out += '&';
      usado = 1;
    }
    i += usado;
  }
  return out;
}

std::string AjustarQuebrasDeLinha(const std::string& texto, const std::string& QuebraLinha) {
  // Whitespace-only text is returned with its original line breaks.
  if (xmltexto::Aparar(texto).empty()) return texto;
  // CR LF is replaced before lone CR; otherwise each CR LF would become two LFs.
  std::string s = xmltexto::SubstituirTodos(texto, "\r\n", "\n");
  s = xmltexto::SubstituirTodos(std::move(s), "\r", "\n");
  if (QuebraLinha != "\n") s = xmltexto::SubstituirTodos(std::move(s), "\n", QuebraLinha);
  return s;
}

std::string PrepararConteudoXml(const std::string& texto, bool RetirarEspacos, bool RetirarAcentos,
                                const std::string& QuebraLinha) {
  std::string s = RetirarAcentos ? RemoverAcentuacao(texto) : texto;
  s = ConverterEntidadesXml(s, false);
  if (RetirarEspacos)
    while (s.find("  ") != std::string::npos) s = xmltexto::SubstituirTodos(std::move(s), "  ", " ");
  // With the default empty QuebraLinha, every line break is deleted.
  return xmltexto::Aparar(AjustarQuebrasDeLinha(s, QuebraLinha));
}

}  // namespace zelt
