/*
 * Encodes data with libzint and copies the rectangles of its vector output into a TSimboloBarras.
 * The zint symbol is owned by a unique_ptr, so it is freed on every exit, including the throws.
 */
#include "CodigoBarras.h"

#include <zint.h>

#include <memory>
#include <stdexcept>

namespace zelt::relatorio {

TSimboloBarras GerarSimbolo(TTipoCodigoBarras ATipo, const QString& ADados) {
  TSimboloBarras s;
  if (ADados.isEmpty()) return s;
  std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> z(ZBarcode_Create(), &ZBarcode_Delete);
  if (!z) throw std::bad_alloc();
  // No human-readable text under the bars, so only modules make up the symbol.
  z->show_hrt = 0;
  // The data is handed over as UTF-8 bytes below.
  z->input_mode = UNICODE_MODE;
  switch (ATipo) {
    case TTipoCodigoBarras::Interleaved2of5:
      // No check digit of its own: the 44 digits already carry theirs.
      z->symbology = BARCODE_C25INTER;
      z->option_2 = 0;
      break;
    case TTipoCodigoBarras::QRCode:
      z->symbology = BARCODE_QRCODE;
      z->option_1 = 2;  // error correction level M
      z->output_options |= BARCODE_QUIET_ZONES;
      s.Matriz = true;
      break;
    case TTipoCodigoBarras::Code128:
      z->symbology = BARCODE_CODE128;
      break;
  }
  const QByteArray dados = ADados.toUtf8();
  int erro = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(dados.constData()),
                             static_cast<int>(dados.size()));
  // Codes below ZINT_ERROR are warnings: the symbol is still laid out. Only real errors stop it.
  if (erro < ZINT_ERROR) erro = ZBarcode_Buffer_Vector(z.get(), 0);
  if (erro >= ZINT_ERROR)
    throw std::runtime_error("Código de barras \"" + ADados.toStdString() + "\" inválido: " + z->errtxt);
  // Sizes stay in zint's vector units. The painter scales them to the object's box.
  s.Tamanho = QSizeF(z->vector->width, z->vector->height);
  for (const zint_vector_rect* r = z->vector->rectangles; r; r = r->next)
    s.Barras.push_back(QRectF(r->x, r->y, r->width, r->height));
  return s;
}

}  // namespace zelt::relatorio
