#include "RegistroTexto.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "LeitorTexto.h"
#include "common/Win1252.h"

namespace zelt::leitor {

TRegistroTexto::TRegistroTexto(std::string_view linha)
    : FTexto(IsValidUtf8(linha) ? std::string(linha) : Win1252ToUtf8(linha)) {
  for (std::size_t i = 0; i < FTexto.size(); ++i)
    if ((static_cast<unsigned char>(FTexto[i]) & 0xC0) != 0x80) FInicio.push_back(i);
  FInicio.push_back(FTexto.size());
}

std::string TRegistroTexto::Copia(std::size_t inicio, std::size_t tam) const {
  const std::size_t n = FInicio.size() - 1;
  if (inicio == 0 || inicio > n) return {};
  const std::size_t fim = std::min(n, inicio - 1 + tam);
  return FTexto.substr(FInicio[inicio - 1], FInicio[fim] - FInicio[inicio - 1]);
}

std::string TRegistroTexto::Aparado(std::size_t inicio, std::size_t tam) const { return Trim(Copia(inicio, tam)); }

int64_t TRegistroTexto::Numero(std::size_t inicio, std::size_t tam) const {
  const std::string t = Aparado(inicio, tam);
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(b, e, v);
  if (b == e || ec != std::errc() || ptr != e) throw std::invalid_argument("'" + t + "' não é um valor inteiro válido");
  return v;
}

int TRegistroTexto::Inteiro(std::size_t inicio, std::size_t tam) const {
  return static_cast<int>(Numero(inicio, tam));
}

Currency TRegistroTexto::Centavos(std::size_t inicio, std::size_t tam) const {
  return Currency::FromRaw(Numero(inicio, tam) * (Currency::kScale / 100));
}

void LerCabecalhoTexto(const TRegistroTexto& l, TInfoCabec& c) {
  c.TipoIdentificadoSolicitante = l.Inteiro(2, 1);
  c.IdentificadorSolicitante = l.Aparado(3, 14);
  c.NumeroProtocoloLote = l.Aparado(17, 10);
  c.Ambiente = l.Inteiro(27, 1);
}

}  // namespace zelt::leitor
