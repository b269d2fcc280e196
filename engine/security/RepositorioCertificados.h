#pragma once
// The user's certificate store: a folder per store name holding one file per
// certificate ("<SERIAL>.p12": the certificate, its chain and its private key
// in an encrypted PKCS#12), readable by its owner only. Each file's password
// is random and kept in the secret vault (CofreSegredos), never beside it.
// slCurrentUser lives in the user's data folder
// ($XDG_DATA_HOME/quarvo/certificados/<StoreName>), slLocalMachine under
// /etc/quarvo/certificados/<StoreName>. An older "<SERIAL>.pem" holding a
// plain key is re-stored encrypted and removed when the store is read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "security/DFeSSL.h"
#include "security/DadosCertificado.h"

namespace zelt {

class TCertificadoX509;

class TRepositorioCertificados {
 public:
  // Fails with "TDFeWinCrypt. Erro ao abrir StoreName: ... Location: n" for
  // a location without a folder store or an unusable name.
  TRepositorioCertificados(const std::string& AStoreName, TSSLStoreLocation ALocation);

  const std::string& Pasta() const { return FPasta; }
  // Attributes of every certificate (Tipo A1 when its key is in the file).
  TListaCertificados Listar() const;
  // The certificate whose serial matches, or null.
  std::unique_ptr<TCertificadoX509> Procurar(const std::string& ANumeroSerie) const;
  // Stores a certificate with its key (replacing one of the same serial); returns the serial.
  std::string Gravar(const TCertificadoX509& ACertificado) const;

  // Tests point every location at a folder of theirs; empty goes back.
  static void DefinirPastaRaiz(std::optional<std::string> APasta);

 private:
  std::vector<std::string> Arquivos() const;
  std::unique_ptr<TCertificadoX509> Abrir(const std::string& arquivo) const;
  std::string IdSenha(const std::string& serie) const;
  std::string FStoreName;
  std::string FPasta;
};

}  // namespace zelt
