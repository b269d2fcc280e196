// "parametros mostrar | definir": the stored settings from the command line.
// Only known names are written, each checked for its kind; passwords go to
// the secret vault and are never printed.
#include <QJsonObject>

#include "Comandos.h"
#include "SaidaCli.h"
#include "SessaoCli.h"
#include "TabelaTexto.h"
#include "common/UFs.h"
#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "segredos/Segredos.h"

namespace quarvo::cli {
namespace {

// The kinds Normalizado checks a value against before it is written.
enum class TTipoParametro { Texto, Inteiro, Booleano, Segredo, UF };

// One settable parameter. Minimo and Maximo apply only to Inteiro; with the default Minimo 0, a
// parameter such as WebService/Tentativas refuses negative numbers.
struct TParametroConhecido {
  const char* Grupo;
  const char* Nome;
  TTipoParametro Tipo;
  int Minimo = 0, Maximo = -1;  // for whole numbers; Maximo -1: no upper limit
};

using enum TTipoParametro;

// Every parameter "mostrar" shows and "definir" accepts, displayed in this order. A name may
// repeat across groups (Salvar is in Geral and in Arquivos); lookup always uses both.
const TParametroConhecido kParametros[] = {
    {"Certificado", "Caminho", Texto},
    {"Certificado", "Senha", Segredo},
    {"Certificado", "NumSerie", Texto},
    {"Certificado", "SSLLib", Inteiro, 0, 5},
    {"Certificado", "CryptLib", Inteiro, 0, 3},
    {"Certificado", "HttpLib", Inteiro, 0, 4},
    {"Certificado", "XmlSignLib", Inteiro, 0, 4},
    {"Geral", "AtualizarXML", Booleano},
    {"Geral", "ExibirErroSchema", Booleano},
    {"Geral", "FormatoAlerta", Texto},
    {"Geral", "FormaEmissao", Inteiro, 0, 8},
    {"Geral", "VersaoDF", Inteiro, 0, 1},
    {"Geral", "RetirarAcentos", Booleano},
    {"Geral", "Salvar", Booleano},
    {"Geral", "CodReceitaEnvLote", Texto},
    {"WebService", "UF", UF},
    {"WebService", "Ambiente", Inteiro, 0, 1},
    {"WebService", "Visualizar", Booleano},
    {"WebService", "SalvarSOAP", Booleano},
    {"WebService", "AjustarAut", Booleano},
    {"WebService", "Aguardar", Inteiro},
    {"WebService", "Tentativas", Inteiro},
    {"WebService", "Intervalo", Inteiro},
    {"WebService", "TimeOut", Inteiro},
    {"WebService", "SSLType", Inteiro, 0, 7},
    {"Proxy", "Host", Texto},
    {"Proxy", "Porta", Inteiro, 0, 65535},
    {"Proxy", "User", Texto},
    {"Proxy", "Pass", Segredo},
    {"Arquivos", "Salvar", Booleano},
    {"Arquivos", "PastaMensal", Booleano},
    {"Arquivos", "AddLiteral", Booleano},
    {"Arquivos", "EmissaoPathGNRE", Booleano},
    {"Arquivos", "SalvarPathEvento", Booleano},
    {"Arquivos", "SepararPorCNPJ", Booleano},
    {"Arquivos", "SepararPorModelo", Booleano},
    {"Servicos", "UrlAtualizacao", Texto},
    {"Servicos", "UrlDareProducao", Texto},
    {"Servicos", "UrlDareHomologacao", Texto},
    {"Servicos", "ApiKeyDareProducao", Texto},
    {"Servicos", "ApiKeyDareHomologacao", Texto},
    {"RegrasUF", "Verificar", Booleano},
    {"RegrasUF", "ValidadeHoras", Inteiro, 1, 8760},
};

// Both group and name are compared case-insensitively, so "webservice" "uf" finds WebService/UF.
// Returns a pointer into the static table, or null when nothing matches.
const TParametroConhecido* Procurar(const QString& grupo, const QString& nome) {
  for (const TParametroConhecido& p : kParametros)
    if (grupo.compare(QLatin1String(p.Grupo), Qt::CaseInsensitive) == 0 &&
        nome.compare(QLatin1String(p.Nome), Qt::CaseInsensitive) == 0)
      return &p;
  return nullptr;
}

// What is shown: never a password, only whether one is kept.
QString Exibido(const TParametroConhecido& p, const std::optional<QString>& guardado) {
  // A value never stored shows as empty text, and so does an empty password.
  if (!guardado) return {};
  if (p.Tipo == Segredo) return guardado->isEmpty() ? QString() : QStringLiteral("(guardada)");
  return *guardado;
}

// Returns the text to store. Booleans become "1" or "0", integers are reprinted (" 007" becomes
// "7") and a UF is uppercased and checked against SiglasUF. Text and secrets pass unchanged,
// untrimmed. recusar always throws; its QString return type only lets it sit in return statements.
QString Normalizado(const TParametroConhecido& p, const QString& valor) {
  const auto recusar = [&](const QString& esperado) -> QString {
    throw EFimComando(csUso, QStringLiteral("Valor inválido para %1/%2: esperado %3.")
                                 .arg(QLatin1String(p.Grupo), QLatin1String(p.Nome), esperado));
  };
  switch (p.Tipo) {
    case Texto:
    case Segredo:
      return valor;
    case Booleano: {
      const QString v = valor.trimmed().toLower();
      if (v == QLatin1String("1") || v == QLatin1String("sim") || v == QLatin1String("true"))
        return QStringLiteral("1");
      if (v == QLatin1String("0") || v == QLatin1String("nao") || v == QStringLiteral("não") ||
          v == QLatin1String("false"))
        return QStringLiteral("0");
      return recusar(QStringLiteral("1 ou 0 (sim ou não)"));
    }
    case Inteiro: {
      bool ok = false;
      const int n = valor.trimmed().toInt(&ok);
      // For example, Proxy/Porta 70000 is refused as "um número de 0 a 65535", and Tentativas -1
      // as "um número a partir de 0".
      if (!ok || n < p.Minimo || (p.Maximo >= 0 && n > p.Maximo))
        return recusar(p.Maximo >= 0 ? QStringLiteral("um número de %1 a %2").arg(p.Minimo).arg(p.Maximo)
                                     : QStringLiteral("um número a partir de %1").arg(p.Minimo));
      return QString::number(n);
    }
    case UF: {
      const QString uf = valor.trimmed().toUpper();
      for (const std::string& s : zelt::SiglasUF())
        if (uf == QString::fromStdString(s)) return uf;
      return recusar(QStringLiteral("a sigla de uma UF"));
    }
  }
  // Reached only when p.Tipo holds a value outside the enum.
  return valor;
}

}  // namespace

// An empty GRUPO shows every parameter, and an unknown group is refused with csUso. JSON and table
// are built in one pass, with JSON keys in the table's spelling of group and name.
int ComandoParametrosMostrar(const TArgumentos& a, TSessaoCli& s) {
  const QString grupo = a.Posicionais.value(0);
  bool grupoConhecido = grupo.isEmpty();
  for (const TParametroConhecido& p : kParametros)
    grupoConhecido = grupoConhecido || grupo.compare(QLatin1String(p.Grupo), Qt::CaseInsensitive) == 0;
  if (!grupoConhecido) throw EFimComando(csUso, QStringLiteral("Grupo de parâmetros desconhecido: ") + grupo);
  const TParametros& par = s.Dm().Parametros();
  QJsonObject json;
  TTabelaTexto tabela({"Grupo", "Nome", "Valor"});
  for (const TParametroConhecido& p : kParametros) {
    if (!grupo.isEmpty() && grupo.compare(QLatin1String(p.Grupo), Qt::CaseInsensitive) != 0) continue;
    const QString g = QLatin1String(p.Grupo), n = QLatin1String(p.Nome);
    const QString v = Exibido(p, par.LerOpcional(g, n));
    // value() returns a copy of the group object, so it is reinserted after each addition.
    QJsonObject doGrupo = json.value(g).toObject();
    doGrupo.insert(n, v);
    json.insert(g, doGrupo);
    tabela.Linha({g, n, v});
  }
  if (a.Tem(QStringLiteral("json")))
    EscreverJson(json);
  else
    tabela.Escrever();
  return csConcluido;
}

// The value is stored under the table's spelling of group and name, whatever case was typed.
int ComandoParametrosDefinir(const TArgumentos& a, TSessaoCli& s) {
  const TParametroConhecido* p = Procurar(a.Posicionais.at(0), a.Posicionais.at(1));
  if (!p)
    throw EFimComando(
        csUso,
        QStringLiteral("Parâmetro desconhecido: %1/%2.").arg(a.Posicionais.at(0), a.Posicionais.at(1)));
  const QString g = QLatin1String(p->Grupo), n = QLatin1String(p->Nome);
  QString valor = Normalizado(*p, a.Posicionais.at(2));
  TdmPrinc& dm = s.Dm();
  // A password is replaced by what GuardarSegredo returns for the matching secret entry, and that
  // result is what Gravar stores. The message names the parameter without echoing the value.
  if (p->Tipo == Segredo) {
    for (const TParametroSecreto& sec : ParametrosSecretos())
      if (sec.Grupo == g && sec.Nome == n) valor = GuardarSegredo(sec.Referencia, valor);
    dm.Parametros().Gravar(g, n, valor);
    Resultado(QStringLiteral("%1/%2 guardada.").arg(g, n));
    return csConcluido;
  }
  dm.Parametros().Gravar(g, n, valor);
  Resultado(QStringLiteral("%1/%2 = %3").arg(g, n, valor));
  return csConcluido;
}

}  // namespace quarvo::cli
