#pragma once
// The issuer of the open notes, as guide composition and DARE issuance read it.
#include <QString>

namespace quarvo {

struct TDadosEmitente {
  int Id = 0;
  QString CNPJ_CPF;
  QString InscEstadual;
  QString InscUfDest;  // filled per destination UF when guides are composed
  QString Nome;
  QString Endereco;
  QString EnderecoNumero;
  QString EnderecoCompl;
  QString Bairro;
  QString CodMunicipio;
  QString Cidade;
  QString UF;
  QString CEP;
  QString Fone;
};

}  // namespace quarvo
