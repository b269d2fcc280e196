#pragma once
// The result of a recorded GNRE lot: queried from the service, found in the
// reply file the engine saved, recorded against the lot and each note, and
// listed with its rejection motives or payment line.
#include <QDateTime>
#include <QString>
#include <functional>
#include <utility>

namespace zelt {
class TZeltGNRE;
}

namespace quarvo {

class IDadosLote;
class IDialogService;
class TExecucaoMotor;
class TGuiasRetModel;
struct TLoteAtual;

class TResultadoLote {
 public:
  // `aoLog` appends to the log box, `aoDetalhe` to the processing memo
  // (memoDados of the hidden "Resposta WS" tab); `configurar` applies the
  // stored settings to the engine.
  TResultadoLote(IDadosLote& dados, zelt::TZeltGNRE& motor, TExecucaoMotor& execucao, IDialogService& dialogos,
                 TGuiasRetModel& guiasRet, std::function<void(const QString&)> aoLog,
                 std::function<void(const QString&)> aoDetalhe);

  // Queries the lot's result (a service failure is dropped: the reply saved
  // earlier, if any, is processed) and processes it.
  void ConsultarLote(const TLoteAtual& lote);
  void ProcessarRetornoLote(int idLote, const QString& numRecibo, const QDateTime& dataLote);
  // Finds "<recibo>*-pro-rec.xml" in `pasta`, records it and updates the notes.
  void ProcessarXmlRetLote(const QString& pasta, const QString& numRecibo);
  void AtualizarSituacaoNotas(const QString& xmlRet, int idLote);
  // Fills the returned-guides list from the lot's stored result.
  void ExibirRetornoLote(int idLote);
  void AdicionarGuiaRet(const QString& numero, const QString& serie, const QString& obs, double valor,
                        const QString& identificador, const QString& tipo, const QString& uf, const QString& situacao);
  // Series: the last 2 characters; number: all before them.
  static std::pair<QString, QString> SepararIdentificadorGuia(const QString& identificador);
  void LimparGuiasRet();

 private:
  IDadosLote& FDados;
  zelt::TZeltGNRE& FMotor;
  TExecucaoMotor& FExecucao;
  IDialogService& FDialogos;
  TGuiasRetModel& FGuiasRet;
  std::function<void(const QString&)> FAoLog;
  std::function<void(const QString&)> FAoDetalhe;
};

}  // namespace quarvo
