/*
 * Keeps the certificate sources (file path, PFX bytes, URL, serial number) and the password for
 * one settings root, and passes each changed value to the owner's security facade before storing
 * it. Each setter compares with the stored value first, so an equal value is neither forwarded nor
 * stored again. Assign and LerIni go through the same setters, so copying or loading forwards too.
 * GravarIni writes the PFX bytes and the password as Base64 under conf::kSecaoDFe, with the
 * password first scrambled using the root's ChaveCryptINI.
 */
#include "services/CertificadosConf.h"

#include <cctype>

#include "common/Base64.h"
#include "common/ConfUtil.h"
#include "common/ISSLForwarding.h"
#include "services/Configuracoes.h"

namespace zelt {

TCertificadosConf::TCertificadosConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

void TCertificadosConf::SetArquivoPFX(const std::string& AValue) {
  if (AValue == FArquivoPFX) return;
  // The facade is told before the field changes; without an owner SSLForwarding is null and only
  // the field is set.
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetArquivoPFX(AValue);
  FArquivoPFX = AValue;
}

void TCertificadosConf::SetDadosPFX(const std::string& AValue) {
  if (AValue == FDadosPFX) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetDadosPFX(AValue);
  FDadosPFX = AValue;
}

void TCertificadosConf::SetURLPFX(const std::string& AValue) {
  if (AValue == FURLPFX) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetURLPFX(AValue);
  FURLPFX = AValue;
}

void TCertificadosConf::SetNumeroSerie(const std::string& AValue) {
  // Spaces are dropped and letters upper-cased before trimming, so " ab 12 cd " becomes "AB12CD".
  // The comparison below uses this form, so setting "ab12" over "AB12" forwards nothing.
  std::string serie;
  for (char c : AValue)
    if (c != ' ') serie += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  serie = conf::Trim(serie);
  if (serie == FNumeroSerie) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetNumeroSerie(serie);
  FNumeroSerie = serie;
}

void TCertificadosConf::SetSenha(const std::string& AValue) {
  // Definir runs on a copy, so FSenha stays as it was when Definir returns false. It is replaced
  // only after the facade has received the plain text.
  TSenhaEmbaralhada nova = FSenha;
  if (!nova.Definir(AValue)) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetSenha(AValue);
  FSenha = nova;
}

void TCertificadosConf::Assign(const TCertificadosConf& Source) {
  SetArquivoPFX(Source.ArquivoPFX());
  SetDadosPFX(Source.DadosPFX());
  SetURLPFX(Source.URLPFX());
  SetNumeroSerie(Source.NumeroSerie());
  SetSenha(Source.Senha());
  SetVerificarValidade(Source.VerificarValidade());
}

void TCertificadosConf::GravarIni(IniFile& AIni) const {
  const std::string& chave = fpConfiguracoes.ChaveCryptINI();
  AIni.WriteString(conf::kSecaoDFe, "URLPFX", FURLPFX);
  AIni.WriteString(conf::kSecaoDFe, "ArquivoPFX", FArquivoPFX);
  AIni.WriteString(conf::kSecaoDFe, "DadosPFX", EncodeBase64(FDadosPFX));
  // EmbaralharTexto with an empty key leaves the password in plain.
  AIni.WriteString(conf::kSecaoDFe, "Senha", EncodeBase64(EmbaralharTexto(Senha(), chave)));
  AIni.WriteString(conf::kSecaoDFe, "NumeroSerie", FNumeroSerie);
  AIni.WriteBool(conf::kSecaoDFe, "VerificarValidade", FVerificarValidade);
}

void TCertificadosConf::LerIni(const IniFile& AIni) {
  // An absent key leaves its field untouched; the plain reads get the same effect by passing the
  // current value as the default.
  const auto lerBase64 = [&](const char* chave) -> std::optional<std::string> {
    if (!AIni.ValueExists(conf::kSecaoDFe, chave)) return std::nullopt;
    return DecodeBase64(AIni.ReadString(conf::kSecaoDFe, chave, ""));
  };
  SetURLPFX(AIni.ReadString(conf::kSecaoDFe, "URLPFX", FURLPFX));
  SetArquivoPFX(AIni.ReadString(conf::kSecaoDFe, "ArquivoPFX", FArquivoPFX));
  if (const auto dados = lerBase64("DadosPFX")) SetDadosPFX(*dados);
  // GravarIni and LerIni both pass the password through EmbaralharTexto with ChaveCryptINI, so
  // reading must use the key that was set when the file was written.
  if (const auto senha = lerBase64("Senha"))
    SetSenha(EmbaralharTexto(*senha, fpConfiguracoes.ChaveCryptINI()));
  SetNumeroSerie(AIni.ReadString(conf::kSecaoDFe, "NumeroSerie", FNumeroSerie));
  SetVerificarValidade(AIni.ReadBool(conf::kSecaoDFe, "VerificarValidade", FVerificarValidade));
}

}  // namespace zelt
