#pragma once
// The lot result: the text form of layout 1.00 (fixed-width records) and the
// XML form of layout 2.00 (guide elements), read into guide and rejection
// lists.
#include <string>

#include "GNRERetorno.h"
#include "Leitor.h"
#include "LeitorLista.h"
#include "common/Currency.h"
#include "common/GNRETipos.h"

namespace zelt {

// One rejection motive of a guide.
struct TRejeicaoGuiaCollectionItem {
  int Identificador = 0;
  int SequencialGuia = 0;  // the guide the motive belongs to
  std::string NomeCampo;   // the field concerned
  int CodMotivoRejeicao = 0;
  std::string DescMotivoRejeicao;
};

// One guide of a result: the engine's returned-guide model.
using TGuiaCollectionItem = TGNRERetorno;

class TGuiaCollection : public TListaItens<TGuiaCollectionItem> {};
class TRejeicaoGuiaCollection : public TListaItens<TRejeicaoGuiaCollectionItem> {};

class TTResultLote_GNRE {
 public:
  TLeitor Leitor;  // the caller puts the reply text into Leitor.Arquivo
  TTipoAmbiente ambiente = TTipoAmbiente::taProducao;
  std::string numeroRecibo;
  int codigo = 0;          // processing situation of the lot
  std::string descricao;
  std::string resultado;   // layout 1.00: the whole text-form result
  TInfoCabec resInfoCabec; // layout 1.00: header record
  TGuiaCollection resGuia;
  TRejeicaoGuiaCollection resRejeicaoGuia;
  std::string pdfGuias;    // layout 2.00: the guides' PDF in Base64

  // Reads the reply ("ns1:" prefixes removed first) and then the form its
  // root announces; false when the root element is absent. Conversion errors
  // of the XML form reach the caller.
  bool LerXml();
  // Text form: the records of `resultado`. False when a field does not
  // convert; the records read before stay.
  bool Ler_Versao_1();
  // XML form, on a reader whose level 1 holds the result element.
  bool Ler_Versao_2();
};

}  // namespace zelt
