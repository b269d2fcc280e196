#pragma once
// A lightweight XML reader that works on the document as text: it cuts out
// elements by their tags (rExtrai) and reads fields and attributes of the
// element last cut (rCampo, rAtributo). Absent tags read as empty or zero;
// only conversions fail.
#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "document/LeitorTexto.h"
#include "document/TipoCampo.h"

namespace zelt {

// The value rCampo returns: text, an integer, a decimal or a date-time.
class TValorLido {
 public:
  using Valor = std::variant<std::string, int64_t, double, TDateTime>;

  TValorLido() = default;
  explicit TValorLido(Valor v) : FValor(std::move(v)) {}
  // A decimal that also keeps its digits ("-1234.56"), so that amounts read
  // exactly across the whole range of Currency.
  static TValorLido Decimal(double v, std::string digitos);

  const Valor& Dados() const { return FValor; }
  bool IsString() const { return std::holds_alternative<std::string>(FValor); }

  // Text as read; numbers are printed in decimal.
  std::string AsString() const;
  // Integers as read; decimals rounded; dates give their day count; text
  // must hold an integer (a conversion error otherwise).
  int64_t AsInteger() const;
  // The same, within 32 bits: a value out of range is no number (a
  // conversion error), never a wrapped one.
  int32_t AsInteger32() const;
  double AsFloat() const;
  // Decimals rounded to four places (exactly, from their digits); a value
  // beyond the currency's range is a conversion error.
  Currency AsCurrency() const;
  // Dates as read; the integer 0 that stands for an absent date gives the
  // zero date-time.
  TDateTime AsDateTime() const;

 private:
  Valor FValor = std::string();
  std::string FDigitos;  // decimals only: the digits as read
};

class TLeitor {
 public:
  static constexpr int kNiveis = 11;  // level 0 (the document) to level 10

  std::string Arquivo;             // the whole document, set by the caller
  std::string Grupo;               // the element last cut out; fields are read from it
  bool FloatIsIntString = false;   // decimals as digit strings with implied places

  // Cuts the item-th element opening with TagInicio and closing with TagFim
  // (empty: TagInicio) out of the text of level nivel - 1; stores it as level
  // nivel and as Grupo. When there is none, returns an empty text, empties
  // Grupo and leaves level nivel as it was. Levels 1 to 10; any other level
  // raises EZeltDFeException.
  std::string rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim = "", int item = 1);

  // Reads element TAG inside Grupo (tag names compared without regard to
  // case) and converts it; the search stops at element TAGparada when given.
  // Raises EZeltDFeException for types that cannot be read and for dates and
  // times with non-numeric or impossible parts.
  TValorLido rCampo(TTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada = "") const;

  // The value of attribute Atributo inside Grupo, preferring an occurrence at
  // or after the first occurrence of Tag; empty when absent.
  std::string rAtributo(const std::string& Atributo, const std::string& Tag = "") const;

  // The text of a level (0: the document as of the last rExtrai; n: the
  // last element cut at level n).
  const std::string& Nivel(int nivel) const;

 private:
  std::array<std::string, kNiveis> FNiveis;
};

// XML unescaping of field text and attribute values: the CDATA markers of the
// first section are removed, or else entities and character references are
// decoded in one pass; the result is trimmed.
std::string DesfazerEscapesXml(std::string_view texto);

}  // namespace zelt
