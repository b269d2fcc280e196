#pragma once
// TGerador: the streaming XML writer under every GNRE message. It appends
// elements to ArquivoFormatoXML in document order and never fails: problems
// become alert lines in ListaDeAlertas.
#include <cstdint>
#include <string>
#include <vector>

#include "GeradorValor.h"
#include "TipoCampo.h"

namespace zelt {

inline constexpr const char* kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

struct TGeradorOpcoes {
  std::string FormatoAlerta = kFormatoAlertaPadrao;  // template of one alert line
  bool RetirarAcentos = true;                        // content filter removes accents and non-printables
  bool RetirarEspacos = true;                        // content filter collapses runs of spaces
  bool IdentarXML = false;                           // one element per line, indented
  int TamanhoIdentacao = 3;                          // spaces per level when IdentarXML
  int NivelIdentacao = 0;                            // current depth, kept by wGrupo
  bool SuprimirDecimais = false;                     // whole decimals written without decimals
  bool TagVaziaNoFormatoResumido = true;             // empty required element as <x/>
  bool SomenteValidar = false;                       // wCampo converts and alerts, writes nothing
  char DecimalChar = '.';
  std::string QuebraLinha;  // replaces line breaks inside content
};

class TGerador {
 public:
  std::string ArquivoFormatoXML;            // the XML written so far
  std::vector<std::string> ListaDeAlertas;  // one formatted alert per line
  TGeradorOpcoes Opcoes;
  std::string Prefixo;   // prepended to every element and group name
  std::string TagNivel;  // opening tags of the open groups, for %TAGNIVEL%

  // Opening tag, or closing tag when TAG begins with '/'. TAG may carry
  // attributes after the name, written unchanged.
  void wGrupo(const std::string& TAG, const std::string& ID = "", bool Identar = true);

  // One scalar element. ocorrencias: 1 required, 0 optional, < 0 skip.
  void wCampo(TTipoCampo Tipo, const std::string& ID, const std::string& TAG, int16_t min, int16_t max,
              int16_t ocorrencias, const TValorCampo& valor, const std::string& Descricao = "",
              bool ParseTextoXML = true, const std::string& Atributo = "");

  // Formats one alert with Opcoes.FormatoAlerta; a blank Alerta adds nothing.
  void wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
               const std::string& Alerta);

  // Empties ArquivoFormatoXML and ListaDeAlertas before a new document.
  void Limpar();
  // The alert lines joined, each ended by CR LF.
  std::string AlertasComoTexto() const;

 private:
  std::string Identacao() const;
};

}  // namespace zelt
