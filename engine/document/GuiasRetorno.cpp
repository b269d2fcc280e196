/*
 * Loads the guides returned by the service for a lot and passes them to the printer.
 * LoadFromString and LoadFromFile turn the bytes into UTF-8 and drop a UTF-8 declaration. A
 * version marker then selects LerXML, which walks each guia element with a TLeitor at levels 1 to
 * 4, or LerTXT, which reads a header record and guide records. Loaded guides are appended after
 * any already held, so loading twice keeps both sets. Each GuiaRetorno keeps a pointer to its
 * collection to reach the owner's printer.
 */
#include "GuiasRetorno.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>

#include "GuiaImpressao.h"
#include "Guias.h"
#include "Leitor.h"
#include "LeitorTexto.h"
#include "RegistroTexto.h"
#include "common/Exceptions.h"
#include "common/Win1252.h"
#include "validators/ZeltIBGE.h"

namespace zelt {

using namespace leitor;
namespace {

using enum TTipoCampo;

// tcStr trims the content and undoes XML entities or CDATA markers.
std::string Texto(const TLeitor& l, const std::string& tag) { return l.rCampo(tcStr, tag).AsString(); }

// Dates of the printed guide, in the short date form; the absent date prints
// as the zero date.
std::string DataCurta(const TLeitor& l, const std::string& tag) {
  // An absent date reads as the integer 0, which AsDateTime turns into the zero date-time, so it
  // prints as that date and not as blank text.
  return l.rCampo(tcDat, tag).AsDateTime().Format("dd/mm/yyyy");
}

// An attribute read as a 32-bit integer; empty when it is no such number.
std::optional<int> AtributoInteiro(const TLeitor& l, const std::string& atributo, const std::string& tag) {
  // from_chars rejects '+', so one leading '+' is skipped first. " 12 " gives 12; "1a", an empty
  // value or a number beyond int gives empty.
  const std::string t = Trim(l.rAtributo(atributo, tag));
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  int v = 0;
  const auto [ptr, ec] = std::from_chars(b, e, v);
  if (b == e || ec != std::errc() || ptr != e) return std::nullopt;
  return v;
}

// An electronic document access key gives its document number: digits 26-34,
// or 32-37 for model 59; printed without leading zeros.
std::string NumeroDaChave(const std::string& chave) {
  // Characters 21-22 hold the model; with a number part of "000001234" the result is "1234", and
  // all zeros give "0". The only caller passes 44-character text, so every substr stays in range.
  const std::string numero = chave.substr(20, 2) == "59" ? chave.substr(31, 6) : chave.substr(25, 9);
  const size_t p = numero.find_first_not_of('0');
  return p == std::string::npos ? "0" : numero.substr(p);
}

// Codes without a description print as their number, for example "007" prints as "7"; when the
// conversion throws a std::exception, n stays 0 and "0" is printed.
std::string DescricaoProduto(const std::string& codigo) {
  int n = 0;
  try {
    if (!codigo.empty()) n = static_cast<int>(TValorLido(codigo).AsInteger());
  } catch (const std::exception&) {
    n = 0;
  }
  switch (n) {
    case 18: return "Materiais de Construção, Acabamentos, Bricolagens ou Adornos";
    case 20: return "Peças, Partes, Componentes, Acessórios e demais produtos para Autopropulsados";
    case 33: return "Comércio Outros não especificados";
    case 34: return "Indústria não especificados";
    case 41: return "Ferramentas";
    case 64: return "Lubrificantes";
    case 69: return "Motocicletas e ciclomotores";
    case 84: return "ICMS Complementar Conv. 110/2007";
    case 89: return "Outros";
    case 90: return "Peças, Partes e Acessórios para Veículos Automotores";
    default: return std::to_string(n);
  }
}

// Maps the tipo attribute of a valor element to the guide field it fills; an unknown tipo gives
// null and that value is skipped.
Currency* ValorPorTipo(TGNRERetorno& g, int tipo) {
  switch (tipo) {
    case 11: return &g.ValorPrincICMS;
    case 12: return &g.ValorFECP;
    case 21: return &g.ValorICMS;
    case 22: return &g.ValorFCP;
    case 31: return &g.Multa;
    case 32: return &g.MultaFCP;
    case 41: return &g.Juros;
    case 42: return &g.JurosFCP;
    case 51: return &g.AtualizacaoMonetaria;
    case 52: return &g.AtualizacaoMonetariaFCP;
    default: return nullptr;
  }
}

// The name of the municipality whose code is the UF's two-digit IBGE code
// followed by the five-digit municipal part; the part itself when unknown or
// without a look-up.
std::string NomeMunicipio(IMunicipiosIBGE* municipios, const std::string& uf, const std::string& municipio) {
  // For example UF code 12 and municipal part "34567" are looked up as 1234567. Blank or non-digit
  // parts, a UF code of 0 or less, or an empty name keep the original text, untrimmed.
  const std::string parte = Trim(municipio);
  if (!municipios || parte.empty() || parte.find_first_not_of("0123456789") != std::string::npos)
    return municipio;
  const int codUF = municipios->CodigoUF(uf);
  if (codUF <= 0) return municipio;
  const std::string codigo = std::to_string(codUF) + parte;
  int cod = 0;
  // A joined code too long for int fails here and keeps the original text.
  const auto [ptr, ec] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), cod);
  if (ec != std::errc() || ptr != codigo.data() + codigo.size()) return municipio;
  const std::string nome = municipios->NomeMunicipio(cod);
  return nome.empty() ? municipio : nome;
}

// Engine text is UTF-8; other bytes are taken as Windows-1252.
std::string ComoUtf8(const std::string& texto) { return IsValidUtf8(texto) ? texto : Win1252ToUtf8(texto); }

// Removes the first "<?xml ... ?>" wherever it occurs; without a closing "?>" the text is kept
// whole.
std::string SemDeclaracaoXml(std::string texto) {
  const size_t ini = texto.find("<?xml");
  if (ini == std::string::npos) return texto;
  const size_t fim = texto.find("?>", ini);
  if (fim == std::string::npos) return texto;
  texto.erase(ini, fim + 2 - ini);
  return texto;
}

}  // namespace

// ---- GuiaRetorno ----

void GuiaRetorno::Imprimir() {
  // Passes its own guide, so only this guide is printed, whereas the collection's Imprimir passes
  // null.
  IGNREGuiaImpressao* impressora = FOwner->ZeltGNRE().GNREGuia();
  if (!impressora) throw std::runtime_error("Componente GNREGuia não associado.");
  impressora->ImprimirGuia(&FGNRE);
}

void GuiaRetorno::ImprimirPDF() {
  IGNREGuiaImpressao* impressora = FOwner->ZeltGNRE().GNREGuia();
  if (!impressora) throw std::runtime_error("Componente GNREGuia não associado.");
  impressora->ImprimirGuiaPDF(&FGNRE);
}

// ---- TGuiasRetorno ----

TGuiasRetorno::TGuiasRetorno(IGuiasOwner* AOwner) : FZeltGNRE(AOwner) {
  if (!AOwner) throw std::runtime_error("AOwner deve ser do tipo TGNRE.");
}

GuiaRetorno& TGuiasRetorno::Add() { return *FItens.emplace_back(std::make_unique<GuiaRetorno>(*this)); }

GuiaRetorno& TGuiasRetorno::Insert(std::size_t Index) {
  Index = std::min(Index, FItens.size());
  auto it = FItens.insert(FItens.begin() + static_cast<std::ptrdiff_t>(Index), std::make_unique<GuiaRetorno>(*this));
  return **it;
}

void TGuiasRetorno::Delete(std::size_t i) {
  if (i >= FItens.size()) throw std::out_of_range("TGuiasRetorno::Delete");
  FItens.erase(FItens.begin() + static_cast<std::ptrdiff_t>(i));
}

void TGuiasRetorno::Imprimir() {
  IGNREGuiaImpressao* impressora = FZeltGNRE->GNREGuia();
  if (!impressora) throw std::runtime_error("Componente GNREGuia não associado.");
  impressora->ImprimirGuia(nullptr);
}

void TGuiasRetorno::ImprimirPDF() {
  IGNREGuiaImpressao* impressora = FZeltGNRE->GNREGuia();
  if (!impressora) throw std::runtime_error("Componente GNREGuia não associado.");
  impressora->ImprimirGuiaPDF(nullptr);
}

// The text is converted first, so the declaration test and the marker search both work on UTF-8.
bool TGuiasRetorno::LoadFromString(const std::string& Arquivo) {
  std::string texto = ComoUtf8(Arquivo);
  if (DeclaraUtf8(texto)) texto = SemDeclaracaoXml(std::move(texto));
  // The marker includes the closing '>', so the XML path is taken only when versao is the last
  // attribute of guia.
  if (texto.find("guia versao=\"2.00\">") != std::string::npos) return LerXML(texto);
  return LerTXT(texto);
}

// Binary mode keeps line endings unchanged for the text-form records; a file that cannot be opened
// raises EZeltDFeException.
bool TGuiasRetorno::LoadFromFile(const std::string& CaminhoArquivo) {
  std::ifstream f(CaminhoArquivo, std::ios::binary);
  if (!f) throw EZeltDFeException("Arquivo não encontrado: " + CaminhoArquivo);
  std::string texto = ComoUtf8(std::string(std::istreambuf_iterator<char>(f), {}));
  if (DeclaraUtf8(texto)) texto = SemDeclaracaoXml(std::move(texto));
  // Here the marker has no '>', so further attributes may follow versao.
  if (texto.find("guia versao=\"2.00\"") != std::string::npos) return LerXML(texto);
  return LerTXT(texto);
}

// rCampo reads only the element last extracted (Grupo), so each field read must follow the rExtrai
// of its element, and the order of the extractions inside the loop decides what each Texto sees.
bool TGuiasRetorno::LerXML(const std::string& texto) {
  // The names come from the owner's look-up.
  IMunicipiosIBGE* municipios = FZeltGNRE->MunicipiosIBGE();

  TLeitor l;
  // Removing the "ns1:" prefix lets the unprefixed tag names below match.
  l.Arquivo = ReplaceAll(texto, "ns1:", "");
  // The loop takes guia elements 1, 2, ... of the whole text and ends at the first number that has
  // no element.
  for (int n = 1; !l.rExtrai(1, "guia", "", n).empty(); ++n) {
    // The guide is appended before its fields are read, so a read that throws, such as an invalid
    // date, leaves it in the list partly filled.
    TGNRERetorno& g = Add().GNRE();
    g.SituacaoGuia = Texto(l, "situacaoGuia");
    g.UFFavorecida = Texto(l, "ufFavorecida");
    g.tipoGnre = Texto(l, "tipoGnre");
    g.valorGNRE = l.rCampo(tcDe2, "valorGNRE").AsCurrency();
    g.DataLimitePagamento = DataCurta(l, "dataLimitePagamento");
    // tcInt drops non-digits and reads 0 above the int32 maximum, so such an identifier becomes
    // "0".
    g.IdentificadorGuia = std::to_string(l.rCampo(tcInt, "identificadorGuia").AsInteger());
    g.NumeroControle = Texto(l, "nossoNumero");
    g.RepresentacaoNumerica = Texto(l, "linhaDigitavel");
    g.CodigoBarras = Texto(l, "codigoBarras");
    g.qrcodePayload = Texto(l, "qrcodePayload");

    // When the emitter element is absent, Grupo is emptied and the emitter fields keep their
    // defaults.
    if (!l.rExtrai(2, "contribuinteEmitente").empty()) {
      g.DocEmitente = Texto(l, "CNPJ");
      if (g.DocEmitente.empty()) g.DocEmitente = Texto(l, "CPF");
      if (g.DocEmitente.empty()) g.DocEmitente = Texto(l, "IE");
      g.RazaoSocialEmitente = Texto(l, "razaoSocial");
      g.EnderecoEmitente = Texto(l, "endereco");
      g.MunicipioEmitente = Texto(l, "municipio");
      g.UFEmitente = Texto(l, "uf");
      g.CEPEmitente = Texto(l, "cep");
      g.TelefoneEmitente = Texto(l, "telefone");
      g.MunicipioEmitenteNome = NomeMunicipio(municipios, g.UFEmitente, g.MunicipioEmitente);
      // 11 characters give 1, 14 give 2, and anything else (an IE or empty text) gives 3.
      g.TipoDocEmitente = g.DocEmitente.size() == 11 ? 1 : g.DocEmitente.size() == 14 ? 2 : 3;
    }

    if (!l.rExtrai(2, "informacoesComplementares").empty()) {
      for (int k = 1; !l.rExtrai(3, "informacao", "", k).empty(); ++k)
        g.InfoComplementares += Texto(l, "informacao") + "\r\n";
    }

    // A guide without items keeps only the data read above.
    if (l.rExtrai(2, "itensGNRE").empty()) continue;
    // All items write into the same guide: each item replaces the single-value fields, while
    // InfoComplementares keeps growing.
    for (int m = 1; !l.rExtrai(3, "item", "", m).empty(); ++m) {
      g.CodReceita = static_cast<int>(l.rCampo(tcInt, "receita").AsInteger());
      g.DataVencimento = DataCurta(l, "dataVencimento");
      g.NumDocOrigem = Texto(l, "documentoOrigem");
      if (g.NumDocOrigem.size() == 44) g.NumDocOrigem = NumeroDaChave(g.NumDocOrigem);
      g.Convenio = Texto(l, "convenio");
      g.Produto = DescricaoProduto(Texto(l, "produto"));

      // The rest is read from the item group as a whole.
      if (!l.rExtrai(3, "referencia").empty()) {
        g.PeriodoReferencia = Texto(l, "periodo");
        g.MesAnoReferencia = Texto(l, "mes") + Texto(l, "ano");
      }
      // Level-3 searches run over the whole itensGNRE element, so every valor of the group is
      // visited on each pass and a later valor with the same tipo replaces an earlier one.
      for (int k = 1; !l.rExtrai(3, "valor", "", k).empty(); ++k) {
        const auto tipo = AtributoInteiro(l, "tipo", "valor");
        if (Currency* destino = tipo ? ValorPorTipo(g, *tipo) : nullptr)
          *destino = l.rCampo(tcDe2, "valor").AsCurrency();
      }
      // For example ValorPrincICMS 100.00 and ValorFECP 2.00 give 102.00; when their sum is zero,
      // ValorICMS (tipo 21) is used.
      g.ValorPrincipal = g.ValorPrincICMS + g.ValorFECP;
      if (g.ValorPrincipal.IsZero()) g.ValorPrincipal = g.ValorICMS;

      if (!l.rExtrai(3, "contribuinteDestinatario").empty()) {
        g.DocDestinatario = Texto(l, "CNPJ");
        g.MunicipioDestinatario = Texto(l, "municipio");
        // The destination municipality is named with the favoured UF, not the emitter's UF.
        g.MunicipioDestinatarioNome = NomeMunicipio(municipios, g.UFFavorecida, g.MunicipioDestinatario);
        if (g.DocDestinatario.empty()) g.DocDestinatario = Texto(l, "CPF");
        // 14 characters give 2; anything else, including empty text, gives 1.
        g.TipoDocDestinatario = g.DocDestinatario.size() == 14 ? 2 : 1;
      }

      // A value is appended only when its text does not already occur in InfoComplementares, so a
      // repeat from another item is added once; an empty value is found in any text and is never
      // added.
      if (!l.rExtrai(3, "camposExtras").empty()) {
        for (int k = 1; !l.rExtrai(4, "campoExtra", "", k).empty(); ++k) {
          const std::string valor = Texto(l, "valor");
          if (g.InfoComplementares.find(valor) == std::string::npos) g.InfoComplementares += "\r\n" + valor;
        }
      }
    }
  }
  // Returns true even when no guia element was found.
  return true;
}

bool TGuiasRetorno::LerTXT(const std::string& texto) {
  // A whole reply (or its stored XML) holds the records in its resultado element.
  std::string registros = texto;
  // "resultado>" matches both the opening and the closing tag; when the element cannot be
  // extracted, the whole text is read as records.
  if (texto.find("resultado>") != std::string::npos) {
    TLeitor l;
    l.Arquivo = ReplaceAll(texto, "ns1:", "");
    if (!l.rExtrai(1, "resultado").empty()) registros = Texto(l, "resultado");
  }

  bool lido = false;
  // Guides held before this call are left out of darCabecalho, which covers only those appended
  // here.
  const size_t primeira = FItens.size();
  // The header describes the lot: every guide of this text carries it, also
  // when a later record fails.
  const auto darCabecalho = [&] {
    for (size_t i = primeira; i < FItens.size(); ++i) FItens[i]->GNRE().InfoCabec = FInfoCabec;
  };
  try {
    ParaCadaRegistro(registros, [&](char tipo, std::string_view linha) {
      // Each header replaces FInfoCabec, and darCabecalho runs after the whole pass, so with
      // several headers the last one read goes to every guide of this text.
      if (tipo == '0') {
        LerCabecalhoTexto(TRegistroTexto(linha), FInfoCabec);
        lido = true;
      } else if (tipo == '1') {
        // Filled in a local variable and moved into the list only after LerGuiaTexto returns, so a
        // failing record adds no half-read guide.
        TGNRERetorno g;
        LerGuiaTexto(TRegistroTexto(linha), g);
        // The printable list shows the code fields without their padding.
        for (std::string* campo : {&g.NumDocOrigem, &g.RepresentacaoNumerica, &g.CodigoBarras,
                                   &g.NumeroControle, &g.IdentificadorGuia})
          *campo = Trim(*campo);
        Add().GNRE() = std::move(g);
        lido = true;
      }
    });
  } catch (...) {
    darCabecalho();
    throw;
  }
  darCabecalho();
  // False when no header or guide record was recognised.
  return lido;
}

}  // namespace zelt
