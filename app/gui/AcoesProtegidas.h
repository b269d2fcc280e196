#pragma once
// The one place where an error raised under a window's action ends: every
// slot of the windows is connected through Protegido(), which turns an
// exception into the message the user reads and a log line, and returns to
// the event loop; the program goes on.
#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace quarvo {

class IDialogService;
class TdmPrinc;

// Shows `e` (a database error, a refused value...) and writes it to the log.
void RelatarErroAcao(IDialogService& dialogos, TdmPrinc& dm, const std::exception& e);
// The same for something thrown that is no std::exception.
void RelatarErroDesconhecido(IDialogService& dialogos, TdmPrinc& dm);

template <class F>
class TAcaoProtegida {
 public:
  TAcaoProtegida(IDialogService& dialogos, TdmPrinc& dm, F acao)
      : FDialogos(&dialogos), FDm(&dm), FAcao(std::move(acao)) {}

  // Callable with whatever arguments the action takes, so that a signal's
  // extra arguments are dropped as in any connection.
  template <class... A>
  requires std::invocable<const F&, A...>
  void operator()(A&&... args) const {
    try {
      std::invoke(FAcao, std::forward<A>(args)...);
    } catch (const std::exception& e) {
      RelatarErroAcao(*FDialogos, *FDm, e);
    } catch (...) {
      RelatarErroDesconhecido(*FDialogos, *FDm);
    }
  }

 private:
  IDialogService* FDialogos;
  TdmPrinc* FDm;
  F FAcao;
};

template <class F>
TAcaoProtegida<F> Protegido(IDialogService& dialogos, TdmPrinc& dm, F acao) {
  return TAcaoProtegida<F>(dialogos, dm, std::move(acao));
}

}  // namespace quarvo
