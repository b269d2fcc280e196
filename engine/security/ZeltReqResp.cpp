/*
 * Sends one HTTP exchange at a time through ExecutarHttp and follows redirects itself, rebuilding
 * the request with Montar for each hop. Separar splits a URL into scheme, host, port and path,
 * which serve both for the Host header and for resolving relative Location values. A libcurl
 * failure is turned into a WinHTTP-style code by CodigoInterno, described by LastErrorDesc through
 * TabelaErros, and raised by Falhar as EZeltWinReqResp. Execute resets the result fields before
 * each run, and the cancellation object survives both Execute and Clear.
 */
#include "security/ZeltReqResp.h"

#include <curl/curl.h>

#include <cstdio>
#include <map>

#include "common/ConfUtil.h"

namespace zelt {

namespace {

// Parts of a URL as Separar finds them; PortaPadrao is false only when an explicit port differs
// from the scheme's default.
struct TEndereco {
  std::string Esquema, Host, Caminho;
  int Porta = 0;
  bool PortaPadrao = true;
};

TEndereco Separar(const std::string& url) {
  TEndereco e;
  std::string resto = url;
  if (const size_t p = resto.find("://"); p != std::string::npos) {
    e.Esquema = resto.substr(0, p);
    resto = resto.substr(p + 3);
  }
  for (char& c : e.Esquema) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t barra = resto.find('/');
  std::string autoridade = resto.substr(0, barra);
  // With no '/' after the authority, the path is "/".
  e.Caminho = barra == std::string::npos ? "/" : resto.substr(barra);
  const int padrao = e.Esquema == "https" ? 443 : 80;
  e.Porta = padrao;
  // The port colon must come after any ']' so that an IPv6 literal keeps its colons: "[::1]:8080"
  // gives host "[::1]" and port 8080, while a bare "[::1]" keeps the default port.
  const size_t fimIpv6 = autoridade.rfind(']');
  const size_t doisPontos = autoridade.rfind(':');
  if (doisPontos != std::string::npos && (fimIpv6 == std::string::npos || doisPontos > fimIpv6)) {
    e.Porta = std::atoi(autoridade.c_str() + doisPontos + 1);
    autoridade.resize(doisPontos);
    e.PortaPadrao = e.Porta == padrao;
  }
  e.Host = autoridade;
  return e;
}

// The WinHTTP code a libcurl failure corresponds to.
int CodigoInterno(int erroCurl) {
  // Each code returned here is a key of TabelaErros except the default 12004, for which
  // LastErrorDesc falls back to the libcurl text kept in FDescricao.
  switch (erroCurl) {
    case CURLE_OPERATION_TIMEDOUT: return 12002;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return 12007;
    case CURLE_COULDNT_CONNECT: return 12029;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return 12030;
    case CURLE_GOT_NOTHING: return 12031;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return 12045;
    case CURLE_SSL_CONNECT_ERROR: return 12157;
    case CURLE_SSL_CERTPROBLEM: return 12186;
    default: return 12004;  // internal error
  }
}

const std::map<int, std::string>& TabelaErros() {
  static const std::map<int, std::string> t = {
      {12002, "TimeOut de Requisição"},
      {12007, "O nome do servidor não pode ser resolvido"},
      {12029, "Conexão com o Servidor falhou"},
      {12030, "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi encontrado"},
      {12031, "A conexão com o servidor foi redefinida"},
      {12045, "Certificado raiz não é confiável pelo provedor de confiança"},
      {12057, "Revogação do Certificado não pode ser verificada porque o servidor de revogação está offline"},
      {12157, "Erro relacionado ao Canal Seguro"},
      {12175, "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo servidor"},
      {12185, "O contexto para o certificado de cliente SSL não tem uma chave privada associada a ele. O certificado "
               "de cliente pode ter sido importado para o computador sem a chave privada"},
      {12186, "Falha ao obter a Chave Privada do Certificado para comunicação segura"},
  };
  return t;
}

constexpr const char* kComoConfiar =
    ". A identidade do servidor não pôde ser confirmada: o certificado dele não foi emitido por uma autoridade "
    "certificadora confiável, está vencido ou pertence a outro endereço. Se a autoridade certificadora for "
    "legítima, copie o certificado dela (arquivo .pem, .crt ou .cer) para a pasta \"certificados/AC\" do "
    "programa, ou instale-o entre as autoridades confiáveis do sistema, e tente novamente";

}  // namespace

TZeltWinReqResp::TZeltWinReqResp(std::string AAgente) : FAgente(std::move(AAgente)) { Clear(); }

void TZeltWinReqResp::Clear() {
  Method = "GET";
  MimeType = "text/html";
  Charsets = "utf-8";
  SoapAction.clear();
  UsarCertificado = false;
  Certificado = {};
  Redirecionamentos = 0;
  HTTPResultCode = 0;
  InternalErrorCode = 0;
  TimeOut = 10000;
  CorpoEnviado = false;
  RespostaCompleta = false;
  FDescricao.clear();
}

std::string TZeltWinReqResp::LastErrorDesc() const {
  std::string texto;
  // Example: code 12002 yields "Erro: 12002 - TimeOut de Requisição"; for 12045, kComoConfiar is
  // appended to the text before the code prefix is added.
  if (InternalErrorCode != 0) {
    const auto& t = TabelaErros();
    const auto it = t.find(InternalErrorCode);
    texto = it != t.end() ? it->second : FDescricao;
    if (InternalErrorCode == 12045) texto += kComoConfiar;
    texto = std::to_string(InternalErrorCode) + " - " + texto;
  } else {
    texto = FDescricao;
  }
  // When nothing was recorded, the result is an empty string, not a bare "Erro: ".
  return texto.empty() ? texto : "Erro: " + texto;
}

// modelo takes exactly one %s, which receives LastErrorDesc; text longer than the buffer is cut.
// The function always throws.
void TZeltWinReqResp::Falhar(const char* modelo) {
  char buf[4096];
  std::snprintf(buf, sizeof buf, modelo, LastErrorDesc().c_str());
  throw EZeltWinReqResp(buf);
}

THttpRequisicao TZeltWinReqResp::Montar(const std::string& url) const {
  const TEndereco e = Separar(url);
  THttpRequisicao r;
  r.Metodo = Method;
  r.Url = url;
  r.Corpo = Data;
  // The port appears in Host only when it is not the scheme default: "Host: h:8443", but "Host: h"
  // for https on 443.
  r.Cabecalhos.push_back("Host: " + e.Host + (e.PortaPadrao ? "" : ":" + std::to_string(e.Porta)));
  for (const std::string& h : HeaderReq) r.Cabecalhos.push_back(h);
  r.Cabecalhos.push_back("Content-Type: " + MimeType + "; charset=" + Charsets);
  r.Cabecalhos.push_back("Accept-Charset: " + Charsets);
  if (!SoapAction.empty()) r.Cabecalhos.push_back("SOAPAction: \"" + SoapAction + "\"");
  r.Cabecalhos.push_back("User-Agent: " + FAgente);
  // libcurl's own Accept, which WinHTTP never sends (an empty value removes it).
  r.Cabecalhos.push_back("Accept:");

  // TimeOut bounds connecting and stalls; a reply that keeps arriving is read
  // to its end, so a slow but healthy reception is not cut short.
  if (TimeOut > 0) {
    // With a TimeOut of 0 or less, these fields are left as THttpRequisicao initialises them.
    r.TimeoutConexaoMs = TimeOut;
    r.TimeoutInatividadeMs = TimeOut;
  }
  r.Cancelamento = FCancelamento;
  r.SeguirRedirecionamentos = false;  // followed here, by our own rules
  r.VerificarServidor = true;
  r.PastasCA = PastasCA;

  if (e.Esquema == "https") {
    if (AplicaProtocolo()) {
      // An explicit version pins both ends of the range, so the server must offer exactly that
      // version.
      switch (SSLType) {
        case TSSLType::LT_TLSv1: r.TlsMinima = r.TlsMaxima = TVersaoTls::TLSv1_0; break;
        case TSSLType::LT_TLSv1_1: r.TlsMinima = r.TlsMaxima = TVersaoTls::TLSv1_1; break;
        case TSSLType::LT_TLSv1_2: r.TlsMinima = r.TlsMaxima = TVersaoTls::TLSv1_2; break;
        case TSSLType::LT_TLSv1_3: r.TlsMinima = r.TlsMaxima = TVersaoTls::TLSv1_3; break;
        case TSSLType::LT_SSLv2:
        case TSSLType::LT_SSLv3: break;  // refused by Execute
        default:
          // Everything up to TLS 1.2; SSL 2 and 3 no longer exist in OpenSSL.
          r.TlsMinima = TVersaoTls::TLSv1_0;
          r.TlsMaxima = TVersaoTls::TLSv1_2;
          break;
      }
    }
    // The client certificate is attached only on https and only when UsarCertificado is set; its
    // ConfigurarSsl callback is handed on as is.
    if (UsarCertificado) {
      r.ConfigurarSsl = Certificado.ConfigurarSsl;
    }
  }

  if (!ProxyHost.empty()) {
    r.Proxy = ProxyHost;
    // The port is appended only when it parses to a positive number, so an empty or non-numeric
    // ProxyPort leaves the bare host.
    if (std::atoi(ProxyPort.c_str()) > 0) r.Proxy += ":" + std::to_string(std::atoi(ProxyPort.c_str()));
    // Credentials go out only when the user name is not blank after trimming; the password is
    // passed as given.
    if (!conf::Trim(ProxyUser).empty()) {
      r.ProxyUsuario = ProxyUser;
      r.ProxySenha = ProxyPass;
    }
  }
  return r;
}

void TZeltWinReqResp::Execute() {
  DataResp.clear();
  HeaderResp.clear();
  HTTPResultCode = 0;
  InternalErrorCode = 0;
  Redirecionamentos = 0;
  CorpoEnviado = false;
  RespostaCompleta = false;
  FDescricao.clear();

  // This check runs before any connection, under the same conditions in which Montar leaves the
  // TLS range unset.
  if (AplicaProtocolo() && Separar(Url).Esquema == "https" &&
      (SSLType == TSSLType::LT_SSLv2 || SSLType == TSSLType::LT_SSLv3)) {
    FDescricao = "SSL 2 e SSL 3 não são mais aceitos por segurança; use TLS 1.2";
    Falhar("Falha ajustando SSL. %s");
  }

  std::string url = Url;
  for (;;) {
    // Cancellation is checked both before and after each exchange, so an abort takes precedence
    // over any failure or reply of that hop.
    if (FCancelamento->Cancelado()) throw EZeltWinReqResp("Conexão foi abortada");
    FUltima = Montar(url);
    const THttpResposta resp = ExecutarHttp(FUltima);
    // CorpoEnviado accumulates over every hop, while RespostaCompleta reflects only the last one.
    CorpoEnviado = CorpoEnviado || resp.CorpoEnviado;
    RespostaCompleta = resp.RespostaCompleta;
    if (FCancelamento->Cancelado()) throw EZeltWinReqResp("Conexão foi abortada");
    if (resp.Falhou()) {
      InternalErrorCode = CodigoInterno(resp.CodigoErro);
      FDescricao = resp.DescErro;
      // The order of these tests picks the message: time-out, then certificate setup, then receive
      // errors; anything else is reported as a send failure.
      if (ErroDeTimeout(resp.CodigoErro)) Falhar("Falha ao Receber Resposta. %s");
      if (resp.CodigoErro == CURLE_SSL_CERTPROBLEM) Falhar("Falha ajustando certificado na Conexão. %s");
      if (resp.CodigoErro == CURLE_RECV_ERROR || resp.CodigoErro == CURLE_GOT_NOTHING)
        Falhar("Falha ao Receber Resposta. %s");
      Falhar("Falha Enviando a Requisição. %s");
    }
    HTTPResultCode = static_cast<int>(resp.Status);
    DataResp = resp.Corpo;
    HeaderResp.clear();
    for (const auto& [nome, valor] : resp.Cabecalhos) HeaderResp.push_back(nome + ": " + valor);

    const long s = resp.Status;
    const std::string local = resp.Cabecalho("Location");
    // Only 301, 302, 303 and 307 with a Location are followed. On the eleventh redirect reply the
    // loop stops, and that 3xx reply is what the caller sees.
    if (!(s == 301 || s == 302 || s == 303 || s == 307) || local.empty() || Redirecionamentos >= 10) break;
    ++Redirecionamentos;

    // Anything from ';' onward is dropped from the Location.
    std::string novo = local.substr(0, local.find(';'));
    const TEndereco atual = Separar(url);
    if (novo.rfind("//", 0) == 0) {
      novo = atual.Esquema + ":" + novo;
    } else if (novo.find("://") != std::string::npos) {
      // absolute
    } else if (novo.rfind("www.", 0) == 0) {
      novo = atual.Esquema + "://" + novo;
    } else if (!novo.empty() && novo.front() == '/') {
      // Relative to the host, not to the current folder.
      novo = atual.Esquema + "://" + atual.Host + (atual.PortaPadrao ? "" : ":" + std::to_string(atual.Porta)) + novo;
    } else {
      novo = url.substr(0, url.rfind('/') + 1) + novo;
    }
    // A 303 always becomes GET, and a 301 or 302 turns a POST into GET; a 307 keeps the method.
    // Method is a public field, so the change remains after Execute returns.
    if (s == 303 || ((s == 301 || s == 302) && Method == "POST")) Method = "GET";
    // The body and the extra headers are dropped for every followed redirect, 307 included, and
    // these caller fields stay cleared afterwards.
    Data.clear();
    HeaderReq.clear();
    url = novo;
  }
}

}  // namespace zelt
