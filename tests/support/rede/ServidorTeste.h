#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests: plain or TLS,
// optionally requiring a client certificate signed by a given CA. Every
// request is recorded and answered by the test's handler on its own thread,
// so a slow answer never blocks the next connection.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quarvo::teste {

struct TRequisicaoRecebida {
  std::string Metodo;
  std::string Caminho;  // path with its query, as sent
  std::string Versao;  // "HTTP/1.1"
  std::vector<std::string> LinhasCabecalho;  // raw "Nome: valor" lines, in order
  std::string Corpo;
  std::string SujeitoCliente;  // client certificate subject (one line), empty when none

  // First header of that name (case-insensitive), or empty.
  std::string Cabecalho(const std::string& nome) const;
};

struct TRespostaTeste {
  int Status = 200;
  std::string Motivo;  // reason phrase; a standard one when empty
  std::vector<std::pair<std::string, std::string>> Cabecalhos;  // Content-Length is added
  std::string Corpo;
  int AtrasoMs = 0;  // waits before answering (after reading the whole request)
  // When Pedacos > 1, the reply (status line, headers and body) goes out in
  // that many pieces of about equal size, IntervaloMs apart.
  int Pedacos = 0;
  int IntervaloMs = 0;
  bool Fechar = false;  // closes the connection without answering
};

using TManipulador = std::function<TRespostaTeste(const TRequisicaoRecebida&)>;

struct TOpcoesServidor {
  bool Tls = true;
  std::string CertPem;  // server certificate (+ chain) and key, when Tls
  std::string ChavePem;
  std::string CaClientePem;  // when set, a client certificate signed by it is required
};

class TServidorTeste {
 public:
  TServidorTeste(TOpcoesServidor opcoes, TManipulador manipulador);
  ~TServidorTeste();
  TServidorTeste(const TServidorTeste&) = delete;
  TServidorTeste& operator=(const TServidorTeste&) = delete;

  int Porta() const { return FPorta; }
  // "https://127.0.0.1:<porta>" + caminho (or http:// for a plain server).
  std::string Url(const std::string& caminho = "/") const;
  std::vector<TRequisicaoRecebida> Recebidas() const;
  size_t QuantidadeRecebida() const;
  // Connections that failed the TLS handshake (e.g. no client certificate).
  int FalhasHandshake() const { return FFalhasHandshake; }

 private:
  struct TImpl;
  void Aceitar();
  void Atender(int socket);

  TOpcoesServidor FOpcoes;
  TManipulador FManipulador;
  std::unique_ptr<TImpl> FImpl;
  int FSocket = -1;
  int FPorta = 0;
  std::atomic<bool> FParar{false};
  std::atomic<int> FFalhasHandshake{0};
  mutable std::mutex FMutex;
  std::vector<TRequisicaoRecebida> FRecebidas;
  std::vector<std::thread> FConexoes;  // joined at destruction
  std::thread FThread;
};

}  // namespace quarvo::teste
