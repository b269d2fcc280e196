#pragma once
// The type of an XML field value, shared by the writer and the reader.
namespace zelt {

enum class TTipoCampo {
  tcStr,        // text, trimmed
  tcInt,        // 32-bit integer, left-padded with '0' to the minimum length
  tcDat,        // YYYY-MM-DD
  tcDatHor,     // YYYY-MM-DDThh:mm:ss
  tcEsp,        // digits only, trimmed
  tcDe2,        // decimal, 2 places
  tcDe3,        // decimal, 3 places
  tcDe4,        // decimal, 4 places
  tcDe5,        // decimal, 5 places
  tcDe6,        // decimal, 6 places
  tcDe7,        // decimal, 7 places
  tcDe8,        // decimal, 8 places
  tcDe10,       // decimal, 10 places
  tcHor,        // hh:mm:ss
  tcDatCFe,     // YYYYMMDD
  tcHorCFe,     // hhmmss
  tcDatVcto,    // DD/MM/YYYY
  tcDatHorCFe,  // YYYYMMDDhhmmss
  tcBoolStr,    // "true" / "false"
  tcStrOrig,    // text, not trimmed
  tcNumStr,     // text, trimmed, left-padded with '0' to the minimum length
  tcInt64,      // 64-bit integer
  tcDe1,        // decimal, 1 place
  tcDatBol,     // DDMMYYYY
};

}  // namespace zelt
