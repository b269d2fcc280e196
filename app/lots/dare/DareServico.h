#pragma once
// The DARE-SP REST service: its address and key per environment, and the one
// POST of a lot.
#include <QString>
#include <stdexcept>

namespace quarvo {

class TdmPrinc;

struct TEnderecoDare {
  QString Url;  // base address + "/dare-lote/emitir"
  QString ApiKey;
};

// Environment code "1" selects production; any other code homologation. The
// built-in addresses and keys give way to the "Servicos" parameters.
TEnderecoDare EnderecoServicoDare(const TdmPrinc& dm, const QString& codAmbiente);

// HTTP reply as the lot issuance reads it.
struct THttpResp {
  QString RespStr;
  int StatusCode = 0;
  int ErrorCode = 0;
};

// A network failure of the lot's POST, with whether its body may have reached the service.
class EComunicacaoDare : public std::runtime_error {
 public:
  EComunicacaoDare(const QString& mensagem, bool corpoEnviado)
      : std::runtime_error(mensagem.toStdString()), CorpoEnviado(corpoEnviado) {}
  bool CorpoEnviado;
};

// Posts the body (UTF-8) with the "api-key" and "Content-Type" headers and a
// 60000 ms response time-out. HTTP error statuses come back as statuses; a
// network failure raises EComunicacaoDare with a message for the user. The
// server certificate is verified (system authorities plus `pastaCA`).
THttpResp EnviarRequisicaoDare(const TEnderecoDare& endereco, const QString& corpo, const QString& pastaCA);

}  // namespace quarvo
