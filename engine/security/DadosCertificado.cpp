#include "security/DadosCertificado.h"

#include "common/ConfUtil.h"
#include "validators/DocumentoCNPJ.h"
#include "validators/ZeltValidador.h"

namespace zelt {

namespace {

// Start of the common name's value, or npos.
size_t InicioCN(const std::string& nome) {
  const size_t p = nome.find("CN=");
  return p == std::string::npos ? p : p + 3;
}

// Text from `inicio` up to the first of `fins`, or the end.
std::string Ate(const std::string& s, size_t inicio, std::initializer_list<const char*> fins) {
  size_t fim = s.size();
  for (const char* f : fins) fim = std::min(fim, s.find(f, inicio));
  return s.substr(inicio, fim - inicio);
}

}  // namespace

std::string RazaoSocialDoSubject(const std::string& subject) {
  const size_t cn = InicioCN(subject);
  if (cn == std::string::npos) return "";
  return Ate(subject, cn, {":", ","});
}

std::string CNPJDoSubject(const std::string& subject) {
  const size_t cn = InicioCN(subject);
  if (cn == std::string::npos) return "";
  const size_t doisPontos = subject.find(':', cn);
  if (doisPontos == std::string::npos) return "";
  // A CNPJ may carry letters (upper-cased here); a CPF is digits only.
  const std::string doc = LimparCNPJ(subject.substr(doisPontos + 1, 14));
  if (ConferirCNPJ(doc).empty()) return doc;
  if (doc.size() == 11 && ConferirCPF(doc).empty()) return doc;
  return "";
}

std::string CertificadoraDoIssuer(const std::string& issuer) {
  const size_t cn = InicioCN(issuer);
  if (cn == std::string::npos) return "";
  return conf::Trim(Ate(issuer, cn, {"RFB", ","}));
}

void TDadosCertificado::SetSubjectName(const std::string& AValue) {
  FSubjectName = AValue;
  FRazaoSocial = RazaoSocialDoSubject(AValue);
  CNPJ = CNPJDoSubject(AValue);
}

void TDadosCertificado::SetIssuerName(const std::string& AValue) {
  FIssuerName = AValue;
  FCertificadora = CertificadoraDoIssuer(AValue);
}

void TDadosCertificado::Clear() { *this = TDadosCertificado(); }

}  // namespace zelt
