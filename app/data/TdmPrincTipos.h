#pragma once
// Rows of the data module's lists, one struct per table or in-memory list.
// Money is fixed-point (read and written exactly); a null date-time is an
// absent value; optional integers are null columns.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "common/Currency.h"

namespace quarvo {

// A row of NOTAS.
struct TNota {
  int Id = 0;
  QString ChaveNfe;
  QDateTime DataEmissao;
  QString EmitenteCnpjCpf;
  zelt::Currency ValorNota;
  QDateTime ImportadoEm;
  QString DestCnpjCpf;
  QString DestInscEstadual;
  QString DestNome;
  QString DestCodMunic;
  zelt::Currency ValorIcmsUfDest;
  zelt::Currency ValorFcp;
  int IdNotasTipo = 1;
  int IdEmitente = 0;
  QString NumeroNf;
  QString SerieNf;
  QString DestUf;
  QString SituacaoGuia;  // "0" to "4"; empty until a lot result is recorded
  std::optional<int> IdLote;
  QString DestEndereco;
  // When an earlier lot with this note may have reached the portal without an
  // answer: the time of that send; null otherwise. Not a column of NOTAS.
  QDateTime EnvioSemResposta;
  QString EstadoEnvioSemResposta;  // that attempt's state: "enviando" or "em-duvida"
};

// A row of EMITENTE.
struct TEmitente {
  int Id = 0;
  QString Nome;
  QString CnpjCpf;
  QString InscEstadual;
  QString Uf;
  QDateTime DataCriacao;
  QDateTime DataAlteracao;
  QString Endereco;
  QString CodMunic;
  QString Cep;
  QString Fone;
  QString EnderecoNumero;
  QString Bairro;
  QString EnderecoCompl;
  QString Cidade;

  // CNPJ_CPF || '-' || NOME, the text of the issuer choice lists.
  QString NomeCnpj() const { return CnpjCpf + QLatin1Char('-') + Nome; }
};

// A row of EMITENTE_UF: the issuer's registration and codes in one destination UF.
struct TEmitenteUf {
  int Id = 0;
  int IdEmitente = 0;
  QString Uf;
  QString InscEstadual;
  QDateTime DataCriacao;
  QDateTime DataAlteracao;
  std::optional<int> CodProduto;
  std::optional<int> CodDetReceita;
};

// A row of LOTE_ENVIO.
struct TLoteEnvio {
  int Id = 0;
  QDateTime Data;
  QString Ambiente;  // "1" production, "2" homologation
  QString CodEnvio;  // status when recorded, or "DARE-SP"
  QString CodRetorno;
  QString NumRecibo;
  QString NumProtocolo;
  int Status = 0;  // 0 sent, 1 processed
};

// A row of LOTE_ENVIO_RET: the result of the lot with the same id.
struct TLoteEnvioRet {
  int Id = 0;
  QString CodRetorno;
  QString XmlRet;
  QString JsonProtocolo;
};

// A row of LOTE_ENVIO_RET_PDF.
struct TLoteEnvioRetPdf {
  int Id = 0;
  int IdLoteEnvioRet = 0;
  QByteArray Pdf;
};

// A row of the extra-field code table: the code under which a UF expects a field.
struct TCampoExtra {
  QString Uf;
  QString Campo;
  int CodHomolog = 0;
  int CodProd = 0;
};

// An entry of the guide situation list.
struct TRegSituacaoGuia {
  int Codigo = 0;
  QString Descricao;
};

// A note of a DARE-SP lot being issued (the in-memory list cdsNFEnvioLote).
struct TNFEnvioLote {
  int Id = 0;
  QString Numero;
  QString Serie;
  QString DestUf;
  zelt::Currency DareValor;
  QDateTime DareVencto;
  QString DareCodBarras;
  QString DareLinhaDig;
  QString DareNumControle;
  int NumItem = 0;
};

// A row of fdDadosGuiaDareSP: one note of a DARE-SP lot with its guide amount.
struct TDadosGuiaDareSP {
  QString NumeroNf;
  QString SerieNf;
  QString SituacaoGuia;
  QString DestUf;
  zelt::Currency ValorGuia;
  QString TxtJson;
};

}  // namespace quarvo
