/*
 * Runs a folder search on a worker thread and hands its results back to the thread that owns this
 * object. PesquisarArquivos starts Executar on a std::thread with a fresh Estado. Executar first
 * lists the files through TVarreduraPasta, then reads each one with TLeitorNFe, and posts its rows
 * in batches to AoListar and AoLer, which update TListaArquivos and emit Progresso. AoTerminar
 * joins the thread, clears FExecutando, stores the note count and emits Terminada. Stopping goes
 * through the atomic flag in Estado, while FCancelarProcura records on the owning thread whether
 * "Cancelado." was already shown.
 */
#include "PesquisaArquivos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include "core/DialogService.h"
#include "import/LeitorNFe.h"
#include "import/ListaArquivos.h"
#include "import/VarreduraPasta.h"
#include "text/Rotinas.h"

namespace quarvo {
namespace {

// Rows travel to the list in batches of this many, or after this long.
constexpr int kTamanhoLote = 256;
constexpr int kIntervaloLoteMs = 40;

}  // namespace

// Each search gets a new Estado, so a stop request made for an earlier search does not carry over;
// the worker holds its own shared_ptr to it.
struct TPesquisaArquivos::Estado {
  std::atomic<bool> cancelar{false};
};

TPesquisaArquivos::TPesquisaArquivos(TListaArquivos& lista, IDialogService& dialogos, QObject* parent)
    : QObject(parent), FLista(lista), FDialogos(dialogos) {}

TPesquisaArquivos::~TPesquisaArquivos() {
  // The flag is set before the join, so the join waits only until the worker's next check instead
  // of a full listing and reading.
  if (FEstado) FEstado->cancelar = true;
  if (FTrabalho.joinable()) FTrabalho.join();
}

bool TPesquisaArquivos::PesquisarArquivos(const QString& pasta, const QString& mascara, const QDate& dataInicial) {
  // A second call during a search is refused; FExecutando goes back to false only in AoTerminar.
  if (FExecutando) return false;
  if (pasta.trimmed().isEmpty() || !QFileInfo(pasta).isDir()) {
    FDialogos.Aviso(QStringLiteral("Diretório não localizado."));
    return false;
  }
  FCancelarProcura = cpNenhum;
  FFiltroArq = mascara;
  FQtdeNotasInseridas = 0;
  // AoLer passes positions counted from the first row this search listed, and these match list
  // rows only when the list starts empty.
  FLista.LimparListaArquivos();
  // Assigning to a std::thread that is still joinable calls std::terminate, so any earlier thread
  // is joined first.
  if (FTrabalho.joinable()) FTrabalho.join();
  FEstado = std::make_shared<Estado>();
  FExecutando = true;
  FTrabalho = std::thread(&TPesquisaArquivos::Executar, this, FEstado, pasta, dataInicial);
  return true;
}

void TPesquisaArquivos::InterromperProcura() {
  if (!FExecutando) return;
  // Only the first request moves the state to cpSolicitado; a state of cpAvisado stays until the
  // next search resets it.
  if (FCancelarProcura == cpNenhum) FCancelarProcura = cpSolicitado;
  FEstado->cancelar = true;
}

bool TPesquisaArquivos::ProcuraCancelada() {
  // The first call after a request shows the message and moves to cpAvisado; later calls return
  // true silently.
  switch (FCancelarProcura) {
    case cpNenhum: return false;
    case cpSolicitado:
      FCancelarProcura = cpAvisado;
      FDialogos.Aviso(QStringLiteral("Cancelado."));
      return true;
    default: return true;
  }
}

QString TPesquisaArquivos::TextoContagem() const {
  return ContagemBr(FQtdeNotasInseridas) + QStringLiteral(" notas encontradas.");
}

void TPesquisaArquivos::AguardarFim() {
  if (!FExecutando) return;
  QEventLoop loop;
  // Terminada is emitted from AoTerminar, which is queued to this thread, so the nested loop
  // started here is what delivers it and ends.
  connect(this, &TPesquisaArquivos::Terminada, &loop, &QEventLoop::quit);
  loop.exec();
}

// Worker thread: touches no model and no widget; everything it finds is
// posted to this object's thread.
void TPesquisaArquivos::Executar(std::shared_ptr<Estado> estado, QString pasta, QDate dataInicial) {
  // The queued call runs the lambda on the thread of this object, so the list is only ever changed
  // there.
  auto postar = [this](auto funcao) { QMetaObject::invokeMethod(this, std::move(funcao), Qt::QueuedConnection); };
  QElapsedTimer relogio;
  relogio.start();

  // listadas keeps every row for the reading phase and the running count; lote holds only rows not
  // yet sent.
  QList<TRegArquivo> listadas;
  QList<TRegArquivo> lote;
  auto enviarListadas = [&] {
    if (lote.isEmpty()) return;
    // lote is moved into the lambda, so the clear below leaves it empty again. For example, 600
    // rows listed within 40 ms go out as 256, 256 and then 88 in the final flush.
    postar([this, l = std::move(lote), u = listadas.last().NOMEARQ, n = int(listadas.size())]() mutable {
      AoListar(std::move(l), std::move(u), n);
    });
    lote.clear();
    relogio.restart();
  };
  TVarreduraPasta varredura(FFiltroArq, dataInicial, estado->cancelar);
  const bool listou = varredura.Listar(pasta, [&](TRegArquivo&& r) {
    listadas.append(r);
    lote.append(std::move(r));
    if (lote.size() >= kTamanhoLote || relogio.elapsed() >= kIntervaloLoteMs) enviarListadas();
  });
  // Sends the rows still in lote, also after a cancelled listing.
  enviarListadas();
  if (!listou) {
    // A listing that was stopped reports leu=false, so the count shown is 0.
    postar([this] { AoTerminar(true, 0, false); });
    return;
  }

  TLeitorNFe leitor;
  int notas = 0;
  int inicioLote = 0;
  auto enviarLidas = [&](int fim) {
    // Sends rows from inicioLote up to fim, not including fim; inicioLote is the first row not yet
    // sent.
    if (fim <= inicioLote) return;
    postar([this, ini = inicioLote, l = listadas.mid(inicioLote, fim - inicioLote), u = listadas.at(fim - 1).NOMEARQ,
            n = int(listadas.size())]() mutable { AoLer(ini, std::move(l), std::move(u), n); });
    inicioLote = fim;
    relogio.restart();
  };
  const int total = int(listadas.size());
  for (int i = 0; i < total; ++i) {
    // Checked before each file; the rows read so far are sent first, so the list shows them when
    // the search ends as cancelled.
    if (estado->cancelar) {
      enviarLidas(i);
      postar([this, notas] { AoTerminar(true, notas, true); });
      return;
    }
    try {
      if (leitor.LerXmlNFe(listadas[i].CaminhoCompleto(), listadas[i])) ++notas;
    } catch (const std::exception& e) {
      // A file that cannot be read (unopenable, malformed, too large or too
      // deep, an invalid date) is listed with its reason and the search goes on.
      TRegArquivo ignorado;
      ignorado.SELEC = false;
      ignorado.NOMEARQ = listadas[i].NOMEARQ;
      ignorado.DIRARQ = listadas[i].DIRARQ;
      ignorado.DATA = listadas[i].DATA;
      ignorado.SIT_REG = listadas[i].SIT_REG;
      ignorado.MOTIVO_IGNORADO = QString::fromUtf8(e.what());
      listadas[i] = std::move(ignorado);
    }
    // i + 1 - inicioLote is the number of rows read since the last send: with inicioLote 0,
    // reaching i = 255 sends rows 0 to 255.
    if (i + 1 - inicioLote >= kTamanhoLote || relogio.elapsed() >= kIntervaloLoteMs) enviarLidas(i + 1);
  }
  enviarLidas(total);
  postar([this, notas] { AoTerminar(false, notas, true); });
}

void TPesquisaArquivos::AoListar(QList<TRegArquivo> linhas, QString ultimo, int encontrados) {
  FLista.Adicionar(linhas);
  emit Progresso(ultimo, -1, encontrados);
}

void TPesquisaArquivos::AoLer(int inicio, QList<TRegArquivo> linhas, QString ultimo, int encontrados) {
  // lidos is the position after this batch: inicio 256 with 256 rows gives 512.
  const int lidos = inicio + int(linhas.size());
  FLista.AtualizarLidas(inicio, linhas);
  emit Progresso(ultimo, lidos, encontrados);
}

void TPesquisaArquivos::AoTerminar(bool cancelada, int qtdeNotas, bool leu) {
  // AoTerminar is the last call posted, but the worker may still be returning from Executar; the
  // join waits for that.
  if (FTrabalho.joinable()) FTrabalho.join();
  FExecutando = false;
  if (cancelada) ProcuraCancelada();
  // A search stopped during listing reports 0 notes; one stopped during reading keeps the notes
  // counted so far.
  FQtdeNotasInseridas = leu ? qtdeNotas : 0;
  FLista.TratarNotasCanceladas();
  emit Terminada(true);
}

}  // namespace quarvo
