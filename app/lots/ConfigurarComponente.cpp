/*
 * Copies the stored parameters of the data module into the GNRE component's configuration:
 * certificate, libraries, general options, web service, proxy, SSL type and file paths. An
 * enumeration number is applied only when it is in range. Library choices go through ComoFunciona,
 * and each substitution is logged once per run and parameter. The texts for waiting time, attempts
 * and interval are parsed strictly and throw EConversaoParametro when they are not integers; an
 * empty text leaves the component's value as it was. The two TAcoesSSL callbacks are optional and
 * are called only when set.
 */
#include "ConfigurarComponente.h"

#include <QDir>
#include <QSet>

#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "segredos/Segredos.h"
#include "services/Configuracoes.h"

namespace quarvo {
namespace {

std::string Std(const QString& s) { return s.toStdString(); }

// Applies a stored enumeration number only when it names a value of the list.
template <typename E, typename Setter>
void AplicarEnum(int n, Setter set) {
  // When the number is out of range the setter is not called: -1, for example, leaves the
  // component's current value.
  if (n >= 0 && n <= zelt::UltimoOrdinal<E>()) set(static_cast<E>(n));
}

// A stored library choice: a removed one applies as the working default and
// is reported once per run and parameter.
template <typename E, typename Setter>
void AplicarBiblioteca(int n, const QString& param, const std::function<void(const std::string&)>& log,
                       Setter set) {
  AplicarEnum<E>(n, [&](E v) {
    // ComoFunciona gives the value actually in effect; when it differs from the stored one, the
    // stored library was removed.
    const E usado = zelt::ComoFunciona(v);
    // The set is static and lives for the whole run, so each parameter is reported at most once
    // per run.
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
  // The text is trimmed before parsing, so " 5 " gives 5, while "5s" throws with the original text
  // in the message.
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
  // Runs after all three certificate settings are in place.
  if (ssl.DescarregarCertificado) ssl.DescarregarCertificado();

  const TParametros& parametros = dm.Parametros();
  const TConfigBibliotecas bibliotecas = parametros.Bibliotecas();
  auto& geral = conf.Geral();
  AplicarBiblioteca<zelt::TSSLLib>(bibliotecas.SSLLib, QStringLiteral("SSLLib"), log,
                                   [&](auto v) { geral.SetSSLLib(v); });
  AplicarBiblioteca<zelt::TSSLCryptLib>(bibliotecas.CryptLib, QStringLiteral("CryptLib"), log,
                                        [&](auto v) { geral.SetSSLCryptLib(v); });
  AplicarBiblioteca<zelt::TSSLHttpLib>(bibliotecas.HttpLib, QStringLiteral("HttpLib"), log,
                                       [&](auto v) { geral.SetSSLHttpLib(v); });
  AplicarBiblioteca<zelt::TSSLXmlSignLib>(bibliotecas.XmlSignLib, QStringLiteral("XmlSignLib"), log,
                                          [&](auto v) { geral.SetSSLXmlSignLib(v); });
  const TConfigGeral g = parametros.Geral();
  geral.SetSalvar(g.Salvar);
  geral.SetExibirErroSchema(g.ExibirErroSchema);
  geral.SetRetirarAcentos(g.RetirarAcentos);
  geral.SetFormatoAlerta(Std(g.FormatoAlerta));
  AplicarEnum<zelt::TTipoEmissao>(g.FormaEmissao, [&](auto v) { geral.SetFormaEmissao(v); });
  AplicarEnum<zelt::TVersaoGNRE>(g.VersaoDF, [&](auto v) { geral.SetVersaoDF(v); });

  const TConfigWebService w = parametros.WebService();
  auto& ws = conf.WebServices();
  ws.SetUF(Std(w.UF));
  ws.SetAmbiente(w.Homologacao() ? zelt::TTipoAmbiente::taHomologacao : zelt::TTipoAmbiente::taProducao);
  ws.SetVisualizar(w.Visualizar);
  ws.SetSalvar(w.SalvarSOAP);
  ws.SetAjustaAguardaConsultaRet(w.AjustarAut);
  // Aguardar "5" becomes 5000 ms and "2500" stays 2500 ms; an empty text keeps the component's
  // default.
  if (!w.Aguardar.isEmpty()) ws.SetAguardarConsultaRet(Milissegundos(Inteiro(w.Aguardar)));
  // The number of attempts is a count and is passed without the millisecond conversion.
  if (!w.Tentativas.isEmpty()) ws.SetTentativas(Inteiro(w.Tentativas));
  if (!w.Intervalo.isEmpty()) ws.SetIntervaloTentativas(Milissegundos(Inteiro(w.Intervalo)));
  ws.SetTimeOut(w.TimeOut);

  const TConfigProxy proxy = parametros.Proxy();
  ws.SetProxyHost(Std(proxy.Host));
  ws.SetProxyPort(Std(proxy.Porta));
  ws.SetProxyUser(Std(proxy.User));
  // The stored password goes through ResolverSegredo before it reaches the component.
  ws.SetProxyPass(Std(ResolverSegredo(proxy.Pass)));

  // Applied only when a callback exists and the number is a valid ordinal of TSSLType.
  if (ssl.SetSSLType && w.SSLType >= 0 && w.SSLType <= zelt::UltimoOrdinal<zelt::TSSLType>())
    ssl.SetSSLType(static_cast<zelt::TSSLType>(w.SSLType));

  const TConfigArquivos a = parametros.Arquivos();
  auto& arq = conf.Arquivos();
  arq.SetSalvar(a.Salvar);
  arq.SetSepararPorMes(a.PastaMensal);
  arq.SetAdicionarLiteral(a.AddLiteral);
  arq.SetEmissaoPathGNRE(a.EmissaoPathGNRE);
  arq.SetSepararPorCNPJ(a.SepararPorCNPJ);
  arq.SetSepararPorModelo(a.SepararPorModelo);
  const QDir dirApp(dm.Pastas().Programa());
  // Schemas are looked for in the "schemas" sub-folder of the program folder, with native
  // separators.
  arq.SetPathSchemas(Std(QDir::toNativeSeparators(dirApp.filePath(QStringLiteral("schemas")))));
  arq.SetPathGNRE(Std(QDir::toNativeSeparators(dm.Pastas().Trocas())));
  // The save path is read back from the component after the GNRE path is set, so it must come
  // after the line above.
  arq.SetPathSalvar(arq.GetPathGNRE());
}

}  // namespace quarvo
