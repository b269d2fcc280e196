/*
 * Parses a command's arguments against its definition into positionals, valued options and flags,
 * and reads dates. The option lists shared by every command are consulted alongside the command's
 * own. Each misuse throws EFimComando with the usage status and a pointer to the command's help.
 */
#include "ArgumentosCli.h"

#include <optional>

#include "SaidaCli.h"

namespace quarvo::cli {

const QStringList& OpcoesGlobaisComValor() {
  static const QStringList l{QStringLiteral("pin"), QStringLiteral("senha-suporte")};
  return l;
}

const QStringList& MarcadoresGlobais() {
  static const QStringList l{QStringLiteral("interativo"), QStringLiteral("sim"), QStringLiteral("json"),
                             QStringLiteral("help")};
  return l;
}

TArgumentos AnalisarArgumentos(const QStringList& args, const TDefinicaoComando& def) {
  TArgumentos a;
  a.Comando = def.Nome;
  const auto uso = [&](const QString& msg) {
    // The lambda always throws, so code after any call to it runs only when the check passed.
    throw EFimComando(csUso, msg + QStringLiteral(" Veja \"Quarvo_GNRE %1 --help\".").arg(def.Nome));
  };
  bool soPosicionais = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // After "--" every argument is positional. "-h" still counts as help, and any other
    // single-dash word is positional.
    if (soPosicionais || !arg.startsWith(QLatin1String("--"))) {
      if (arg == QLatin1String("-h")) {
        a.Marcadores.insert(QStringLiteral("help"));
        continue;
      }
      a.Posicionais << arg;
      continue;
    }
    if (arg == QLatin1String("--")) {
      soPosicionais = true;
      continue;
    }
    QString nome = arg.mid(2);
    std::optional<QString> valor;
    // The split happens at the first '=', so "--senha-suporte=a=b" gives the name "senha-suporte"
    // and the value "a=b".
    if (const qsizetype igual = nome.indexOf(QLatin1Char('=')); igual >= 0) {
      valor = nome.mid(igual + 1);
      nome.truncate(igual);
    }
    if (def.OpcoesComValor.contains(nome) || OpcoesGlobaisComValor().contains(nome)) {
      if (!valor) {
        if (i + 1 >= args.size()) uso(QStringLiteral("A opção --%1 precisa de um valor.").arg(nome));
        // The next argument is taken as the value even if it starts with "--". For example, "--pin
        // --sim" sets the PIN to "--sim". A repeated option keeps its last value.
        valor = args[++i];
      }
      a.Valores.insert(nome, *valor);
    } else if (def.Marcadores.contains(nome) || MarcadoresGlobais().contains(nome)) {
      if (valor) uso(QStringLiteral("A opção --%1 não recebe valor.").arg(nome));
      a.Marcadores.insert(nome);
    } else {
      uso(QStringLiteral("Opção desconhecida para o comando %1: %2.").arg(def.Nome, arg));
    }
  }
  // With help asked for, the argument counts and required options are not checked.
  if (a.Marcadores.contains(QStringLiteral("help"))) return a;
  // Example: with Posicionais {"LOTE"}, no optional ones and no argument given, the size 0 is
  // below 1 and the message names LOTE.
  if (a.Posicionais.size() < def.Posicionais.size() - def.PosicionaisOpcionais)
    uso(QStringLiteral("Falta o argumento %1.").arg(def.Posicionais.at(a.Posicionais.size())));
  if (a.Posicionais.size() > def.Posicionais.size())
    uso(QStringLiteral("Argumento a mais: %1.").arg(a.Posicionais.at(def.Posicionais.size())));
  for (const QString& o : def.Obrigatorias)
    if (!a.Valores.contains(o) || a.Valores.value(o).trimmed().isEmpty())
      uso(QStringLiteral("Informe a opção --%1.").arg(o));
  return a;
}

QDate LerData(const QString& texto, const QString& opcao) {
  const QString t = texto.trimmed();
  // The ISO form is tried first, then day/month/year, both on the trimmed text. A day that does
  // not exist in its month is rejected.
  QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
  if (!d.isValid())
    throw EFimComando(csUso, QStringLiteral("Data inválida em --%1: \"%2\" (use AAAA-MM-DD).").arg(opcao, texto));
  return d;
}

}  // namespace quarvo::cli
