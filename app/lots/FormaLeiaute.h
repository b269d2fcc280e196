#pragma once
// The form a stored value takes when it is copied into a guide: the GNRE
// layout wants digits only in CEP, phone, CPF and number fields and limits
// every text's length. Stored notes and issuers are never changed; only the
// copies are.
#include <QString>

namespace quarvo::leiaute {

inline constexpr int kTamanhoNome = 60;      // names and the issuer's address
inline constexpr int kTamanhoCampoExtra = 100;
inline constexpr int kTamanhoTelefone = 11;

// Trimmed, then cut to `maximo` characters, with no blank left at the end.
QString Texto(const QString& valor, int maximo);
// Only the digits.
QString Digitos(const QString& valor);
// The digits; a longer number loses its trunk prefix 0 and country code 55
// in front, and then keeps its last 11 digits.
QString Telefone(const QString& valor);
// A CPF or CNPJ without its punctuation: digits and (upper-case) letters,
// since a CNPJ may hold letters.
QString Documento(const QString& valor);

}  // namespace quarvo::leiaute
