/*
 * Checks CNPJ and CPF numbers. Validar drops the ignored characters, upper-cases letters and hands
 * the text to the routine for its kind. That routine checks the shape, rejects trivial values and
 * recomputes both check digits with the shared TZeltCalcDigito. Each routine sets the calculator's
 * weights and formula before calling Digito, because Digito uses whatever settings the calculator
 * holds. A failure leaves its text in msgErro_, and Validar then reports it through OnMsgErro and,
 * when RaiseExcept is set, as an exception.
 */
#include "ZeltValidador.h"

#include <stdexcept>

#include "common/Aparar.h"

namespace zelt {
namespace {

bool SoDigitos(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

// Since July 2026 the root and branch of a CNPJ may hold upper-case letters;
// the two check digits stay digits.
bool FormaCNPJ(const std::string& s) {
  // Positions 12 and 13 hold the check digits, so only those two must be digits; the first twelve
  // may also be letters A-Z.
  if (s.size() != 14 || !SoDigitos(s.substr(12))) return false;
  for (size_t i = 0; i < 12; ++i)
    if (!((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'Z'))) return false;
  return true;
}

// Pads with zeros on the left and leaves longer text unchanged, so "191" padded to 11 becomes
// "00000000191".
void PreencherZeros(std::string& s, size_t tamanho) {
  if (s.size() < tamanho) s.insert(0, tamanho - s.size(), '0');
}

// Uses a fresh validator on each call with RaiseExcept off, so a failure comes back as its message
// and not as an exception.
std::string Conferir(TZeltValTipoDocto tipo, const std::string& documento) {
  TZeltValidador v;
  v.RaiseExcept = false;
  v.PermiteVazio = false;
  v.TipoDocto = tipo;
  v.Documento = documento;
  v.Complemento = "";
  return v.Validar() ? std::string() : v.MsgErro();
}

}  // namespace

void TZeltCalcDigito::CalculoPadrao() {
  MultiplicadorInicial = 2;
  MultiplicadorFinal = 9;
  MultiplicadorAtual = 0;
  FormulaDigito = TZeltCalcDigFormula::frModulo11;
}

void TZeltCalcDigito::Calcular() {
  SomaDigitos = 0;
  // The walk may resume at a weight inside the range; otherwise it starts over.
  int peso = (MultiplicadorAtual >= MultiplicadorInicial && MultiplicadorAtual <= MultiplicadorFinal)
                 ? MultiplicadorAtual
                 : MultiplicadorInicial;
  // The walk runs from the right, so with weights 2..9 a 12-character CNPJ base gets 2..9 on its
  // last eight characters and wraps to 2..5 on the first four.
  for (auto it = Documento.rbegin(); it != Documento.rend(); ++it) {
    int digito = 0;
    if (*it >= '0' && *it <= '9')
      digito = *it - '0';
    else if (Alfanumerico && *it >= 'A' && *it <= 'Z')
      digito = *it - '0';  // 'A' - 48 = 17
    int produto = digito * peso;
    if (FormulaDigito == TZeltCalcDigFormula::frModulo10 && produto > 9)
      produto = produto / 10 + produto % 10;
    SomaDigitos += produto;
    if (++peso > MultiplicadorFinal) peso = MultiplicadorInicial;
  }
  switch (FormulaDigito) {
    case TZeltCalcDigFormula::frModulo11:
      ModuloFinal = SomaDigitos % 11;
      // Remainders 0 and 1 give digit 0 and any other gives 11 minus the remainder, so the digit
      // is always 0..9 and fits in one character.
      DigitoFinal = ModuloFinal > 1 ? 11 - ModuloFinal : 0;
      break;
    case TZeltCalcDigFormula::frModulo10PIS:
      ModuloFinal = SomaDigitos % 11;
      DigitoFinal = 11 - ModuloFinal;
      if (DigitoFinal > 9) DigitoFinal = 0;
      break;
    case TZeltCalcDigFormula::frModulo10:
      ModuloFinal = SomaDigitos % 10;
      DigitoFinal = 10 - ModuloFinal;
      if (DigitoFinal > 9) DigitoFinal = 0;
      break;
  }
}

std::string TZeltValidador::Digito(const std::string& base) {
  calcDigito_.Documento = base;
  calcDigito_.Calcular();
  return std::to_string(calcDigito_.DigitoFinal);
}

void TZeltValidador::ValidarCNPJ(std::string doc) {
  if (AjustarTamanho) PreencherZeros(doc, 14);
  if (!FormaCNPJ(doc)) {
    msgErro_ = "CNPJ deve ter 14 caracteres. (Letras e números; dígitos verificadores apenas números)";
    return;
  }
  // With AjustarTamanho on, an input of "0" becomes fourteen zeros and is rejected here.
  if (doc == std::string(14, '0')) {
    msgErro_ = "CNPJ inválido.";
    return;
  }
  calcDigito_.CalculoPadrao();
  calcDigito_.Alfanumerico = true;
  const std::string d1 = Digito(doc.substr(0, 12));
  const std::string d2 = Digito(doc.substr(0, 12) + d1);
  digitoCalculado_ = d1 + d2;
  if (d1[0] != doc[12] || d2[0] != doc[13]) {
    msgErro_ = "CNPJ inválido.";
    if (ExibeDigitoCorreto) msgErro_ += ".. Digito calculado: " + digitoCalculado_;
  }
}

void TZeltValidador::ValidarCPF(std::string doc) {
  if (AjustarTamanho) PreencherZeros(doc, 11);
  if (doc.size() != 11 || !SoDigitos(doc)) {
    msgErro_ = "CPF deve ter 11 dígitos. (Apenas números)";
    return;
  }
  // Repeated digits such as 11111111111 pass the digit arithmetic (both remainders are 10, giving
  // 1 and 1), so they are rejected before it.
  if (doc == std::string(11, doc[0])) {
    msgErro_ = "CPF inválido !";
    return;
  }
  calcDigito_.MultiplicadorInicial = 2;
  calcDigito_.MultiplicadorFinal = 11;
  calcDigito_.MultiplicadorAtual = 0;
  calcDigito_.FormulaDigito = TZeltCalcDigFormula::frModulo11;
  calcDigito_.Alfanumerico = false;
  // For 111444777, weights 2..10 from the right sum to 162, and 162 % 11 = 8 gives d1 = 3. With
  // the 3 appended, weights 2..11 sum to 204, and the remainder 6 gives d2 = 5, so 11144477735
  // passes.
  const std::string d1 = Digito(doc.substr(0, 9));
  const std::string d2 = Digito(doc.substr(0, 9) + d1);
  digitoCalculado_ = d1 + d2;
  if (d1[0] != doc[9] || d2[0] != doc[10]) {
    msgErro_ = "CPF inválido.";
    if (ExibeDigitoCorreto) msgErro_ += ".. Dígito calculado: " + digitoCalculado_;
  }
}

bool TZeltValidador::Validar() {
  msgErro_.clear();
  digitoCalculado_.clear();
  if (TipoDocto != TZeltValTipoDocto::docCNPJ && TipoDocto != TZeltValTipoDocto::docCPF)
    throw std::runtime_error("Tipo de documento informado inválido!");

  std::string doc;
  // Characters in IgnorarChar are dropped and a-z are upper-cased, so the letters of an
  // alphanumeric CNPJ match in either case.
  for (char c : Documento)
    if (IgnorarChar.find(c) == std::string::npos)
      doc += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  doc = Aparar(doc);

  const bool cnpj = TipoDocto == TZeltValTipoDocto::docCNPJ;
  // When PermiteVazio is set, an empty document leaves no message and Validar returns true.
  if (doc.empty()) {
    if (!PermiteVazio) msgErro_ = std::string(cnpj ? "CNPJ" : "CPF") + " não pode ser vazio.";
  } else if (cnpj) {
    ValidarCNPJ(doc);
  } else {
    ValidarCPF(doc);
  }

  if (msgErro_.empty()) return true;
  // The callback runs before the throw, so it sees every failure even when RaiseExcept is set.
  if (OnMsgErro) OnMsgErro(msgErro_);
  if (RaiseExcept) throw std::runtime_error(msgErro_);
  return false;
}

std::string ConferirCNPJ(const std::string& cnpj) { return Conferir(TZeltValTipoDocto::docCNPJ, cnpj); }

std::string ConferirCPF(const std::string& cpf) { return Conferir(TZeltValTipoDocto::docCPF, cpf); }

}  // namespace zelt
