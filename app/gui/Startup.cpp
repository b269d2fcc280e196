#include "Startup.h"

#include <QFileInfo>
#include <QProcess>

#include "core/DialogService.h"
#include "data/LocalBanco.h"
#include "update/Atualizacao.h"

namespace quarvo {

QString NomeLauncher(const QString& dirApp) {
  return dirApp + QLatin1Char('/') + NomeExecutavel(QStringLiteral("QuarvoLauncher"));
}

bool IniciarProcessoDesacoplado(const QString& programa, const QString& linhaComando, const QString& pasta,
                                QString& erro) {
  QProcess processo;
  processo.setProgram(programa);
  processo.setArguments({linhaComando});
  processo.setWorkingDirectory(pasta);
  if (processo.startDetached()) return true;
  erro = processo.errorString();
  return false;
}

TInicio Iniciar(const QString& dirApp, IDialogService& dialogos, const TOpcoesInicio& opcoes) {
  return Iniciar(TPastas::AoLadoDoPrograma(dirApp), dialogos, opcoes);
}

TInicio Iniciar(const TPastas& pastas, IDialogService& dialogos, const TOpcoesInicio& opcoes) {
  const QString& dirApp = pastas.Programa();
  TInicio inicio;
  // A database on a server is shared by design: the one-process lock is the embedded database's.
  if (!TConfLocalBanco::Ler(dirApp).NoServidor())
    inicio.trava = std::make_unique<TTravaBanco>(pastas.Dados());
  if (inicio.trava && !inicio.trava->Obtida()) {
    dialogos.Erro(inicio.trava->Motivo());
    inicio.codigoSaida = 1;
    return inicio;
  }
  inicio.dm = std::make_unique<TdmPrinc>(pastas);
  try {
    inicio.dm->RegistrarPastas();
  } catch (const std::exception&) {
    // The data module's start-up says why the log cannot be written.
  }
  MostrarFalhasInicio(inicio.dm->DataModuleCreate(), dialogos);
  if (opcoes.AposPreparar) opcoes.AposPreparar();

  if (!QFileInfo::exists(NomeLauncher(dirApp))) {
    dialogos.Aviso(QStringLiteral("Não foi possível encontrar o QuarvoLauncher"), QStringLiteral("Quarvo EFD"));
    inicio.codigoSaida = 0;
    return inicio;
  }

  const QString recusa = LerRecusaAtualizacao(*inicio.dm);
  QString avisoPacote;
  if (opcoes.VerificarAtualizacao && pastas.Empacotado()) {
    // The package manager updates an installed package; the program only tells.
    avisoPacote = VerificarAtualizacaoPacote(*inicio.dm);
  } else if (opcoes.VerificarAtualizacao) {
    const QString lista = VerificarAtualizacao(*inicio.dm);
    if (!lista.isEmpty()) {
      // The database is closed before the launcher may end this process.
      inicio.dm.reset();
      const TIniciarLauncher iniciarLauncher =
          opcoes.IniciarLauncher ? opcoes.IniciarLauncher : TIniciarLauncher(&IniciarProcessoDesacoplado);
      QString erro;
      if (iniciarLauncher(NomeLauncher(dirApp), lista, dirApp + QLatin1Char('/'), erro)) {
        // The program the launcher starts again must find the database free.
        inicio.trava.reset();
        inicio.codigoSaida = 0;
        return inicio;
      }
      // Without the launcher the update cannot happen; the user keeps working
      // with this version.
      inicio.dm = std::make_unique<TdmPrinc>(pastas);
      MostrarFalhasInicio(inicio.dm->DataModuleCreate(), dialogos);
      try {
        inicio.dm->GravarLog(QStringLiteral("Não foi possível iniciar o QuarvoLauncher: ") + erro);
      } catch (const std::exception&) {
      }
    }
  }

  inicio.janela = std::make_unique<TfrmNotas>(*inicio.dm, dialogos);
  for (const QString& linha : {recusa, avisoPacote}) {
    if (linha.isEmpty()) continue;
    try {
      inicio.janela->Log(linha);
    } catch (const std::exception&) {
    }
  }
  return inicio;
}

}  // namespace quarvo
