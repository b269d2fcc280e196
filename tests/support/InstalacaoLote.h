#pragma once
// The data module of an installation prepared for the stand-in portal
// (PrepararPastaPortal): opened with the client certificate, one attempt and
// no waits, and the issuer a lot is sent for.
#include <QString>
#include <memory>
#include <string>

#include "AmbienteGNRE.h"
#include "core/DialogService.h"
#include "data/TdmPrinc.h"
#include "lots/DadosEmitente.h"

namespace quarvo::test {

inline std::unique_ptr<TdmPrinc> AbrirDadosLote(const QString& pasta, const std::string& pfx,
                                                IDialogService& dialogos) {
  auto dm = std::make_unique<TdmPrinc>(pasta);
  MostrarFalhasInicio(dm->DataModuleCreate(), dialogos);
  dm->Parametros().Gravar("Certificado", "Caminho", QString::fromStdString(pfx));
  dm->Parametros().Gravar("Certificado", "Senha", zelt::testing::kSenha);
  dm->Parametros().Gravar("WebService", "Tentativas", "1");
  dm->Parametros().Gravar("WebService", "Aguardar", "0");
  return dm;
}

// Stores `emitente` as the issuer row of its id.
inline void GravarEmitente(TdmPrinc& dm, const TDadosEmitente& emitente) {
  TEmitente e;
  e.Id = emitente.Id;
  e.Nome = emitente.Nome;
  e.CnpjCpf = emitente.CNPJ_CPF;
  e.Uf = emitente.UF;
  e.Endereco = emitente.Endereco;
  e.EnderecoNumero = emitente.EnderecoNumero;
  e.CodMunic = emitente.CodMunicipio;
  e.Cep = emitente.CEP;
  e.Fone = emitente.Fone;
  dm.Emitentes().GravarEmitente(e);
}

}  // namespace quarvo::test
