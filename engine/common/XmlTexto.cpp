#include "XmlTexto.h"

#include <utility>

#include "common/Win1252.h"

namespace zelt {

namespace xmltexto {

std::string Aparar(std::string_view texto) {
  size_t b = 0, e = texto.size();
  while (b < e && static_cast<unsigned char>(texto[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(texto[e - 1]) <= ' ') --e;
  return std::string(texto.substr(b, e - b));
}

std::size_t ComprimentoUtf8(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string SubstituirTodos(std::string texto, std::string_view de, std::string_view para) {
  if (de.empty()) return texto;
  std::string out;
  out.reserve(texto.size());
  size_t pos = 0;
  for (size_t p; (p = texto.find(de, pos)) != std::string::npos; pos = p + de.size()) {
    out.append(texto, pos, p - pos);
    out.append(para);
  }
  out.append(texto, pos, std::string::npos);
  return out;
}

}  // namespace xmltexto

namespace {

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

// Entities decoded, in the order they are replaced ("&amp;" first).
constexpr std::pair<const char*, const char*> kEntidades[] = {
    {"&amp;", "&"},    {"&lt;", "<"},     {"&gt;", ">"},     {"&quot;", "\""},  {"&#39;", "'"},
    {"&#45;", "-"},    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},
    {"&atilde;", "ã"}, {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"},
    {"&Eacute;", "É"}, {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"},
    {"&oacute;", "ó"}, {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},
    {"&Ocirc;", "Ô"},  {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},
    {"&ccedil;", "ç"}, {"&Ccedil;", "Ç"}, {"&apos;", "'"},
};

}  // namespace

std::string RemoverAcentuacao(const std::string& texto) {
  std::string bytes = Utf8ToWin1252(texto);
  for (char& ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(SemAcento(static_cast<unsigned char>(ch)));
    const bool mantem = c == 8 || c == 10 || c == 13 || (c >= 32 && c <= 126);
    ch = mantem ? static_cast<char>(c) : ' ';
  }
  return bytes;  // plain ASCII: the same in UTF-8
}

std::string ConverterEntidadesXml(const std::string& texto, bool Decodificar, bool IsUTF8) {
  if (!Decodificar) {
    std::string s = Utf8ToWin1252(texto);
    s = xmltexto::SubstituirTodos(std::move(s), "&", "&amp;");
    s = xmltexto::SubstituirTodos(std::move(s), "<", "&lt;");
    s = xmltexto::SubstituirTodos(std::move(s), ">", "&gt;");
    s = xmltexto::SubstituirTodos(std::move(s), "\"", "&quot;");
    s = xmltexto::SubstituirTodos(std::move(s), "'", "&#39;");
    return Win1252ToUtf8(s);
  }
  std::string s = (IsUTF8 && IsValidUtf8(texto)) ? texto : Win1252ToUtf8(texto);
  for (const auto& [entidade, caractere] : kEntidades)
    s = xmltexto::SubstituirTodos(std::move(s), entidade, caractere);
  return s;
}

std::string AjustarQuebrasDeLinha(const std::string& texto, const std::string& QuebraLinha) {
  if (xmltexto::Aparar(texto).empty()) return texto;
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
  return xmltexto::Aparar(AjustarQuebrasDeLinha(s, QuebraLinha));
}

}  // namespace zelt
