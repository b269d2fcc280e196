#include "ConfigurarComponente.h"

#include <QDir>
#include <QSet>

#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "segredos/Segredos.h"
#include "services/Configuracoes.h"

namespace quarvo {
namespace {

const QString kCertificado = QStringLiteral("Certificado");
const QString kGeral = QStringLiteral("Geral");
const QString kWebService = QStringLiteral("WebService");
const QString kProxy = QStringLiteral("Proxy");
const QString kArquivos = QStringLiteral("Arquivos");

std::string Std(const QString& s) { return s.toStdString(); }

// Applies a stored enumeration number only when it names a value of the list.
template <typename E, typename Setter>
void AplicarEnum(const TdmPrinc& dm, const QString& grupo, const QString& param, Setter set) {
  const int n = dm.getParamInt(grupo, param, 0);
  if (n >= 0 && n <= zelt::UltimoOrdinal<E>()) set(static_cast<E>(n));
}

// A stored library choice: a removed one applies as the working default and
// is reported once per run and parameter.
template <typename E, typename Setter>
void AplicarBiblioteca(const TdmPrinc& dm, const QString& param,
                       const std::function<void(const std::string&)>& log, Setter set) {
  AplicarEnum<E>(dm, kCertificado, param, [&](E v) {
    const E usado = zelt::ComoFunciona(v);
    static QSet<QString> avisados;
    if (usado != v && log && !avisados.contains(param)) {
      avisados.insert(param);
      log(QStringLiteral("Configuração %1=%2: biblioteca removida; usando %3.")
              .arg(param)
              .arg(static_cast<int>(v))
              .arg(static_cast<int>(usado))
              .toStdString());
    }
    set(usado);
  });
}

int Inteiro(const QString& texto) {
  bool ok = false;
  const int n = texto.trimmed().toInt(&ok);
  if (!ok) throw EConversaoParametro(QStringLiteral("\"%1\" não é um número inteiro válido.").arg(texto).toStdString());
  return n;
}

// Seconds, or milliseconds when the stored number is 1000 or more.
uint32_t Milissegundos(int n) { return static_cast<uint32_t>(n >= 1000 ? n : n * 1000); }

}  // namespace

void ConfigurarComponente(const TdmPrinc& dm, zelt::TConfiguracoesGNRE& conf, const TAcoesSSL& ssl,
                          const std::function<void(const std::string&)>& log) {
  auto& cert = conf.Certificados();
  const TConfigCertificado certificado = dm.Parametros().Certificado();
  cert.SetArquivoPFX(Std(certificado.Caminho));
  cert.SetSenha(Std(certificado.Senha));
  cert.SetNumeroSerie(Std(certificado.NumSerie));
  if (ssl.DescarregarCertificado) ssl.DescarregarCertificado();

  auto& geral = conf.Geral();
  AplicarBiblioteca<zelt::TSSLLib>(dm, QStringLiteral("SSLLib"), log, [&](auto v) { geral.SetSSLLib(v); });
  AplicarBiblioteca<zelt::TSSLCryptLib>(dm, QStringLiteral("CryptLib"), log,
                                        [&](auto v) { geral.SetSSLCryptLib(v); });
  AplicarBiblioteca<zelt::TSSLHttpLib>(dm, QStringLiteral("HttpLib"), log,
                                       [&](auto v) { geral.SetSSLHttpLib(v); });
  AplicarBiblioteca<zelt::TSSLXmlSignLib>(dm, QStringLiteral("XmlSignLib"), log,
                                          [&](auto v) { geral.SetSSLXmlSignLib(v); });
  geral.SetSalvar(dm.getParamBool(kGeral, QStringLiteral("Salvar"), true));
  geral.SetExibirErroSchema(dm.getParamBool(kGeral, QStringLiteral("ExibirErroSchema"), true));
  geral.SetRetirarAcentos(dm.getParamBool(kGeral, QStringLiteral("RetirarAcentos"), true));
  geral.SetFormatoAlerta(Std(dm.getParam(kGeral, QStringLiteral("FormatoAlerta"),
                                         QString::fromUtf8(zelt::TGeralConf::kFormatoAlertaPadrao))));
  AplicarEnum<zelt::TTipoEmissao>(dm, kGeral, QStringLiteral("FormaEmissao"),
                                  [&](auto v) { geral.SetFormaEmissao(v); });
  AplicarEnum<zelt::TVersaoGNRE>(dm, kGeral, QStringLiteral("VersaoDF"), [&](auto v) { geral.SetVersaoDF(v); });

  auto& ws = conf.WebServices();
  ws.SetUF(Std(dm.getParam(kWebService, QStringLiteral("UF"), QStringLiteral("MG"))));
  ws.SetAmbiente(dm.getParamInt(kWebService, QStringLiteral("Ambiente"), 0) == 0 ? zelt::TTipoAmbiente::taProducao
                                                                                 : zelt::TTipoAmbiente::taHomologacao);
  ws.SetVisualizar(dm.getParamBool(kWebService, QStringLiteral("Visualizar"), false));
  ws.SetSalvar(dm.getParamBool(kWebService, QStringLiteral("SalvarSOAP"), false));
  ws.SetAjustaAguardaConsultaRet(dm.getParamBool(kWebService, QStringLiteral("AjustarAut"), false));

  const QString aguardar = dm.getParam(kWebService, QStringLiteral("Aguardar"), QStringLiteral("0"));
  if (!aguardar.isEmpty()) ws.SetAguardarConsultaRet(Milissegundos(Inteiro(aguardar)));
  const QString tentativas = dm.getParam(kWebService, QStringLiteral("Tentativas"), QStringLiteral("5"));
  if (!tentativas.isEmpty()) ws.SetTentativas(Inteiro(tentativas));
  const QString intervalo = dm.getParam(kWebService, QStringLiteral("Intervalo"), QStringLiteral("0"));
  if (!intervalo.isEmpty()) ws.SetIntervaloTentativas(Milissegundos(Inteiro(intervalo)));
  ws.SetTimeOut(dm.getParamInt(kWebService, QStringLiteral("TimeOut"), 5000));

  ws.SetProxyHost(Std(dm.getParam(kProxy, QStringLiteral("Host"), {})));
  ws.SetProxyPort(Std(dm.getParam(kProxy, QStringLiteral("Porta"), {})));
  ws.SetProxyUser(Std(dm.getParam(kProxy, QStringLiteral("User"), {})));
  ws.SetProxyPass(Std(ResolverSegredo(dm.getParam(kProxy, QStringLiteral("Pass"), {}))));

  const int sslType = dm.getParamInt(kWebService, QStringLiteral("SSLType"), 0);
  if (ssl.SetSSLType && sslType >= 0 && sslType <= zelt::UltimoOrdinal<zelt::TSSLType>())
    ssl.SetSSLType(static_cast<zelt::TSSLType>(sslType));

  auto& arq = conf.Arquivos();
  arq.SetSalvar(dm.getParamBool(kArquivos, QStringLiteral("Salvar"), false));
  arq.SetSepararPorMes(dm.getParamBool(kArquivos, QStringLiteral("PastaMensal"), false));
  arq.SetAdicionarLiteral(dm.getParamBool(kArquivos, QStringLiteral("AddLiteral"), false));
  arq.SetEmissaoPathGNRE(dm.getParamBool(kArquivos, QStringLiteral("EmissaoPathGNRE"), false));
  arq.SetSepararPorCNPJ(dm.getParamBool(kArquivos, QStringLiteral("SepararPorCNPJ"), false));
  arq.SetSepararPorModelo(dm.getParamBool(kArquivos, QStringLiteral("SepararPorModelo"), false));
  const QDir dirApp(dm.Pastas().Programa());
  arq.SetPathSchemas(Std(QDir::toNativeSeparators(dirApp.filePath(QStringLiteral("schemas")))));
  arq.SetPathGNRE(Std(QDir::toNativeSeparators(dm.Pastas().Trocas())));
  arq.SetPathSalvar(arq.GetPathGNRE());
}

}  // namespace quarvo
