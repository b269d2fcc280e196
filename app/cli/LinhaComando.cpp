/*
 * Runs the program as a command line tool. It decides from argv whether the command line is
 * selected, creates the Qt application object, maps the sub-command to an executor and its option
 * definition, and runs that executor with a session and the command-line dialog service. Help and
 * version are handled before any session is created. EFimComando carries its own exit code; any
 * other std::exception becomes csAmbiente; and a finished command that left a question unanswered
 * exits with csUso.
 */
#include "LinhaComando.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "AjudaCli.h"
#include "ArgumentosCli.h"
#include "Comandos.h"
#include "DialogosCli.h"
#include "SaidaCli.h"
#include "SessaoCli.h"
#include "core/Pastas.h"
#include "data/LocalBanco.h"

namespace quarvo::cli {
namespace {

bool EhAjuda(const QString& a) {
  return a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("ajuda");
}
bool EhVersao(const QString& a) {
  return a == QLatin1String("versao") || a == QLatin1String("--versao") || a == QLatin1String("--version");
}

using TExecutor = int (*)(const TArgumentos&, TSessaoCli&);

// Exact match on the whole command, including the action word of the two-word commands; an unknown
// command gives nullptr.
TExecutor Executor(const QString& comando) {
  if (comando == QLatin1String("importar")) return &ComandoImportar;
  if (comando == QLatin1String("notas")) return &ComandoNotas;
  if (comando == QLatin1String("enviar")) return &ComandoEnviar;
  if (comando == QLatin1String("consultar")) return &ComandoConsultar;
  if (comando == QLatin1String("tentativas")) return &ComandoTentativas;
  if (comando == QLatin1String("guias")) return &ComandoGuias;
  if (comando == QLatin1String("regras")) return &ComandoRegras;
  if (comando == QLatin1String("certificados importar")) return &ComandoCertificadosImportar;
  if (comando == QLatin1String("certificados listar")) return &ComandoCertificadosListar;
  if (comando == QLatin1String("certificados usar")) return &ComandoCertificadosUsar;
  if (comando == QLatin1String("parametros mostrar")) return &ComandoParametrosMostrar;
  if (comando == QLatin1String("parametros definir")) return &ComandoParametrosDefinir;
  if (comando == QLatin1String("banco")) return &ComandoBanco;
  return nullptr;
}

// "certificados" and "parametros" take an action word: "certificados listar".
bool TemAcoes(const QString& comando) {
  return comando == QLatin1String("certificados") || comando == QLatin1String("parametros");
}

// --pin takes precedence over QUARVO_PIN, which is read only when --pin is absent. Presence is
// tested with Valores.contains, so an option given with an empty value still counts.
TRespostasCli Respostas(const TArgumentos& a) {
  TRespostasCli r;
  r.Interativo = a.Tem(QStringLiteral("interativo"));
  r.ConfirmarTudo = a.Tem(QStringLiteral("sim"));
  if (a.Valores.contains(QStringLiteral("senha-suporte"))) r.SenhaSuporte = a.Valor(QStringLiteral("senha-suporte"));
  if (a.Valores.contains(QStringLiteral("pin"))) r.Pin = a.Valor(QStringLiteral("pin"));
  else if (qEnvironmentVariableIsSet("QUARVO_PIN")) r.Pin = qEnvironmentVariable("QUARVO_PIN");
  return r;
}

int Executar(QString comando, QStringList resto) {
  if (EhAjuda(comando)) {
    Resultado(TextoAjuda());
    return csConcluido;
  }
  if (EhVersao(comando)) {
    Resultado(TextoVersao());
    if (resto.contains(QStringLiteral("--pastas"))) {
      const TPastas pastas = TPastas::Resolver(QCoreApplication::applicationDirPath());
      const TLocalBanco local = TConfLocalBanco::Ler(pastas.Programa());
      Resultado(pastas.Descricao(local.NoServidor() ? local.Descricao() : QString()).join(QLatin1Char('\n')));
    }
    return csConcluido;
  }
  // The action word is joined only when the next argument does not start with '-'. "certificados
  // listar --json" becomes "certificados listar", while "certificados --help" stays
  // "certificados".
  if (TemAcoes(comando) && !resto.isEmpty() && !resto.first().startsWith(QLatin1Char('-')))
    comando += QLatin1Char(' ') + resto.takeFirst();
  const TExecutor executor = Executor(comando);
  // This check comes before the unknown-command check, so "parametros --help" prints that
  // command's help even though Executor gave nullptr.
  if (TemAcoes(comando) && !resto.isEmpty() && EhAjuda(resto.first())) {
    Resultado(TextoAjudaComando(comando));
    return csConcluido;
  }
  if (!executor) {
    Progresso(QStringLiteral("Comando desconhecido: %1. Veja \"Quarvo_GNRE --help\".").arg(comando));
    return csUso;
  }
  // Options are parsed only once the command is known, against that command's own definition.
  const TArgumentos a = AnalisarArgumentos(resto, DefinicaoComando(comando));
  if (a.Tem(QStringLiteral("help"))) {
    Resultado(TextoAjudaComando(comando));
    return csConcluido;
  }
  TDialogosCli dialogos(Respostas(a));
  TSessaoCli sessao(TPastas::Resolver(QCoreApplication::applicationDirPath()), dialogos);
  const int codigo = executor(a, sessao);
  // A question nobody answered is a missing option.
  if (codigo == csConcluido && !dialogos.Recusadas().isEmpty()) return csUso;
  return codigo;
}

}  // namespace

// The fields are, in order, the positional names, options taking a value, flags and required
// options. notas and enviar share the emitente/de/ate/ufs filter, and enviar adds
// reenviar-sem-resposta. guias requires --pdf. An unknown name gives a default definition.
TDefinicaoComando DefinicaoComando(const QString& nome) {
  const QStringList filtro{QStringLiteral("emitente"), QStringLiteral("de"), QStringLiteral("ate"),
                           QStringLiteral("ufs")};
  const QStringList marcadoresFiltro{QStringLiteral("incluir-processadas"), QStringLiteral("incluir-mesma-uf")};
  const QStringList obrigatoriasFiltro{QStringLiteral("emitente"), QStringLiteral("de"), QStringLiteral("ate")};
  if (nome == QLatin1String("importar"))
    return {nome, {QStringLiteral("PASTA")}, {QStringLiteral("mascara"), QStringLiteral("desde")}, {}, {}};
  if (nome == QLatin1String("notas")) return {nome, {}, filtro, marcadoresFiltro, obrigatoriasFiltro};
  if (nome == QLatin1String("enviar"))
    return {nome,
            {},
            filtro,
            marcadoresFiltro + QStringList{QStringLiteral("reenviar-sem-resposta")},
            obrigatoriasFiltro};
  if (nome == QLatin1String("tentativas")) return {nome, {}, {QStringLiteral("nao-chegou")}, {}, {}};
  if (nome == QLatin1String("consultar")) return {nome, {QStringLiteral("LOTE")}, {}, {}, {}};
  if (nome == QLatin1String("guias"))
    return {nome, {QStringLiteral("LOTE")}, {QStringLiteral("pdf")}, {}, {QStringLiteral("pdf")}};
  if (nome == QLatin1String("regras"))
    return {nome, {}, {QStringLiteral("ufs")}, {QStringLiteral("atualizar")}, {}};
  if (nome == QLatin1String("certificados importar"))
    return {nome, {QStringLiteral("ARQUIVO")}, {QStringLiteral("senha-arquivo")}, {}, {}};
  if (nome == QLatin1String("certificados listar")) return {nome, {}, {}, {}, {}};
  if (nome == QLatin1String("certificados usar")) return {nome, {QStringLiteral("SERIE")}, {}, {}, {}};
  if (nome == QLatin1String("banco"))
    return {nome,
            {},
            {QStringLiteral("servidor"), QStringLiteral("banco"), QStringLiteral("usuario"),
             QStringLiteral("senha-arquivo")},
            {QStringLiteral("testar")},
            {}};
  if (nome == QLatin1String("parametros mostrar")) return {nome, {QStringLiteral("GRUPO")}, {}, {}, {}, 1};
  if (nome == QLatin1String("parametros definir"))
    return {nome, {QStringLiteral("GRUPO"), QStringLiteral("NOME"), QStringLiteral("VALOR")}, {}, {}, {}};
  return {};
}

// With no argument the window opens. Any first argument not starting with '-' selects the command
// line, so an unknown word reaches Executar and ends with csUso. A first argument starting with
// '-' selects it only as help, version or a name in Comandos().
bool EhLinhaComando(int argc, char** argv) {
  if (argc < 2) return false;
  const QString primeiro = QString::fromLocal8Bit(argv[1]);
  return EhAjuda(primeiro) || EhVersao(primeiro) || Comandos().contains(primeiro) ||
         !primeiro.startsWith(QLatin1Char('-'));
}

// argv[1] is read unchecked, so this is called only after EhLinhaComando returned true.
int ExecutarLinhaComando(int argc, char** argv) {
  const QString comando = QString::fromLocal8Bit(argv[1]);
  // Guides are drawn with fonts and paint devices: a GUI application without a display.
  std::unique_ptr<QCoreApplication> app;
  if (comando == QLatin1String("guias")) {
    // The platform is set before the QGuiApplication is constructed, since Qt picks it at
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("Quarvo_GNRE"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUARVO_VERSION));
  // Drops the program path and the command word; the rest is parsed by Executar.
  QStringList resto = QCoreApplication::arguments().mid(2);
  try {
    return Executar(comando, resto);
  } catch (const EFimComando& e) {
    // An EFimComando with an empty message ends the program silently, with only its code.
    if (!QString::fromUtf8(e.what()).isEmpty()) Progresso(QString::fromUtf8(e.what()));
    return e.Codigo();
  } catch (const std::exception& e) {
    // Database and file errors the workflows let through.
    Progresso(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    return csAmbiente;
  }
}

}  // namespace quarvo::cli
