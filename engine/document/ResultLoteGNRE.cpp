/*
 * Reads the lot result reply into TTResultLote_GNRE. LerXml drops the ns1: prefix, cuts the
 * TResultLote_GNRE root at level 1, reads the fields both layouts share and branches on whether
 * the root text holds versao="2.00". The version-2 reader walks each guia at level 3 and its parts
 * at levels 4 to 6. Each rExtrai replaces Grupo, so every field is read right after the cut of the
 * element that holds it and before the next cut. Guides go to resGuia and their rejection reasons
 * to resRejeicaoGuia, joined by the guide's sequence number.
 */
#include "ResultLoteGNRE.h"

#include <optional>

#include "RetLoteGNRE.h"
#include "common/GnreNamespace.h"

namespace zelt {

using namespace leitor;
namespace {

using enum TTipoCampo;

// An attribute value read as an integer; empty when it is no integer.
std::optional<int> AtributoInteiro(const TLeitor& l, const std::string& atributo, const std::string& tag) {
  const std::string t = l.rAtributo(atributo, tag);
  if (t.empty()) return std::nullopt;
  try {
    // The text is parsed as a 32-bit integer; a non-numeric or out-of-range attribute becomes
    // empty, so that element is skipped and the whole read does not fail.
    return TValorLido(t).AsInteger32();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Currency* ValorPorTipo(TGuiaCollectionItem& g, int tipo) {
  switch (tipo) {
    case 11: return &g.ValorPrincipal;
    case 12: return &g.ValorFECP;
    case 21: return &g.ValorICMS;
    case 22: return &g.ValorFCP;
    case 31: return &g.Multa;
    case 32: return &g.MultaFCP;
    case 41: return &g.Juros;
    case 42: return &g.JurosFCP;
    case 51: return &g.AtualizacaoMonetaria;
    case 52: return &g.AtualizacaoMonetariaFCP;
    // Any other code gives null, and that amount is dropped.
    default: return nullptr;
  }
}

std::string Texto(const TLeitor& l, const std::string& tag) { return l.rCampo(tcStr, tag).AsString(); }

}  // namespace

bool TTResultLote_GNRE::LerXml() {
  // Removing the prefix everywhere lets the unprefixed tag names match; the same text is also
  // removed from element content.
  Leitor.Arquivo = ReplaceAll(Leitor.Arquivo, "ns1:", "");
  Leitor.Grupo = Leitor.Arquivo;
  const std::string raiz = Leitor.rExtrai(1, "TResultLote_GNRE");
  if (raiz.empty()) return false;
  ambiente = AmbienteLido(Texto(Leitor, "ambiente"));
  numeroRecibo = Texto(Leitor, "numeroRecibo");
  // The test is on the literal attribute text, so a root without exactly versao="2.00" takes the
  // version-1 path.
  if (raiz.find("versao=\"2.00\"") == std::string::npos) {
    resultado = Texto(Leitor, "resultado");
    // situacaoProcess is optional; when it is absent, codigo and descricao keep their earlier
    // values.
    if (!Leitor.rExtrai(2, "situacaoProcess").empty()) {
      codigo = static_cast<int>(Leitor.rCampo(tcInt, "codigo").AsInteger());
      descricao = Texto(Leitor, "descricao");
    }
    return Ler_Versao_1();
  }
  if (!Leitor.rExtrai(2, "situacaoProcess").empty()) {
    codigo = static_cast<int>(Leitor.rCampo(tcInt, "codigo").AsInteger());
    descricao = Texto(Leitor, "descricao");
  }
  return Ler_Versao_2();
}

bool TTResultLote_GNRE::Ler_Versao_2() {
  TLeitor& l = Leitor;
  if (l.rExtrai(2, "resultado").empty()) return false;
  pdfGuias = Texto(l, "pdfGuias");
  // Guides are numbered from 1 up to the first missing one; a result with no guides still returns
  // true.
  for (int n = 1;; ++n) {
    const std::string guia = l.rExtrai(3, "guia", "", n);
    if (guia.empty()) return true;
    TGuiaCollectionItem& g = resGuia.New();
    g.XML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><guia versao=\"2.00\" xmlns=\"" + std::string(GnreNamespace) +
            "\">" + guia + "</guia>";
    g.Versao = TVersaoGNRE::ve200;
    g.SequencialGuia = n;
    g.SituacaoGuia = Texto(l, "situacaoGuia");
    g.UFFavorecida = Texto(l, "ufFavorecida");
    g.tipoGnre = Texto(l, "tipoGnre");
    // A valor item of tipo 11 read later overwrites this amount.
    g.ValorPrincipal = l.rCampo(tcDe2, "valorGNRE").AsCurrency();
    g.DataLimitePagamento = Texto(l, "dataLimitePagamento");
    // Read as an integer and then printed, so leading zeros are lost and an absent identifier
    // gives "0".
    g.IdentificadorGuia = std::to_string(l.rCampo(tcInt, "identificadorGuia").AsInteger());
    g.NumeroControle = Texto(l, "nossoNumero");
    g.RepresentacaoNumerica = Texto(l, "linhaDigitavel");
    g.CodigoBarras = Texto(l, "codigoBarras");
    g.qrcodePayload = Texto(l, "qrcodePayload");

    if (!l.rExtrai(4, "contribuinteEmitente").empty()) {
      g.DocEmitente = Texto(l, "CNPJ");
      g.TipoDocEmitente = 2;
      g.RazaoSocialEmitente = Texto(l, "razaoSocial");
      g.EnderecoEmitente = Texto(l, "endereco");
      g.MunicipioEmitente = Texto(l, "municipio");
      g.UFEmitente = Texto(l, "uf");
      g.CEPEmitente = Texto(l, "cep");
      g.TelefoneEmitente = Texto(l, "telefone");
      if (g.DocEmitente.empty()) {
        g.DocEmitente = Texto(l, "CPF");
        g.TipoDocEmitente = 1;
      }
    }

    if (!l.rExtrai(4, "itensGNRE").empty()) {
      // Each item overwrites the same guide fields, so with several items the receita, due date
      // and amounts of the last one remain.
      for (int m = 1; !l.rExtrai(5, "item", "", m).empty(); ++m) {
        g.CodReceita = static_cast<int>(l.rCampo(tcInt, "receita").AsInteger());
        g.DataVencimento = Texto(l, "dataVencimento");
        for (int k = 1; !l.rExtrai(6, "documentoOrigem", "", k).empty(); ++k) {
          const auto tipo = AtributoInteiro(l, "tipo", "documentoOrigem");
          // An absent or unreadable tipo never equals these codes; among matching origin documents
          // the last one wins.
          if (tipo == 10 || tipo == 22 || tipo == 24) g.NumDocOrigem = Texto(l, "documentoOrigem");
        }
        if (!l.rExtrai(6, "contribuinteDestinatario").empty()) {
          g.DocDestinatario = Texto(l, "CNPJ");
          g.TipoDocDestinatario = 2;
          if (g.DocDestinatario.empty()) {
            g.DocDestinatario = Texto(l, "CPF");
            g.TipoDocDestinatario = 1;
          }
        }
        if (!l.rExtrai(6, "referencia").empty()) g.MesAnoReferencia = Texto(l, "mes") + Texto(l, "ano");
        for (int k = 1; !l.rExtrai(6, "valor", "", k).empty(); ++k) {
          const auto tipo = AtributoInteiro(l, "tipo", "valor");
          if (Currency* destino = tipo ? ValorPorTipo(g, *tipo) : nullptr)
            *destino = l.rCampo(tcDe2, "valor").AsCurrency();
        }
      }
    }

    if (!l.rExtrai(4, "motivosRejeicao").empty()) {
      for (int m = 1; !l.rExtrai(5, "motivo", "", m).empty(); ++m) {
        TRejeicaoGuiaCollectionItem& r = resRejeicaoGuia.New();
        r.SequencialGuia = n;
        r.CodMotivoRejeicao = static_cast<int>(l.rCampo(tcInt, "codigo").AsInteger());
        r.DescMotivoRejeicao = Texto(l, "descricao");
        r.NomeCampo = Texto(l, "campo");
      }
    }

    if (!l.rExtrai(4, "informacoesComplementares").empty()) g.InfoComplementares = Texto(l, "informacao");
  }
}

}  // namespace zelt
