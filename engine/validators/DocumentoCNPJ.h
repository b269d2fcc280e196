#pragma once
// Cleaning, formatting and access keys of documents whose CNPJ may hold
// letters (the federal rule in force since July 2026: twelve characters of
// [0-9A-Z] and two check digits). Only CPF, CEP, phone and number fields are
// ever cleaned down to digits; a CNPJ keeps its letters everywhere.
#include <string>
#include <string_view>

namespace zelt {

// A CNPJ or CPF without its punctuation: the digits and the ASCII letters of
// the text, in order, letters upper-cased ("12.abc.345/01de-35" -> "12ABC34501DE35").
std::string LimparCNPJ(std::string_view texto);

// "12.ABC.345/01DE-35" for fourteen characters, "123.456.789-09" for eleven
// (digits and upper-case letters only); any other text is returned unchanged.
std::string FormatarCNPJCPF(std::string_view doc);

// Check digit of an access key from its first 43 characters (weights 2 to 9
// from the right, modulo 11; a letter of the issuer's CNPJ counts its code
// minus 48, as in the CNPJ check). -1 when the text does not have that form.
int DigitoChaveAcesso(std::string_view chave43);

// 44 characters: six digits, the issuer's CNPJ (twelve letters or digits and
// two digits), 24 digits, and a last digit equal to DigitoChaveAcesso.
bool ChaveAcessoValida(std::string_view chave);

}  // namespace zelt
