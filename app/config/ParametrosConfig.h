#pragma once
// Every setting the configuration window edits, read from and written to the
// parameter store. The window only moves these values in and out of its
// controls; the keys, defaults and the order of writing live here.
#include <QString>
#include <QStringList>

namespace quarvo {

class TdmPrinc;

struct TParametrosConfig {
  // "Certificado"
  QString Caminho, Senha, NumSerie;
  int SSLLib = 0, CryptLib = 0, HttpLib = 0, XmlSignLib = 0;
  // "Geral"
  bool AtualizarXML = true, ExibirErroSchema = true, RetirarAcentos = true, Salvar = true;
  int VersaoDF = 0, FormaEmissao = 0;
  QString FormatoAlerta, CodReceitaEnvLote;
  // "WebService"
  QString UF;
  int Ambiente = 0;
  bool Visualizar = false, SalvarSOAP = false, AjustarAut = false;
  QString Aguardar, Tentativas, Intervalo;
  int TimeOut = 5000, SSLType = 0;
  // "Proxy"
  QString ProxyHost, ProxyPorta, ProxyUser, ProxyPass;
  // "Geral"/"ValidarLote": the lot is checked against the schemas before it is sent.
  bool ValidarLote = true;
  // "Servicos": the DARE-SP addresses and keys; empty = the program's built-in value.
  QString UrlDareProducao, UrlDareHomologacao, ChaveDareProducao, ChaveDareHomologacao;
  // "Arquivos"
  bool ArqSalvar = false, PastaMensal = false, AddLiteral = false, EmissaoPathGNRE = false,
       SalvarPathEvento = false, SepararPorCNPJ = false, SepararPorModelo = false;

  // Every value with the reader's default for a missing row.
  static TParametrosConfig Carregar(const TdmPrinc& dm);
  // Writes every value, in the fixed order; nothing is validated. A database
  // error stops the writing and is thrown with the driver's message.
  void Gravar(TdmPrinc& dm) const;
};

// The names of the enumerations, in ordinal order: a list position is the stored number.
namespace NomesEnum {
QStringList SSLLib();
QStringList CryptLib();
QStringList HttpLib();
QStringList XmlSignLib();
QStringList SSLType();
QStringList TipoEmissao();
QStringList VersaoGNRE();
}  // namespace NomesEnum

// The 27 UFs in the order the lists show them.
QStringList ListaUFs();

}  // namespace quarvo
