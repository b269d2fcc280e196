#pragma once
// The rules the UFs publish, put to use: fetched through the engine's UF
// configuration query (off the calling thread, by TExecucaoMotor) and kept
// with their date, fetched again when older than the setting says or on
// demand; a lot's composed guides checked against them before sending; and
// each UF's difference from the program's own table reported once a day.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DivergenciaRegras.h"
#include "RegrasUF.h"
#include "data/Parametros.h"
#include "document/GNRETipos.h"
#include "lots/NotaGuia.h"

namespace zelt {
class TZeltGNRE;
class TGuias;
}  // namespace zelt

namespace quarvo {

class IDadosLote;
class IDialogService;
class TArmazemRegrasUF;
class TExecucaoMotor;

// Every UF a GNRE guide may be for (São Paulo's go to DARE-SP).
const QStringList& UfsGNRE();

// The rules of one UF and revenue as a lot or an update got them.
struct TRegrasObtidas {
  QString Uf;
  int Receita = 0;
  std::optional<TRegrasUF> Regras;  // empty: none to check by
  QDateTime DataConsulta;           // when the rules in use were fetched
  bool Consultadas = false;         // fetched now
  QString Falha;                    // why the fetch failed, when it did
};

// A kept copy beside the program's table, for "regras --json".
struct TComparacaoRegras {
  QString Uf;
  int Receita = 0;
  QDateTime DataConsulta;
  std::optional<TRegrasUF> Regras;
  TTabelaPrograma Programa;
  QStringList Divergencias;
};

// "há 3 dias", "há 5 horas", "há menos de uma hora".
QString TextoIdade(const QDateTime& desde, const QDateTime& agora);

class TRegrasLote {
 public:
  // `config` reads the settings afresh; `aoLog` shows a line (the log file
  // gets it through `dados`).
  TRegrasLote(TArmazemRegrasUF& armazem, IDadosLote& dados, zelt::TZeltGNRE& motor, TExecucaoMotor& execucao,
              IDialogService& dialogos, std::function<TConfigRegrasUF()> config,
              std::function<void(const QString&)> aoLog);

  // Told of a UF whose rules differ from the program's table, once per UF and day.
  std::function<void(const QString& uf, const QStringList& divergencias)> AoDivergencia;

  // The lot's revenue and environment, as composition uses them.
  int Receita() const;
  QString Ambiente() const;

  // The rules of `uf` for `receita`: the kept copy while it is younger than
  // the setting (unless `forcar`), fetched otherwise; a failed fetch falls
  // back on the kept copy and says how old it is. The engine's settings must
  // be applied first.
  TRegrasObtidas Obter(const QString& uf, int receita, bool forcar);
  // Fetches the rules of `ufs` for the lot's revenue now.
  std::vector<TRegrasObtidas> Atualizar(const QStringList& ufs);

  // Checks every guide of `guias` (composed from `notas`, in order) against
  // its UF's rules. The guides that break one are taken out of `guias` and
  // their positions returned, once the user agrees to send the rest; nothing
  // when the lot must not go (the user said no, or no guide is left). Every
  // guide passes when the check is off.
  std::optional<std::vector<std::size_t>> VerificarLote(zelt::TGuias& guias,
                                                        const std::vector<TNotaGuia>& notas,
                                                        zelt::TVersaoGNRE versao);

  // The kept copies of `ufs` (every kept UF when empty) beside the program's table.
  std::vector<TComparacaoRegras> Comparar(const QStringList& ufs);

 private:
  // One configuration query; false with the reason when it failed.
  bool Consultar(const QString& uf, int receita, std::string& xml, QString& falha);
  void AvisarDivergencia(const QString& uf, int receita, const TRegrasUF& regras);
  void Log(const QString& linha);

  TArmazemRegrasUF& FArmazem;
  IDadosLote& FDados;
  zelt::TZeltGNRE& FMotor;
  TExecucaoMotor& FExecucao;
  IDialogService& FDialogos;
  std::function<TConfigRegrasUF()> FConfig;
  std::function<void(const QString&)> FAoLog;
};

}  // namespace quarvo
