#pragma once
// Text helpers of the web-service layer: the UTF-8 declaration rules, the
// signature test, version numbers as text, and cutting one element out of a
// SOAP reply.
#include <string>
#include <string_view>

namespace zelt::dfe {

// <?xml version="1.0" encoding="UTF-8"?>
inline constexpr std::string_view kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// ASCII letters compared without regard to case.
bool IgualSemCaixa(std::string_view a, std::string_view b);
std::string Maiusculas(std::string_view s);

// The first 50 characters, lower-cased, hold "encoding" and after it "utf-8".
bool DeclaraUtf8(std::string_view xml);
// Holds a signature element ("<signature", any case, any prefix).
bool ContemAssinatura(std::string_view xml);
// Text ready to be sent or saved as UTF-8: unchanged when it already declares
// UTF-8, otherwise the declaration followed by the text. Engine text is UTF-8;
// bytes that are not are taken as Windows-1252 and converted.
std::string ConverterParaUtf8(std::string_view xml);

// Two decimals with "." ("2.00"); empty for 0 or less.
std::string VersaoParaTexto(double versao);
// A decimal number with "." ("2.00", "2"); 0 when the text is not one.
double TextoParaVersao(std::string_view texto);

// The content of the element `nome` in `texto`: from after its start tag to
// just before the first "</nome>". With ignorarCaixa the names compare in
// upper case; with permitirPrefixo a name carrying a namespace prefix
// ("ns2:nome") is found too. Empty when there is no such element.
std::string ExtrairElemento(const std::string& texto, const std::string& nome, bool ignorarCaixa = true,
                            bool permitirPrefixo = true);

}  // namespace zelt::dfe
