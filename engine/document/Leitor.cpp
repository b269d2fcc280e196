/*
 * Reads values out of XML-like text by string search, without a parser. TLeitor keeps the text in
 * Arquivo and one extracted element per nesting level: rExtrai fills level n from level n-1 and
 * sets Grupo, and rCampo and rAtributo search Grupo only. rCampo turns the found content into a
 * TValorLido according to TTipoCampo, and the As* methods convert that further, raising
 * EZeltDFeException when a conversion cannot be made. rCampo ignores case when matching tags;
 * rExtrai and rAtributo do not.
 */
#include "Leitor.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/Exceptions.h"
#include "common/Win1252.h"
#include "common/XmlTexto.h"

namespace zelt {

using namespace leitor;
namespace {

constexpr size_t npos = std::string::npos;

// Every byte up to and including space counts as blank, control characters too; the unsigned cast
// keeps bytes above 127 from counting.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Shared by integer, date and time parsing, so a bad date part raises this same integer message.
[[noreturn]] void ErroConversao(const std::string& texto) {
  throw EZeltDFeException("'" + texto + "' não é um valor inteiro válido");
}

// Characters start..start+len-1 (1-based), cut at the end of the text.
std::string Parte(std::string_view s, size_t start, size_t len) {
  // For example ("abcd", 3, 5) gives "cd"; a start of 0 or past the end gives empty.
  if (start == 0 || start > s.size()) return {};
  return std::string(s.substr(start - 1, len));
}

// A date or time part: digits only.
int ParteNumerica(std::string_view s, size_t start, size_t len) {
  // Empty or non-digit parts raise and no sign is accepted: "07" gives 7, while "1a" and "" fail.
  const std::string p = Parte(s, start, len);
  if (p.empty()) ErroConversao(p);
  int v = 0;
  for (char c : p) {
    if (!IsDigit(c)) ErroConversao(p);
    v = v * 10 + (c - '0');
  }
  return v;
}

TDateTime Data(int ano, int mes, int dia) {
  // Checked before encoding, so an impossible date such as month 13 raises instead of being
  // encoded.
  if (!IsValidDate(ano, mes, dia))
    throw EZeltDFeException("Data inválida: " + std::to_string(ano) + "-" + std::to_string(mes) + "-" +
                            std::to_string(dia));
  return TDateTime::EncodeDate(ano, mes, dia);
}

// Only upper bounds are checked because ParteNumerica never yields negatives. For example 12:30:00
// gives 45000 / 86400 = 0.520833...
double Hora(int h, int n, int s) {
  if (h > 23 || n > 59 || s > 59)
    throw EZeltDFeException("Hora inválida: " + std::to_string(h) + ":" + std::to_string(n) + ":" +
                            std::to_string(s));
  return ((h * 60.0 + n) * 60.0 + s) / 86400.0;
}

// Before 1899-12-30 the day count is negative and the time is subtracted
// from it, as EncodeDateTime does, so the day stays the same.
TDateTime DataHora(int ano, int mes, int dia, int h, int n, int s) {
  // Both calls run only for their checks, the time before the date; their results are discarded.
  Hora(h, n, s);
  Data(ano, mes, dia);
  return TDateTime::EncodeDateTime(ano, mes, dia, h, n, s);
}

// Every non-digit removed; 0 when nothing parses or the value overflows.
int64_t LerInteiro(std::string_view s, int64_t maximo) {
  int64_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) continue;
    // v * 10 + d <= maximo is tested as v <= (maximo - d) / 10 before multiplying. With the int32
    // maximum, "2147483648" returns 0, and "-5" reads 5 because '-' is dropped like any other
    // non-digit.
    if (v > (maximo - (c - '0')) / 10) return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

// -1 for the other types; rCampo calls this only for the tcDe cases.
int CasasDecimais(TTipoCampo t) {
  switch (t) {
    case TTipoCampo::tcDe2: return 2;
    case TTipoCampo::tcDe3: return 3;
    case TTipoCampo::tcDe4: return 4;
    case TTipoCampo::tcDe5: return 5;
    case TTipoCampo::tcDe6: return 6;
    case TTipoCampo::tcDe7: return 7;
    case TTipoCampo::tcDe8: return 8;
    case TTipoCampo::tcDe10: return 10;
    default: return -1;
  }
}

// Plain decimal digits: an optional '-', digits, an optional '.' and digits.
bool DigitosSimples(std::string_view s) {
  // '-' only at the front, at most one '.' and at least one digit: "-.5" and "5." pass, "." and
  // "1e3" do not.
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  bool digito = false, ponto = false;
  for (char c : s) {
    if (IsDigit(c)) digito = true;
    else if (c == '.' && !ponto) ponto = true;
    else return false;
  }
  return digito;
}

// '.' and ',' both separate decimals; of several separators only the last
// counts. Unreadable text reads 0. Plain digits are kept beside the value.
TValorLido LerDecimal(std::string_view conteudo, int casas, bool inteiroComCasas) {
  // Every ',' becomes '.' and the position of the last one is kept; "1.234,56" becomes "1.234.56"
  // and, after keeping only the last '.', "1234.56".
  std::string t;
  size_t ultimo = npos;
  for (char c : conteudo) {
    if (c == '.' || c == ',') {
      ultimo = t.size();
      t += '.';
    } else {
      t += c;
    }
  }
  if (ultimo != npos) {
    std::string limpo;
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i] != '.' || i == ultimo) limpo += t[i];
    t = limpo;
  }
  const TValorLido zero(0.0);
  // Here the text holds the value without its separator: "12345" with 2 places reads 123.45 with
  // digit text "123.45", and "5" reads 0.05 with "0.05". A sign, a separator or any other
  // non-digit reads 0.
  if (inteiroComCasas) {
    if (t.empty()) return zero;
    double v = 0;
    for (char c : t) {
      if (!IsDigit(c)) return zero;
      v = v * 10 + (c - '0');
    }
    std::string digitos = t;
    if (casas > 0) {
      if (digitos.size() <= static_cast<size_t>(casas)) digitos.insert(0, static_cast<size_t>(casas) + 1 - digitos.size(), '0');
      digitos.insert(digitos.size() - static_cast<size_t>(casas), 1, '.');
    }
    return TValorLido::Decimal(v / std::pow(10.0, casas), digitos);
  }
  std::string_view sv = t;
  // from_chars rejects a leading '+', so one is removed here; a '-' is left for from_chars.
  const bool mais = !sv.empty() && sv.front() == '+';
  if (mais) sv.remove_prefix(1);
  // One sign at most: "+-5.00" does not read.
  if (sv.empty() || sv.front() == '+' || (mais && sv.front() == '-')) return zero;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), v);
  // Partial parses such as "5abc", "inf", "nan" and out-of-range numbers all read 0.
  if (ec != std::errc() || ptr != sv.data() + sv.size() || !std::isfinite(v)) return zero;
  // Only plain digit text is kept beside the double for AsCurrency; exponent forms such as "1e2"
  // keep just the double 100.
  return DigitosSimples(sv) ? TValorLido::Decimal(v, std::string(sv)) : TValorLido(v);
}

}  // namespace

// With CDATA only its markers are removed and entities inside stay as written, so
// "<![CDATA[a&amp;b]]>" gives "a&amp;b"; without CDATA, entities are decoded. Both results are
// trimmed.
std::string DesfazerEscapesXml(std::string_view texto) {
  constexpr std::string_view kCData = "<![CDATA[";
  if (const size_t c = texto.find(kCData); c != npos) {
    std::string s(texto);
    s.erase(c, kCData.size());
    if (const size_t f = s.find("]]>", c); f != npos) s.erase(f, 3);
    return Trim(s);
  }
  return Trim(DecodificarEntidadesXml(texto));
}

// ---- TValorLido ----

std::string TValorLido::AsString() const {
  if (const auto* s = std::get_if<std::string>(&FValor)) return *s;
  if (const auto* i = std::get_if<int64_t>(&FValor)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&FValor)) {
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back to the same double, for
    // example "0.1".
    const auto r = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, r.ptr);
  }
  return std::get<TDateTime>(FValor).Format("yyyy-mm-dd hh:nn:ss");
}

int64_t TValorLido::AsInteger() const {
  if (const auto* i = std::get_if<int64_t>(&FValor)) return *i;
  if (const auto* d = std::get_if<double>(&FValor)) {
    // The bound keeps llround within int64 (about 9.22e18), and the negated comparison sends NaN
    // to the error as well.
    if (!(std::fabs(*d) < 9.2e18)) ErroConversao(AsString());
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(*d);
  }
  // A date-time gives its day count truncated toward zero.
  if (const auto* t = std::get_if<TDateTime>(&FValor)) return static_cast<int64_t>(std::trunc(t->Value));
  const std::string s = Trim(std::get<std::string>(FValor));
  int64_t v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  // " 42 " gives 42; "4.2" and blank text raise.
  if (b != e && *b == '+') ++b;
  const auto [ptr, ec] = std::from_chars(b, e, v);
  if (b == e || ec != std::errc() || ptr != e) ErroConversao(s);
  return v;
}

int32_t TValorLido::AsInteger32() const {
  const int64_t v = AsInteger();
  // For example 3000000000 fits int64 but raises here.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) ErroConversao(AsString());
  return static_cast<int32_t>(v);
}

double TValorLido::AsFloat() const {
  if (const auto* d = std::get_if<double>(&FValor)) return *d;
  if (const auto* i = std::get_if<int64_t>(&FValor)) return static_cast<double>(*i);
  if (const auto* t = std::get_if<TDateTime>(&FValor)) return t->Value;
  const std::string s = Trim(std::get<std::string>(FValor));
  // Blank text reads 0; any other text must be something Currency::Parse accepts, or it raises.
  if (s.empty()) return 0;
  const auto c = Currency::Parse(s);
  if (!c) ErroConversao(s);
  return c->ToDouble();
}

// The digit text kept beside the double lets AsCurrency parse the written value instead of
// converting the double.
TValorLido TValorLido::Decimal(double v, std::string digitos) {
  TValorLido r{Valor(v)};
  r.FDigitos = std::move(digitos);
  return r;
}

Currency TValorLido::AsCurrency() const {
  // The largest count of whole units that still fits in int64 once scaled by Currency::kScale.
  constexpr int64_t kMaxUnidades = std::numeric_limits<int64_t>::max() / Currency::kScale;
  if (const auto* i = std::get_if<int64_t>(&FValor)) {
    if (*i > kMaxUnidades || *i < -kMaxUnidades) ErroConversao(AsString());
    return Currency::FromUnits(*i);
  }
  // Digit text is parsed directly, so a value such as 0.1 does not pass through binary rounding.
  if (!FDigitos.empty() && std::holds_alternative<double>(FValor)) {
    const auto c = Currency::Parse(FDigitos);
    if (!c) ErroConversao(FDigitos);
    return *c;
  }
  const double v = AsFloat();
  // The negated comparison also rejects NaN.
  if (!(std::fabs(v) < static_cast<double>(kMaxUnidades))) ErroConversao(AsString());
  return Currency::FromDouble(v);
}

TDateTime TValorLido::AsDateTime() const {
  if (const auto* t = std::get_if<TDateTime>(&FValor)) return *t;
  // Integers and doubles are day counts; the integer 0 that rCampo gives for an empty date becomes
  // the zero date-time.
  if (const auto* i = std::get_if<int64_t>(&FValor)) return TDateTime(static_cast<double>(*i));
  if (const auto* d = std::get_if<double>(&FValor)) return TDateTime(*d);
  const std::string s = Trim(std::get<std::string>(FValor));
  // Blank text is the zero date-time; any other text raises, since text is not parsed as a date
  // here.
  if (s.empty()) return TDateTime();
  ErroConversao(s);
}

// ---- TLeitor ----

const std::string& TLeitor::Nivel(int nivel) const {
  // Level 0 holds the copy of Arquivo made by the last rExtrai.
  if (nivel < 0 || nivel >= kNiveis)
    throw EZeltDFeException("Nível de leitura inválido: " + std::to_string(nivel));
  return FNiveis[static_cast<size_t>(nivel)];
}

std::string TLeitor::rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim, int item) {
  // Level 0 is reserved for Arquivo and cannot be extracted into.
  if (nivel < 1 || nivel >= kNiveis)
    throw EZeltDFeException("Nível de leitura inválido: " + std::to_string(nivel));
  const std::string inicio = Trim(TagInicio);
  std::string fimTag = Trim(TagFim);
  if (fimTag.empty()) fimTag = inicio;
  // Refreshed on every call, so a new Arquivo is seen by the next level-1 extraction.
  FNiveis[0] = Arquivo;
  const size_t n = static_cast<size_t>(nivel);
  // Searches only the element last extracted one level above; deeper levels are not cleared and
  // keep their old text.
  std::string_view t = FNiveis[n - 1];

  const std::string fecha = "</" + fimTag + ">";
  const std::string fechaAlt = "</" + fimTag + ":";
  // Position and length of the first closing tag in `s`; the
  // fall-back form "</X:...>" ends at its own '>'.
  auto fechamento = [&](std::string_view s, size_t& tam) -> size_t {
    if (size_t p = s.find(fecha); p != npos) {
      tam = fecha.size();
      return p;
    }
    if (size_t p = s.find(fechaAlt); p != npos) {
      const size_t gt = s.find('>', p + fechaAlt.size());
      tam = (gt == npos ? s.size() : gt + 1) - p;
      return p;
    }
    return npos;
  };

  // A failed search empties Grupo but keeps the level's last element.
  auto naoAchou = [&]() -> std::string {
    Grupo.clear();
    return {};
  };
  if (inicio.empty()) return naoAchou();

  size_t tam = 0;
  // Item k is reached by dropping the text through the (k-1)th closing tag; item 3 skips two
  // closing tags.
  for (int i = 1; i < item; ++i) {
    const size_t p = fechamento(t, tam);
    if (p == npos) return naoAchou();
    t.remove_prefix(p + tam);
  }
  // Only the text up to the first closing tag can hold the element.
  const size_t p = fechamento(t, tam);
  if (p == npos) return naoAchou();
  t = t.substr(0, p + tam);

  // Opening forms are tried in order: plain, with attributes, then with ':' after the name; a
  // longer name such as "<guiaX>" does not match "guia".
  size_t abre = t.find("<" + inicio + ">");
  if (abre == npos) abre = t.find("<" + inicio + " ");
  if (abre == npos) abre = t.find("<" + inicio + ":");
  if (abre == npos) return naoAchou();
  t.remove_prefix(abre);
  const size_t q = fechamento(t, tam);
  if (q == npos) return naoAchou();
  // The element keeps its own tags, ends at the first closing tag after its opening tag and is
  // trimmed on the right; it becomes both this level's text and Grupo.
  FNiveis[n] = TrimRight(t.substr(0, q + tam));
  Grupo = FNiveis[n];
  return Grupo;
}

TValorLido TLeitor::rCampo(TTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada) const {
  // Tag and Grupo are compared upper-cased, but the content is cut from the original Grupo at the
  // positions found in the copy.
  const std::string N = UpperCase(Trim(TAG));
  const std::string G = UpperCase(Grupo);
  const std::string parada = UpperCase(Trim(TAGparada));
  const std::string abre = "<" + N + ">";
  const std::string fecha = "</" + N + ">";
  // With a stop tag, a field whose opening tag lies after the stop tag is not read; reading
  // "valor" with stop "item" ignores a <valor> found only after <item>.
  const size_t posParada = parada.empty() ? npos : G.find("<" + parada + ">");

  std::string conteudo;
  if (const size_t P = G.find(abre); P != npos) {
    const size_t ini = P + abre.size();
    const size_t fim = G.find(fecha, ini);
    if ((posParada == npos || posParada >= P) && fim != npos) conteudo = Grupo.substr(ini, fim - ini);
  } else {
    // The opening tag carries attributes (or is absent).
    size_t A = npos;
    // The name must be followed by a blank or '/', so "<VALORGNRE" is skipped when the tag is
    // "VALOR".
    for (size_t p = G.find("<" + N); p != npos; p = G.find("<" + N, p + 1)) {
      const size_t d = p + 1 + N.size();
      if (d < G.size() && (IsBlank(G[d]) || G[d] == '/')) {
        A = p;
        break;
      }
    }
    if (A != npos) {
      const size_t gt = G.find('>', A);
      // A self-closing tag such as <x a="1"/> has no content and reads empty.
      if (gt != npos && G[gt - 1] != '/' && (posParada == npos || posParada >= A)) {
        const size_t fim = G.find(fecha, gt + 1);
        if (fim != npos) conteudo = Grupo.substr(gt + 1, fim - gt - 1);
      }
    } else if (const size_t fim = G.find(fecha); fim != npos && (posParada == npos || posParada > fim)) {
      // A fragment that starts inside the element: content after the last
      // '>' before its closing tag.
      const size_t ini = PosLast(">", std::string_view(G).substr(0, fim));
      conteudo = Grupo.substr(ini, fim - ini);
    }
  }
  conteudo = Trim(conteudo);

  using enum TTipoCampo;
  switch (Tipo) {
    case tcStr:
      // tcEsp, below, keeps entities and CDATA markers as written.
      return TValorLido(DesfazerEscapesXml(conteudo));
    case tcEsp:
      return TValorLido(conteudo);
    case tcInt:
      // Non-digits are dropped, so a sign is lost, and a value beyond the int32 or int64 maximum
      // reads 0.
      return TValorLido(LerInteiro(conteudo, std::numeric_limits<int32_t>::max()));
    case tcInt64:
      return TValorLido(LerInteiro(conteudo, std::numeric_limits<int64_t>::max()));
    case tcDe2: case tcDe3: case tcDe4: case tcDe5: case tcDe6: case tcDe7: case tcDe8: case tcDe10:
      return LerDecimal(conteudo, CasasDecimais(Tipo), FloatIsIntString);
    case tcBoolStr: case tcStrOrig: case tcNumStr: case tcDe1:
      // These types raise whatever the content is.
      throw EZeltDFeException("Tag <" + N + "> com conteúdo inválido. " + conteudo);
    default:
      break;
  }
  // Dates and times: an empty content stands for the absent date.
  if (conteudo.empty()) return TValorLido(int64_t{0});
  const std::string_view c = conteudo;
  switch (Tipo) {
    case tcDat:
      // Fixed positions 1-4, 6-7 and 9-10; the separators between them are not checked.
      return TValorLido(Data(ParteNumerica(c, 1, 4), ParteNumerica(c, 6, 2), ParteNumerica(c, 9, 2)));
    case tcDatHor: {
      int ano, mes, dia, h, n, s;
      size_t ph, pn, ps;
      // With a '/' the form is dd/mm/yyyy and the time starts at position 12 when position 11 is
      // 'T' or a space, else at 11; without one the form is yyyy-mm-dd with the time at 12.
      if (c.find('/') != npos) {
        dia = ParteNumerica(c, 1, 2);
        mes = ParteNumerica(c, 4, 2);
        ano = ParteNumerica(c, 7, 4);
        const bool separado = c.size() >= 11 && (c[10] == 'T' || c[10] == ' ');
        ph = separado ? 12 : 11;
      } else {
        ano = ParteNumerica(c, 1, 4);
        mes = ParteNumerica(c, 6, 2);
        dia = ParteNumerica(c, 9, 2);
        ph = 12;
      }
      pn = ph + 3;
      ps = ph + 6;
      h = ParteNumerica(c, ph, 2);
      n = ParteNumerica(c, pn, 2);
      // Seconds are optional: a missing or non-digit seconds part reads 0, while hours and minutes
      // must be present.
      try {
        s = ParteNumerica(c, ps, 2);
      } catch (const EZeltDFeException&) {
        s = 0;
      }
      return TValorLido(DataHora(ano, mes, dia, h, n, s));
    }
    case tcHor:
      // A time alone, as a fraction of a day with no date part.
      return TValorLido(TDateTime(Hora(ParteNumerica(c, 1, 2), ParteNumerica(c, 4, 2), ParteNumerica(c, 7, 2))));
    case tcDatCFe:
      // Compact forms without separators: yyyymmdd here, hhnnss and yyyymmddhhnnss below.
      return TValorLido(Data(ParteNumerica(c, 1, 4), ParteNumerica(c, 5, 2), ParteNumerica(c, 7, 2)));
    case tcHorCFe:
      return TValorLido(TDateTime(Hora(ParteNumerica(c, 1, 2), ParteNumerica(c, 3, 2), ParteNumerica(c, 5, 2))));
    case tcDatVcto:
      // dd?mm?yyyy, with the separators not checked.
      return TValorLido(Data(ParteNumerica(c, 7, 4), ParteNumerica(c, 4, 2), ParteNumerica(c, 1, 2)));
    case tcDatHorCFe:
      return TValorLido(DataHora(ParteNumerica(c, 1, 4), ParteNumerica(c, 5, 2), ParteNumerica(c, 7, 2),
                                 ParteNumerica(c, 9, 2), ParteNumerica(c, 11, 2), ParteNumerica(c, 13, 2)));
    case tcDatBol:
      // ddmmyyyy without separators.
      return TValorLido(Data(ParteNumerica(c, 5, 4), ParteNumerica(c, 3, 2), ParteNumerica(c, 1, 2)));
    default:
      // Reached only with non-empty content, since empty content has already returned 0.
      throw EZeltDFeException("Tag <" + N + "> com conteúdo inválido. " + conteudo);
  }
}

std::string TLeitor::rAtributo(const std::string& Atributo, const std::string& Tag) const {
  const std::string nome = Trim(Atributo);
  const std::string tag = Trim(Tag);
  if (nome.empty()) return {};
  // A name ending in '=' is searched as given; otherwise "name=" and then "name " are tried. The
  // search is case-sensitive and needs no word boundary before the name, so "tipo" also matches
  // within "subtipo=".
  auto buscar = [&](size_t de, size_t& tam) -> size_t {
    if (nome.back() == '=') {
      tam = nome.size();
      return Grupo.find(nome, de);
    }
    tam = nome.size() + 1;
    const size_t p = Grupo.find(nome + "=", de);
    return p != npos ? p : Grupo.find(nome + " ", de);
  };
  size_t tam = 0;
  size_t p = buscar(0, tam);
  // With a tag that is found, a match lying before it is replaced by the first match at or after
  // it; in '<a tipo="1"><valor tipo="2">' with tag "valor", the value read is "2".
  if (!tag.empty()) {
    const size_t pt = Grupo.find(tag);
    if (pt != npos && (p == npos || p < pt)) {
      size_t tamDepois = 0;
      const size_t depois = buscar(pt, tamDepois);
      if (depois != npos) {
        p = depois;
        tam = tamDepois;
      }
    }
  }
  if (p == npos) return {};
  const std::string_view resto = std::string_view(Grupo).substr(p + tam);
  const size_t aspas = resto.find('"');
  const size_t apostrofo = resto.find('\'');
  // The first quote character after the name sets the delimiter, so both double- and single-quoted
  // values are read.
  char q;
  if (apostrofo != npos && (aspas == npos || apostrofo < aspas)) q = '\'';
  else if (aspas != npos) q = '"';
  else return {};
  const size_t b = resto.find(q);
  const size_t e = resto.find(q, b + 1);
  if (e == npos) return {};
  // Leading blanks are dropped; a blank value gives empty, and any other value has its entities
  // decoded and is trimmed.
  const std::string valor = TrimLeft(resto.substr(b + 1, e - b - 1));
  if (valor.empty()) return {};
  return DesfazerEscapesXml(valor);
}

}  // namespace zelt
