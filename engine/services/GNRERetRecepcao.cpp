// The lot-result queries: polling after a submission, the single query by
// receipt number, and the files of the guides a processed lot returns.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/ArquivosPrivados.h"
#include "common/Base64.h"
#include "common/Clock.h"
#include "common/ConfUtil.h"
#include "common/Exceptions.h"
#include "common/XmlTexto.h"
#include "document/ConsResLoteGNRE.h"
#include "document/Guias.h"
#include "services/DFeUtil.h"
#include "services/GNREWebServices.h"
#include "services/ZeltGNRE.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// Builds the three-line log text (environment, status code, description) from the reply already
// read into r; each line ends in " \r\n".
std::string MensagemLogResultado(const TTResultLote_GNRE& r) {
  return "Ambiente: " + TipoAmbienteToStr(r.ambiente) + " \r\n" +
         "Status Código: " + std::to_string(r.codigo) + " \r\n" + "Status Descrição: " + r.descricao +
         " \r\n";
}

// Builds the request XML for one lot-result query. Only the environment, the receipt and the PDF
// flag vary between the polling query and the query by receipt.
std::string MensagemConsulta(TTipoAmbiente ambiente, const std::string& numeroRecibo, bool incluirPDF) {
  TConsResLoteGNRE consulta;
  consulta.ambiente = ambiente;
  consulta.numeroRecibo = numeroRecibo;
  consulta.IncluirPDFGuias = incluirPDF;
  consulta.GerarXML();
  return consulta.Gerador.ArquivoFormatoXML;
}

// Reads the reply's result element into a fresh reader.
void LerResposta(TTResultLote_GNRE& r, const std::string& RetWS) {
  r.Leitor.Arquivo = ConverterEntidadesXml(RetWS, true, true);
  r.LerXml();
}

// "yyyy-mm-dd" (the XML form) or "dd/mm/yyyy"; nothing when it is neither.
std::optional<TDateTime> LerData(const std::string& texto) {
  // The trailing %c makes sscanf return 4 when anything follows the date, so only text that ends
  // right after the date gives 3 and is accepted. A well-formed but impossible date, such as month
  // 13, still fails IsValidDate and gives nullopt.
  int a = 0, m = 0, d = 0;
  char resto = 0;
  if (std::sscanf(texto.c_str(), "%4d-%2d-%2d%c", &a, &m, &d, &resto) == 3 ||
      std::sscanf(texto.c_str(), "%2d/%2d/%4d%c", &d, &m, &a, &resto) == 3) {
    if (IsValidDate(a, m, d)) return TDateTime::EncodeDate(a, m, d);
  }
  return std::nullopt;
}

void GravarBytes(const std::string& caminho, const std::string& bytes) {
  try {
    // Only std::runtime_error is turned into EZeltDFeException naming the path; any other
    // exception from GravarArquivoNovo passes through unchanged.
    GravarArquivoNovo(caminho, bytes);
  } catch (const std::runtime_error&) {
    throw EZeltDFeException("Falha ao gravar o arquivo " + caminho);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TGNRERetRecepcao

TGNREConsultaResultado::TGNREConsultaResultado(TZeltGNRE& AOwner, TGuias& AGuias)
    : TGNREWebService(AOwner), FGuias(AGuias) {
  TGNREConsultaResultado::Clear();
}

void TGNREConsultaResultado::Clear() {
  TGNREWebService::Clear();
  Status = TStatusZeltGNRE::stGNRERetRecepcao;
  Layout = TLayOutGNRE::LayGNRERetRecepcao;
  ArqEnv = "ped-rec";
  ArqResp = "pro-rec";
  codigo = 0;
  descricao.clear();
  resultado.clear();
  protocolo.clear();
  // Each Clear replaces the reply reader, so a previous reply's guides and PDF are dropped.
  FGNRERetorno = std::make_unique<TTResultLote_GNRE>();
  // Environment and state code start from the WebServices settings; LerResultado later overwrites
  // Ambiente with the value the reply states.
  Ambiente = FPConfiguracoesGNRE.WebServices().Ambiente();
  cUF = FPConfiguracoesGNRE.WebServices().UFCodigo();
}

void TGNREConsultaResultado::DefinirURL() { DefinirURLPara(TLayOutGNRE::LayGNRERetRecepcao); }

void TGNREConsultaResultado::DefinirServicoEAction() { DefinirServicoPara("GnreResultadoLote"); }

std::string TGNREConsultaResultado::MontarMensagemLog() { return MensagemLogResultado(*FGNRERetorno); }

TGNRERetRecepcao::TGNRERetRecepcao(TZeltGNRE& AOwner, TGuias& AGuias) : TGNREConsultaResultado(AOwner, AGuias) {}

void TGNRERetRecepcao::DefinirDadosMsg() {
  DadosMsg = MensagemConsulta(Ambiente, numeroRecibo, IncluirPDFGuias);
}

void TGNREConsultaResultado::LerResultado(bool ARejeicoes) {
  // Only the gnreRespostaMsg element of the SOAP reply is kept in RetWS and parsed.
  RetWS = dfe::ExtrairElemento(RetornoWS, "gnreRespostaMsg");
  TTResultLote_GNRE& r = *FGNRERetorno;
  LerResposta(r, RetWS);
  Ambiente = r.ambiente;
  codigo = r.codigo;
  descricao = r.descricao;
  resultado = r.resultado;
  Msg = descricao;
  // Without ARejeicoes, Msg is just the description.
  if (!ARejeicoes) return;
  std::string rejeicoes;
  // Example with motives "A" and "B": rejeicoes becomes "A\r" + "\r\n" + "B\r", which is trimmed
  // and appended to Msg after a "\r".
  for (size_t i = 0; i < r.resRejeicaoGuia.Count(); ++i) {
    if (i > 0) rejeicoes += "\r\n";
    rejeicoes += xmltexto::Aparar(r.resRejeicaoGuia[i].DescMotivoRejeicao) + "\r";
  }
  Msg += "\r" + xmltexto::Aparar(rejeicoes);
}

bool TGNRERetRecepcao::TratarResposta() {
  // The return value is the repeat flag that Executar's loop reads; 402 (processed) or any other
  // code ends the polling.
  LerResultado(true);
  // 401: still in processing; 0: no situation yet. Both are asked again.
  return codigo == 401 || codigo == 0;
}

void TGNRERetRecepcao::EncerrarChamada() {
  if (!FConsultando) TGNREWebService::EncerrarChamada();
}

bool TGNRERetRecepcao::Executar() {
  // The guard's destructor runs on every exit, exceptions included, so FConsultando is cleared and
  // the status goes back to idle.
  struct Encerrar {
    TGNRERetRecepcao& Chamada;
    ~Encerrar() {
      Chamada.FConsultando = false;
      Chamada.FPZeltGNRE.SetStatus(TStatusZeltGNRE::stGNREIdle);
    }
  } encerrar{*this};
  // Set before the first query so EncerrarChamada skips the idle reset between queries.
  FConsultando = true;
  FPZeltGNRE.SetStatus(TStatusZeltGNRE::stGNRERetRecepcao);

  const TWebServicesConf& ws = FPConfiguracoesGNRE.WebServices();
  // The first wait is the larger of the configured wait and the estimated processing time, with a
  // negative estimate taken as 0. For example, 2000 configured and 5000 estimated waits 5000 ms,
  // and both 0 skips the wait.
  const uint32_t espera =
      std::max<uint32_t>(ws.AguardarConsultaRet(), static_cast<uint32_t>(std::max(0, tempoEstimadoProc)));
  if (espera > 0) FPZeltGNRE.Aguardar(espera);
  // Pauses between queries are at least 1000 ms even when the configured interval is smaller.
  const uint32_t pausa = std::max<uint32_t>(1000, ws.IntervaloTentativas());

  int tentativas = 0;
  bool repetir = TGNREWebService::Executar();
  // Tentativas counts the retries after the first query: with 3, at most four queries are made.
  while (repetir && ws.Tentativas() > tentativas) {
    ++tentativas;
    FPZeltGNRE.Aguardar(pausa);
    repetir = TGNREWebService::Executar();
  }
  // Guides are saved only when the last reply's code is 402; otherwise false is returned, and Msg
  // holds that reply's text.
  return codigo == 402 ? SalvarGuiasRetornadas() : false;
}

bool TGNRERetRecepcao::SalvarGuiasRetornadas() {
  TArquivosConfGNRE& arquivos = FPConfiguracoesGNRE.Arquivos();
  TTResultLote_GNRE& r = *FGNRERetorno;
  // Returned guides are paired with the local list by position; extra entries on either side are
  // ignored.
  const size_t total = std::min(FGuias.Count(), r.resGuia.Count());
  bool pdfTratado = false;
  for (size_t i = 0; i < total; ++i) {
    TGuiaCollectionItem& retorno = r.resGuia[i];
    Guia& guia = FGuias.Items(i);
    if (retorno.Versao == TVersaoGNRE::ve200) {
      TDateTime data = Clock::Today();
      // With EmissaoPathGNRE the folder date is the guide's due date, falling back to today when
      // that text cannot be parsed.
      if (arquivos.EmissaoPathGNRE()) data = LerData(retorno.DataVencimento).value_or(Clock::Today());
      std::string pasta;
      if (arquivos.Salvar()) {
        // The folder is built only when Salvar is on; otherwise pasta stays empty and nothing is
        // written for the guide.
        pasta = conf::ComSeparador(arquivos.GetPathGNRE(data, guia.GNRE().c03_idContribuinteEmitente, ""));
        const std::string nome = pasta + retorno.NumeroControle + "-guia.xml";
        FPZeltGNRE.Gravar(nome, retorno.XML, "", true);
        retorno.NomeArq = nome;
      }
      // The guides' PDF comes once per lot; it is named after the first XML guide.
      if (!pdfTratado) {
        // Set on the first version-2.00 guide even when there is no PDF or saving is off, so later
        // guides never try again.
        pdfTratado = true;
        if (!r.pdfGuias.empty()) {
          const auto pdf = DecodeBase64(r.pdfGuias);
          // A PDF that fails to decode is skipped without an error.
          if (pdf && arquivos.Salvar()) {
            try {
              GravarBytes(pasta + retorno.NumeroControle + "-guias.pdf", *pdf);
            } catch (const std::exception& e) {
              // A failure to write the PDF is reported through GerarErro instead of propagating
              // out of the loop.
              GerarErro("Erro ao salvar.", &e);
            }
          }
        }
      }
    } else {
      // The record reader cut the fields by characters, so an accented name
      // before the typeable line does not shift the file name.
      const std::string& linha = retorno.TXT;
      // Only records with Identificador 1 and situation "0" are written, one file per guide named
      // after its RepresentacaoNumerica.
      if (retorno.Identificador == 1 && retorno.SituacaoGuia == "0" && arquivos.SalvarTXT()) {
        try {
          const std::string pasta = conf::ComSeparador(arquivos.PathArqTXT());
          fs::create_directories(pasta);
          const std::string nome = pasta + retorno.RepresentacaoNumerica + "-guia.txt";
          GravarBytes(nome, linha + "\r\n");
          retorno.NomeArq = nome;
        } catch (const std::exception& e) {
          GerarErro("Erro ao salvar.", &e);
        }
      }
    }
  }
  // True whenever at least one pair was examined, even if no file was written.
  return total > 0;
}

// ---------------------------------------------------------------------------
// TGNRERecibo

TGNRERecibo::TGNRERecibo(TZeltGNRE& AOwner, TGuias& AGuias) : TGNREConsultaResultado(AOwner, AGuias) {}

// The by-receipt query never asks for the guides' PDF.
void TGNRERecibo::DefinirDadosMsg() { DadosMsg = MensagemConsulta(Ambiente, numeroRecibo, false); }

bool TGNRERecibo::TratarResposta() {
  LerResultado(false);
  // True only for 402 (processed); 401 or any other code gives false, with no retry.
  return codigo == 402;
}

}  // namespace zelt
