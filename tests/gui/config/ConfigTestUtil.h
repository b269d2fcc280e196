#pragma once
// Shared pieces of the configuration window tests: a fresh database, the
// window's controls by name, and test certificates made at run time.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "PkiTeste.h"
#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "data/TListasModel.h"
#include "data/TdmPrinc.h"

namespace quarvo::test {

// A fresh installation with its database.
struct TBase {
  TempInstall inst;
  RecordingDialogService dialogos;
  std::unique_ptr<TdmPrinc> dm;
  TBase() {
    dm = std::make_unique<TdmPrinc>(inst.Dir());
    MostrarFalhasInicio(dm->DataModuleCreate(), dialogos);
  }
  // An issuer in EMITENTE and in fdEmitente.
  void Emitente(int id, const QString& nome, const QString& cnpj) {
    TEmitente e;
    e.Id = id;
    e.Nome = nome;
    e.CnpjCpf = cnpj;
    e.Uf = QStringLiteral("MG");
    dm->Emitentes().GravarEmitente(e);
  }
};

template <class W = QWidget>
W* Controle(QWidget* janela, const char* nome) {
  W* w = janela->findChild<W*>(QString::fromLatin1(nome));
  if (!w) qFatal("control %s not found", nome);
  return w;
}

// Runs `f` on the next modal window once it is shown (then the caller's exec returns).
inline void AoAbrirModal(std::function<void(QWidget*)> f) {
  QTimer::singleShot(0, qApp, [f] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      AoAbrirModal(f);  // not shown yet
      return;
    }
    f(modal);
  });
}

// A PFX for an ICP-Brasil style certificate valid for `dias` more days, in
// `pasta`; the authority that signed it is written to `pastaCA` when given.
struct TCertificadoArquivo {
  QString Caminho;
  QString Senha = QStringLiteral("1234");
  QString Serie;
};
inline TCertificadoArquivo CriarPfx(const QString& pasta, long dias, const QString& pastaCA = {},
                                    const std::string& cnpj = "11222333000181") {
  static const quarvo::teste::TPkiTeste pki;
  const auto cert = pki.EmitirCliente("EMPRESA TESTE LTDA", cnpj, dias);
  TCertificadoArquivo r;
  r.Caminho = pasta + QStringLiteral("/cert%1.pfx").arg(dias);
  r.Serie = QString::fromStdString(cert.SerialHex);
  quarvo::teste::GravarArquivoTeste(r.Caminho.toStdString(),
                                    quarvo::teste::TPkiTeste::Pfx(cert, r.Senha.toStdString()));
  if (!pastaCA.isEmpty()) {
    QDir().mkpath(pastaCA);
    quarvo::teste::GravarArquivoTeste((pastaCA + QStringLiteral("/ac.pem")).toStdString(), pki.CaPem());
  }
  return r;
}

}  // namespace quarvo::test
