#pragma once
// A temporary installation whose database already exists (copied from one
// made once per run) and whose update host is a local test server.
#include <QFile>
#include <QProcess>
#include <QString>
#include <memory>
#include <string>

#include "RecordingDialogService.h"
#include "ServidorTeste.h"
#include "TempInstall.h"
#include "data/TdmPrinc.h"

namespace quarvo::test {

// The program's own version with the release number raised by `passo`.
inline QString VersaoMaisUm(int passo = 1) {
  return QStringLiteral("%1.%2.%3").arg(QUARVO_VERSION_MAJOR).arg(QUARVO_VERSION_MINOR).arg(QUARVO_VERSION_PATCH + passo);
}

// Options of a plain-HTTP test server (loopback HTTP is accepted for updates).
inline teste::TOpcoesServidor ServidorPlano() {
  teste::TOpcoesServidor o;
  o.Tls = false;
  return o;
}

class InstalacaoTeste : public TempInstall {
 public:
  explicit InstalacaoTeste(const QString& urlAtualizacao) {
    QDir().mkpath(Dir() + "/DADOS");
    QFile::copy(BancoModelo(), Banco());
    QFile::setPermissions(Banco(), QFile::ReadOwner | QFile::WriteOwner);
    if (!urlAtualizacao.isEmpty()) GravarParam("Servicos", "UrlAtualizacao", urlAtualizacao);
  }

  // Writes a parameter through a data module of its own, closed at once.
  void GravarParam(const QString& grupo, const QString& param, const QString& valor) {
    RecordingDialogService dialogos;
    TdmPrinc dm(Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    dm.Parametros().Gravar(grupo, param, valor);
  }
  QString LerParam(const QString& grupo, const QString& param) {
    RecordingDialogService dialogos;
    TdmPrinc dm(Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    return dm.Parametros().Ler(grupo, param, QString());
  }

  // Log lines that contain `trecho`.
  int ContarLog(const QString& trecho) const {
    int n = 0;
    for (const QString& l : LinhasLog()) n += l.contains(trecho) ? 1 : 0;
    return n;
  }

  // Puts a copy of a program of the build into the installation.
  void CopiarDaBuild(const QString& nome) const {
    QFile::remove(Dir() + "/" + nome);
    QFile::copy(QStringLiteral(QUARVO_BINARY_DIR "/") + nome, Dir() + "/" + nome);
  }

  // A launcher that only records its folder and its arguments, one per line.
  void LauncherQueRegistra() const {
    const QString arq = Dir() + "/QuarvoLauncher";
    QFile::remove(arq);
    QFile f(arq);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
  }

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
