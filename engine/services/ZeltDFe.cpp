/*
 * Runs the engine component that owns the settings tree and the security facade. Inicializar
 * creates the tree before the facade, so the tree's setters find no facade and only store values,
 * then copies the tree's values into the facade. LerServicoDeParams loads the address table once,
 * asks dfe::LerServicoDaTabela for the entry and refines the version from the schema folder.
 * Errors go through GerarException, which offers them to OnGerarLog and throws only when the log
 * did not handle them.
 */
#include "services/ZeltDFe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/ArquivosPrivados.h"
#include "common/Exceptions.h"
#include "security/DFeSSL.h"
#include "services/DFeUtil.h"
#include "services/TabelaServicos.h"

namespace zelt {

namespace fs = std::filesystem;

TZeltDFe::TZeltDFe() { Inicializar(); }

// Creates neither the settings nor the facade; both pointers stay empty unless Inicializar is
// called later.
TZeltDFe::TZeltDFe(SemPartes) {}

void TZeltDFe::Inicializar() {
  FConfiguracoes = CriarConfiguracoes();
  FSSL = std::make_unique<TDFeSSL>();

  // From here on the settings tree forwards its changes itself; the facade
  // starts from the tree's defaults.
  const TConfiguracoes& conf = *FConfiguracoes;
  FSSL->SetURLPFX(conf.Certificados().URLPFX());
  FSSL->SetArquivoPFX(conf.Certificados().ArquivoPFX());
  FSSL->SetDadosPFX(conf.Certificados().DadosPFX());
  FSSL->SetNameSpaceURI(GetNameSpaceURI());
  FSSL->SetNumeroSerie(conf.Certificados().NumeroSerie());
  FSSL->SetSenha(conf.Certificados().Senha());
  FSSL->SetProxyHost(conf.WebServices().ProxyHost());
  FSSL->SetProxyPass(conf.WebServices().ProxyPass());
  FSSL->SetProxyPort(conf.WebServices().ProxyPort());
  FSSL->SetProxyUser(conf.WebServices().ProxyUser());
  FSSL->SetTimeOut(conf.WebServices().TimeOut());
  FSSL->SetTimeOutPorThread(conf.WebServices().TimeOutPorThread());
  FSSL->SetSSLCryptLib(conf.Geral().SSLCryptLib());
  FSSL->SetSSLHttpLib(conf.Geral().SSLHttpLib());
  FSSL->SetSSLXmlSignLib(conf.Geral().SSLXmlSignLib());
}

TZeltDFe::~TZeltDFe() {
  // The facade goes before the settings, which would otherwise forward to it.
  FSSL.reset();
  FConfiguracoes.reset();
}

std::unique_ptr<TConfiguracoes> TZeltDFe::CriarConfiguracoes() {
  return std::make_unique<TConfiguracoes>(this);
}

std::function<void(std::string&)>& TZeltDFe::OnAntesDeAssinar() { return FSSL->AntesDeAssinar; }

ISSLForwarding* TZeltDFe::SSLForwarding() { return FSSL.get(); }

// Returns empty while the facade does not exist yet, as while the settings tree is being built.
std::string TZeltDFe::CertCNPJ() { return FSSL ? FSSL->CertCNPJ() : std::string(); }

// An empty schema name makes LerServicoDeParams skip the schema look-up and take the table's
// version.
std::string TZeltDFe::NomeSchemaServico(const std::string&) const { return {}; }

std::string TZeltDFe::VersaoDoNomeArquivoSchema(const std::string& NomeArquivo) const {
  const std::string nome = fs::path(NomeArquivo).filename().string();
  const size_t sep = nome.rfind(FSeparadorVersao);
  if (sep == std::string::npos) return {};
  const size_t inicio = sep + FSeparadorVersao.size();
  const size_t ponto = nome.rfind('.');
  // Example: for a separator S, "dir/envio" + S + "2.00.xsd" gives "2.00"; the last S is used, and
  // with no dot after it the rest of the name is returned.
  const size_t fim = (ponto == std::string::npos || ponto < inicio) ? nome.size() : ponto;
  return nome.substr(inicio, fim - inicio);
}

std::string TZeltDFe::VersaoParaTexto(double AVersao) const { return dfe::VersaoParaTexto(AVersao); }

double TZeltDFe::TextoParaVersao(const std::string& AVersao) const { return dfe::TextoParaVersao(AVersao); }

std::string TZeltDFe::AcharArquivoSchema(const std::string& ANome, double& Versao) {
  const std::string pasta = Configuracoes().Arquivos().PathSchemas();
  // The cached list belongs to one folder; a changed PathSchemas empties it so it is read again.
  if (pasta != FPathSchemas) {
    FListaSchemas.clear();
    FPathSchemas = pasta;
  }
  if (FListaSchemas.empty()) {
    std::error_code ec;
    // A missing or unreadable folder stops the scan through ec, leaving the list empty; only
    // regular files with a .xsd extension, in any case, are listed, then sorted by name.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
      std::error_code ecArq;
      if (!it->is_regular_file(ecArq)) continue;
      const std::string nome = it->path().filename().string();
      if (dfe::IgualSemCaixa(it->path().extension().string(), ".xsd")) FListaSchemas.push_back(nome);
    }
    std::sort(FListaSchemas.begin(), FListaSchemas.end());
    if (FListaSchemas.empty()) {
      // GerarException throws unless the log handler takes the message; then the caller gets an
      // empty path and version 0, and the empty list is read again on the next call.
      GerarException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);
      Versao = 0;
      return {};
    }
  }

  const auto listado = [&](const std::string& nome) {
    return std::find_if(FListaSchemas.begin(), FListaSchemas.end(),
                        [&](const std::string& s) { return dfe::IgualSemCaixa(s, nome); });
  };
  const std::string candidato =
      Versao > 0 ? ANome + FSeparadorVersao + VersaoParaTexto(Versao) + ".xsd" : ANome + ".xsd";
  if (auto it = listado(candidato); it != FListaSchemas.end()) return pasta + *it;

  std::string achado;
  double melhor = 0;
  // With Versao 0 or less only the unversioned name was tried. Example: Versao 2.00 with
  // envioS1.00.xsd and envioS2.50.xsd and no exact file picks the 1.00 file and sets Versao to
  // 1.00; with no match Versao becomes 0.
  if (Versao > 0) {
    const std::string prefixo = ANome + FSeparadorVersao;
    for (const std::string& nome : FListaSchemas) {
      if (nome.size() < prefixo.size() ||
          !dfe::IgualSemCaixa(std::string_view(nome).substr(0, prefixo.size()), prefixo))
        continue;
      const double v = TextoParaVersao(VersaoDoNomeArquivoSchema(nome));
      if (v > 0 && v <= Versao && v > melhor) {
        melhor = v;
        achado = nome;
      }
    }
  }
  Versao = melhor;
  return achado.empty() ? std::string() : pasta + achado;
}

void TZeltDFe::CarregarTabelaServicos() {
  // The table is read once, so later changes to Params are not seen. A failing LerParams throws
  // before the flag is set, so the next call tries again.
  if (FTabelaServicosCarregada) return;
  TWebServicesConf& ws = Configuracoes().WebServices();
  if (ws.Params().empty()) ws.LerParams();
  FTabelaServicos.SetStrings(ws.Params());
  FTabelaServicosCarregada = true;
}

void TZeltDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& AUF,
                                  TTipoAmbiente TipoAmbiente, const std::string& NomeServico, double& Versao,
                                  std::string& URL, std::string& Servico, std::string& SoapAction) {
  // Versao is written only after a successful look-up; when the log handles an error the outputs
  // stay empty and Versao keeps its value.
  const double desejada = Versao;
  URL.clear();
  Servico.clear();
  SoapAction.clear();
  dfe::TServicoTabela achado;
  try {
    CarregarTabelaServicos();
    achado = dfe::LerServicoDaTabela(FTabelaServicos, Configuracoes().WebServices().NomeRecurso(), ModeloDFe,
                                     AUF, TipoAmbiente, NomeServico, desejada);
  } catch (const EZeltDFeException& e) {
    // Table errors reach the log like every other engine failure.
    GerarException(e.what());
    // Reached only when the log handler took the error; GerarException otherwise throws.
    return;
  }
  URL = achado.URL;
  Servico = achado.Servico;
  SoapAction = achado.SoapAction;

  double versaoSchema = 0;
  if (const std::string schema = NomeSchemaServico(NomeServico); !schema.empty()) {
    versaoSchema = desejada;
    AcharArquivoSchema(schema, versaoSchema);
  }
  // Precedence: a version found in the schema folder, else the version of the table key the URL
  // came from, else Versao as passed. Example: asking 3.00 with only GnreRecepcao_2.00 in the
  // table and no schema name gives 2.00.
  if (versaoSchema > 0)
    Versao = versaoSchema;
  else if (achado.Versao > 0)
    Versao = achado.Versao;
}

void TZeltDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& AUF,
                                  TTipoAmbiente TipoAmbiente, const std::string& NomeServico, double& Versao,
                                  std::string& URL) {
  std::string servico, soapAction;
  LerServicoDeParams(ModeloDFe, AUF, TipoAmbiente, NomeServico, Versao, URL, servico, soapAction);
}

double TZeltDFe::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& AUF,
                                   TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                   double VersaoBase) {
  std::string url;
  // VersaoBase is a by-value copy, updated through the reference overload and returned.
  LerServicoDeParams(ModeloDFe, AUF, TipoAmbiente, NomeServico, VersaoBase, url);
  return VersaoBase;
}

std::string TZeltDFe::LerURLDeParams(const std::string& ModeloDFe, const std::string& AUF,
                                     TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase) {
  std::string url;
  LerServicoDeParams(ModeloDFe, AUF, TipoAmbiente, NomeServico, VersaoBase, url);
  return url;
}

bool TZeltDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML,
                      const std::string& aPath, bool ConteudoEhUTF8) {
  try {
    const fs::path nome(NomeArquivo);
    if (nome.filename().empty()) throw EZeltDFeException("Nome de arquivo não informado");
    std::string pasta = nome.parent_path().string();
    // Folder order: the folder in NomeArquivo, then aPath, then PathSalvar; a '/' is added when
    // missing.
    if (pasta.empty()) pasta = aPath;
    if (pasta.empty()) pasta = Configuracoes().Arquivos().PathSalvar();
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';

    std::string conteudo;
    conteudo.reserve(ConteudoXML.size() + dfe::kDeclaracaoUtf8.size());
    // "<-><->" marks places the writer leaves open; they never reach a file.
    for (size_t pos = 0;;) {
      const size_t marca = ConteudoXML.find("<-><->", pos);
      conteudo.append(ConteudoXML, pos, marca == std::string::npos ? std::string::npos : marca - pos);
      if (marca == std::string::npos) break;
      // Skips the six marker characters; example: "a<-><->b" becomes "ab".
      pos = marca + 6;
    }
    // Text not marked as UTF-8, or already declaring UTF-8, goes through dfe::ConverterParaUtf8;
    // UTF-8 text without a declaration gets dfe::kDeclaracaoUtf8 in front.
    if (!ConteudoEhUTF8 || dfe::DeclaraUtf8(conteudo))
      conteudo = dfe::ConverterParaUtf8(conteudo);
    else
      conteudo.insert(0, dfe::kDeclaracaoUtf8);

    fs::create_directories(pasta);
    const std::string caminho = pasta + nome.filename().string();
    try {
      GravarArquivoNovo(caminho, conteudo);
    } catch (const std::runtime_error&) {
      throw EZeltDFeException("Falha ao gravar o arquivo " + caminho);
    }
    return true;
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

void TZeltDFe::FazerLog(const std::string& Msg, bool& Tratado) {
  Tratado = false;
  // Tratado is reset first, so with no handler or an empty message the caller sees false.
  if (!Msg.empty() && OnGerarLog) OnGerarLog(Msg, Tratado);
}

void TZeltDFe::GerarException(const std::string& Msg, const std::exception* E) {
  std::string texto = Msg;
  if (E) texto += std::string("\r\n") + E->what();
  bool tratado = false;
  FazerLog("ERRO: " + texto, tratado);
  if (tratado) return;
  // Keeps the text so RegistrarFalha can recognise this error when it comes back and rethrow it
  // without logging it twice.
  FUltimoErroRegistrado = texto;
  throw EZeltDFeException(texto);
}

void TZeltDFe::RegistrarFalha(const std::exception& E) {
  // Must be called inside a catch handler, since both throw statements rethrow the exception being
  // handled; it returns normally only when the log takes the message.
  if (E.what() == FUltimoErroRegistrado) throw;
  bool tratado = false;
  FazerLog(std::string("ERRO: ") + E.what(), tratado);
  if (!tratado) throw;
}

}  // namespace zelt
