#pragma once
// The engine's security facade asks the user two things: which certificate
// to use (the picker) and a token's PIN. These answer them with the
// program's dialogs, on the user-interface thread whatever thread asks.
#include <QString>

class QWidget;

namespace zelt {
class TDFeSSL;
struct TPedidoPIN;
}  // namespace zelt

namespace quarvo {

class IDialogService;

// Sets the facade's OnSelecionarCertificado and OnPedirPIN; `pai` parents the
// picker and must outlive the facade's use of them.
void LigarDialogosCertificado(zelt::TDFeSSL& ssl, IDialogService& dialogos, QWidget* pai);
// The text of the PIN request.
QString TextoPedidoPIN(const zelt::TPedidoPIN& pedido);

}  // namespace quarvo
