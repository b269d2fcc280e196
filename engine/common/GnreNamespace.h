#pragma once
// The XML namespace of every GNRE document: the target namespace of the
// national GNRE schemas, carried by the lot, the queries and the SOAP names.
namespace zelt {

inline constexpr const char* GnreNamespace = "http://www.gnre.pe.gov.br";

}  // namespace zelt
