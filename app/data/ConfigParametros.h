#pragma once
// The settings as typed objects, one per parameter group, each read from the
// parameter store as it stands; the defaults are the program's.
#include <QString>
#include <optional>

namespace quarvo {

// The stored certificate (group "Certificado"): a PFX file with its password,
// or the serial number of one in the system's store; empty when not set.
struct TConfigCertificado {
  QString Caminho;
  QString Senha;
  QString NumSerie;
};

// The addresses and keys of the outside services (group "Servicos"); an
// absent or blank row leaves the program's built-in value. A key may be a
// reference to the secrets' vault (ResolverSegredo).
struct TConfigServicos {
  std::optional<QString> UrlAtualizacao;
  std::optional<QString> UrlDareProducao;
  std::optional<QString> UrlDareHomologacao;
  std::optional<QString> ApiKeyDareProducao;
  std::optional<QString> ApiKeyDareHomologacao;
};

// The cryptographic libraries chosen (group "Certificado"), as the engine's
// enumeration numbers; a number outside its list is left to the engine.
struct TConfigBibliotecas {
  int SSLLib = 0;
  int CryptLib = 0;
  int HttpLib = 0;
  int XmlSignLib = 0;
};

// Group "Geral".
struct TConfigGeral {
  bool Salvar = true;
  bool ExibirErroSchema = true;
  bool RetirarAcentos = true;
  QString FormatoAlerta;
  int FormaEmissao = 0;
  int VersaoDF = 0;
  // Every lot is checked against the schemas before it leaves.
  bool ValidarLote = true;
  // The revenue code of the guides, as stored (a leading number is used).
  QString CodReceitaEnvLote = QStringLiteral("100102");
  QString DirArqXml;
};

// Group "WebService". The waiting time, attempt count and interval stay as
// typed by the user: they are converted, and refused, when applied.
struct TConfigWebService {
  QString UF = QStringLiteral("MG");
  // 0 production, anything else homologation.
  int Ambiente = 0;
  bool Visualizar = false;
  bool SalvarSOAP = false;
  bool AjustarAut = false;
  QString Aguardar = QStringLiteral("0");
  QString Tentativas = QStringLiteral("5");
  QString Intervalo = QStringLiteral("0");
  int TimeOut = 5000;
  int SSLType = 0;
  bool Homologacao() const { return Ambiente != 0; }
};

// Group "Proxy"; `Pass` is the stored reference to the secret, not the password.
struct TConfigProxy {
  QString Host;
  QString Porta;
  QString User;
  QString Pass;
};

// Group "Arquivos".
struct TConfigArquivos {
  bool Salvar = false;
  bool PastaMensal = false;
  bool AddLiteral = false;
  bool EmissaoPathGNRE = false;
  bool SepararPorCNPJ = false;
  bool SepararPorModelo = false;
};

// Group "Atualizacao": what the update check offered and what the user declined.
struct TConfigAtualizacao {
  QString VersaoOferecida;
  QString VersaoRecusada;
};

// The check of a lot against the rules the UFs publish (group "RegrasUF").
struct TConfigRegrasUF {
  bool Verificar = true;   // check the composed guides before sending
  int ValidadeHoras = 24;  // a kept copy older than this is fetched again
};

}  // namespace quarvo
