#pragma once
// Send attempts: every lot request (GNRE or DARE-SP) is a committed row before
// it leaves this machine, so a note is never put in a second lot while an
// earlier one may have reached the portal.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace quarvo {

// The states an attempt goes through; the stored text is the enumerator's
// name as the user reads it.
enum class TEstadoTentativa {
  Enviando,     // "enviando": the row is written, the request may be on its way
  Recebido,     // "recebido": a receipt or DARE lot was recorded
  Recusado,     // "recusado": the service answered with a refusal, nothing accepted
  FalhouAntes,  // "falhou-antes": nothing left this machine (or the user said it never arrived)
  EmDuvida,     // "em-duvida": the body may have been delivered and no answer was read
};

QString TextoEstado(TEstadoTentativa estado);
std::optional<TEstadoTentativa> EstadoDoTexto(const QString& texto);

struct TNovaTentativa {
  QDateTime DataHora;
  QString Ambiente;        // "1" production, "2" homologation
  QString Servico;         // "GNRE" or "DARE-SP"
  QString ResumoCorpo;     // SHA-256 of the body, hexadecimal
  QString Estacao;         // host and user that sends
  std::vector<int> Notas;  // NOTAS.ID of every note in the lot
};

struct TTentativa {
  int Id = 0;
  QDateTime DataHora;
  QString Ambiente;
  QString Servico;
  TEstadoTentativa Estado = TEstadoTentativa::Enviando;
  QString ResumoCorpo;
  QString Estacao;
  std::optional<int> IdLote;
  QDateTime DataHoraFim;
  QString Obs;
  std::vector<int> Notas;
};

// A note held back because an earlier attempt may have reached the portal.
struct TNotaEmDuvida {
  int IdNota = 0;
  int IdTentativa = 0;
  TEstadoTentativa Estado = TEstadoTentativa::EmDuvida;
  QDateTime DataHora;
};

// A note another attempt holds ("enviando" or "em-duvida"), as the clerk who
// is refused it reads it.
struct TNotaReservada {
  int IdNota = 0;
  int IdTentativa = 0;  // 0 when the holder ended before it could be read
  TEstadoTentativa Estado = TEstadoTentativa::Enviando;
  QString Estacao;
  QDateTime DataHora;
};

// What a reservation took: the attempt, its notes, and the notes left out.
struct TReserva {
  int Id = 0;
  std::vector<int> Notas;
  std::vector<TNotaReservada> Recusadas;
};

// The host name and the user of this process, as other clerks read it.
QString EstacaoAtual();

class ITentativasEnvio {
 public:
  virtual ~ITentativasEnvio() = default;
  // Writes and commits the attempt and its notes in state "enviando"; returns
  // its id. Earlier attempts in doubt of the same notes stop holding them
  // back in the same transaction: the caller resends them knowingly.
  // Throws, writing nothing, when a note is held by another attempt "enviando".
  virtual int Registrar(const TNovaTentativa& tentativa) = 0;
  // Reserves the notes for a new attempt "enviando" in one transaction: a
  // note another attempt holds ("enviando", or "em-duvida" not resent
  // knowingly) is left out and returned in Recusadas, the others are the
  // attempt's. Attempts in doubt of the notes taken are released as in
  // Registrar. No attempt is written when every note is refused (Id 0).
  virtual TReserva Reservar(const TNovaTentativa& tentativa) = 0;
  // Writes the digest of the body about to leave and its time.
  virtual void GravarCorpo(int id, const QString& resumoCorpo, const QDateTime& quando) = 0;
  // Takes these notes out of reserved attempt `id` before its body leaves:
  // they are free for another lot at once.
  virtual void DeixarDeFora(int id, const std::vector<int>& idsNotas) = 0;
  // Moves the attempt to `estado` in one committed transaction.
  virtual void Concluir(int id, TEstadoTentativa estado, std::optional<int> idLote, const QString& obs,
                        const QDateTime& quando) = 0;
  // Every attempt still "enviando" becomes "em-duvida"; returns how many.
  // With `estacao`, on a shared server, only that station's attempts whose
  // server attachment is gone: another process's running send is left alone.
  virtual int MarcarInterrompidas(const QDateTime& quando, const QString& estacao = {}) = 0;
  // The notes of `ids` (every note when empty) held by an attempt "enviando"
  // or "em-duvida" that no knowing resend has released; one row per note, the
  // newest attempt.
  virtual std::vector<TNotaEmDuvida> NotasEmDuvida(const std::vector<int>& ids = {}) const = 0;
  virtual std::optional<TTentativa> Tentativa(int id) const = 0;
  // Attempts in doubt ("enviando" or "em-duvida"), newest first.
  virtual std::vector<TTentativa> TentativasEmDuvida() const = 0;
};

class TTentativasEnvio : public ITentativasEnvio {
 public:
  // `conexao` gives the open connection.
  explicit TTentativasEnvio(std::function<QSqlDatabase()> conexao) : FConexao(std::move(conexao)) {}
  int Registrar(const TNovaTentativa& tentativa) override;
  TReserva Reservar(const TNovaTentativa& tentativa) override;
  void GravarCorpo(int id, const QString& resumoCorpo, const QDateTime& quando) override;
  void DeixarDeFora(int id, const std::vector<int>& idsNotas) override;
  void Concluir(int id, TEstadoTentativa estado, std::optional<int> idLote, const QString& obs,
                const QDateTime& quando) override;
  int MarcarInterrompidas(const QDateTime& quando, const QString& estacao = {}) override;
  std::vector<TNotaEmDuvida> NotasEmDuvida(const std::vector<int>& ids = {}) const override;
  std::optional<TTentativa> Tentativa(int id) const override;
  std::vector<TTentativa> TentativasEmDuvida() const override;

 private:
  QSqlDatabase Conexao() const { return FConexao(); }
  TReserva Reservar(const TNovaTentativa& tentativa, bool todas);
  std::vector<TNotaReservada> Detentoras(const std::vector<int>& ids) const;
  std::function<QSqlDatabase()> FConexao;
};

}  // namespace quarvo
