/*
 * Implements TGerador. wGrupo and wCampo append text to ArquivoFormatoXML, while wAlerta collects
 * formatted problem lines. wCampo sends each value through Converter, which picks decimal, date,
 * text, boolean, integer or time formatting from the TTipoCampo and may widen the min and max it
 * was given; the length checks then use those adjusted limits. wGrupo keeps two pieces of state
 * read by the other methods: Opcoes.NivelIdentacao for Identacao, and TagNivel, the chain of open
 * tags that wAlerta puts in place of %TAGNIVEL%. Each opening wGrupo needs its matching closing
 * call, or the depth and TagNivel drift.
 */
#include "Gerador.h"

#include <algorithm>
#include <limits>

#include "common/XmlTexto.h"

namespace zelt {
namespace {

constexpr const char* kNenhumValor = "Nenhum valor informado";

// Result of one conversion. Vazio drives the empty-element and "no value" handling in wCampo, and
// Invalido raises its own alert.
struct TConteudo {
  std::string Texto;
  bool Vazio = false;
  bool Invalido = false;  // tcEsp content that is not all digits
};

// Left-pads with '0' to `min` characters, after the sign of a negative number.
void PreencherZeros(std::string& s, int min) {
  const int falta = min - static_cast<int>(xmltexto::ComprimentoUtf8(s));
  if (falta <= 0) return;
  // Zeros go after a leading minus sign, so "-5" with min 3 becomes "-05".
  s.insert(!s.empty() && s[0] == '-' ? 1 : 0, static_cast<size_t>(falta), '0');
}

// -1 marks a non-decimal type, which Converter uses to skip the decimal path.
int CasasDecimais(TTipoCampo t) {
  switch (t) {
    case TTipoCampo::tcDe1:
      return 1;
    case TTipoCampo::tcDe2:
      return 2;
    case TTipoCampo::tcDe3:
      return 3;
    case TTipoCampo::tcDe4:
      return 4;
    case TTipoCampo::tcDe5:
      return 5;
    case TTipoCampo::tcDe6:
      return 6;
    case TTipoCampo::tcDe7:
      return 7;
    case TTipoCampo::tcDe8:
      return 8;
    case TTipoCampo::tcDe10:
      return 10;
    default:
      return -1;
  }
}

// nullptr marks a type that is not a date, so Converter falls through to its switch.
const char* MascaraData(TTipoCampo t) {
  switch (t) {
    case TTipoCampo::tcDat:
      return "yyyy-mm-dd";
    case TTipoCampo::tcDatHor:
      return "yyyy-mm-ddThh:nn:ss";
    case TTipoCampo::tcDatCFe:
      return "yyyymmdd";
    case TTipoCampo::tcDatVcto:
      return "dd/mm/yyyy";
    case TTipoCampo::tcDatHorCFe:
      return "yyyymmddhhnnss";
    case TTipoCampo::tcDatBol:
      return "ddmmyyyy";  // the form the reader takes back
    default:
      return nullptr;
  }
}

// min and max grow by one for the separator, so tcDe2 with max 15 allows 16 characters including
// the point. For example, Currency 1234.5 is read from "1234.5000" and written as "1234.50". With
// SuprimirDecimais, 12.00 becomes "12" while 12.50 stays "12.50".
TConteudo ConverterDecimal(int casas, const TValorCampo& valor, int ocorrencias, int& min, int& max,
                           const TGeradorOpcoes& op) {
  TConteudo c;
  if (!op.SuprimirDecimais) {
    ++min;  // room for the separator
    ++max;
  }
  const auto d = valor.ComoDecimal();
  bool zero = true;
  if (!d) {
    // Input that cannot be parsed is written as "0.00" whatever casas is, and it counts as zero
    // for the Vazio test.
    c.Texto = "0.00";
  } else {
    zero = d->IsZero();
    const bool inteiro = d->Fracao.find_first_not_of('0') == std::string::npos;
    c.Texto = (op.SuprimirDecimais && inteiro) ? d->Formatar(0, op.DecimalChar)
                                               : d->Formatar(casas, op.DecimalChar);
  }
  // Zero counts as empty only for optional fields, so a required amount of zero is written rather
  // than flagged as missing.
  c.Vazio = zero && ocorrencias == 0;
  PreencherZeros(c.Texto, min);
  return c;
}

TConteudo Converter(TTipoCampo tipo, const TValorCampo& valor, int ocorrencias, int& min, int& max,
                    const TGeradorOpcoes& op) {
  TConteudo c;
  // The decimal types are tried first and the date masks next; only the remaining types reach the
  // switch.
  if (const int casas = CasasDecimais(tipo); casas >= 0)
    return ConverterDecimal(casas, valor, ocorrencias, min, max, op);
  if (const char* mascara = MascaraData(tipo)) {
    const TDateTime t = valor.ComoDataHora();
    // A zero date means empty, so an optional date element vanishes and a required one gets the
    // "no value" alert.
    c.Vazio = t.IsZeroDate();
    if (!c.Vazio) c.Texto = t.Format(mascara);
    return c;
  }
  switch (tipo) {
    case TTipoCampo::tcStr:
    case TTipoCampo::tcEsp:
      // tcStr and tcEsp are trimmed. tcEsp must contain only digits, so empty tcEsp content is
      // also marked invalid and alerts even when the field is optional.
      c.Texto = xmltexto::Aparar(valor.ComoTexto());
      c.Vazio = c.Texto.empty();
      c.Invalido = tipo == TTipoCampo::tcEsp &&
                   (c.Texto.empty() || c.Texto.find_first_not_of("0123456789") != std::string::npos);
      break;
    case TTipoCampo::tcStrOrig:
      // tcStrOrig keeps surrounding whitespace, unlike tcStr.
      c.Texto = valor.ComoTexto();
      c.Vazio = c.Texto.empty();
      break;
    case TTipoCampo::tcNumStr:
      c.Texto = xmltexto::Aparar(valor.ComoTexto());
      c.Vazio = c.Texto.empty();
      // A numeric string is zero-padded only when it is present, so "42" with min 5 becomes
      // "00042".
      if (!c.Vazio) PreencherZeros(c.Texto, min);
      break;
    case TTipoCampo::tcBoolStr: {
      const auto b = valor.ComoBooleano();
      if (b) c.Texto = *b ? "true" : "false";
      c.Vazio = c.Texto.empty();
      break;
    }
    case TTipoCampo::tcInt:
    case TTipoCampo::tcInt64: {
      // For tcInt, values outside the int32 range are handled as if they could not be parsed and
      // become 0; tcInt64 keeps the full range. A required 0 is not empty, so it is written as
      // "0", padded to the minimum.
      auto v = valor.ComoInteiro();
      if (v && tipo == TTipoCampo::tcInt &&
          (*v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()))
        v.reset();
      const int64_t n = v.value_or(0);
      c.Texto = std::to_string(n);
      c.Vazio = n == 0 && ocorrencias == 0;
      PreencherZeros(c.Texto, min);
      break;
    }
    case TTipoCampo::tcHor:
    case TTipoCampo::tcHorCFe: {
      const TDateTime t = valor.ComoDataHora();
      int h, n, s, z;
      t.DecodeTime(h, n, s, z);
      // Midnight counts as an empty time.
      c.Vazio = h == 0 && n == 0 && s == 0;
      if (!c.Vazio) c.Texto = t.Format(tipo == TTipoCampo::tcHor ? "hh:nn:ss" : "hhnnss");
      break;
    }
    default:
      break;
  }
  return c;
}

}  // namespace

std::string TGerador::Identacao() const {
  if (!Opcoes.IdentarXML) return std::string();
  // The width is the size times the depth, clamped at 0, so a size of 3 at depth 2 gives 6 spaces
  // and a negative depth gives none.
  return std::string(static_cast<size_t>(std::max(0, Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao)), ' ');
}

void TGerador::wGrupo(const std::string& TAG, const std::string& /*ID*/, bool Identar) {
  const bool fecha = !TAG.empty() && TAG[0] == '/';
  // Prefixo goes after the slash: with Prefixo "ns:", the tag "/x" becomes "/ns:x".
  const std::string nome = fecha ? "/" + Prefixo + TAG.substr(1) : Prefixo + TAG;
  if (fecha) {
    const std::string x = nome.substr(1);
    // A closing tag whose name starts with "det" cuts TagNivel at the first "<det", which also
    // matches opening tags that carry text after the name.
    if (x.rfind("det", 0) == 0) {
      if (const size_t p = TagNivel.find("<det"); p != std::string::npos) TagNivel.erase(p);
    } else if (const size_t p = TagNivel.find("<" + x + ">"); p != std::string::npos) {
      // Only the first exact "<x>" is removed. An opening tag written with attributes does not
      // match this form, so it stays in TagNivel.
      TagNivel.erase(p, x.size() + 2);
    }
    // The depth drops before the closing tag is written, so the closing tag lines up with its
    // opener; for an opening tag the depth rises only afterwards.
    if (Identar) --Opcoes.NivelIdentacao;
  } else {
    TagNivel += "<" + nome + ">";
  }
  if (Opcoes.IdentarXML)
    ArquivoFormatoXML += Identacao() + "<" + nome + ">\r\n";
  else
    ArquivoFormatoXML += "<" + nome + ">";
  if (!fecha && Identar) ++Opcoes.NivelIdentacao;
}

void TGerador::wCampo(TTipoCampo Tipo, const std::string& ID, const std::string& TAG, int16_t min,
                      int16_t max, int16_t ocorrencias, const TValorCampo& valor,
                      const std::string& Descricao, bool ParseTextoXML, const std::string& Atributo) {
  // A negative ocorrencias writes nothing and raises no alert.
  if (ocorrencias < 0) return;
  const std::string id = xmltexto::Aparar(ID);
  const std::string atributo = xmltexto::Aparar(Atributo);
  const std::string nome = Prefixo + xmltexto::Aparar(TAG);
  int nMin = min, nMax = max;

  // Converter may widen nMin and nMax, and every length check below uses the widened limits.
  const TConteudo c = Converter(Tipo, valor, ocorrencias, nMin, nMax, Opcoes);
  if (c.Invalido) wAlerta(id, nome, Descricao, "Conteúdo inválido");

  std::string alerta;
  const int tamanho = static_cast<int>(xmltexto::ComprimentoUtf8(c.Texto));
  // Precedence: "Nenhum valor informado" applies only to required fields, the too-short alert only
  // when nothing was set and some text exists, and the too-long alert replaces either. For
  // example, a required tcStr with max 2 given "SPX" gives "Tamanho maior que o máximo permitido
  // [SPX]".
  if (ocorrencias == 1 && c.Vazio && nMin > 0) alerta = kNenhumValor;
  if (tamanho < nMin && alerta.empty() && tamanho > 0) alerta = "Tamanho menor que o mínimo permitido";
  if (tamanho > nMax) alerta = "Tamanho maior que o máximo permitido";
  if (!alerta.empty() && alerta.find(kNenhumValor) == std::string::npos && !c.Vazio)
    alerta += " [" + valor.ComoTexto() + "]";
  wAlerta(id, nome, Descricao, alerta);

  if (Opcoes.SomenteValidar) return;
  const std::string attr = atributo.empty() ? std::string() : " " + atributo;
  const std::string quebra = Opcoes.IdentarXML ? "\r\n" : "";
  // A required empty value still gets a tag, while an optional empty value writes nothing.
  if (ocorrencias == 1 && c.Vazio) {
    // The indented short form carries no attribute.
    const std::string abre = "<" + nome + (Opcoes.IdentarXML ? "" : attr);
    ArquivoFormatoXML +=
        Identacao() + abre + (Opcoes.TagVaziaNoFormatoResumido ? "/>" : "></" + nome + ">") + quebra;
  } else if (ocorrencias == 1 || !c.Vazio) {
    // ParseTextoXML sends the content through PrepararConteudoXml with the filter options, and
    // false writes the converted text as it is.
    const std::string conteudo =
        ParseTextoXML
            ? PrepararConteudoXml(c.Texto, Opcoes.RetirarEspacos, Opcoes.RetirarAcentos, Opcoes.QuebraLinha)
            : c.Texto;
    ArquivoFormatoXML += Identacao() + "<" + nome + attr + ">" + conteudo + "</" + nome + ">" + quebra;
  }
}

void TGerador::wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
                       const std::string& Alerta) {
  // Ignoring a blank alert lets wCampo call this unconditionally.
  if (xmltexto::Aparar(Alerta).empty()) return;
  std::string linha = Opcoes.FormatoAlerta;
  // TagNivel is read at the moment of the call, so the alert shows the groups open at that time.
  linha = xmltexto::SubstituirTodos(std::move(linha), "%TAGNIVEL%", TagNivel);
  linha = xmltexto::SubstituirTodos(std::move(linha), "%TAG%", TAG);
  linha = xmltexto::SubstituirTodos(std::move(linha), "%ID%", ID);
  linha = xmltexto::SubstituirTodos(std::move(linha), "%MSG%", Alerta);
  linha = xmltexto::SubstituirTodos(std::move(linha), "%DESCRICAO%", xmltexto::Aparar(Descricao));
  ListaDeAlertas.push_back(std::move(linha));
}

void TGerador::Limpar() {
  ArquivoFormatoXML.clear();
  ListaDeAlertas.clear();
}

std::string TGerador::AlertasComoTexto() const {
  std::string out;
  for (const auto& l : ListaDeAlertas) out += l + "\r\n";
  return out;
}

}  // namespace zelt
