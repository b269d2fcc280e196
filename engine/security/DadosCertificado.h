#pragma once
// Attributes of one certificate, as the facade and the store list show them.
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace zelt {

// A1: key in a file or in the user's store; A3: key on a token or smart card.
enum class TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

class TDadosCertificado {
 public:
  std::string NumeroSerie;  // upper-case hex, two digits per byte
  std::string ThumbPrint;   // SHA-1 of the DER, upper-case hex
  std::string CNPJ;         // 14 characters, or empty
  std::string DERBase64;
  TDateTime DataVenc;            // not-after, local time
  TDateTime DataInicioValidade;  // not-before, local time
  TSSLTipoCertificado Tipo = TSSLTipoCertificado::tpcDesconhecido;

  const std::string& SubjectName() const { return FSubjectName; }
  // X.500 text ("C=BR, O=ICP-Brasil, CN=RAZAO:CNPJ"); recomputes RazaoSocial
  // and, from the common name, CNPJ.
  void SetSubjectName(const std::string& AValue);
  const std::string& RazaoSocial() const { return FRazaoSocial; }
  const std::string& IssuerName() const { return FIssuerName; }
  // Recomputes Certificadora.
  void SetIssuerName(const std::string& AValue);
  const std::string& Certificadora() const { return FCertificadora; }

  void Clear();

 private:
  std::string FSubjectName;
  std::string FRazaoSocial;
  std::string FIssuerName;
  std::string FCertificadora;
};

using TListaCertificados = std::vector<TDadosCertificado>;

// Rules that derive attributes from the X.500 texts.
// Text after "CN=" up to the next ":" (or "," or the end).
std::string RazaoSocialDoSubject(const std::string& subject);
// The 14 characters after the first ":" following "CN=", letters and digits
// only, when they are a valid CNPJ or CPF; else empty.
std::string CNPJDoSubject(const std::string& subject);
// Text after "CN=" up to "RFB" (or "," or the end), trimmed.
std::string CertificadoraDoIssuer(const std::string& issuer);

}  // namespace zelt
