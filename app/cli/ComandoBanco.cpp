// "banco": where the database is (quarvo.conf, [BancoDados]): shows, writes
// and tests the settings without opening the database. The password is read
// from a file or the environment, never from the command line, and never
// printed.
#include <QFile>

#include "Comandos.h"
#include "SaidaCli.h"
#include "SessaoCli.h"
#include "data/BancoDados.h"
#include "data/LocalBanco.h"

namespace quarvo::cli {
namespace {

QString LerSenha(const TArgumentos& a) {
  // A password file takes precedence over the environment variable. Only the first line is used,
  // with its CR and LF removed. With neither source, the result is empty.
  if (a.Valores.contains(QStringLiteral("senha-arquivo"))) {
    const QString arquivo = a.Valor(QStringLiteral("senha-arquivo"));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
      throw EFimComando(csUso, QStringLiteral("Não foi possível ler a senha de \"%1\".").arg(arquivo));
    return QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  }
  return qEnvironmentVariable("QUARVO_SENHA_BANCO");
}

void Mostrar(const QString& arquivo, const TLocalBanco& local) {
  Resultado(QStringLiteral("Arquivo: %1").arg(arquivo));
  if (!local.NoServidor()) {
    Resultado(QStringLiteral("Banco de dados: embutido, na pasta de dados do programa."));
    return;
  }
  Resultado(QStringLiteral("Servidor: %1").arg(local.Servidor));
  Resultado(QStringLiteral("Banco: %1").arg(local.Banco));
  Resultado(QStringLiteral("Usuario: %1").arg(local.Usuario));
  Resultado(QStringLiteral("Senha: %1")
                .arg(local.Senha.isEmpty() ? QStringLiteral("(vazia)") : QStringLiteral("(definida)")));
}

}  // namespace

int ComandoBanco(const TArgumentos& a, TSessaoCli& s) {
  const QString arquivo = TConfLocalBanco::Arquivo(s.Pastas().Programa());
  TLocalBanco local = TConfLocalBanco::LerArquivo(arquivo);
  const bool alterar =
      a.Valores.contains(QStringLiteral("servidor")) || a.Valores.contains(QStringLiteral("banco")) ||
      a.Valores.contains(QStringLiteral("usuario")) || a.Valores.contains(QStringLiteral("senha-arquivo")) ||
      qEnvironmentVariableIsSet("QUARVO_SENHA_BANCO");
  if (alterar) {
    if (a.Valores.contains(QStringLiteral("servidor")))
      local.Servidor = a.Valor(QStringLiteral("servidor")).trimmed();
    if (a.Valores.contains(QStringLiteral("banco"))) local.Banco = a.Valor(QStringLiteral("banco")).trimmed();
    if (a.Valores.contains(QStringLiteral("usuario")))
      local.Usuario = a.Valor(QStringLiteral("usuario")).trimmed();
    if (a.Valores.contains(QStringLiteral("senha-arquivo")) ||
        qEnvironmentVariableIsSet("QUARVO_SENHA_BANCO"))
      local.Senha = LerSenha(a);
    // The check runs on the merged result, so server, database and user may each come from the
    // options or from the existing file.
    if (local.NoServidor() && (local.Banco.isEmpty() || local.Usuario.isEmpty()))
      throw EFimComando(csUso, QStringLiteral("Com --servidor, informe também --banco e --usuario."));
    try {
      TConfLocalBanco::Gravar(arquivo, local);
    } catch (const std::exception& e) {
      // A failed write is reported as an environment failure.
      throw EFimComando(csAmbiente, QString::fromUtf8(e.what()));
    }
    Resultado(QStringLiteral("Configuração do banco de dados gravada em %1.").arg(arquivo));
  }
  if (!a.Tem(QStringLiteral("testar"))) {
    // The current settings are printed only when nothing was written.
    if (!alterar) Mostrar(arquivo, local);
    return csConcluido;
  }
  if (!local.NoServidor()) {
    Resultado(QStringLiteral("Banco de dados embutido: nada a testar no servidor."));
    return csConcluido;
  }
  const QString problema = TBancoDados::Testar(local);
  // An empty text from Testar means the connection worked. Any other text becomes an environment
  // failure.
  if (!problema.isEmpty()) throw EFimComando(csAmbiente, problema);
  Resultado(QStringLiteral("Conexão com o banco de dados %1: OK.").arg(local.Descricao()));
  return csConcluido;
}

}  // namespace quarvo::cli
