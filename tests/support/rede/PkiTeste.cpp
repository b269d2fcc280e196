/*
 * Builds a throwaway certificate authority and its certificates in memory with OpenSSL, passing
 * certificates and keys between calls as PEM text. Montar does all the building and signing: the
 * constructor calls it once for a self-signed CA, and Emitir parses the CA's PEM again on each
 * call to sign a leaf with the CA key. Pfx turns a result into DER PKCS#12 bytes, which
 * GravarArquivoTeste can write to disk. A failed step checked by Exigir throws std::runtime_error.
 */
#include "PkiTeste.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace quarvo::teste {

namespace {

// Deleter that lets unique_ptr release an OpenSSL object through that object's own free function,
// e.g. PKey calls EVP_PKEY_free.
template <typename T, void (*F)(T*)>
struct Liberar {
  void operator()(T* p) const { F(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Liberar<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Liberar<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Liberar<BIO, BIO_free_all>>;

void Exigir(bool ok, const char* oque) {
  if (!ok) throw std::runtime_error(std::string("PKI de teste: falha em ") + oque);
}

PKey NovaChave() {
  // RSA 2048, as ICP-Brasil issues.
  PKey chave(EVP_RSA_gen(2048));
  Exigir(chave != nullptr, "gerar chave");
  return chave;
}

// The memory BIO keeps owning its buffer, so the bytes are copied into the string before the BIO
// is freed.
std::string Texto(BIO* bio) {
  char* dados = nullptr;
  long n = BIO_get_mem_data(bio, &dados);
  return std::string(dados, static_cast<size_t>(n));
}

std::string PemCert(X509* x) {
  Bio bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), x);
  return Texto(bio.get());
}

std::string PemChave(EVP_PKEY* k) {
  Bio bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), k, nullptr, nullptr, 0, nullptr, nullptr);
  return Texto(bio.get());
}

Cert LerCert(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Cert x(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  Exigir(x != nullptr, "ler certificado");
  return x;
}

PKey LerChave(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  PKey k(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  Exigir(k != nullptr, "ler chave");
  return k;
}

// Builds the extension from OpenSSL configuration text such as "critical,CA:TRUE"; the context
// supplies the issuer and subject certificates. X509_add_ext stores a copy, so the local extension
// is freed afterwards.
void AdicionarExtensao(X509* x, X509* emissor, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, emissor, x, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  Exigir(ext != nullptr, valor);
  X509_add_ext(x, ext, -1);
  X509_EXTENSION_free(ext);
}

std::string SerialHex(X509* x) {
  BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(x), nullptr);
  char* hex = BN_bn2hex(bn);
  std::string s = hex;
  OPENSSL_free(hex);
  BN_free(bn);
  return s;
}

// Builds and signs a certificate; `emissor` null makes it self-signed.
TCertificadoTeste Montar(const TOpcoesCertificado& o, bool ehCa, X509* emissor, EVP_PKEY* chaveEmissor,
                         const std::string& cadeia) {
  PKey chave = NovaChave();
  Cert x(X509_new());
  X509_set_version(x.get(), 2);
  if (o.Serial > 0) {
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), o.Serial);
  } else {
    unsigned char bytes[12];
    RAND_bytes(bytes, sizeof bytes);
    // Clearing the top bit keeps the DER integer positive, and setting 0x10 makes the first byte
    // non-zero, so the random serial always spans all 12 bytes.
    bytes[0] &= 0x7F;
    bytes[0] |= 0x10;
    BIGNUM* bn = BN_bin2bn(bytes, sizeof bytes, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
    BN_free(bn);
  }
  // Days become seconds: with DiasAntes 1 and DiasValidade 365 the window runs from 86400 seconds
  // before now to 31536000 seconds after.
  X509_gmtime_adj(X509_getm_notBefore(x.get()), -o.DiasAntes * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(x.get()), o.DiasValidade * 86400L);
  X509_set_pubkey(x.get(), chave.get());

  X509_NAME* nome = X509_get_subject_name(x.get());
  X509_NAME_add_entry_by_txt(nome, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(o.Organizacao.c_str()), -1, -1, 0);
  X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(o.CommonName.c_str()), -1, -1, 0);
  X509* quemAssina = emissor ? emissor : x.get();
  X509_set_issuer_name(x.get(), X509_get_subject_name(quemAssina));

  if (ehCa) {
    AdicionarExtensao(x.get(), quemAssina, NID_basic_constraints, "critical,CA:TRUE");
    AdicionarExtensao(x.get(), quemAssina, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AdicionarExtensao(x.get(), quemAssina, NID_basic_constraints, "CA:FALSE");
    AdicionarExtensao(x.get(), quemAssina, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AdicionarExtensao(x.get(), quemAssina, NID_ext_key_usage, o.Cliente ? "clientAuth" : "serverAuth");
    std::string san;
    auto juntar = [&san](const std::string& item) { san += (san.empty() ? "" : ",") + item; };
    for (const auto& d : o.NomesDns) juntar("DNS:" + d);
    for (const auto& ip : o.Ips) juntar("IP:" + ip);
    if (!o.Cnpj.empty()) juntar("otherName:2.16.76.1.3.3;OCTETSTRING:" + o.Cnpj);
    if (!o.ResponsavelCpf.empty()) juntar("otherName:2.16.76.1.3.4;OCTETSTRING:" + o.ResponsavelCpf);
    if (!san.empty()) AdicionarExtensao(x.get(), quemAssina, NID_subject_alt_name, san.c_str());
  }
  // Signing comes after every extension is in, because the signature covers them; the issuer's key
  // is used when given, else the certificate's own key, which makes it self-signed.
  Exigir(X509_sign(x.get(), chaveEmissor ? chaveEmissor : chave.get(), EVP_sha256()) > 0, "assinar");

  TCertificadoTeste r;
  r.CertPem = PemCert(x.get());
  r.ChavePem = PemChave(chave.get());
  // The chain is this certificate followed by the issuer's PEM; for the CA itself it is the
  // certificate alone.
  r.CadeiaPem = r.CertPem + cadeia;
  r.SerialHex = SerialHex(x.get());
  return r;
}

}  // namespace

TPkiTeste::TPkiTeste(const std::string& nomeCa) {
  TOpcoesCertificado o;
  o.CommonName = nomeCa;
  o.DiasValidade = 3650;
  FCa = Montar(o, true, nullptr, nullptr, "");
}

TCertificadoTeste TPkiTeste::Emitir(const TOpcoesCertificado& opcoes) const {
  Cert ca = LerCert(FCa.CertPem);
  PKey chaveCa = LerChave(FCa.ChavePem);
  return Montar(opcoes, false, ca.get(), chaveCa.get(), FCa.CertPem);
}

TCertificadoTeste TPkiTeste::EmitirServidor() const {
  TOpcoesCertificado o;
  o.CommonName = "127.0.0.1";
  o.Organizacao = "Servidor de Teste";
  o.NomesDns = {"localhost"};
  o.Ips = {"127.0.0.1"};
  o.Cliente = false;
  return Emitir(o);
}

TCertificadoTeste TPkiTeste::EmitirCliente(const std::string& razaoSocial, const std::string& cnpj,
                                           long diasValidade) const {
  TOpcoesCertificado o;
  o.CommonName = razaoSocial + ":" + cnpj;
  o.Cnpj = cnpj;
  o.DiasValidade = diasValidade;
  // An expired certificate still needs not-before earlier than not-after: with diasValidade -30
  // the window runs from 400 to 30 days ago.
  if (diasValidade < 0) o.DiasAntes = 400;
  return Emitir(o);
}

std::string TPkiTeste::Pfx(const TCertificadoTeste& cert, const std::string& senha,
                           const std::string& nomeAmigavel) {
  Cert x = LerCert(cert.CertPem);
  PKey k = LerChave(cert.ChavePem);
  STACK_OF(X509)* cadeia = sk_X509_new_null();
  // Every certificate of the chain after the first goes in as a CA.
  Bio bio(BIO_new_mem_buf(cert.CadeiaPem.data(), static_cast<int>(cert.CadeiaPem.size())));
  bool primeiro = true;
  // The first certificate read from the chain is the certificate itself, already passed
  // separately, so it is freed and only the rest go into the stack.
  while (X509* c = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    if (primeiro) {
      X509_free(c);
      primeiro = false;
    } else {
      sk_X509_push(cadeia, c);
    }
  }
  // The zeros select PKCS12_create's default algorithms, iteration counts and key type; an empty
  // friendly name leaves the bundle without one.
  PKCS12* p12 = PKCS12_create(senha.c_str(), nomeAmigavel.empty() ? nullptr : nomeAmigavel.c_str(),
                              k.get(), x.get(), cadeia, 0, 0, 0, 0, 0);
  sk_X509_pop_free(cadeia, X509_free);
  Exigir(p12 != nullptr, "criar PKCS#12");
  unsigned char* der = nullptr;
  // Given a null output pointer, i2d allocates the DER buffer, which is copied into the string and
  // then released with OPENSSL_free.
  int n = i2d_PKCS12(p12, &der);
  PKCS12_free(p12);
  Exigir(n > 0, "codificar PKCS#12");
  std::string r(reinterpret_cast<char*>(der), static_cast<size_t>(n));
  OPENSSL_free(der);
  return r;
}

void GravarArquivoTeste(const std::string& caminho, const std::string& conteudo) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(caminho.c_str(), "wb"), &std::fclose);
  if (!f || std::fwrite(conteudo.data(), 1, conteudo.size(), f.get()) != conteudo.size())
    throw std::runtime_error("não foi possível gravar " + caminho);
}

}  // namespace quarvo::teste
