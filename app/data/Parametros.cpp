// The parameter store: every setting is a PARAM row (group, key, text value).
#include "Parametros.h"

#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

#include "segredos/Segredos.h"
#include "services/GeralConf.h"

namespace quarvo {
namespace {

// Every database failure of the store becomes one exception whose message names the action ("ler"
// or "gravar") and carries the driver's error text.
[[noreturn]] void FalhaParam(const QString& acao, const QSqlQuery& q) {
  throw std::runtime_error(QStringLiteral("Não foi possível %1 os parâmetros do programa: %2")
                               .arg(acao, q.lastError().text())
                               .toStdString());
}

}  // namespace

// The connection is asked for through the function at each query, not kept, so each query uses
// whatever connection the function returns at that moment.
TParametros::TParametros(std::function<QSqlDatabase()> conexao) : FConexao(std::move(conexao)) {}

void TParametros::Abrir() {
  QSqlQuery q(FConexao());
  // When the read fails, this throws before the clear, so the cached values stay as they were.
  if (!q.exec(QStringLiteral("select GRUPO, PARAM, VALOR from PARAM"))) FalhaParam(QStringLiteral("ler"), q);
  FParam.clear();
  while (q.next()) FParam.insert({q.value(0).toString(), q.value(1).toString()}, q.value(2).toString());
}

QString TParametros::Ler(const QString& grupo, const QString& param, const QString& valorDefault) const {
  const auto it = FParam.constFind({grupo, param});
  // Only an absent row gives the default; a row holding empty text returns empty text.
  return it == FParam.cend() ? valorDefault : *it;
}

int TParametros::LerInt(const QString& grupo, const QString& param, int valorDefault) const {
  bool ok = false;
  // The default is passed as text so an absent row parses back to it; an empty or non-numeric
  // value fails toInt and also gives the default.
  const int v = Ler(grupo, param, QString::number(valorDefault)).toInt(&ok);
  return ok ? v : valorDefault;
}

bool TParametros::LerBool(const QString& grupo, const QString& param, bool valorDefault) const {
  const QString v = Ler(grupo, param, QString());
  // Empty text counts as absent; "0", "true" or anything but "1" reads as false.
  if (v.isEmpty()) return valorDefault;
  return v == QLatin1String("1");
}

void TParametros::Gravar(const QString& grupo, const QString& param, const QString& valor) {
  // One statement whatever this process's copy holds: another station may
  // have written the row since it was read.
  QSqlQuery q(FConexao());
  // The update or insert matches on GRUPO and PARAM, so the row is created when missing and
  // overwritten otherwise.
  q.prepare(QStringLiteral(
      "update or insert into PARAM (VALOR, GRUPO, PARAM) values (?, ?, ?) matching (GRUPO, PARAM)"));
  q.addBindValue(valor);
  q.addBindValue(grupo);
  q.addBindValue(param);
  if (!q.exec()) FalhaParam(QStringLiteral("gravar"), q);
  // The cache changes only after the statement succeeds; a failed statement throws first and
  // leaves the cache as it was.
  FParam.insert({grupo, param}, valor);
}

void TParametros::Gravar(const QString& grupo, const QString& param, int valor) {
  Gravar(grupo, param, QString::number(valor));
}

void TParametros::Gravar(const QString& grupo, const QString& param, bool valor) {
  // Stored as "1" or "0", the form LerBool reads back.
  Gravar(grupo, param, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TParametros::CodAmbiente() const {
  // Any nonzero Ambiente gives "2"; zero, absent or non-numeric gives "1".
  return LerInt(QStringLiteral("WebService"), QStringLiteral("Ambiente"), 0) != 0 ? QStringLiteral("2")
                                                                                  : QStringLiteral("1");
}

TConfigCertificado TParametros::Certificado() const {
  const QString g = QStringLiteral("Certificado");
  // The stored password goes through ResolverSegredo; the path and serial number are returned as
  // stored, empty when absent.
  return {Ler(g, QStringLiteral("Caminho"), {}), ResolverSegredo(Ler(g, QStringLiteral("Senha"), {})),
          Ler(g, QStringLiteral("NumSerie"), {})};
}

std::optional<QString> TParametros::LerOpcional(const QString& grupo, const QString& param) const {
  const auto it = FParam.constFind({grupo, param});
  if (it == FParam.cend()) return std::nullopt;
  return *it;
}

TConfigServicos TParametros::Servicos() const {
  const QString g = QStringLiteral("Servicos");
  const auto ler = [&](const char* param) -> std::optional<QString> {
    std::optional<QString> v = LerOpcional(g, QString::fromLatin1(param));
    // A blank or spaces-only row counts as absent, so the caller falls back to its own built-in
    // value.
    if (v && v->trimmed().isEmpty()) return std::nullopt;
    return v;
  };
  return {ler("UrlAtualizacao"), ler("UrlDareProducao"), ler("UrlDareHomologacao"), ler("ApiKeyDareProducao"),
          ler("ApiKeyDareHomologacao")};
}

TConfigBibliotecas TParametros::Bibliotecas() const {
  const QString g = QStringLiteral("Certificado");
  // All four library choices are 0 when unset or not numeric.
  return {LerInt(g, QStringLiteral("SSLLib"), 0), LerInt(g, QStringLiteral("CryptLib"), 0),
          LerInt(g, QStringLiteral("HttpLib"), 0), LerInt(g, QStringLiteral("XmlSignLib"), 0)};
}

TConfigGeral TParametros::Geral() const {
  const QString g = QStringLiteral("Geral");
  // Starts from the struct's defaults; each field keeps its default when its row is absent.
  TConfigGeral c;
  c.Salvar = LerBool(g, QStringLiteral("Salvar"), c.Salvar);
  c.ExibirErroSchema = LerBool(g, QStringLiteral("ExibirErroSchema"), c.ExibirErroSchema);
  c.RetirarAcentos = LerBool(g, QStringLiteral("RetirarAcentos"), c.RetirarAcentos);
  c.FormatoAlerta =
      Ler(g, QStringLiteral("FormatoAlerta"), QString::fromUtf8(zelt::TGeralConf::kFormatoAlertaPadrao));
  c.FormaEmissao = LerInt(g, QStringLiteral("FormaEmissao"), c.FormaEmissao);
  c.VersaoDF = LerInt(g, QStringLiteral("VersaoDF"), c.VersaoDF);
  c.ValidarLote = LerBool(g, QStringLiteral("ValidarLote"), c.ValidarLote);
  c.CodReceitaEnvLote = Ler(g, QStringLiteral("CodReceitaEnvLote"), c.CodReceitaEnvLote);
  c.DirArqXml = Ler(g, QStringLiteral("DirArqXml"), c.DirArqXml);
  return c;
}

TConfigWebService TParametros::WebService() const {
  const QString g = QStringLiteral("WebService");
  TConfigWebService c;
  c.UF = Ler(g, QStringLiteral("UF"), c.UF);
  c.Ambiente = LerInt(g, QStringLiteral("Ambiente"), c.Ambiente);
  c.Visualizar = LerBool(g, QStringLiteral("Visualizar"), c.Visualizar);
  c.SalvarSOAP = LerBool(g, QStringLiteral("SalvarSOAP"), c.SalvarSOAP);
  c.AjustarAut = LerBool(g, QStringLiteral("AjustarAut"), c.AjustarAut);
  // Aguardar, Tentativas and Intervalo are kept as text, so their stored values pass on unparsed.
  c.Aguardar = Ler(g, QStringLiteral("Aguardar"), c.Aguardar);
  c.Tentativas = Ler(g, QStringLiteral("Tentativas"), c.Tentativas);
  c.Intervalo = Ler(g, QStringLiteral("Intervalo"), c.Intervalo);
  c.TimeOut = LerInt(g, QStringLiteral("TimeOut"), c.TimeOut);
  c.SSLType = LerInt(g, QStringLiteral("SSLType"), c.SSLType);
  return c;
}

TConfigProxy TParametros::Proxy() const {
  const QString g = QStringLiteral("Proxy");
  return {Ler(g, QStringLiteral("Host"), {}), Ler(g, QStringLiteral("Porta"), {}),
          Ler(g, QStringLiteral("User"), {}), Ler(g, QStringLiteral("Pass"), {})};
}

TConfigArquivos TParametros::Arquivos() const {
  const QString g = QStringLiteral("Arquivos");
  // Each file option is false unless its row holds "1".
  return {LerBool(g, QStringLiteral("Salvar"), false),
          LerBool(g, QStringLiteral("PastaMensal"), false),
          LerBool(g, QStringLiteral("AddLiteral"), false),
          LerBool(g, QStringLiteral("EmissaoPathGNRE"), false),
          LerBool(g, QStringLiteral("SepararPorCNPJ"), false),
          LerBool(g, QStringLiteral("SepararPorModelo"), false)};
}

TConfigAtualizacao TParametros::Atualizacao() const {
  const QString g = QStringLiteral("Atualizacao");
  return {Ler(g, QStringLiteral("VersaoOferecida"), {}), Ler(g, QStringLiteral("VersaoRecusada"), {})};
}

void TParametros::GravarCertificadoDoRepositorio(const QString& numSerie, int cryptLib) {
  const QString g = QStringLiteral("Certificado");
  // Three separate writes; if the second or third fails, it throws after the earlier ones have
  // already run.
  Gravar(g, QStringLiteral("NumSerie"), numSerie);
  // Blanking Caminho leaves the serial number as the only certificate reference stored.
  Gravar(g, QStringLiteral("Caminho"), QStringLiteral(""));
  Gravar(g, QStringLiteral("CryptLib"), cryptLib);
}

void TParametros::GravarDirArqXml(const QString& pasta) {
  Gravar(QStringLiteral("Geral"), QStringLiteral("DirArqXml"), pasta);
}

void TParametros::GravarVersaoOferecida(const QString& versao) {
  Gravar(QStringLiteral("Atualizacao"), QStringLiteral("VersaoOferecida"), versao);
}

void TParametros::GravarVersaoRecusada(const QString& versao) {
  Gravar(QStringLiteral("Atualizacao"), QStringLiteral("VersaoRecusada"), versao);
}

TConfigRegrasUF TParametros::RegrasUF() const {
  const QString g = QStringLiteral("RegrasUF");
  const TConfigRegrasUF padrao;
  TConfigRegrasUF c;
  c.Verificar = LerBool(g, QStringLiteral("Verificar"), padrao.Verificar);
  // A separate default-built struct supplies the fallbacks used here and in the range check below.
  c.ValidadeHoras = LerInt(g, QStringLiteral("ValidadeHoras"), padrao.ValidadeHoras);
  // A stored zero or negative validity would be unusable, so it falls back to the default just as
  // an absent or non-numeric one does.
  if (c.ValidadeHoras <= 0) c.ValidadeHoras = padrao.ValidadeHoras;
  return c;
}

}  // namespace quarvo
