#pragma once
// The issuer of the open notes, loaded from EMITENTE when the notes are
// opened and read by guide composition and DARE issuance.
#include <QString>

namespace quarvo {

struct TDadosEmitente {
  int Id = 0;
  QString CNPJ_CPF;
  QString InscEstadual;
  QString InscUfDest;  // registration in the destination UF of the note being composed
  QString Nome;
  QString Endereco;
  QString EnderecoNumero;
  QString EnderecoCompl;
  QString Bairro;
  QString CodMunicipio;  // seven-digit IBGE code
  QString Cidade;
  QString UF;
  QString CEP;
  QString Fone;
};

}  // namespace quarvo
