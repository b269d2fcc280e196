/*
 * Builds a health report for a certificate. It loads the certificate through the library's SSL
 * wrapper, or reads a token certificate from the store list without loading it, then records
 * holder, CNPJ, serial, issuer, type and expiry. It compares the CNPJ with the registered issuers
 * and uses OpenSSL to check the chain against the default trust locations plus the given CA
 * folders. An exception anywhere in the reading replaces the whole report with an error message,
 * and TextoSaude and AvisoVencimento turn the report into display text.
 */
#include "SaudeCertificado.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <memory>

#include "common/DateTime.h"
#include "core/QtClock.h"
#include "data/Parametros.h"
#include "data/TListasModel.h"
#include "data/TdmPrinc.h"
#include "security/DFeSSL.h"
#include "text/Rotinas.h"

namespace quarvo {
namespace {

constexpr int kDiasAviso = 30;
// Process-wide switch set by ProcurarTokensDoSistema and read by every later evaluation.
bool gProcurarTokensDoSistema = true;

// Deleter that calls the given OpenSSL free function, so each unique_ptr releases its object on
// every return path.
template <class T, void (*F)(T*)>
struct Liberar {
  void operator()(T* p) const { F(p); }
};
using X509Ptr = std::unique_ptr<X509, Liberar<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Liberar<X509_STORE, X509_STORE_free>>;
using CtxPtr = std::unique_ptr<X509_STORE_CTX, Liberar<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BioPtr = std::unique_ptr<BIO, Liberar<BIO, BIO_free_all>>;
// Frees the stack together with every certificate in it, which is the form PKCS12_parse hands
// back.
void LiberarPilha(STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); }

// Every certificate of a folder's files (PEM, or one DER per file).
void AdicionarPastaCA(X509_STORE* store, const QString& pasta) {
  const QDir dir(pasta);
  // Files that cannot be opened or parsed are skipped. A folder that does not exist lists no files
  // and adds nothing.
  for (const QString& nome : dir.entryList(QDir::Files)) {
    QFile f(dir.filePath(nome));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray dados = f.readAll();
    BioPtr bio(BIO_new_mem_buf(dados.constData(), int(dados.size())));
    bool algum = false;
    // A PEM file may hold several certificates, and each one is added. The store keeps its own
    // reference, so the copy read here is freed at once.
    while (X509* c = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, c);
      X509_free(c);
      algum = true;
    }
    // Only when no PEM certificate was found is the whole file tried as a single DER certificate.
    if (!algum) {
      const auto* p = reinterpret_cast<const unsigned char*>(dados.constData());
      if (X509Ptr c{d2i_X509(nullptr, &p, long(dados.size()))}) X509_STORE_add_cert(store, c.get());
    }
  }
}

// The chain that came with the certificate (PKCS#12 bundle), when the library can give it.
STACK_OF(X509) * Intermediarios(zelt::TDFeSSL& ssl) {
  std::string pfx;
  try {
    // If the library throws here, the function gives up on intermediates instead of failing the
    // evaluation.
    pfx = ssl.CertPFXData();
  } catch (const std::exception&) {  // a key that cannot leave its token: no bundle
    return nullptr;
  }
  if (pfx.empty()) return nullptr;
  const auto* p = reinterpret_cast<const unsigned char*>(pfx.data());
  std::unique_ptr<PKCS12, Liberar<PKCS12, PKCS12_free>> p12(d2i_PKCS12(nullptr, &p, long(pfx.size())));
  if (!p12) return nullptr;
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  // A wrong password or a malformed bundle yields no intermediates rather than an error.
  if (PKCS12_parse(p12.get(), ssl.Senha().c_str(), &chave, &cert, &ca) != 1) return nullptr;
  // Only the extra certificates are kept. The key and the leaf are freed, and ownership of the
  // stack passes to the caller.
  EVP_PKEY_free(chave);
  X509_free(cert);
  return ca;
}

// `ssl`, when given, holds the loaded certificate whose bundle may carry intermediates.
void VerificarCadeia(zelt::TDFeSSL* ssl, const std::string& derBase64, const QStringList& pastasCA,
                     TSaudeCertificado& s) {
  // The leaf is decoded from its base64 DER, so a token certificate, which has no ssl here, is
  // still checked, only without bundle intermediates.
  const QByteArray der = QByteArray::fromBase64(QByteArray::fromStdString(derBase64));
  const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
  X509Ptr cert(d2i_X509(nullptr, &p, long(der.size())));
  if (!cert) {
    s.MotivoCadeia = QStringLiteral("certificado ilegível");
    return;
  }
  StorePtr store(X509_STORE_new());
  // The system's default trust locations are loaded first, and each given folder then adds to
  // them.
  X509_STORE_set_default_paths(store.get());
  for (const QString& pasta : pastasCA) AdicionarPastaCA(store.get(), pasta);
  // Expiry is shown on its own; the chain answers only who vouches for it. An
  // authority placed in the folder counts even when it is not a root.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_NO_CHECK_TIME | X509_V_FLAG_PARTIAL_CHAIN);
  std::unique_ptr<STACK_OF(X509), Liberar<STACK_OF(X509), LiberarPilha>> cadeia(ssl ? Intermediarios(*ssl)
                                                                                    : nullptr);
  CtxPtr ctx(X509_STORE_CTX_new());
  if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), cert.get(), cadeia.get()) != 1) {
    s.MotivoCadeia = QStringLiteral("verificação indisponível");
    return;
  }
  // On failure the reason is OpenSSL's text for the context's error code.
  s.CadeiaConfiavel = X509_verify_cert(ctx.get()) == 1;
  if (!s.CadeiaConfiavel)
    s.MotivoCadeia = QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get())));
}

// Digits and ASCII letters, upper-cased: the CNPJ cleaning shared by every CNPJ path.
QString Documento(const QString& texto) { return SomenteCnpjCpf(texto); }

// Same company: a 14-character CNPJ matches on its 8-character root, a CPF whole.
std::optional<bool> CnpjConfere(const QString& cnpjCert, const QStringList& emitentes) {
  // The result has three states. There is no value when the certificate has no document or no
  // issuer has one, true on the first match, and false otherwise. Two 14-character CNPJs that
  // share their first 8 characters match even when the remaining characters differ, while a CPF
  // must match whole.
  const QString cert = Documento(cnpjCert);
  if (cert.isEmpty()) return std::nullopt;
  bool algum = false;
  for (const QString& e : emitentes) {
    const QString doc = Documento(e);
    if (doc.isEmpty()) continue;
    algum = true;
    if (doc == cert || (doc.size() == 14 && cert.size() == 14 && doc.left(8) == cert.left(8))) return true;
  }
  if (!algum) return std::nullopt;
  return false;
}

QString Data(const QDateTime& dt) { return dt.toString(QStringLiteral("dd/MM/yyyy")); }

QString TextoPrazo(int dias) {
  // For example, 3 gives "vence em 3 dias" and -5 gives "vencido há 5 dias".
  if (dias > 1) return QStringLiteral("vence em %1 dias").arg(dias);
  if (dias == 1) return QStringLiteral("vence amanhã");
  if (dias == 0) return QStringLiteral("vence hoje");
  if (dias == -1) return QStringLiteral("vencido há 1 dia");
  return QStringLiteral("vencido há %1 dias").arg(-dias);
}

}  // namespace

TSaudeCertificado AvaliarCertificado(const TFonteCertificado& fonte, const QStringList& cnpjsEmitentes,
                                     const QStringList& pastasCA) {
  TSaudeCertificado s;
  // An empty source returns the default-built report untouched, with no error text.
  if (fonte.Vazia()) return s;
  try {
    zelt::TDFeSSL ssl;
    ssl.SetSSLCryptLib(zelt::TSSLCryptLib::cryWinCrypt);  // reads PFX files, the user's store and tokens
    ssl.SetUsarModulosP11Kit(gProcurarTokensDoSistema);
    ssl.SetArquivoPFX(fonte.Caminho.toStdString());
    ssl.SetSenha(fonte.Senha.toStdString());
    ssl.SetNumeroSerie(fonte.NumSerie.toStdString());
    // A token's certificate is read from the list: loading it would ask for its PIN.
    std::optional<zelt::TDadosCertificado> doToken;
    // With a serial number set, the store list is read, and only an A3 entry with that same serial
    // is taken from it. Any other case loads the certificate normally.
    if (!ssl.NumeroSerie().empty()) {
      ssl.LerCertificadosStore();
      for (const zelt::TDadosCertificado& d : ssl.ListaCertificados())
        if (d.NumeroSerie == ssl.NumeroSerie() && d.Tipo == zelt::TSSLTipoCertificado::tpcA3) doToken = d;
    }
    if (!doToken) ssl.CarregarCertificado();
    // d refers either to the copy taken from the list or to the data of the loaded certificate.
    const zelt::TDadosCertificado& d = doToken ? *doToken : ssl.DadosCertificado();
    s.Lido = true;
    s.Titular = QString::fromStdString(d.RazaoSocial());
    s.CNPJ = QString::fromStdString(d.CNPJ);
    s.NumeroSerie = QString::fromStdString(d.NumeroSerie);
    s.Certificadora = QString::fromStdString(d.Certificadora());
    s.Tipo = d.Tipo == zelt::TSSLTipoCertificado::tpcA1   ? QStringLiteral("A1")
             : d.Tipo == zelt::TSSLTipoCertificado::tpcA3 ? QStringLiteral("A3")
                                                          : QString();
    s.ValidoAte = QtClock::ToQDateTime(d.DataVenc);
    // Counts whole days from today's date to the expiry date, so a certificate that expires today
    // gives 0 and one past its expiry gives a negative count.
    s.DiasRestantes = int(QtClock::Today().daysTo(s.ValidoAte.date()));
    s.CnpjConfere = CnpjConfere(s.CNPJ, cnpjsEmitentes);
    // A token certificate passes no ssl, so the chain check reads no bundle from it.
    VerificarCadeia(doToken ? nullptr : &ssl, d.DERBase64, pastasCA, s);
  } catch (const std::exception& e) {
    // The report is reset so that fields filled before the failure are not shown beside the error.
    s = TSaudeCertificado{};
    s.Erro = QString::fromUtf8(e.what());
  }
  return s;
}

void ProcurarTokensDoSistema(bool procurar) { gProcurarTokensDoSistema = procurar; }

// Compares the certificate with the CNPJ or CPF of every registered issuer, and adds the
// installation's CA folder to the trust locations.
TSaudeCertificado AvaliarCertificado(const TdmPrinc& dm, const TFonteCertificado& fonte) {
  QStringList cnpjs;
  for (const TEmitente& e : dm.Emitentes().Lista()->Linhas()) cnpjs << e.CnpjCpf;
  return AvaliarCertificado(fonte, cnpjs, {dm.Pastas().CertificadosAC()});
}

TFonteCertificado FonteArmazenada(const TdmPrinc& dm) {
  const TConfigCertificado c = dm.Parametros().Certificado();
  return {c.Caminho, c.Senha, c.NumSerie};
}

QString TextoSaude(const TSaudeCertificado& s) {
  if (!s.Lido) {
    if (s.Erro.isEmpty()) return QStringLiteral("Nenhum certificado configurado.");
    return QStringLiteral("Certificado não pôde ser lido: ") + s.Erro;
  }
  QStringList partes;
  partes << QStringLiteral("Titular: ") +
                (s.Titular.isEmpty() ? QStringLiteral("(não informado)") : s.Titular);
  partes << QStringLiteral("CNPJ: ") + (s.CNPJ.isEmpty() ? QStringLiteral("(não informado)") : s.CNPJ);
  partes << QStringLiteral("Válido até %1 (%2)").arg(Data(s.ValidoAte), TextoPrazo(s.DiasRestantes));
  partes << (s.CadeiaConfiavel ? QStringLiteral("Cadeia confiável")
                               : QStringLiteral("Cadeia não confiável (%1)").arg(s.MotivoCadeia));
  // Each of CnpjConfere's three states gives its own line.
  if (!s.CnpjConfere)
    partes << QStringLiteral("Sem emitente cadastrado para comparar o CNPJ");
  else if (*s.CnpjConfere)
    partes << QStringLiteral("CNPJ confere com emitente cadastrado");
  else
    partes << QStringLiteral("CNPJ não confere com nenhum emitente cadastrado");
  return partes.join(QStringLiteral(" | "));
}

std::optional<QString> AvisoVencimento(const TSaudeCertificado& s) {
  // Warns from 30 days before expiry onward, expired ones included: 31 remaining days gives
  // nothing, and 30 gives a warning.
  if (!s.Lido || s.DiasRestantes > kDiasAviso) return std::nullopt;
  const QString quem = s.Titular.isEmpty() ? QString() : QStringLiteral(" de ") + s.Titular;
  if (s.DiasRestantes < 0)
    return QStringLiteral("ATENÇÃO: o certificado digital%1 venceu em %2.").arg(quem, Data(s.ValidoAte));
  return QStringLiteral("ATENÇÃO: o certificado digital%1 %2 (%3).")
      .arg(quem, TextoPrazo(s.DiasRestantes), Data(s.ValidoAte));
}

// An unknown type gives empty text, as the Tipo field of the report does.
QString TextoTipoCertificado(zelt::TSSLTipoCertificado tipo) {
  switch (tipo) {
    case zelt::TSSLTipoCertificado::tpcA1:
      return QStringLiteral("A1");
    case zelt::TSSLTipoCertificado::tpcA3:
      return QStringLiteral("A3");
    case zelt::TSSLTipoCertificado::tpcDesconhecido:
      break;
  }
  return {};
}

}  // namespace quarvo
