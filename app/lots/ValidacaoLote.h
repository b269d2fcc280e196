#pragma once
// Checks a lot against our lot schema files before it is sent, with libxml2
// and no network access, and explains each refusal in plain Portuguese:
// which note, which field, what to fix. One bad value makes the service
// refuse the whole lot, so such a lot is never sent.
#include <QString>
#include <string>
#include <vector>

#include "document/GNRETipos.h"

namespace zelt {
class TGNRE;
}

namespace quarvo {

// The writer options that shape the lot text as the engine sends it.
struct TOpcoesXmlLote {
  zelt::TVersaoGNRE Versao = zelt::TVersaoGNRE::ve100;
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
};

// The lot text that the engine would send for these guides.
std::string GerarXmlLote(const std::vector<const zelt::TGNRE*>& guias, const TOpcoesXmlLote& opcoes);

// One schema violation, located in the lot.
struct TErroSchemaLote {
  int Guia = -1;        // position of the guide in the lot (0-based), -1 outside any guide
  QString Campo;        // local name of the element at fault
  QString Contexto;     // local names of its ancestors inside the guide, "/" separated
  QString Valor;        // its text
  QString Detalhe;      // libxml2's own message
};

// Name of our schema file of a layout ("GNRE_v1.00.xsd").
QString NomeArquivoSchemaLote(zelt::TVersaoGNRE versao);

// Validates `xmlLote` against the schema of its layout found in `pastaSchemas`.
// Throws std::runtime_error (Portuguese message) when the schema file is
// missing or unreadable or the text is not XML.
std::vector<TErroSchemaLote> ValidarXmlLote(const std::string& xmlLote, zelt::TVersaoGNRE versao,
                                            const QString& pastaSchemas);

// The same against a given schema file.
std::vector<TErroSchemaLote> ValidarXmlLoteArquivo(const std::string& xmlLote, const QString& arquivoXsd);

// Which note a guide of the lot came from.
struct TIdentNota {
  QString Numero;
  QString Serie;
  QString Uf;
};

// The user's message for a refused lot: one paragraph per fault with the
// note, the field, its value and what to fix.
QString MensagemLoteInvalido(const std::vector<TErroSchemaLote>& erros, const std::vector<TIdentNota>& notas,
                             zelt::TVersaoGNRE versao);

}  // namespace quarvo
