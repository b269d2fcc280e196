/*
 * Resolves a service entry in the address table. LerServicoDaTabela builds the first section name,
 * then LerSecao reads the URL through LerChaveServico and, when named, the namespace and SOAP
 * action from other sections. An empty URL follows "Usar" links until one is found or an error is
 * thrown.
 */
#include "services/TabelaServicos.h"

#include <algorithm>
#include <vector>

#include "common/Exceptions.h"
#include "services/DFeUtil.h"

namespace zelt::dfe {
namespace {

std::string Aspas(const std::string& s) { return "\"" + s + "\""; }

// Case-insensitive prefix test; a key shorter than the prefix never matches.
bool ComecaSemCaixa(const std::string& s, const std::string& prefixo) {
  return s.size() >= prefixo.size() && IgualSemCaixa(std::string_view(s).substr(0, prefixo.size()), prefixo);
}

// Step 3 of the look-up, in one section.
TServicoTabela LerSecao(const IniFile& tabela, const std::string& secao, const std::string& servico,
                        double versao) {
  TServicoTabela r;
  r.Versao = versao;
  r.URL = LerChaveServico(tabela, secao, servico, r.Versao);
  const std::string secaoWsdl = tabela.ReadString(secao, "WSDL", "");
  if (!secaoWsdl.empty()) {
    // Each extra look-up gets its own copy of the version, so r.Versao reflects only the key the
    // URL came from.
    double v = versao;
    r.Servico = LerChaveServico(tabela, secaoWsdl, servico, v);
  }
  const std::string secaoAction = tabela.ReadString(secao, "SoapAction", "");
  if (!secaoAction.empty()) {
    double v = versao;
    r.SoapAction = LerChaveServico(tabela, secaoAction, servico, v);
  }
  return r;
}

}  // namespace

char LetraAmbiente(TTipoAmbiente ambiente) { return ambiente == TTipoAmbiente::taProducao ? 'P' : 'H'; }

std::string LerChaveServico(const IniFile& tabela, const std::string& secao, const std::string& servico,
                            double& versao) {
  if (!tabela.SectionExists(secao)) return {};
  // An empty text from VersaoParaTexto skips the exact look-up and goes straight to the scan.
  if (const std::string exata = VersaoParaTexto(versao); !exata.empty()) {
    std::string valor = tabela.ReadString(secao, servico + "_" + exata, "");
    if (!valor.empty()) return valor;
  }
  const std::string prefixo = servico + "_";
  double melhor = 0;
  std::string chaveMelhor;
  for (const std::string& chave : tabela.ReadSection(secao)) {
    if (!ComecaSemCaixa(chave, prefixo)) continue;
    const double v = TextoParaVersao(chave.substr(prefixo.size()));
    // Example: with versao 2.00 and no exact key, keys GnreRecepcao_1.00 and GnreRecepcao_2.50
    // give the 1.00 value and versao becomes 1.00; suffixes that convert to 0 or less are skipped.
    if (v > 0 && v <= versao && v > melhor) {
      melhor = v;
      chaveMelhor = chave;
    }
  }
  if (melhor > 0) {
    versao = melhor;
    return tabela.ReadString(secao, chaveMelhor, "");
  }
  versao = 0;
  return tabela.ReadString(secao, servico, "");
}

TServicoTabela LerServicoDaTabela(const IniFile& tabela, const std::string& nomeRecurso,
                                  const std::string& modelo, const std::string& uf, TTipoAmbiente ambiente,
                                  const std::string& servico, double versao) {
  if (modelo.empty()) throw EZeltDFeException("ModeloDFe não pode ser vazio");
  if (uf.empty()) throw EZeltDFeException("UF não pode ser vazia");

  // Example: model "GNRE", state "PE" and production give section "GNRE_PE_P"; any other
  // environment uses the letter H.
  std::string secao = modelo + "_" + uf + "_" + LetraAmbiente(ambiente);
  TServicoTabela r = LerSecao(tabela, secao, servico, versao);
  std::vector<std::string> visitadas;
  while (r.URL.empty()) {
    // Example: A says Usar=B and B says Usar=A, with no URL in either: A and B are recorded, the
    // next pass is back at A and the circle is reported. Names are compared without case.
    const bool visitada = std::any_of(visitadas.begin(), visitadas.end(),
                                      [&](const std::string& s) { return IgualSemCaixa(s, secao); });
    if (visitada)
      throw EZeltDFeException("Redirecionamento circular detectado: Sessão " + Aspas(secao) + " no arquivo " +
                              Aspas(nomeRecurso));
    visitadas.push_back(secao);
    // A missing first section also ends here, since LerSecao returns an empty URL for it.
    if (!tabela.SectionExists(secao))
      throw EZeltDFeException("Sessão " + Aspas(secao) + ", não encontrada no arquivo " + Aspas(nomeRecurso));
    const std::string usar = tabela.ReadString(secao, "Usar", "");
    if (usar.empty())
      throw EZeltDFeException("URL para o serviço " + Aspas(servico) + " não encontrada na sessão " +
                              Aspas(secao) + " no arquivo " + Aspas(nomeRecurso));
    secao = usar;
    r = LerSecao(tabela, secao, servico, versao);
  }
  return r;
}

}  // namespace zelt::dfe
