/*
 * Reads the fixed-width records of the text lot result by character position, not by byte. The
 * constructor turns a line into UTF-8 and records where each character starts, Copia maps 1-based
 * character ranges onto those offsets, and the typed readers build on Copia. LerCabecalhoTexto and
 * LerGuiaTexto fill the header and guide structures from fixed positions; a bad numeric field
 * throws midway and leaves the fields before it already set.
 */
#include "RegistroTexto.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "LeitorTexto.h"
#include "common/Win1252.h"

namespace zelt::leitor {

TRegistroTexto::TRegistroTexto(std::string_view linha)
    : FTexto(IsValidUtf8(linha) ? std::string(linha) : Win1252ToUtf8(linha)) {
  // Bytes of the form 10xxxxxx continue a character and every other byte starts one: for "Aé"
  // (three bytes) FInicio becomes {0, 1, 3}, the last entry being the end.
  for (std::size_t i = 0; i < FTexto.size(); ++i)
    if ((static_cast<unsigned char>(FTexto[i]) & 0xC0) != 0x80) FInicio.push_back(i);
  FInicio.push_back(FTexto.size());
}

std::string TRegistroTexto::Copia(std::size_t inicio, std::size_t tam) const {
  const std::size_t n = FInicio.size() - 1;
  if (inicio == 0 || inicio > n) return {};
  // A range running past the end is clamped: in "Aé", Copia(2, 5) gives fim 2 and returns the two
  // bytes of "é".
  const std::size_t fim = std::min(n, inicio - 1 + tam);
  return FTexto.substr(FInicio[inicio - 1], FInicio[fim] - FInicio[inicio - 1]);
}

std::string TRegistroTexto::Aparado(std::size_t inicio, std::size_t tam) const { return Trim(Copia(inicio, tam)); }

int64_t TRegistroTexto::Numero(std::size_t inicio, std::size_t tam) const {
  const std::string t = Aparado(inicio, tam);
  const char* b = t.data();
  const char* e = b + t.size();
  // std::from_chars accepts a leading '-' but not '+', so the plus is skipped here.
  if (b != e && *b == '+') ++b;
  int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(b, e, v);
  // Rejects an empty field or a lone sign, trailing characters such as "12a", and values beyond
  // int64.
  if (b == e || ec != std::errc() || ptr != e) throw std::invalid_argument("'" + t + "' não é um valor inteiro válido");
  return v;
}

int TRegistroTexto::Inteiro(std::size_t inicio, std::size_t tam) const {
  return static_cast<int>(Numero(inicio, tam));
}

Currency TRegistroTexto::Centavos(std::size_t inicio, std::size_t tam) const {
  // The raw value is the cent count times kScale / 100, the raw units in one cent, so a field
  // reading 12345 becomes 123.45.
  return Currency::FromRaw(Numero(inicio, tam) * (Currency::kScale / 100));
}

void LerCabecalhoTexto(const TRegistroTexto& l, TInfoCabec& c) {
  c.TipoIdentificadoSolicitante = l.Inteiro(2, 1);
  c.IdentificadorSolicitante = l.Aparado(3, 14);
  c.NumeroProtocoloLote = l.Aparado(17, 10);
  c.Ambiente = l.Inteiro(27, 1);
}

namespace {

// A 16-character document field at `inicio`: a CPF (kind 1) in its last 11
// characters, a CNPJ (kind 2) in its last 14, any other document (kind 3)
// in all of it; empty for another kind.
std::string DocumentoPorTipo(const TRegistroTexto& l, std::size_t inicio, int tipo) {
  switch (tipo) {
    case 1:
      return l.Aparado(inicio + 5, 11);
    case 2:
      return l.Aparado(inicio + 2, 14);
    case 3:
      return l.Aparado(inicio, 16);
    default:
      return {};
  }
}

}  // namespace

void LerGuiaTexto(const TRegistroTexto& l, TGNRERetorno& g) {
  g.Identificador = l.Inteiro(1, 1);
  g.SequencialGuia = l.Inteiro(2, 4);
  g.SituacaoGuia = l.Aparado(6, 1);
  g.UFFavorecida = l.Aparado(7, 2);
  g.CodReceita = l.Inteiro(9, 6);
  g.TipoDocEmitente = l.Inteiro(15, 1);
  // The kind is read first because it chooses the slice of the document field.
  g.DocEmitente = DocumentoPorTipo(l, 16, g.TipoDocEmitente);
  g.RazaoSocialEmitente = l.Aparado(32, 60);
  g.EnderecoEmitente = l.Aparado(92, 60);
  g.MunicipioEmitente = l.Aparado(152, 50);
  g.MunicipioEmitenteNome = g.MunicipioEmitente;
  g.UFEmitente = l.Aparado(202, 2);
  g.CEPEmitente = l.Aparado(204, 8);
  g.TelefoneEmitente = l.Aparado(212, 11);
  g.TipoDocDestinatario = l.Inteiro(223, 1);
  g.DocDestinatario = DocumentoPorTipo(l, 224, g.TipoDocDestinatario);
  g.MunicipioDestinatario = l.Aparado(240, 50);
  g.MunicipioDestinatarioNome = g.MunicipioDestinatario;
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
  // TXT keeps the line as held, which is UTF-8 even when the input was Windows-1252.
  g.TXT = l.Texto();
  g.Versao = TVersaoGNRE::ve100;
}

}  // namespace zelt::leitor
