#pragma once
// Enumerations of the engine settings. Declaration order is the ordinal that
// the INI file and the application's parameter table store.
#include <string>

#include "common/GNRETipos.h"  // TTipoAmbiente, TVersaoGNRE

namespace zelt {

enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
enum class TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum class TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum class TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };
enum class TTipoEmissao {
  teNormal,
  teContingencia,
  teSCAN,
  teDPEC,
  teFSDA,
  teSVCAN,
  teSVCRS,
  teSVCSP,
  teOffLine
};
enum class TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

// The library choices that work on every platform. The others (Capicom,
// XmlSec, MsXml with Capicom) keep their ordinals so stored values still
// read; ComoFunciona turns such a value into the working default.
constexpr bool Funciona(TSSLLib v) { return v != TSSLLib::libCapicom && v != TSSLLib::libCapicomSoap; }
constexpr bool Funciona(TSSLCryptLib v) { return v != TSSLCryptLib::cryCapicom; }
constexpr bool Funciona(TSSLHttpLib) { return true; }
constexpr bool Funciona(TSSLXmlSignLib v) {
  return v != TSSLXmlSignLib::xsXmlSec && v != TSSLXmlSignLib::xsMsXmlCapicom;
}
constexpr TSSLLib ComoFunciona(TSSLLib v) { return Funciona(v) ? v : TSSLLib::libWinCrypt; }
constexpr TSSLCryptLib ComoFunciona(TSSLCryptLib v) { return Funciona(v) ? v : TSSLCryptLib::cryWinCrypt; }
constexpr TSSLHttpLib ComoFunciona(TSSLHttpLib v) { return v; }
constexpr TSSLXmlSignLib ComoFunciona(TSSLXmlSignLib v) {
  return Funciona(v) ? v : TSSLXmlSignLib::xsLibXml2;
}

// Highest ordinal of each enumeration, for checking stored numbers.
template <typename E>
constexpr int UltimoOrdinal();
template <>
constexpr int UltimoOrdinal<TSSLLib>() {
  return static_cast<int>(TSSLLib::libCustom);
}
template <>
constexpr int UltimoOrdinal<TSSLCryptLib>() {
  return static_cast<int>(TSSLCryptLib::cryWinCrypt);
}
template <>
constexpr int UltimoOrdinal<TSSLHttpLib>() {
  return static_cast<int>(TSSLHttpLib::httpIndy);
}
template <>
constexpr int UltimoOrdinal<TSSLXmlSignLib>() {
  return static_cast<int>(TSSLXmlSignLib::xsLibXml2);
}
template <>
constexpr int UltimoOrdinal<TSSLType>() {
  return static_cast<int>(TSSLType::LT_SSHv2);
}
template <>
constexpr int UltimoOrdinal<TTipoEmissao>() {
  return static_cast<int>(TTipoEmissao::teOffLine);
}
template <>
constexpr int UltimoOrdinal<TTipoAmbiente>() {
  return static_cast<int>(TTipoAmbiente::taHomologacao);
}
template <>
constexpr int UltimoOrdinal<TVersaoGNRE>() {
  return static_cast<int>(TVersaoGNRE::ve200);
}

// How the time zone written into documents is chosen: the system's own, or
// the text of `Str` ("-03:00").
enum class TTimeZoneModo { tzSistema, tzManual };
template <>
constexpr int UltimoOrdinal<TTimeZoneModo>() {
  return static_cast<int>(TTimeZoneModo::tzManual);
}

struct TTimeZoneConf {
  TTimeZoneModo Modo = TTimeZoneModo::tzSistema;
  std::string Str;
  bool operator==(const TTimeZoneConf&) const = default;
};

}  // namespace zelt
