#pragma once
// A fresh installation folder holding a copy of the program, the files it
// expects beside itself (report template, schemas, trusted test CA, the
// service address table of the stand-in GNRE portal, the issuer's PFX) and a
// new database. Commands run as processes; parameters and checks go through
// a data module of the test, closed before each command.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "AmbienteGNRE.h"
#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "data/TdmPrinc.h"

namespace quarvo::test {

struct TExecucaoCli {
  int Codigo = -1;
  QString Saida;  // standard output
  QString Erros;  // standard error
};

class InstalacaoCli : public TempInstall {
 public:
  InstalacaoCli() {
    namespace fs = std::filesystem;
    const fs::path pasta = Dir().toStdString();
    const fs::path build = QUARVO_BINARY_DIR;
    fs::copy_file(build / "Quarvo_GNRE", pasta / "Quarvo_GNRE");
    fs::copy(build / "Report", pasta / "Report", fs::copy_options::recursive);
    fs::copy(build / "schemas", pasta / "schemas", fs::copy_options::recursive);
    fs::create_directories(pasta / "certificados" / "AC");
    teste::GravarArquivoTeste((pasta / "certificados" / "AC" / "ac.pem").string(), Pki().Pki.CaPem());
    Portal = std::make_unique<zelt::testing::TPortalGNREFalso>(Pki().Servidor, Pki().Pki.CaPem());
    teste::GravarArquivoTeste((pasta / "ZeltGNREServicos.ini").string(), Portal->TabelaServicos());
    Pfx = QString::fromStdString((pasta / "cliente.pfx").string());
    teste::GravarArquivoTeste(Pfx.toStdString(), teste::TPkiTeste::Pfx(Pki().Cliente, zelt::testing::kSenha));

    QDir().mkpath(Dir() + "/DADOS");
    QFile::copy(BancoModelo(), Banco());
    QFile::setPermissions(Banco(), QFile::ReadOwner | QFile::WriteOwner);
    Parametros([&](TdmPrinc& dm) {
      dm.Parametros().Gravar("Certificado", "Caminho", Pfx);
      dm.Parametros().Gravar("Certificado", "Senha", zelt::testing::kSenha);
      dm.Parametros().Gravar("WebService", "Tentativas", "1");
      dm.Parametros().Gravar("WebService", "Aguardar", "0");
    });
  }

  static zelt::testing::TPkiGNRE& Pki() { return zelt::testing::TPkiGNRE::Get(); }

  // Runs the program with `args`; waits at most two minutes.
  TExecucaoCli Executar(const QStringList& args, const QByteArray& entrada = {}) const {
    return Terminar(*Iniciar(args, entrada));
  }

  // Starts the program with `args` (standard input `entrada`, then closed) without waiting.
  std::unique_ptr<QProcess> Iniciar(const QStringList& args, const QByteArray& entrada = {}) const {
    auto p = std::make_unique<QProcess>();
    p->setProgram(Dir() + "/Quarvo_GNRE");
    p->setArguments(args);
    p->setWorkingDirectory(Dir());
    p->start();
    p->waitForStarted();
    if (!entrada.isEmpty()) p->write(entrada);
    p->closeWriteChannel();
    return p;
  }

  // Waits at most two minutes for a program Iniciar started.
  static TExecucaoCli Terminar(QProcess& p) {
    TExecucaoCli r;
    if (!p.waitForFinished(120000)) {
      p.kill();
      p.waitForFinished();
      r.Erros = "tempo esgotado";
      return r;
    }
    r.Codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.Saida = QString::fromUtf8(p.readAllStandardOutput());
    r.Erros = QString::fromUtf8(p.readAllStandardError());
    return r;
  }

  // A data module of the test on the installation's database, closed on return.
  template <typename F>
  std::invoke_result_t<F, TdmPrinc&> Parametros(F&& f) const {
    RecordingDialogService dialogos;
    TdmPrinc dm(Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    return f(dm);
  }

  QVariant Valor(const QString& sql) const {
    return Parametros([&](TdmPrinc& dm) {
      QSqlQuery q(dm.Banco().ConexaoAtiva());
      q.exec(sql);
      return q.next() ? q.value(0) : QVariant();
    });
  }

  std::unique_ptr<zelt::testing::TPortalGNREFalso> Portal;
  QString Pfx;

 private:
  // One database for the whole run, made by the creation tool once.
  static QString BancoModelo() {
    static std::unique_ptr<TempInstall> modelo;
    if (!modelo) {
      modelo = std::make_unique<TempInstall>();
      RecordingDialogService dialogos;
      TdmPrinc dm(modelo->Dir());
      MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    }
    return modelo->Banco();
  }
};

}  // namespace quarvo::test
