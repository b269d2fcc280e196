/*
 * Answers the security facade's two callbacks, one choosing a certificate and one asking for a
 * PIN, with the program's dialogs. NaThreadDaJanela runs each dialog on the thread of a context
 * object and blocks the asking thread until it closes. The callbacks capture the facade, the
 * dialog service by reference and a guarded pointer to the parent window. This lets the open
 * picker list and import certificates through the same facade.
 */
#include "DialogosCertificado.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "TfrmSelecionarCertificado.h"
#include "core/DialogService.h"
#include "security/DFeSSL.h"

namespace quarvo {
namespace {

// Runs `f` on the user-interface thread and waits for it: dialogs can only live there.
template <class F>
auto NaThreadDaJanela(QObject* contexto, F f) -> decltype(f()) {
  // On the context's own thread f runs directly, because a BlockingQueuedConnection to the same
  // thread would deadlock.
  if (QThread::currentThread() == contexto->thread()) return f();
  // The result type must be default-constructible. The blocking call fills it before invokeMethod
  // returns.
  decltype(f()) resultado{};
  QMetaObject::invokeMethod(
      contexto, [&] { resultado = f(); }, Qt::BlockingQueuedConnection);
  return resultado;
}

}  // namespace

QString TextoPedidoPIN(const zelt::TPedidoPIN& p) {
  QString texto = QStringLiteral("Informe o PIN do token \"%1\"").arg(QString::fromStdString(p.Token));
  if (!p.Certificado.empty())
    texto += QStringLiteral(" para usar o certificado:\n%1").arg(QString::fromStdString(p.Certificado));
  else
    texto += QLatin1Char(':');
  if (p.PINErradoAntes) texto += QStringLiteral("\n\nPIN incorreto.");
  // A negative count adds no line.
  if (p.TentativasRestantes >= 0)
    texto += QStringLiteral("\nTentativas restantes: %1.").arg(p.TentativasRestantes);
  return texto;
}

void LigarDialogosCertificado(zelt::TDFeSSL& ssl, IDialogService& dialogos, QWidget* pai) {
  // Without a window the application object is the context, so the dialogs still run on the thread
  // it lives in.
  QObject* contexto = pai ? static_cast<QObject*>(pai) : QCoreApplication::instance();
  zelt::TDFeSSL* facade = &ssl;
  // The QPointer turns a destroyed window into a null parent instead of a dangling one.
  QPointer<QWidget> janela(pai);

  ssl.OnSelecionarCertificado = [=, &dialogos](const zelt::TListaCertificados& lista) {
    return NaThreadDaJanela(contexto, [&]() -> std::string {
      TAcoesRepositorio repositorio;
      repositorio.Listar = [facade] {
        facade->LerCertificadosStore();
        return facade->ListaCertificados();
      };
      repositorio.ImportarPFX = [facade](const std::string& dados, const std::string& senha) {
        return facade->ImportarCertificadoPFX(dados, senha);
      };
      TfrmSelecionarCertificado dlg(lista, repositorio, dialogos, janela.data());
      // A cancelled picker answers with an empty serial number.
      if (dlg.exec() != QDialog::Accepted) return {};
      return dlg.NumeroSerie().toStdString();
    });
  };

  ssl.OnPedirPIN = [=, &dialogos](const zelt::TPedidoPIN& pedido) {
    return NaThreadDaJanela(contexto, [&]() -> std::optional<std::string> {
      const std::optional<QString> pin =
          dialogos.PedirSenha(TextoPedidoPIN(pedido), QStringLiteral("PIN do Token"));
      // A cancelled PIN box gives nullopt to the facade rather than an empty PIN.
      if (!pin) return std::nullopt;
      return pin->toStdString();
    });
  };
}

}  // namespace quarvo
