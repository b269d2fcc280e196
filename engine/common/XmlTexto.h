#pragma once
// Text routines of the XML writer: content filter, accent removal, entity
// conversion and line-break normalisation. Text is UTF-8; the filters work
// on the Windows-1252 set (characters outside it become '?').
#include <cstddef>
#include <string>
#include <string_view>

namespace zelt {

// Filters element content: accents and non-printables out (RetirarAcentos),
// Windows-1252 reduction and entity escaping, runs of spaces collapsed
// (RetirarEspacos), line breaks replaced by QuebraLinha, trimmed.
std::string PrepararConteudoXml(const std::string& texto, bool RetirarEspacos = true,
                                bool RetirarAcentos = true, const std::string& QuebraLinha = "");

// Accented letters to their base letter; every other byte outside 32..126
// (except BS, LF, CR) becomes a space. The result is plain ASCII.
std::string RemoverAcentuacao(const std::string& texto);

// Encoding (Decodificar false): & < > " ' become entities. Decoding: input
// octets are read as UTF-8 when IsUTF8 and well-formed, as Windows-1252
// otherwise, then DecodificarEntidadesXml.
std::string ConverterEntidadesXml(const std::string& texto, bool Decodificar = false, bool IsUTF8 = true);

// The one XML entity decoder of the engine, in a single pass ("&amp;lt;"
// gives "&lt;"): the XML entities, the HTML names of accented letters and
// character references ("&#233;", "&#xE9;"; code points up to 0xFF are
// Windows-1252 characters, as the services escape accents that way). Text
// that is no complete known entity is kept as it is. UTF-8 in and out.
std::string DecodificarEntidadesXml(std::string_view texto);

// CR LF and lone CR become LF; LF becomes QuebraLinha (deleted when empty,
// kept when QuebraLinha is LF). Blank text is returned unchanged.
std::string AjustarQuebrasDeLinha(const std::string& texto, const std::string& QuebraLinha);

namespace xmltexto {
// Aparar (common/Aparar.h).
std::string Aparar(std::string_view texto);
// Characters (code points) of UTF-8 text; malformed bytes count one each.
std::size_t ComprimentoUtf8(std::string_view texto);
// Replaces every occurrence of `de` by `para`, left to right, without rescanning.
std::string SubstituirTodos(std::string texto, std::string_view de, std::string_view para);
}  // namespace xmltexto

}  // namespace zelt
