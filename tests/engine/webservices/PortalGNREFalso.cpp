/*
 * Stands in for the GNRE portal in tests: a test server built with the server certificate chain,
 * key and CA hands each request to Atender, which picks a reply by path (lot reception, lot
 * result, UF configuration) and sends 404 for any other path. Tests script the replies beforehand
 * with the Definir methods and read back what arrived with Recebidas and RespostasResultado.
 * RespostaRecibo needs no instance, so tests also call it to build the bytes they expect.
 */
#include "PortalGNREFalso.h"

#include <algorithm>

namespace zelt::testing {

using quarvo::teste::TRequisicaoRecebida;
using quarvo::teste::TRespostaTeste;

namespace {

// Every reply is wrapped in a SOAP 1.2 envelope under the soapenv prefix, after an XML
// declaration.
constexpr const char* kEnvelopeInicio =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soapenv:Envelope xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\"><soapenv:Body>";
constexpr const char* kEnvelopeFim = "</soapenv:Body></soapenv:Envelope>";

// Values go in unescaped, so callers pass text whose character references are already in place.
std::string Elemento(const std::string& nome, const std::string& valor) {
  return "<ns1:" + nome + ">" + valor + "</ns1:" + nome + ">";
}

std::string GuiaXml(const TGuiaProcessada& g) {
  // The typeable line is the nosso número padded with 1s to 48 characters; a longer number is kept
  // whole, since the padding is clamped at zero. Example: a 16-digit number gets 32 1s.
  const std::string linha = g.NossoNumero + std::string(48 - std::min<size_t>(48, g.NossoNumero.size()), '1');
  // The bar code pads the same way, with 2s to 44 characters.
  const std::string barras =
      g.NossoNumero + std::string(44 - std::min<size_t>(44, g.NossoNumero.size()), '2');
  // The other fields are fixed to values the test fixture fills in: MG, receita 100102, document
  // 1201, 148.14.
  return "<ns1:guia versao=\"2.00\">" + Elemento("situacaoGuia", g.Situacao) +
         Elemento("ufFavorecida", "MG") + Elemento("tipoGnre", "0") +
         "<ns1:contribuinteEmitente><ns1:identificacao><ns1:CNPJ>11222333000181</ns1:CNPJ></"
         "ns1:identificacao>" +
         Elemento("razaoSocial", "EMPRESA TESTE LTDA") + Elemento("municipio", "50308") +
         Elemento("uf", "SP") + "</ns1:contribuinteEmitente><ns1:itensGNRE><ns1:item>" +
         Elemento("receita", "100102") + "<ns1:documentoOrigem tipo=\"10\">1201</ns1:documentoOrigem>" +
         Elemento("dataVencimento", g.Vencimento) +
         "<ns1:valor tipo=\"11\">148.14</ns1:valor></ns1:item></ns1:itensGNRE>" +
         Elemento("valorGNRE", "148.14") + Elemento("identificadorGuia", g.Identificador) +
         Elemento("dataLimitePagamento", g.Vencimento) + Elemento("nossoNumero", g.NossoNumero) +
         Elemento("linhaDigitavel", linha) + Elemento("codigoBarras", barras) + "</ns1:guia>";
}

}  // namespace

// The handler calls Atender on this object for each request the server takes.
TPortalGNREFalso::TPortalGNREFalso(const quarvo::teste::TCertificadoTeste& servidor, const std::string& caPem)
    : FServidor(quarvo::teste::TOpcoesServidor{true, servidor.CadeiaPem, servidor.ChavePem, caPem},
                [this](const TRequisicaoRecebida& req) { return Atender(req); }) {}

// Both sections, GNRE_PE_P and GNRE_PE_H, list the three services for versions 1.00 and 2.00,
// twelve entries all pointing at this server, whichever section and version the engine reads.
std::string TPortalGNREFalso::TabelaServicos() const {
  std::string ini;
  for (const char* secao : {"GNRE_PE_P", "GNRE_PE_H"}) {
    ini += std::string("[") + secao + "]\n";
    for (const char* versao : {"1.00", "2.00"}) {
      ini += std::string("GnreRecepcao_") + versao + "=" + Url(kCaminhoRecepcao) + "\n";
      ini += std::string("GnreRetRecepcao_") + versao + "=" + Url(kCaminhoResultado) + "\n";
      ini += std::string("GnreConsultaConfigUF_") + versao + "=" + Url(kCaminhoConfigUF) + "\n";
    }
  }
  return ini;
}

void TPortalGNREFalso::DefinirRecibo(int codigo, const std::string& descricao, const std::string& numero) {
  std::lock_guard trava(FMutex);
  FCodigoRecibo = codigo;
  FDescricaoRecibo = descricao;
  FNumeroRecibo = numero;
}

// The delay, piece count and interval are handed unchanged to the test server with each reception
// reply.
void TPortalGNREFalso::DefinirTempoRecepcao(int atrasoMs, int pedacos, int intervaloMs) {
  std::lock_guard trava(FMutex);
  FAtrasoRecepcao = atrasoMs;
  FPedacosRecepcao = pedacos;
  FIntervaloRecepcao = intervaloMs;
}

// Resets the query counter, so the next result query takes the first code again.
void TPortalGNREFalso::DefinirResultados(const std::vector<int>& codigos) {
  std::lock_guard trava(FMutex);
  FResultados = codigos;
  FConsultas = 0;
}

void TPortalGNREFalso::DefinirGuias(const std::vector<TGuiaProcessada>& guias, const std::string& pdf) {
  std::lock_guard trava(FMutex);
  FGuias = guias;
  FPdfBase64 = pdf;
}

void TPortalGNREFalso::DefinirResultadoTexto(const std::string& texto) {
  std::lock_guard trava(FMutex);
  FResultadoTexto = texto;
}

// Filters the server's own record by path; this does not take FMutex.
std::vector<TRequisicaoRecebida> TPortalGNREFalso::Recebidas(const std::string& caminho) const {
  std::vector<TRequisicaoRecebida> r;
  for (auto& req : FServidor.Recebidas())
    if (req.Caminho == caminho) r.push_back(req);
  return r;
}

// Returns a copy of the stored result replies, taken under the lock.
std::vector<std::string> TPortalGNREFalso::RespostasResultado() const {
  std::lock_guard trava(FMutex);
  return FRespostasResultado;
}

std::string TPortalGNREFalso::RespostaRecibo(int codigo, const std::string& descricao,
                                             const std::string& numero) {
  std::string recibo;
  // Only code 100 gets a recibo element, with the number, a fixed receipt time of 2026-03-08
  // 14:30:05 and an estimate of 2000.
  if (codigo == 100)
    recibo = "<ns1:recibo>" + Elemento("numero", numero) + Elemento("dataHoraRecibo", "2026-03-08 14:30:05") +
             Elemento("tempoEstimadoProc", "2000") + "</ns1:recibo>";
  return std::string(kEnvelopeInicio) +
         "<ns2:processarResponse xmlns:ns2=\"http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao\">"
         "<ns1:TRetLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\">" +
         Elemento("ambiente", "2") + "<ns1:situacaoRecepcao>" + Elemento("codigo", std::to_string(codigo)) +
         Elemento("descricao", descricao) + "</ns1:situacaoRecepcao>" + recibo +
         "</ns1:TRetLote_GNRE></ns2:processarResponse>" + kEnvelopeFim;
}

// Texts for 403 and unknown codes use character references, since Elemento inserts text unescaped;
// 405 gives Situa&#xE7;&#xE3;o 405.
std::string TPortalGNREFalso::DescricaoResultado(int codigo) {
  switch (codigo) {
    case 400:
      return "Lote recebido, aguardando processamento";
    case 401:
      return "Lote em processamento";
    case 402:
      return "Lote processado com sucesso";
    case 403:
      return "Processado com pend&#xEA;ncia";
    case 404:
      return "Erro no processamento do lote";
    default:
      return "Situa&#xE7;&#xE3;o " + std::to_string(codigo);
  }
}

std::string TPortalGNREFalso::RespostaResultado(int codigo, const std::string& descricao,
                                                const std::string& numero,
                                                const std::vector<TGuiaProcessada>& guias,
                                                const std::string& pdfBase64, const std::string& texto) {
  std::string resultado;
  // For 402 and 403 a scripted text result replaces the guide list; any other code gets no
  // resultado element.
  if ((codigo == 402 || codigo == 403) && !texto.empty()) {
    resultado = Elemento("resultado", texto);
  } else if (codigo == 402 || codigo == 403) {
    resultado = "<ns1:resultado>";
    for (const auto& g : guias) resultado += GuiaXml(g);
    // The PDF element follows the guides only when one was scripted.
    if (!pdfBase64.empty()) resultado += Elemento("pdfGuias", pdfBase64);
    resultado += "</ns1:resultado>";
  }
  return std::string(kEnvelopeInicio) +
         "<gnreRespostaMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreResultadoLote\">"
         "<ns1:TResultLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\">" +
         Elemento("ambiente", "2") + Elemento("numeroRecibo", numero) + "<ns1:situacaoProcess>" +
         Elemento("codigo", std::to_string(codigo)) + Elemento("descricao", descricao) +
         "</ns1:situacaoProcess>" + resultado + "</ns1:TResultLote_GNRE></gnreRespostaMsg>" + kEnvelopeFim;
}

void TPortalGNREFalso::DefinirConfigUF(const std::string& uf, const TConfigUFFalsa& config) {
  std::lock_guard trava(FMutex);
  // A later call for the same UF replaces the earlier configuration.
  FConfigUF[uf] = config;
}

void TPortalGNREFalso::DefinirFalhaConfigUF(const std::string& uf, bool falha) {
  std::lock_guard trava(FMutex);
  FFalhaConfigUF[uf] = falha;
}

namespace {

std::string SimNao(bool s) { return s ? "S" : "N"; }

// An "exige" element and, when it demands, its list of coded records.
std::string ListaExigida(const std::string& exige, const std::string& grupo, const std::string& registro,
                         const std::vector<int>& codigos, bool exigido) {
  // The exige flag is always written; the group follows only when exigido, each record getting its
  // code and the description Item plus the code.
  std::string xml = Elemento(exige, SimNao(exigido));
  if (!exigido) return xml;
  xml += "<ns1:" + grupo + ">";
  for (int c : codigos)
    xml += "<ns1:" + registro + ">" + Elemento("codigo", std::to_string(c)) +
           Elemento("descricao", "Item " + std::to_string(c)) + "</ns1:" + registro + ">";
  return xml + "</ns1:" + grupo + ">";
}

// The contributor, installment, value, recipient and agreement flags are fixed; each list flag
// follows from whether its list has entries.
std::string ReceitaXml(const TReceitaConfigFalsa& r) {
  std::string xml = "<ns1:receita codigo=\"" + std::to_string(r.Codigo) + "\" descricao=\"Receita " +
                    std::to_string(r.Codigo) + "\">" + Elemento("exigeContribuinteEmitente", "N");
  xml += ListaExigida("exigeDetalhamentoReceita", "detalhamentosReceita", "detalhamentoReceita",
                      r.Detalhamentos, !r.Detalhamentos.empty());
  xml += ListaExigida("exigeProduto", "produtos", "produto", r.Produtos, !r.Produtos.empty());
  // The reference period is demanded either by its own flag or by the presence of apuração
  // periods.
  xml += Elemento("exigePeriodoReferencia", SimNao(r.ExigePeriodoReferencia || !r.Periodos.empty()));
  xml += ListaExigida("exigePeriodoApuracao", "periodosApuracao", "periodoApuracao", r.Periodos,
                      !r.Periodos.empty());
  xml += Elemento("exigeParcela", "N") + Elemento("valorExigido", "P");
  xml += ListaExigida("exigeDocumentoOrigem", "tiposDocumentosOrigem", "tipoDocumentoOrigem",
                      r.TiposDocOrigem, !r.TiposDocOrigem.empty());
  xml += Elemento("exigeContribuinteDestinatario", "N") +
         Elemento("exigeDataVencimento", SimNao(r.ExigeDataVencimento)) +
         Elemento("exigeDataPagamento", SimNao(r.ExigeDataPagamento)) + Elemento("exigeConvenio", "N");
  // Additional fields appear only when the receita has any.
  xml += Elemento("exigeCamposAdicionais", SimNao(!r.Campos.empty()));
  if (!r.Campos.empty()) {
    xml += "<ns1:camposAdicionais>";
    for (const auto& c : r.Campos)
      xml += "<ns1:campoAdicional>" + Elemento("obrigatorio", SimNao(c.Obrigatorio)) +
             Elemento("codigo", std::to_string(c.Codigo)) + Elemento("tipo", c.Tipo) +
             Elemento("tamanho", std::to_string(c.Tamanho)) + Elemento("titulo", c.Titulo) +
             "</ns1:campoAdicional>";
    xml += "</ns1:camposAdicionais>";
  }
  return xml + "</ns1:receita>";
}

}  // namespace

// Receitas, versoesXml and qtdMaximas appear only when configured, the last only for a positive
// GuiasPorLote; the description depends on whether the code is 450.
std::string TPortalGNREFalso::RespostaConfigUF(const std::string& uf, const TConfigUFFalsa& config) {
  std::string corpo = Elemento("exigeUfFavorecida", "S") + Elemento("exigeReceita", "S");
  if (!config.Receitas.empty()) {
    corpo += "<ns1:receitas>";
    for (const auto& r : config.Receitas) corpo += ReceitaXml(r);
    corpo += "</ns1:receitas>";
  }
  if (!config.Versoes.empty()) {
    corpo += "<ns1:versoesXml>";
    for (const auto& v : config.Versoes) corpo += Elemento("versao", v);
    corpo += "</ns1:versoesXml>";
  }
  if (config.GuiasPorLote > 0)
    corpo += "<ns1:qtdMaximas>" + Elemento("guiasPorLote", std::to_string(config.GuiasPorLote)) +
             "</ns1:qtdMaximas>";
  const std::string descricao = config.Codigo == 450
                                    ? "Consulta da configura&#xE7;&#xE3;o da UF realizada com sucesso"
                                    : "UF sem configura&#xE7;&#xE3;o";
  return std::string(kEnvelopeInicio) +
         "<gnreRespostaMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\">"
         "<ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br\">" +
         Elemento("ambiente", "2") + Elemento("uf", uf) + "<ns1:situacaoConsulta>" +
         Elemento("codigo", std::to_string(config.Codigo)) + Elemento("descricao", descricao) +
         "</ns1:situacaoConsulta>" + corpo + "</ns1:TConfigUf></gnreRespostaMsg>" + kEnvelopeFim;
}

// Reply for a UF with nothing scripted: code 450 and only the two exige flags.
std::string TPortalGNREFalso::RespostaConfigUF(const std::string& uf) {
  std::string exige;
  for (const char* campo : {"exigeUfFavorecida", "exigeReceita"}) exige += Elemento(campo, "S");
  return std::string(kEnvelopeInicio) +
         "<gnreRespostaMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\">"
         "<ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br\">" +
         Elemento("ambiente", "2") + Elemento("uf", uf) + "<ns1:situacaoConsulta>" +
         Elemento("codigo", "450") +
         Elemento("descricao", "Consulta da configura&#xE7;&#xE3;o da UF realizada com sucesso") +
         "</ns1:situacaoConsulta>" + exige + "</ns1:TConfigUf></gnreRespostaMsg>" + kEnvelopeFim;
}

TRespostaTeste TPortalGNREFalso::Atender(const TRequisicaoRecebida& req) {
  TRespostaTeste r;
  // The SOAP content type goes on every reply, the 404 and 500 HTML pages included.
  r.Cabecalhos = {{"Content-Type", "application/soap+xml; charset=utf-8"}};
  // The lock covers the whole reply, so scripted settings cannot change while one is built.
  std::lock_guard trava(FMutex);
  if (req.Caminho == kCaminhoRecepcao) {
    r.Corpo = RespostaRecibo(FCodigoRecibo, FDescricaoRecibo, FNumeroRecibo);
    r.AtrasoMs = FAtrasoRecepcao;
    r.Pedacos = FPedacosRecepcao;
    r.IntervaloMs = FIntervaloRecepcao;
  } else if (req.Caminho == kCaminhoResultado) {
    // Query n takes code n of the list, and the last code repeats once the list runs out; an empty
    // list always answers 402. Example: {401, 401, 402} gives 401, 401, 402, then 402 for every
    // later query.
    const int codigo = FResultados.empty() ? 402 : FResultados[std::min(FConsultas, FResultados.size() - 1)];
    ++FConsultas;
    // The receipt asked for comes back in the reply, as the portal does.
    const size_t ini = req.Corpo.find("<numeroRecibo>");
    const size_t fim = req.Corpo.find("</numeroRecibo>");
    // 14 is the length of <numeroRecibo>; without both tags the number is empty.
    const std::string numero = ini == std::string::npos || fim == std::string::npos
                                   ? ""
                                   : req.Corpo.substr(ini + 14, fim - ini - 14);
    r.Corpo =
        RespostaResultado(codigo, DescricaoResultado(codigo), numero, FGuias, FPdfBase64, FResultadoTexto);
    // Each reply is kept so tests can compare saved files with what was sent.
    FRespostasResultado.push_back(r.Corpo);
  } else if (req.Caminho == kCaminhoConfigUF) {
    const size_t ini = req.Corpo.find("<uf>");
    // Takes the two characters after the first <uf> tag, 4 being its length; no tag gives an empty
    // UF.
    const std::string uf = ini == std::string::npos ? "" : req.Corpo.substr(ini + 4, 2);
    const auto config = FConfigUF.find(uf);
    // operator[] adds a false entry for a UF never scripted, so only a UF set to fail gets the
    // HTTP 500 page.
    if (FFalhaConfigUF[uf]) {
      r.Status = 500;
      r.Corpo = "<html><body>Servi&#231;o indispon&#237;vel</body></html>";
    } else {
      // A UF without scripted configuration gets the default success reply.
      r.Corpo = config == FConfigUF.end() ? RespostaConfigUF(uf) : RespostaConfigUF(uf, config->second);
    }
  } else {
    r.Status = 404;
    r.Corpo = "<html><body>Servi&#231;o inexistente</body></html>";
  }
  return r;
}

}  // namespace zelt::testing
