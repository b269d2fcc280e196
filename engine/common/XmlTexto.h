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

// Encoding (Decodificar false): & < > " ' become entities. Decoding: the named
// entities of the writer's table become characters; input octets are read as
// UTF-8 when IsUTF8 and well-formed, as Windows-1252 otherwise.
std::string ConverterEntidadesXml(const std::string& texto, bool Decodificar = false, bool IsUTF8 = true);

// CR LF and lone CR become LF; LF becomes QuebraLinha (deleted when empty,
// kept when QuebraLinha is LF). Blank text is returned unchanged.
std::string AjustarQuebrasDeLinha(const std::string& texto, const std::string& QuebraLinha);

namespace xmltexto {
// Trims every byte <= ' ' at both ends.
std::string Aparar(std::string_view texto);
// Characters (code points) of UTF-8 text; malformed bytes count one each.
std::size_t ComprimentoUtf8(std::string_view texto);
// Replaces every occurrence of `de` by `para`, left to right, without rescanning.
std::string SubstituirTodos(std::string texto, std::string_view de, std::string_view para);
}  // namespace xmltexto

}  // namespace zelt
