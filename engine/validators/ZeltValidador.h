#pragma once
// Document validator with its check-digit calculator. The CNPJ and CPF kinds
// are the ones this engine checks (the guide writer's identification block).
#include <functional>
#include <string>

namespace zelt {

enum class TZeltValTipoDocto {
  docCPF,
  docCNPJ,
  docUF,
  docInscEst,
  docNumCheque,
  docPIS,
  docCEP,
  docCartaoCredito,
  docSuframa,
  docGTIN,
  docRenavam,
  docEmail,
  docCNH,
  docPrefixoGTIN,
  docCAEPF,
  docPlacaMercosul,
  docCNS,
};

enum class TZeltCalcDigFormula { frModulo11, frModulo10PIS, frModulo10 };

class TZeltCalcDigito {
 public:
  std::string Documento;  // digits; any other character counts as 0 (see Alfanumerico)
  int MultiplicadorInicial = 2;
  int MultiplicadorFinal = 9;
  int MultiplicadorAtual = 0;
  TZeltCalcDigFormula FormulaDigito = TZeltCalcDigFormula::frModulo11;
  int SomaDigitos = 0;
  int ModuloFinal = 0;
  int DigitoFinal = 0;
  // Letters A-Z count as their code minus 48 ('A' = 17, 'Z' = 42), as the
  // check digits of an alphanumeric CNPJ are computed; digits keep their value.
  bool Alfanumerico = false;

  // Weights 2..9, modulo 11.
  void CalculoPadrao();
  // Computes SomaDigitos, ModuloFinal and DigitoFinal for Documento, walking
  // from the last digit; the weight starts at MultiplicadorAtual when it lies
  // in the range, else at MultiplicadorInicial.
  void Calcular();
};

class TZeltValidador {
 public:
  TZeltValTipoDocto TipoDocto = TZeltValTipoDocto::docCPF;
  std::string Documento;
  std::string Complemento;          // not used by CNPJ and CPF
  std::string IgnorarChar = "./-";  // removed from Documento before checking
  bool AjustarTamanho = false;      // zero-fill on the left to the kind's length
  bool ExibeDigitoCorreto = false;  // append the calculated digits to a digit failure
  bool PermiteVazio = false;
  bool RaiseExcept = false;                           // throw std::runtime_error with the message on failure
  std::function<void(const std::string&)> OnMsgErro;  // receives every failure message

  // True when Documento is valid for TipoDocto; MsgErro holds the reason otherwise.
  // Kinds other than CNPJ and CPF throw "Tipo de documento informado inválido!".
  bool Validar();

  const std::string& MsgErro() const { return msgErro_; }
  const std::string& DigitoCalculado() const { return digitoCalculado_; }

 private:
  void ValidarCNPJ(std::string doc);
  void ValidarCPF(std::string doc);
  std::string Digito(const std::string& base);

  TZeltCalcDigito calcDigito_;
  std::string msgErro_;
  std::string digitoCalculado_;
};

// Empty text when valid, the validator's message otherwise. A CNPJ is twelve
// letters or digits followed by two check digits; a CPF is digits only.
std::string ConferirCNPJ(const std::string& cnpj);
std::string ConferirCPF(const std::string& cpf);

}  // namespace zelt
