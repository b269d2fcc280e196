#pragma once
// The JSON of a DARE-SP lot request: one item per note, members in the order
// the service documents, written compact.
#include <QDate>
#include <QString>
#include <nlohmann/json.hpp>

#include "lots/DadosEmitente.h"
#include "lots/NotaGuia.h"

namespace quarvo {

// Street, then ", number", " complement" and " district" when present.
QString EnderecoDare(const TDadosEmitente& emitente);

// One request item for a note; the due date is `hoje` + 5 days.
nlohmann::ordered_json MontarItemDare(const TDadosEmitente& emitente, const TNotaGuia& nota,
                                      const QDate& hoje);

// The request body around the items.
nlohmann::ordered_json MontarCorpoDare(nlohmann::ordered_json itens);

// A reply member as text: strings as they are, numbers in their JSON form;
// throws "Value '<nome>' not found" when the member is missing.
QString TextoMembroDare(const nlohmann::json& objeto, const char* nome);

}  // namespace quarvo
