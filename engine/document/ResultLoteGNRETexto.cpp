// The text form of the lot result (layout 1.00): one fixed-width record per
// line, its first character giving the kind.
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ResultLoteGNRE.h"
#include "common/Win1252.h"

namespace zelt {

using namespace leitor;
namespace {

// A record cut by characters, not bytes: engine text is UTF-8, and a name
// with accents must not shift the fields after it. A line that is not UTF-8
// is taken as Windows-1252.
class Registro {
 public:
  explicit Registro(std::string_view linha)
      : FTexto(IsValidUtf8(linha) ? std::string(linha) : Win1252ToUtf8(linha)) {
    for (size_t i = 0; i < FTexto.size(); ++i)
      if ((static_cast<unsigned char>(FTexto[i]) & 0xC0) != 0x80) FInicio.push_back(i);
    FInicio.push_back(FTexto.size());
  }

  const std::string& Texto() const { return FTexto; }

  // Characters inicio..inicio+tam-1 (1-based); missing positions read empty.
  std::string Copia(size_t inicio, size_t tam) const {
    const size_t n = FInicio.size() - 1;
    if (inicio == 0 || inicio > n) return {};
    const size_t fim = std::min(n, inicio - 1 + tam);
    return FTexto.substr(FInicio[inicio - 1], FInicio[fim] - FInicio[inicio - 1]);
  }

 private:
  std::string FTexto;
  std::vector<size_t> FInicio;  // byte offset of each character, then the end
};

std::string Aparado(const Registro& l, size_t inicio, size_t tam) { return Trim(l.Copia(inicio, tam)); }

// An optional sign and digits; anything else (an empty position too) fails.
int64_t Numero(const Registro& l, size_t inicio, size_t tam) {
  const std::string t = Aparado(l, inicio, tam);
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(b, e, v);
  if (b == e || ec != std::errc() || ptr != e) throw std::invalid_argument("'" + t + "' não é um valor inteiro válido");
  return v;
}

int Inteiro(const Registro& l, size_t inicio, size_t tam) { return static_cast<int>(Numero(l, inicio, tam)); }

// A whole number of cents.
Currency Centavos(const Registro& l, size_t inicio, size_t tam) {
  return Currency::FromRaw(Numero(l, inicio, tam) * (Currency::kScale / 100));
}

void LerCabecalho(const Registro& l, TInfoCabec& c) {
  c.TipoIdentificadoSolicitante = Inteiro(l, 2, 1);
  c.IdentificadorSolicitante = Aparado(l, 3, 14);
  c.NumeroProtocoloLote = Aparado(l, 17, 10);
  c.Ambiente = Inteiro(l, 27, 1);
}

void LerGuia(const Registro& l, TGuiaCollectionItem& g) {
  g.Identificador = Inteiro(l, 1, 1);
  g.SequencialGuia = Inteiro(l, 2, 4);
  g.SituacaoGuia = Aparado(l, 6, 1);
  g.UFFavorecida = Aparado(l, 7, 2);
  g.CodReceita = Inteiro(l, 9, 6);
  g.TipoDocEmitente = Inteiro(l, 15, 1);
  g.DocEmitente = Aparado(l, 16, 16);
  g.RazaoSocialEmitente = Aparado(l, 32, 60);
  g.EnderecoEmitente = Aparado(l, 92, 60);
  g.MunicipioEmitente = Aparado(l, 152, 50);
  g.UFEmitente = Aparado(l, 202, 2);
  g.CEPEmitente = Aparado(l, 204, 8);
  g.TelefoneEmitente = Aparado(l, 212, 11);
  g.TipoDocDestinatario = Inteiro(l, 223, 1);
  g.DocDestinatario = Aparado(l, 224, 16);
  g.MunicipioDestinatario = Aparado(l, 240, 50);
  g.Produto = Aparado(l, 290, 255);
  g.NumDocOrigem = l.Copia(545, 18);
  g.Convenio = Aparado(l, 563, 30);
  g.InfoComplementares = Aparado(l, 593, 300);
  g.DataVencimento = Aparado(l, 893, 8);
  g.DataLimitePagamento = Aparado(l, 901, 8);
  g.PeriodoReferencia = Aparado(l, 909, 1);
  g.MesAnoReferencia = Aparado(l, 910, 6);
  g.Parcela = Inteiro(l, 916, 3);
  g.ValorPrincipal = Centavos(l, 919, 15);
  g.AtualizacaoMonetaria = Centavos(l, 934, 15);
  g.Juros = Centavos(l, 949, 15);
  g.Multa = Centavos(l, 964, 15);
  g.RepresentacaoNumerica = l.Copia(979, 48);
  g.CodigoBarras = l.Copia(1027, 44);
  g.QtdeVias = Inteiro(l, 1071, 1);
  g.NumeroControle = l.Copia(1072, 16);
  g.IdentificadorGuia = l.Copia(1088, 10);
  g.GuiaGeradaContingencia = Inteiro(l, 1098, 1);
  g.Reservado = Aparado(l, 1099, 126);
  g.TXT = l.Texto();
  g.Versao = TVersaoGNRE::ve100;
}

void LerRejeicao(const Registro& l, TRejeicaoGuiaCollectionItem& r) {
  r.Identificador = Inteiro(l, 1, 1);
  r.SequencialGuia = Inteiro(l, 2, 4);
  r.NomeCampo = l.Copia(6, 30);
  r.CodMotivoRejeicao = Inteiro(l, 36, 3);
  r.DescMotivoRejeicao = l.Copia(39, 355);
}

}  // namespace

bool TTResultLote_GNRE::Ler_Versao_1() {
  std::string_view texto = resultado;
  while (!texto.empty()) {
    const size_t fim = texto.find_first_of("\r\n");
    std::string_view linha = texto.substr(0, fim);
    texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);  // CR LF leaves an empty line
    // Replies may indent the lines of the text; a record never starts with a blank.
    while (!linha.empty() && (linha.front() == ' ' || linha.front() == '\t')) linha.remove_prefix(1);
    if (linha.empty()) continue;
    try {
      const Registro registro(linha);
      switch (linha.front()) {
        case '0':
          LerCabecalho(registro, resInfoCabec);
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
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

}  // namespace zelt
