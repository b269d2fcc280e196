#pragma once
// A stand-in for the national GNRE portal on 127.0.0.1: HTTPS that demands a
// client certificate of the test CA, SOAP 1.2 replies in the portal's forms
// (the GNRE elements under the "ns1" prefix) for lot reception, lot result
// and UF configuration. Tests script the codes it answers.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PkiTeste.h"
#include "ServidorTeste.h"

namespace zelt::testing {

// One returned guide of a processed lot (layout 2.00).
struct TGuiaProcessada {
  std::string Situacao = "0";
  std::string NossoNumero;  // 16 digits: the control number
  std::string Identificador;
  std::string Vencimento = "2026-03-10";
};

// One additional field of a revenue's configuration.
struct TCampoAdicionalFalso {
  int Codigo = 0;
  std::string Tipo = "T";
  int Tamanho = 44;
  bool Obrigatorio = true;
  std::string Titulo = "Campo";
};

// What a UF demands for one revenue; a list given makes its "exige" S.
struct TReceitaConfigFalsa {
  int Codigo = 100102;
  std::vector<int> Detalhamentos;
  std::vector<int> Produtos;
  std::vector<int> TiposDocOrigem;
  std::vector<int> Periodos;  // with them the reference period is demanded too
  bool ExigePeriodoReferencia = false;
  bool ExigeDataVencimento = true;
  bool ExigeDataPagamento = false;
  std::vector<TCampoAdicionalFalso> Campos;
};

// The configuration a UF publishes.
struct TConfigUFFalsa {
  int Codigo = 450;
  std::vector<TReceitaConfigFalsa> Receitas;
  std::vector<std::string> Versoes;
  int GuiasPorLote = 0;  // 0: not given
};

class TPortalGNREFalso {
 public:
  static constexpr const char* kCaminhoRecepcao = "/gnreWS/services/GnreLoteRecepcao";
  static constexpr const char* kCaminhoResultado = "/gnreWS/services/GnreResultadoLote";
  static constexpr const char* kCaminhoConfigUF = "/gnreWS/services/GnreConfigUF";

  TPortalGNREFalso(const quarvo::teste::TCertificadoTeste& servidor, const std::string& caPem);

  std::string Url(const std::string& caminho) const { return FServidor.Url(caminho); }
  // The service address table pointing every service of both environments here.
  std::string TabelaServicos() const;

  // Scripted answers (set before the calls).
  void DefinirRecibo(int codigo, const std::string& descricao, const std::string& numero);
  // One code per result query, in order; the last one repeats.
  void DefinirResultados(const std::vector<int>& codigos);
  void DefinirGuias(const std::vector<TGuiaProcessada>& guias, const std::string& pdf = "");
  // How the lot reception answers: after `atrasoMs` of silence once the lot
  // is read, then in `pedacos` pieces `intervaloMs` apart (0: all at once).
  void DefinirTempoRecepcao(int atrasoMs, int pedacos = 0, int intervaloMs = 0);
  // The UF configuration answered for `uf`; other UFs keep the plain answer.
  void DefinirConfigUF(const std::string& uf, const TConfigUFFalsa& config);
  // The UF configuration query for `uf` fails (HTTP 500) while `falha`.
  void DefinirFalhaConfigUF(const std::string& uf, bool falha = true);
  // Layout 1.00: the processed lot's result as fixed-width text records.
  void DefinirResultadoTexto(const std::string& texto);

  std::vector<quarvo::teste::TRequisicaoRecebida> Recebidas(const std::string& caminho) const;
  size_t QuantidadeRecebida() const { return FServidor.QuantidadeRecebida(); }
  // The bodies of the result replies sent so far, in order.
  std::vector<std::string> RespostasResultado() const;

  // The reply bodies as the portal writes them.
  static std::string RespostaRecibo(int codigo, const std::string& descricao, const std::string& numero);
  static std::string RespostaResultado(int codigo, const std::string& descricao, const std::string& numero,
                                       const std::vector<TGuiaProcessada>& guias,
                                       const std::string& pdfBase64, const std::string& texto = "");
  static std::string DescricaoResultado(int codigo);
  // A UF that demands the revenue and the due date, and nothing else.
  static std::string RespostaConfigUF(const std::string& uf);
  static std::string RespostaConfigUF(const std::string& uf, const TConfigUFFalsa& config);

 private:
  quarvo::teste::TRespostaTeste Atender(const quarvo::teste::TRequisicaoRecebida& req);

  mutable std::mutex FMutex;
  int FCodigoRecibo = 100;
  std::string FDescricaoRecibo = "Lote recebido com Sucesso";
  std::string FNumeroRecibo = "2600000000001";
  std::vector<int> FResultados{402};
  size_t FConsultas = 0;
  std::vector<TGuiaProcessada> FGuias;
  std::string FPdfBase64;
  std::string FResultadoTexto;
  int FAtrasoRecepcao = 0, FPedacosRecepcao = 0, FIntervaloRecepcao = 0;
  std::vector<std::string> FRespostasResultado;
  std::map<std::string, TConfigUFFalsa> FConfigUF;
  std::map<std::string, bool> FFalhaConfigUF;
  quarvo::teste::TServidorTeste FServidor;  // last: its thread calls Atender
};

}  // namespace zelt::testing
