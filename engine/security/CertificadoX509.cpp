/*
 * Wraps OpenSSL certificate objects: factory functions build a TCertificadoX509 from PKCS#12, PEM
 * or DER bytes and take ownership of the X509, the EVP_PKEY and the chain certificates, which the
 * destructor and TCadeia free. Free helpers turn a certificate into TDadosCertificado fields: the
 * serial and SHA-1 thumbprint as upper-case hex, subject and issuer as X.500 text with CryptoAPI
 * labels, validity dates in local time, a CNPJ from the alternative names, and the DER as Base64.
 * A loaded object can be written back as PEM or PKCS#12, or handed to an SSL_CTX through a hook
 * that holds its own references. PKCS#12 import and export first load OpenSSL's default and legacy
 * providers, once per process.
 */
#include "security/CertificadoX509.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "common/Base64.h"
#include "common/ConfUtil.h"
#include "common/Exceptions.h"

namespace zelt {

// Owns the chain certificates: each pointer pushed into Certs is freed once when the chain is
// destroyed, so no certificate may be pushed that something else also frees.
struct TCertificadoX509::TCadeia {
  std::vector<X509*> Certs;
  ~TCadeia() {
    for (X509* c : Certs) X509_free(c);
  }
};

namespace {

// Starts each message that DePFX raises.
constexpr const char* kPrefixoPFX = "PFXDataToCertContextWinApi: ";

// Many PFX files made on Windows still use RC2 or RC4, which OpenSSL 3 keeps
// in its legacy provider; load it beside the default one once.
void CarregarProvedores() {
  // call_once makes concurrent first callers wait for a single load. The last argument of try_load
  // keeps the fallback providers, so loading legacy does not switch off the built-in default.
  static std::once_flag feito;
  std::call_once(feito, [] {
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
  });
}

// Copies what has been written to a memory BIO. The bytes are not NUL-terminated, so the length
// from BIO_get_mem_data bounds the copy.
std::string TextoBio(BIO* bio) {
  char* p = nullptr;
  const long n = BIO_get_mem_data(bio, &p);
  return std::string(p, static_cast<size_t>(n));
}

// Formats an OpenSSL error code as eight upper-case hex digits; the mask keeps only the low 32
// bits where unsigned long is 64-bit. For example, 0x1A2B becomes "00001A2B".
std::string Codigo8(unsigned long codigo) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08lX", codigo & 0xFFFFFFFFUL);
  return buf;
}

// The label CryptoAPI's X.500 text gives to each attribute.
std::string Rotulo(const ASN1_OBJECT* obj) {
  switch (OBJ_obj2nid(obj)) {
    case NID_commonName: return "CN";
    case NID_countryName: return "C";
    case NID_organizationName: return "O";
    case NID_organizationalUnitName: return "OU";
    case NID_localityName: return "L";
    case NID_stateOrProvinceName: return "S";
    case NID_streetAddress: return "STREET";
    case NID_pkcs9_emailAddress: return "E";
    case NID_title: return "T";
    case NID_givenName: return "G";
    case NID_surname: return "SN";
    case NID_initials: return "I";
    case NID_serialNumber: return "SERIALNUMBER";
    case NID_domainComponent: return "DC";
    case NID_description: return "Description";
    default: break;
  }
  // Any other attribute is shown as "OID." plus its dotted numeric form, because the flag 1 asks
  // for numbers and never a short name. OIDs whose text is longer than 128 bytes are truncated.
  char oid[128];
  OBJ_obj2txt(oid, sizeof oid, obj, 1);
  return std::string("OID.") + oid;
}

// Values with separators or outer blanks are quoted, inner quotes doubled.
std::string Citar(const std::string& v) {
  // Leading or trailing blanks force quoting, and so does any character from the set below. For
  // example, ACME, LTDA becomes "ACME, LTDA", and a"b becomes "a""b".
  bool citar = !v.empty() && (v.front() == ' ' || v.back() == ' ');
  for (char c : v)
    if (std::string_view(",+=\"\n<>#;").find(c) != std::string_view::npos) citar = true;
  if (!citar) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Converts any ASN.1 string type (BMP, T61, UTF8 and others) to UTF-8; a failed conversion gives
// an empty text rather than the raw bytes.
std::string TextoUtf8(const ASN1_STRING* s) {
  unsigned char* utf8 = nullptr;
  const int n = ASN1_STRING_to_UTF8(&utf8, s);
  if (n < 0) return "";
  std::string out(reinterpret_cast<char*>(utf8), static_cast<size_t>(n));
  OPENSSL_free(utf8);
  return out;
}

// Reads the ASN.1 time as UTC, turns it into an epoch with timegm, then breaks it back down in the
// machine's time zone, so the TDateTime holds local wall-clock fields. A null or unreadable time
// gives a default TDateTime.
TDateTime DataLocal(const ASN1_TIME* t) {
  struct tm utc {};
  if (!t || ASN1_TIME_to_tm(t, &utc) != 1) return TDateTime();
  const time_t instante = timegm(&utc);
  struct tm local {};
  localtime_r(&instante, &local);
  return TDateTime::EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                   local.tm_min, local.tm_sec);
}

// Payload of an other-name value: a string type gives its bytes; an octet
// string that wraps a DER string is unwrapped.
std::string ValorOutroNome(const ASN1_TYPE* v) {
  if (!v) return "";
  switch (v->type) {
    case V_ASN1_OCTET_STRING: {
      const ASN1_STRING* s = v->value.octet_string;
      const unsigned char* p = ASN1_STRING_get0_data(s);
      const long n = ASN1_STRING_length(s);
      const unsigned char* q = p;
      // d2i_ASN1_PRINTABLE accepts the DER of a string type held inside the octets; octets that
      // are not such a DER string are returned as they stand. q is a copy because d2i advances the
      // pointer it is given.
      if (ASN1_STRING* interno = d2i_ASN1_PRINTABLE(nullptr, &q, n)) {
        std::string out(reinterpret_cast<const char*>(ASN1_STRING_get0_data(interno)),
                        static_cast<size_t>(ASN1_STRING_length(interno)));
        ASN1_STRING_free(interno);
        return out;
      }
      return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    }
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_BMPSTRING:
      return TextoUtf8(v->value.asn1_string);
    default:
      return "";
  }
}

}  // namespace

// Looks up each byte by nibble, high four bits then low. For example, the bytes 0x0A 0xF3 give
// "0AF3"; a zero size gives an empty text.
std::string Hexa(const unsigned char* dados, size_t tamanho) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  out.reserve(tamanho * 2);
  for (size_t i = 0; i < tamanho; ++i) {
    out += d[dados[i] >> 4];
    out += d[dados[i] & 0x0F];
  }
  return out;
}

// Takes void so the header needs no X509_NAME type. Entries keep the order stored in the
// certificate. Entries of one multi-valued RDN (same set index) are joined with " + ", and a new
// RDN with ", ". For example, C then O in separate sets gives "C=BR, O=X".
std::string NomeX500(const void* x509Name) {
  const X509_NAME* nome = static_cast<const X509_NAME*>(x509Name);
  std::string out;
  int rdnAnterior = -1;
  for (int i = 0; i < X509_NAME_entry_count(nome); ++i) {
    const X509_NAME_ENTRY* e = X509_NAME_get_entry(nome, i);
    const int rdn = X509_NAME_ENTRY_set(e);
    if (i > 0) out += (rdn == rdnAnterior) ? " + " : ", ";
    rdnAnterior = rdn;
    out += Rotulo(X509_NAME_ENTRY_get_object(e)) + "=" + Citar(TextoUtf8(X509_NAME_ENTRY_get_data(e)));
  }
  return out;
}

std::string CNPJDasAlternativas(const X509* cert) {
  // X509_get_ext_d2i decodes a fresh copy of the alternative names, freed below; a certificate
  // without the extension gives an empty result.
  auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!nomes) return "";
  std::string cnpj, dadosPessoa;
  bool temCnpj = false, temPessoa = false;
  for (int i = 0; i < sk_GENERAL_NAME_num(nomes); ++i) {
    const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
    // Only other-name entries can carry these values. The first entry of each OID wins and later
    // duplicates are ignored.
    if (g->type != GEN_OTHERNAME) continue;
    char oid[64];
    OBJ_obj2txt(oid, sizeof oid, g->d.otherName->type_id, 1);
    const std::string_view id(oid);
    if (id == "2.16.76.1.3.3" && !temCnpj) {
      // The CNPJ value is trimmed and cut to at most 14 characters.
      cnpj = conf::Trim(ValorOutroNome(g->d.otherName->value)).substr(0, 14);
      temCnpj = true;
    } else if (id == "2.16.76.1.3.1" && !temPessoa) {
      dadosPessoa = ValorOutroNome(g->d.otherName->value);
      temPessoa = true;
    }
  }
  GENERAL_NAMES_free(nomes);
  // A present CNPJ OID wins over the fallback, even when its value is empty.
  if (temCnpj) return cnpj;
  // Fallback: up to 11 characters starting at index 8 of the other value. A 30-character value
  // gives indexes 8 to 18; a value of 8 characters or fewer gives nothing.
  if (temPessoa && dadosPessoa.size() > 8) return dadosPessoa.substr(8, 11);
  return "";
}

void LerAtributosX509(const X509* cert, TDadosCertificado& dados) {
  // The record is cleared first, so any field that fails to read keeps its cleared value.
  dados.Clear();
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
  // The serial is the magnitude bytes of the ASN.1 integer in hex; the sign is not shown.
  dados.NumeroSerie = Hexa(ASN1_STRING_get0_data(serial), static_cast<size_t>(ASN1_STRING_length(serial)));

  unsigned char sha1[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // The thumbprint is SHA-1 over the DER encoding; if digesting fails it stays empty.
  if (X509_digest(cert, EVP_sha1(), sha1, &n) == 1) dados.ThumbPrint = Hexa(sha1, n);

  dados.SetSubjectName(NomeX500(X509_get_subject_name(cert)));
  dados.SetIssuerName(NomeX500(X509_get_issuer_name(cert)));
  // The alternative names are read only when CNPJ is still empty after the subject name has been
  // set.
  if (dados.CNPJ.empty()) dados.CNPJ = CNPJDasAlternativas(cert);

  dados.DataVenc = DataLocal(X509_get0_notAfter(cert));
  dados.DataInicioValidade = DataLocal(X509_get0_notBefore(cert));

  // i2d_X509 with a null buffer pointer allocates the buffer, which is returned in der and freed
  // here; a failed encoding leaves DERBase64 empty.
  unsigned char* der = nullptr;
  const int tam = i2d_X509(cert, &der);
  if (tam > 0) {
    dados.DERBase64 = EncodeBase64(std::string_view(reinterpret_cast<char*>(der), static_cast<size_t>(tam)));
    OPENSSL_free(der);
  }
}

// X509_free and EVP_PKEY_free accept null, so a certificate without a key is released without
// checks; FCadeia frees the chain by itself.
TCertificadoX509::~TCertificadoX509() {
  X509_free(FCert);
  EVP_PKEY_free(FChave);
}

// Order of steps: load the providers, parse the DER, check the password against the MAC, then
// unpack the key, the leaf and the extra certificates.
std::unique_ptr<TCertificadoX509> TCertificadoX509::DePFX(const std::string& dados, const std::string& senha) {
  CarregarProvedores();
  // Clears stale errors so that ERR_peek_last_error below reports only this import's failure.
  ERR_clear_error();
  const auto* p = reinterpret_cast<const unsigned char*>(dados.data());
  // Empty input is refused without being parsed.
  PKCS12* p12 = dados.empty() ? nullptr : d2i_PKCS12(nullptr, &p, static_cast<long>(dados.size()));
  if (!p12) throw EZeltDFeException(std::string(kPrefixoPFX) + "DadosPFX informado não são válidos");
  std::unique_ptr<PKCS12, decltype(&PKCS12_free)> guarda(p12, PKCS12_free);

  // An empty password may have been applied as "no password" or as "".
  const char* pass = senha.c_str();
  // The password is tried as given. If that fails and the password is empty, a null password is
  // tried, and on success pass becomes null for the parse. Any other failure raises the
  // wrong-password message.
  if (!PKCS12_verify_mac(p12, pass, static_cast<int>(senha.size()))) {
    if (!senha.empty() || !PKCS12_verify_mac(p12, nullptr, 0))
      throw EZeltDFeException(std::string(kPrefixoPFX) + "Senha informada está errada");
    pass = nullptr;
  }

  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  // PKCS12_parse allocates the key, the leaf and a stack of the other certificates. On failure,
  // the last OpenSSL error code is appended as eight hex digits.
  if (!PKCS12_parse(p12, pass, &chave, &cert, &ca)) {
    throw EZeltDFeException(std::string(kPrefixoPFX) + "Falha em \"PFXImportCertStore\" Erro: " +
                            Codigo8(ERR_peek_last_error()));
  }
  // Ownership moves into r before the key check, so if the check below throws, r's destructor
  // frees the certificate, the key and the chain.
  std::unique_ptr<TCertificadoX509> r(new TCertificadoX509());
  r->FCert = cert;
  r->FChave = chave;
  r->FCadeia = std::make_unique<TCadeia>();
  // The certificates move out of the stack; sk_X509_free then frees only the stack, not its
  // elements.
  for (int i = 0; ca && i < sk_X509_num(ca); ++i) r->FCadeia->Certs.push_back(sk_X509_value(ca, i));
  sk_X509_free(ca);
  // The bundle must hold both a leaf and a key, and the key must match the leaf's public key.
  if (!cert || !chave || X509_check_private_key(cert, chave) != 1)
    throw EZeltDFeException(std::string(kPrefixoPFX) + "Falha ao localizar o Certificado com a Chave Privada.");
  return r;
}

// Reads every certificate block in order: the first becomes the certificate and the rest become
// the chain. A second pass over the same text looks for the first private key anywhere in it, with
// no password passed.
std::unique_ptr<TCertificadoX509> TCertificadoX509::DePEM(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                BIO_free);
  std::unique_ptr<TCertificadoX509> r(new TCertificadoX509());
  r->FCadeia = std::make_unique<TCadeia>();
  // The loop ends at the first failed read, which also leaves an error on OpenSSL's queue; the
  // clear below drops that expected end-of-data error.
  while (X509* c = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    if (!r->FCert)
      r->FCert = c;
    else
      r->FCadeia->Certs.push_back(c);
  }
  ERR_clear_error();
  // A fresh BIO is needed because the first one has already been read to its end.
  std::unique_ptr<BIO, decltype(&BIO_free)> bioChave(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  r->FChave = PEM_read_bio_PrivateKey(bioChave.get(), nullptr, nullptr, nullptr);
  ERR_clear_error();
  // Text without any certificate gives null, even if a key was found.
  if (!r->FCert) return nullptr;
  return r;
}

std::unique_ptr<TCertificadoX509> TCertificadoX509::DeDER(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  // Reads only the first certificate, and trailing bytes are ignored. Invalid DER gives null
  // rather than an exception.
  X509* c = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (!c) return nullptr;
  std::unique_ptr<TCertificadoX509> r(new TCertificadoX509());
  r->FCert = c;
  // An empty chain is still created, because other methods dereference FCadeia without checking
  // it.
  r->FCadeia = std::make_unique<TCadeia>();
  return r;
}

std::string TCertificadoX509::CertificadoPem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_X509(bio.get(), FCert);
  // The leaf comes first, then the chain in its stored order.
  for (X509* c : FCadeia->Certs) PEM_write_bio_X509(bio.get(), c);
  return TextoBio(bio.get());
}

// Takes extra references now, so the hook stays usable after this object is destroyed; the shared
// TReferencias drops them when the last copy of the hook goes.
std::function<bool(void* sslCtx)> TCertificadoX509::ConfiguradorSsl() const {
  struct TReferencias {
    X509* Cert = nullptr;
    EVP_PKEY* Chave = nullptr;
    std::vector<X509*> Cadeia;
    ~TReferencias() {
      X509_free(Cert);
      EVP_PKEY_free(Chave);  // the last reference clears the key's material
      for (X509* c : Cadeia) X509_free(c);
    }
  };
  auto refs = std::make_shared<TReferencias>();
  // A failed up-ref leaves its slot empty, and the hook then reports false.
  if (X509_up_ref(FCert) == 1) refs->Cert = FCert;
  if (FChave && EVP_PKEY_up_ref(FChave) == 1) refs->Chave = FChave;
  for (X509* c : FCadeia->Certs)
    if (X509_up_ref(c) == 1) refs->Cadeia.push_back(c);
  // Returns false when the certificate or key is missing or when any SSL_CTX call fails; steps
  // already applied to the context stay applied.
  return [refs](void* sslCtx) {
    auto* ctx = static_cast<SSL_CTX*>(sslCtx);
    if (!refs->Cert || !refs->Chave) return false;
    if (SSL_CTX_use_certificate(ctx, refs->Cert) != 1 || SSL_CTX_use_PrivateKey(ctx, refs->Chave) != 1)
      return false;
    // SSL_CTX_add1_chain_cert takes its own reference, so the hook keeps its copies.
    for (X509* c : refs->Cadeia)
      if (SSL_CTX_add1_chain_cert(ctx, c) != 1) return false;
    return true;
  };
}

std::string TCertificadoX509::ParaPFX(const std::string& senha) const {
  CarregarProvedores();
  STACK_OF(X509)* ca = sk_X509_new_null();
  // The stack only borrows the chain certificates; sk_X509_free below releases the stack, not
  // them.
  for (X509* c : FCadeia->Certs) sk_X509_push(ca, c);
  // The zero arguments choose the default algorithms, iteration counts and MAC settings, and no
  // friendly name is set.
  PKCS12* p12 = PKCS12_create(senha.c_str(), nullptr, FChave, FCert, ca, 0, 0, 0, 0, 0);
  sk_X509_free(ca);
  if (!p12) throw EZeltDFeException("Falha ao exportar o Certificado. Erro: " + Codigo8(ERR_peek_last_error()));
  unsigned char* der = nullptr;
  const int n = i2d_PKCS12(p12, &der);
  PKCS12_free(p12);
  // A failed encoding gives an empty text.
  std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(n > 0 ? n : 0));
  OPENSSL_free(der);
  return out;
}

// Tipo is left for the caller to fill.
void TCertificadoX509::LerAtributos(TDadosCertificado& dados) const { LerAtributosX509(FCert, dados); }

}  // namespace zelt
