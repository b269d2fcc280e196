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

void LerGuia(const TRegistro& l, TGuiaCollectionItem& g) {
  g.Identificador = l.Inteiro(1, 1);
  g.SequencialGuia = l.Inteiro(2, 4);
  g.SituacaoGuia = l.Aparado(6, 1);
  g.UFFavorecida = l.Aparado(7, 2);
  g.CodReceita = l.Inteiro(9, 6);
  g.TipoDocEmitente = l.Inteiro(15, 1);
  g.DocEmitente = l.Aparado(16, 16);
  g.RazaoSocialEmitente = l.Aparado(32, 60);
  g.EnderecoEmitente = l.Aparado(92, 60);
  g.MunicipioEmitente = l.Aparado(152, 50);
  g.UFEmitente = l.Aparado(202, 2);
  g.CEPEmitente = l.Aparado(204, 8);
  g.TelefoneEmitente = l.Aparado(212, 11);
  g.TipoDocDestinatario = l.Inteiro(223, 1);
  g.DocDestinatario = l.Aparado(224, 16);
  g.MunicipioDestinatario = l.Aparado(240, 50);
  g.Produto = l.Aparado(290, 255);
  g.NumDocOrigem = l.Copia(545, 18);
  g.Convenio = l.Aparado(563, 30);
  g.InfoComplementares = l.Aparado(593, 300);
  g.DataVencimento = l.Aparado(893, 8);
  g.DataLimitePagamento = l.Aparado(901, 8);
  g.PeriodoReferencia = l.Aparado(909, 1);
  g.MesAnoReferencia = l.Aparado(910, 6);
  g.Parcela = l.Inteiro(916, 3);
  g.ValorPrincipal = l.Centavos(919, 15);
  g.AtualizacaoMonetaria = l.Centavos(934, 15);
  g.Juros = l.Centavos(949, 15);
  g.Multa = l.Centavos(964, 15);
  g.RepresentacaoNumerica = l.Copia(979, 48);
  g.CodigoBarras = l.Copia(1027, 44);
  g.QtdeVias = l.Inteiro(1071, 1);
  g.NumeroControle = l.Copia(1072, 16);
  g.IdentificadorGuia = l.Copia(1088, 10);
  g.GuiaGeradaContingencia = l.Inteiro(1098, 1);
  g.Reservado = l.Aparado(1099, 126);
  g.TXT = l.Texto();
  g.Versao = TVersaoGNRE::ve100;
}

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
    ParaCadaRegistro(resultado, [&](char tipo, std::string_view linha) {
      const TRegistro registro(linha);
      switch (tipo) {
        case '0':
          LerCabecalhoTexto(registro, resInfoCabec);
          break;
        case '1': {
          TGuiaCollectionItem g;
          LerGuia(registro, g);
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
    return false;
  }
  return true;
}

}  // namespace zelt
