#pragma once
// A test PKI made at run time with OpenSSL: a CA, certificates it signs, and
// PKCS#12 bundles — so no key or certificate ever lives in the repository.
// Client certificates follow ICP-Brasil: the subject CN is "RAZAO:CNPJ" and
// the subject alternative name carries the CNPJ under 2.16.76.1.3.3.
#include <string>
#include <vector>

namespace quarvo::teste {

struct TCertificadoTeste {
  std::string CertPem;  // the certificate alone
  std::string ChavePem;  // its private key (unencrypted PKCS#8)
  std::string CadeiaPem;  // certificate followed by the CA's
  std::string SerialHex;  // upper-case hex, as the store shows it
};

struct TOpcoesCertificado {
  std::string CommonName = "EMPRESA TESTE LTDA:11222333000181";
  std::string Organizacao = "ICP-Brasil";
  std::string Cnpj;  // goes into the 2.16.76.1.3.3 alternative name when set
  std::string ResponsavelCpf;  // the 2.16.76.1.3.4 alternative name (birth date, CPF...), when set
  std::vector<std::string> NomesDns;  // DNS alternative names (server certificates)
  std::vector<std::string> Ips;  // IP alternative names (server certificates)
  long DiasAntes = 1;  // not-before = now - DiasAntes days
  long DiasValidade = 365;  // not-after = now + DiasValidade days (negative: already expired)
  long Serial = 0;  // 0 = a random serial
  bool Cliente = true;  // extendedKeyUsage clientAuth (else serverAuth)
};

class TPkiTeste {
 public:
  explicit TPkiTeste(const std::string& nomeCa = "AC Teste Quarvo");
  const std::string& CaPem() const { return FCa.CertPem; }
  const TCertificadoTeste& Ca() const { return FCa; }

  TCertificadoTeste Emitir(const TOpcoesCertificado& opcoes) const;
  // A server certificate for 127.0.0.1 and localhost.
  TCertificadoTeste EmitirServidor() const;
  // A client certificate for a company, ICP-Brasil style.
  TCertificadoTeste EmitirCliente(const std::string& razaoSocial, const std::string& cnpj,
                                  long diasValidade = 365) const;

  // PKCS#12 (DER) with key, certificate and CA chain, protected by `senha`.
  static std::string Pfx(const TCertificadoTeste& cert, const std::string& senha,
                         const std::string& nomeAmigavel = "");

 private:
  TCertificadoTeste FCa;
};

// Writes `conteudo` to `caminho` (binary); throws on failure.
void GravarArquivoTeste(const std::string& caminho, const std::string& conteudo);

}  // namespace quarvo::teste
