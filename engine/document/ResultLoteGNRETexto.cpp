// The text form of the lot result (layout 1.00): one fixed-width record per
// line, its first character giving the kind.
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "RegistroTexto.h"
#include "ResultLoteGNRE.h"

namespace zelt {

using namespace leitor;
namespace {

using TRegistro = TRegistroTexto;

// Fields lie end to end: identifier at position 1 (one character), guide sequence at 2 to 5, field
// name at 6 to 35, motive code at 36 to 38, and the description from 39 for up to 355 characters.
void LerRejeicao(const TRegistro& l, TRejeicaoGuiaCollectionItem& r) {
  r.Identificador = l.Inteiro(1, 1);
  r.SequencialGuia = l.Inteiro(2, 4);
  r.NomeCampo = l.Copia(6, 30);
  r.CodMotivoRejeicao = l.Inteiro(36, 3);
  r.DescMotivoRejeicao = l.Copia(39, 355);
}

}  // namespace

bool TTResultLote_GNRE::Ler_Versao_1() {
  try {
    // Each record goes by its first character. A '0' header overwrites resInfoCabec each time, so
    // the last header wins. Kinds other than 0, 1 and 2 are skipped.
    ParaCadaRegistro(resultado, [&](char tipo, std::string_view linha) {
      const TRegistro registro(linha);
      switch (tipo) {
        case '0':
          LerCabecalhoTexto(registro, resInfoCabec);
          break;
        case '1': {
          // The item is filled locally and moved into the list only after it has converted, so a
          // record that throws adds no half-filled guide.
          TGuiaCollectionItem g;
          LerGuiaTexto(registro, g);
          resGuia.New() = std::move(g);
          break;
        }
        case '2': {
          TRejeicaoGuiaCollectionItem r;
          LerRejeicao(registro, r);
          resRejeicaoGuia.New() = std::move(r);
          break;
        }
        default:
          break;
      }
    });
  } catch (const std::exception&) {
    // The first record that fails to convert ends the walk, and the records after it are not read.
    return false;
  }
  return true;
}

}  // namespace zelt
