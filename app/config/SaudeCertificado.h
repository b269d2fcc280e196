#pragma once
// The chosen certificate's health at a glance: who holds it, until when it
// is valid, whether an authority the program trusts vouches for it and
// whether it belongs to one of the registered issuers.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "security/DadosCertificado.h"

namespace quarvo {

class TdmPrinc;

// Where the certificate comes from, as stored: the serial, when given, wins.
struct TFonteCertificado {
  QString Caminho;
  QString Senha;
  QString NumSerie;
  bool Vazia() const { return Caminho.trimmed().isEmpty() && NumSerie.trimmed().isEmpty(); }
};

struct TSaudeCertificado {
  bool Lido = false;  // loaded and its attributes read
  QString Erro;       // why it could not be read (empty when nothing is configured)
  QString Titular, CNPJ, NumeroSerie, Certificadora, Tipo;  // Tipo: "A1", "A3" or empty
  QDateTime ValidoAte;
  int DiasRestantes = 0;  // calendar days from today to the expiry day; negative once expired
  bool CadeiaConfiavel = false;
  QString MotivoCadeia;  // the verifier's reason when the chain is not trusted
  // Whether the CNPJ (company root) is one of the registered issuers'; empty
  // when no issuer is registered or the certificate carries no CNPJ.
  std::optional<bool> CnpjConfere;
};

// Loads the certificate apart from the engine (the engine's own stays as it
// is) and checks its chain against the system's authorities and the files of
// `pastasCA`. Never throws: a certificate that cannot be read says why.
TSaudeCertificado AvaliarCertificado(const TFonteCertificado& fonte, const QStringList& cnpjsEmitentes,
                                     const QStringList& pastasCA);
// The same, against the registered issuers and the authorities in
// "certificados/AC" beside the program.
TSaudeCertificado AvaliarCertificado(const TdmPrinc& dm, const TFonteCertificado& fonte);
// The certificate the stored settings name.
TFonteCertificado FonteArmazenada(const TdmPrinc& dm);
// Whether the tokens p11-kit registers are searched for a serial (default
// yes); tests turn it off so that they never look at the machine's tokens.
void ProcurarTokensDoSistema(bool procurar);
// The one-line summary the certificate tab shows.
QString TextoSaude(const TSaudeCertificado& saude);
// The log line of a certificate that expires within 30 days (or has expired); empty otherwise.
std::optional<QString> AvisoVencimento(const TSaudeCertificado& saude);
// "A1" or "A3" as the certificate lists show it; empty when unknown.
QString TextoTipoCertificado(zelt::TSSLTipoCertificado tipo);

}  // namespace quarvo
