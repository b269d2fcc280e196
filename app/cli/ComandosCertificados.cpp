// "certificados importar | listar | usar": the certificate store and tokens
// from the command line, for a machine without a desktop.
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "Comandos.h"
#include "DialogosCli.h"
#include "SaidaCli.h"
#include "SessaoCli.h"
#include "TabelaTexto.h"
#include "config/SaudeCertificado.h"
#include "core/QtClock.h"
#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "security/CofreSegredos.h"
#include "security/DFeSSL.h"
#include "segredos/Segredos.h"

namespace quarvo::cli {
namespace {

// The store the window's certificate choice uses: the user's, with the tokens.
std::unique_ptr<zelt::TDFeSSL> Repositorio() {
  // The secrets vault is installed before the SSL object is built. Each call gives a fresh object
  // using the WinCrypt library.
  InstalarCofreSegredos();
  auto ssl = std::make_unique<zelt::TDFeSSL>();
  ssl->SetSSLCryptLib(zelt::TSSLCryptLib::cryWinCrypt);
  return ssl;
}

zelt::TListaCertificados Listar(zelt::TDFeSSL& ssl) {
  // The store is read again on each call, so the list matches the store at this moment.
  ssl.LerCertificadosStore();
  return ssl.ListaCertificados();
}

// The PFX password: --senha-arquivo (its first line), QUARVO_SENHA_PFX, or the terminal with --interativo.
std::string SenhaPfx(const TArgumentos& a) {
  // The sources are tried in order: the password file, then QUARVO_SENHA_PFX, then a terminal
  // prompt only when --interativo is given. With none of them the command ends as a usage error.
  if (a.Valores.contains(QStringLiteral("senha-arquivo"))) {
    QFile f(a.Valor(QStringLiteral("senha-arquivo")));
    if (!f.open(QIODevice::ReadOnly))
      throw EFimComando(csAmbiente,
                        QStringLiteral("Não foi possível ler o arquivo de senha: ") + f.fileName());
    // Only the first line is read. Trailing CR and LF are stripped, so "abc\r\n" gives "abc".
    QByteArray linha = f.readLine();
    while (linha.endsWith('\n') || linha.endsWith('\r')) linha.chop(1);
    std::string senha = linha.toStdString();
    // The byte buffer is zeroed once its text has been copied into the returned string.
    linha.fill('\0');
    return senha;
  }
  if (qEnvironmentVariableIsSet("QUARVO_SENHA_PFX"))
    return qEnvironmentVariable("QUARVO_SENHA_PFX").toStdString();
  if (a.Tem(QStringLiteral("interativo"))) {
    // A prompt that yields no value falls through to the usage error below.
    if (const auto s = TDialogosCli::LerLinha(QStringLiteral("Senha do certificado: "), true))
      return s->toStdString();
  }
  throw EFimComando(
      csUso, QStringLiteral("Informe a senha do PFX com --senha-arquivo, QUARVO_SENHA_PFX ou --interativo."));
}

}  // namespace

int ComandoCertificadosImportar(const TArgumentos& a, TSessaoCli&) {
  // The PFX file is opened before the password is asked for, so a missing file is reported without
  // prompting.
  QFile f(a.Posicionais.at(0));
  if (!f.open(QIODevice::ReadOnly))
    throw EFimComando(csAmbiente, QStringLiteral("Não foi possível abrir o arquivo: ") + f.fileName());
  std::string dados = f.readAll().toStdString();
  std::string senha = SenhaPfx(a);
  std::string serie;
  try {
    serie = Repositorio()->ImportarCertificadoPFX(dados, senha);
  } catch (const std::exception& e) {
    zelt::ApagarTexto(senha);
    zelt::ApagarTexto(dados);
    throw EFimComando(csRecusa, QString::fromUtf8(e.what()));
  }
  zelt::ApagarTexto(senha);
  zelt::ApagarTexto(dados);
  Resultado(QString::fromStdString(serie));
  return csConcluido;
}

int ComandoCertificadosListar(const TArgumentos& a, TSessaoCli&) {
  const auto ssl = Repositorio();
  const zelt::TListaCertificados lista = Listar(*ssl);
  const bool json = a.Tem(QStringLiteral("json"));
  QJsonArray arr;
  // Rows go either to the JSON array or to the table, never to both. Dates use yyyy-MM-dd in both
  // forms.
  TTabelaTexto tabela({"Série", "Tipo", "CNPJ", "Válido de", "Válido até", "Titular"});
  for (const zelt::TDadosCertificado& c : lista) {
    const QString de = QtClock::ToQDateTime(c.DataInicioValidade).toString(QStringLiteral("yyyy-MM-dd"));
    const QString ate = QtClock::ToQDateTime(c.DataVenc).toString(QStringLiteral("yyyy-MM-dd"));
    const QString titular = QString::fromStdString(c.SubjectName());
    if (json) {
      arr.append(QJsonObject{{QStringLiteral("serie"), QString::fromStdString(c.NumeroSerie)},
                             {QStringLiteral("tipo"), TextoTipoCertificado(c.Tipo)},
                             {QStringLiteral("cnpj"), QString::fromStdString(c.CNPJ)},
                             {QStringLiteral("validoDe"), de},
                             {QStringLiteral("validoAte"), ate},
                             {QStringLiteral("titular"), titular}});
    } else {
      tabela.Linha({QString::fromStdString(c.NumeroSerie), TextoTipoCertificado(c.Tipo),
                    QString::fromStdString(c.CNPJ), de, ate, titular});
    }
  }
  if (json) {
    // In JSON mode an empty store gives "[]"; in text mode it gives a message instead of an empty
    // table.
    EscreverJson(arr);
  } else if (lista.empty()) {
    Resultado(QStringLiteral("Nenhum certificado encontrado."));
  } else {
    tabela.Escrever();
  }
  return csConcluido;
}

int ComandoCertificadosUsar(const TArgumentos& a, TSessaoCli& s) {
  // Trimmed and upper-cased before matching, so " 1a2b " is compared as "1A2B" against each serial
  // in the store.
  const QString serie = a.Posicionais.at(0).trimmed().toUpper();
  const auto ssl = Repositorio();
  bool achou = false;
  for (const zelt::TDadosCertificado& c : Listar(*ssl))
    achou = achou || QString::fromStdString(c.NumeroSerie) == serie;
  // Only a serial found in the store is saved, together with the WinCrypt library code, as the
  // certificate in use.
  if (!achou)
    throw EFimComando(csRecusa, QStringLiteral("Certificado Série: \"%1\", não encontrado!").arg(serie));
  s.Dm().Parametros().GravarCertificadoDoRepositorio(serie,
                                                     static_cast<int>(zelt::TSSLCryptLib::cryWinCrypt));
  Resultado(QStringLiteral("Certificado em uso: ") + serie);
  return csConcluido;
}

}  // namespace quarvo::cli
