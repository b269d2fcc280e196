#pragma once
// The lot service: "send these notes of this issuer" and "query this lot",
// for the GNRE portal and São Paulo's DARE service alike, with a typed
// outcome. It owns the GNRE engine component, its guide printer and the lot
// workflows; the main window and the command line construct it the same way
// and only say where its lines are shown.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/TentativasEnvio.h"
#include "lots/DadosEmitente.h"
#include "lots/DesfechoEnvio.h"

namespace zelt {
class TZeltGNRE;
class TZeltGNREGuiaFR;
}  // namespace zelt

namespace quarvo {

class IDialogService;
class TdmPrinc;
class TDadosLoteDm;
class TEnvioLoteGNRE;
class TExecucaoMotor;
class TGuiasRetModel;
class TLoteDareSP;
class TRegrasLote;
class TResultadoLote;
struct TRegrasObtidas;
struct TLoteAtual;
struct TNota;
class TRegistroTentativa;

// The send code ("CodEnvio") of a DARE-SP lot in the lot list.
inline const QString kCodEnvioDareSP = QStringLiteral("DARE-SP");

// The UF whose notes go to the DARE-SP service instead of the GNRE portal.
inline const QString kUfDareSP = QStringLiteral("SP");
// São Paulo alone goes to the DARE-SP service; any other choice of UFs to the GNRE portal.
bool EnvioPorDareSP(const QString& ufs);

// A note an earlier send attempt may have taken to the portal without an answer.
struct TNotaSemResposta {
  int Id = 0;
  QString NumeroNf;
  QString SerieNf;
  QString DestUf;
  QDateTime EnvioSemResposta;  // when that attempt was made
};

// How one send ended.
struct TEnvioLote {
  bool DareSP = false;
  int IdLote = 0;  // the recorded lot; 0 when none was recorded
  TDesfechoEnvio Desfecho = TDesfechoEnvio::FalhaAmbiente;
  // Notes left out because an earlier attempt may have reached the portal.
  std::vector<TNotaSemResposta> Retidas;
  // Notes left out because another send (another clerk's) holds them.
  std::vector<TNotaReservada> EmOutroEnvio;
  // The attempt of this send; 0 when nothing was to be sent.
  int IdTentativa = 0;
  // Notes whose guides broke a rule their UF publishes; left out, free for another lot.
  std::vector<int> ForaDasRegras;
};

// The question (or the notice) naming notes in doubt and when they were sent,
// advising to check the portal first.
QString MensagemNotasSemResposta(const std::vector<TNotaSemResposta>& notas);
// "A nota N série S já está sendo enviada por ESTACAO desde HH:MM".
QString MensagemNotaEmOutroEnvio(const QString& numeroNf, const QString& serieNf,
                                 const TNotaReservada& reserva);

// Where the service's lines go.
struct TSaidasLote {
  // The log box; every engine line also goes to the log file.
  std::function<void(const QString&)> Log;
  // The processing details of a lot's result (rejection motives).
  std::function<void(const QString&)> Detalhes;
};

class TServicoLotes {
 public:
  TServicoLotes(TdmPrinc& dm, IDialogService& dialogos, TSaidasLote saidas);
  ~TServicoLotes();
  TServicoLotes(const TServicoLotes&) = delete;
  TServicoLotes& operator=(const TServicoLotes&) = delete;

  // Applies the stored settings to the engine; a malformed stored setting
  // raises EConversaoParametro. Every send and query applies them first.
  void Configurar();

  // Sends notes `idsNotas` (in that order) of `emitente` as one lot: to
  // DARE-SP when `ufs` is "SP" alone, to the GNRE portal otherwise. The
  // attempt is on record before the request leaves. Notes an earlier attempt
  // may have taken to the portal are left out (TEnvioLote::Retidas) unless
  // `reenviarSemResposta`: the user resends them knowingly.
  TEnvioLote Enviar(const std::vector<int>& idsNotas, const TDadosEmitente& emitente, const QString& ufs,
                    bool reenviarSemResposta = false);
  // The notes of `idsNotas` an earlier attempt may have taken to the portal.
  std::vector<TNotaSemResposta> NotasSemResposta(const std::vector<int>& idsNotas);
  // The send attempts in doubt, newest first, with the notes of each.
  std::vector<TTentativa> TentativasSemResposta();
  // The user checked the portal and attempt `id` is not there: it no longer
  // holds its notes back. False when that attempt is not in doubt.
  bool MarcarNaoChegouAoPortal(int id);
  // Queries and processes the result of GNRE lot `id` as listed in the lot
  // list; false when the list does not hold it.
  bool ConsultarLote(int id);

  // Fetches now the rules `ufs` publish for the lot's revenue (every UF of
  // the stored notes when empty) and keeps them.
  std::vector<TRegrasObtidas> AtualizarRegras(const QStringList& ufs = {});
  // The UFs of the stored notes that go to the GNRE portal; every such UF when there are no notes.
  QStringList UfsDasNotas();

  zelt::TZeltGNRE& Motor() const { return *FMotor; }
  zelt::TZeltGNREGuiaFR& Impressora() const { return *FImpressora; }
  TExecucaoMotor& Execucao() const { return *FExecucao; }
  TDadosLoteDm& Dados() const { return *FDados; }
  TGuiasRetModel& GuiasRet() const { return *FGuiasRet; }
  TEnvioLoteGNRE& EnvioGNRE() const { return *FEnvio; }
  TResultadoLote& Resultado() const { return *FResultado; }
  TLoteDareSP& Dare() const { return *FDare; }
  TRegrasLote& Regras() const { return *FRegras; }

 private:
  void EnviarReservadas(TEnvioLote& envio, TRegistroTentativa& tentativa, const std::vector<TNota>& notas,
                        const TDadosEmitente& emitente);
  void LiberarSeNaoEnviou(TRegistroTentativa& tentativa);

  TdmPrinc& FDm;
  TSaidasLote FSaidas;
  std::unique_ptr<zelt::TZeltGNRE> FMotor;
  std::unique_ptr<zelt::TZeltGNREGuiaFR> FImpressora;
  std::unique_ptr<TDadosLoteDm> FDados;
  std::unique_ptr<TGuiasRetModel> FGuiasRet;
  std::unique_ptr<TExecucaoMotor> FExecucao;
  std::unique_ptr<TEnvioLoteGNRE> FEnvio;
  std::unique_ptr<TResultadoLote> FResultado;
  std::unique_ptr<TLoteDareSP> FDare;
  std::unique_ptr<TRegrasLote> FRegras;
};

}  // namespace quarvo
