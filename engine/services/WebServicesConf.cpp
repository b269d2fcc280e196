/*
 * Keeps the web-service settings, clamps some of them on the way in, and forwards transport and
 * proxy changes to the owner's security facade when one exists. LerParams loads the address-table
 * text from a file, or else from the built-in resource, and TextoParaLinhas splits it into lines.
 * The INI methods put state and timezone under conf::kSecaoDFe, the proxy under "Proxy", and the
 * rest under the owner's section.
 */
#include "services/WebServicesConf.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/Base64.h"
#include "common/ConfUtil.h"
#include "common/Exceptions.h"
#include "common/ISSLForwarding.h"
#include "common/SenhaEmbaralhada.h"
#include "common/UFs.h"
#include "common/Win1252.h"
#include "services/Configuracoes.h"
#include "services/RecursosEmbutidos.h"

namespace zelt {
namespace {

constexpr const char* kSecaoProxy = "Proxy";

// The proxy password is scrambled with ChaveCryptINI, or with the proxy host
// when no INI key is set.
std::string ChaveProxy(const TConfiguracoes& conf, const std::string& host) {
  return conf::Trim(conf.ChaveCryptINI()).empty() ? host : conf.ChaveCryptINI();
}

}  // namespace

std::vector<std::string> TextoParaLinhas(const std::string& bytes) {
  // Text that is not valid UTF-8 goes through Win1252ToUtf8 before the mark check below.
  std::string texto = IsValidUtf8(bytes) ? bytes : Win1252ToUtf8(bytes);
  // Drops a leading UTF-8 byte-order mark so it does not end up in the first key.
  if (texto.starts_with("\xEF\xBB\xBF")) texto.erase(0, 3);
  std::vector<std::string> linhas;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    const size_t fim = texto.find_first_of("\r\n", inicio);
    if (fim == std::string::npos) {
      linhas.push_back(texto.substr(inicio));
      break;
    }
    linhas.push_back(texto.substr(inicio, fim - inicio));
    // CR LF counts as one break, a lone CR or LF as one each; "a\r\n\r\nb" gives "a", "", "b", a
    // trailing break adds no empty last line, and empty text gives no lines.
    inicio = fim + ((texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n') ? 2 : 1);
  }
  return linhas;
}

TWebServicesConf::TWebServicesConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

std::optional<std::string> TWebServicesConf::LerParamsArquivo() const {
  const std::string nome = conf::Trim(fpConfiguracoes.Arquivos().IniServicos());
  // The error_code overload keeps a path that cannot be checked from throwing; such a path is then
  // treated as no file.
  std::error_code ec;
  if (nome.empty() || !std::filesystem::is_regular_file(nome, ec)) return std::nullopt;
  std::ifstream in(nome, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // An empty file counts as absent, so LerParams falls back to the built-in resource.
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::string TWebServicesConf::LerParamsRecurso() const {
  const auto texto = RecursoEmbutido(FNomeRecurso);
  if (!texto) throw EZeltDFeException("Recurso não encontrado: " + FNomeRecurso);
  return std::string(*texto);
}

void TWebServicesConf::LerParams() {
  auto texto = LerParamsArquivo();
  // The resource is read only when no file text was found; FParams is replaced as a whole.
  FParams = TextoParaLinhas(texto ? *texto : LerParamsRecurso());
}

void TWebServicesConf::SetUF(const std::string& AValue) {
  // A code of 0 leaves both FUF and FUFCodigo unchanged, so the two always change together.
  if (const int codigo = UFparaCodigo(AValue); codigo != 0) {
    FUF = AValue;
    FUFCodigo = codigo;
  }
}

// Example: 0 or -3 becomes 5; 3 stays 3.
void TWebServicesConf::SetTentativas(int AValue) { FTentativas = AValue <= 0 ? 5 : AValue; }

void TWebServicesConf::SetIntervaloTentativas(uint32_t AValue) {
  // Example: 500 becomes 1000; 2000 stays 2000.
  FIntervaloTentativas = AValue < 1000 ? 1000 : AValue;
}

void TWebServicesConf::SetTimeOut(int AValue) {
  // An equal value returns early so the facade is not called again; the proxy and SSL type setters
  // below follow the same pattern.
  if (AValue == FTimeOut) return;
  // The facade is null while the owner is still building it; the value is then only stored, and
  // TZeltDFe::Inicializar copies the tree's values into the new facade.
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetTimeOut(AValue);
  FTimeOut = AValue;
}

void TWebServicesConf::SetTimeOutPorThread(bool AValue) {
  if (AValue == FTimeOutPorThread) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetTimeOutPorThread(AValue);
  FTimeOutPorThread = AValue;
}

void TWebServicesConf::SetProxyHost(const std::string& AValue) {
  if (AValue == FProxyHost) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetProxyHost(AValue);
  FProxyHost = AValue;
}

void TWebServicesConf::SetProxyPort(const std::string& AValue) {
  if (AValue == FProxyPort) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetProxyPort(AValue);
  FProxyPort = AValue;
}

void TWebServicesConf::SetProxyUser(const std::string& AValue) {
  if (AValue == FProxyUser) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetProxyUser(AValue);
  FProxyUser = AValue;
}

void TWebServicesConf::SetProxyPass(const std::string& AValue) {
  if (AValue == FProxyPass) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetProxyPass(AValue);
  FProxyPass = AValue;
}

void TWebServicesConf::SetSSLType(TSSLType AValue) {
  if (AValue == FSSLType) return;
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetSSLType(AValue);
  FSSLType = AValue;
}

void TWebServicesConf::Assign(const TWebServicesConf& Source) {
  // Goes through the setters so clamps, the UF check and facade forwarding apply; the last four
  // fields are copied directly.
  SetUF(Source.UF());
  SetAmbiente(Source.Ambiente());
  SetVisualizar(Source.Visualizar());
  SetSalvar(Source.Salvar());
  SetAguardarConsultaRet(Source.AguardarConsultaRet());
  SetTentativas(Source.Tentativas());
  SetIntervaloTentativas(Source.IntervaloTentativas());
  SetAjustaAguardaConsultaRet(Source.AjustaAguardaConsultaRet());
  SetTimeOut(Source.TimeOut());
  SetTimeOutPorThread(Source.TimeOutPorThread());
  SetProxyHost(Source.ProxyHost());
  SetProxyPort(Source.ProxyPort());
  SetProxyUser(Source.ProxyUser());
  SetProxyPass(Source.ProxyPass());
  SetSSLType(Source.SSLType());
  SetQuebradeLinha(Source.QuebradeLinha());
  FNomeRecurso = Source.FNomeRecurso;
  FParams = Source.FParams;
  FTimeZoneConf = Source.FTimeZoneConf;
  FUrlIBGE = Source.FUrlIBGE;
}

void TWebServicesConf::GravarIni(IniFile& AIni) const {
  // UF, timezone and proxy are written whatever the owner's section name; only the remaining
  // values depend on it.
  AIni.WriteString(conf::kSecaoDFe, "UF", FUF);
  conf::GravarEnum(AIni, conf::kSecaoDFe, "TimeZone.Modo", FTimeZoneConf.Modo);
  AIni.WriteString(conf::kSecaoDFe, "TimeZone.Str", FTimeZoneConf.Str);

  AIni.WriteString(kSecaoProxy, "Servidor", FProxyHost);
  AIni.WriteString(kSecaoProxy, "Porta", FProxyPort);
  AIni.WriteString(kSecaoProxy, "Usuario", FProxyUser);
  // The password is scrambled with the ChaveProxy key and then Base64-encoded; LerIni decodes the
  // Base64 and applies EmbaralharTexto with a key computed the same way.
  AIni.WriteString(kSecaoProxy, "Senha",
                   EncodeBase64(EmbaralharTexto(FProxyPass, ChaveProxy(fpConfiguracoes, FProxyHost))));

  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (sessao.empty()) return;
  conf::GravarEnum(AIni, sessao, "Ambiente", FAmbiente);
  AIni.WriteBool(sessao, "SalvarWS", FSalvar);
  AIni.WriteInteger(sessao, "Timeout", FTimeOut);
  AIni.WriteBool(sessao, "TimeoutPorThread", FTimeOutPorThread);
  AIni.WriteBool(sessao, "Visualizar", FVisualizar);
  AIni.WriteBool(sessao, "AjustaAguardaConsultaRet", FAjustaAguardaConsultaRet);
  AIni.WriteInteger(sessao, "AguardarConsultaRet", FAguardarConsultaRet);
  AIni.WriteInteger(sessao, "IntervaloTentativas", FIntervaloTentativas);
  AIni.WriteInteger(sessao, "Tentativas", FTentativas);
  conf::GravarEnum(AIni, sessao, "SSLType", FSSLType);
  AIni.WriteString(sessao, "QuebradeLinha", FQuebradeLinha);
}

void TWebServicesConf::LerIni(const IniFile& AIni) {
  // Each read uses the current value as default, so a missing key leaves the setting as it is.
  SetUF(AIni.ReadString(conf::kSecaoDFe, "UF", FUF));
  FTimeZoneConf.Modo = conf::LerEnum(AIni, conf::kSecaoDFe, "TimeZone.Modo", FTimeZoneConf.Modo);
  FTimeZoneConf.Str = AIni.ReadString(conf::kSecaoDFe, "TimeZone.Str", FTimeZoneConf.Str);

  // The host is read before the password, so ChaveProxy sees the same host GravarIni used when no
  // ChaveCryptINI is set.
  SetProxyHost(AIni.ReadString(kSecaoProxy, "Servidor", FProxyHost));
  SetProxyPort(AIni.ReadString(kSecaoProxy, "Porta", FProxyPort));
  SetProxyUser(AIni.ReadString(kSecaoProxy, "Usuario", FProxyUser));
  if (AIni.ValueExists(kSecaoProxy, "Senha")) {
    // When DecodeBase64 gives no value, the current password stays.
    if (const auto bytes = DecodeBase64(AIni.ReadString(kSecaoProxy, "Senha", "")))
      SetProxyPass(EmbaralharTexto(*bytes, ChaveProxy(fpConfiguracoes, FProxyHost)));
  }

  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (sessao.empty()) return;
  SetAmbiente(conf::LerEnum(AIni, sessao, "Ambiente", FAmbiente));
  SetSalvar(AIni.ReadBool(sessao, "SalvarWS", FSalvar));
  SetTimeOut(AIni.ReadInteger(sessao, "Timeout", FTimeOut));
  SetTimeOutPorThread(AIni.ReadBool(sessao, "TimeoutPorThread", FTimeOutPorThread));
  SetVisualizar(AIni.ReadBool(sessao, "Visualizar", FVisualizar));
  SetAjustaAguardaConsultaRet(AIni.ReadBool(sessao, "AjustaAguardaConsultaRet", FAjustaAguardaConsultaRet));
  const auto lerSemSinal = [&](const char* chave, uint32_t atual) {
    const int64_t v = AIni.ReadInt64(sessao, chave, atual);
    // Example: -1 or 5000000000 keeps the current value; 1500 is taken, and SetIntervaloTentativas
    // then raises anything under 1000 to 1000.
    return (v < 0 || v > UINT32_MAX) ? atual : static_cast<uint32_t>(v);
  };
  SetAguardarConsultaRet(lerSemSinal("AguardarConsultaRet", FAguardarConsultaRet));
  SetIntervaloTentativas(lerSemSinal("IntervaloTentativas", FIntervaloTentativas));
  SetTentativas(AIni.ReadInteger(sessao, "Tentativas", FTentativas));
  SetSSLType(conf::LerEnum(AIni, sessao, "SSLType", FSSLType));
  SetQuebradeLinha(AIni.ReadString(sessao, "QuebradeLinha", FQuebradeLinha));
}

}  // namespace zelt
