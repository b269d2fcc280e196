/*
 * Implements IGuiasOwner so tests can drive the guide collections. Configuration calls delegate to
 * the public Conf. File writes, certificate checks and printing are appended to public vectors.
 * Tests set Conf, RecusarCertificado and Impressora first, then read Gravados, CNPJsVerificados
 * and the printer's Chamadas afterwards.
 */
#pragma once
// A stand-in engine component for the guide collections: a real settings
// tree, a file writer that records and writes, a certificate check that
// records (and may refuse), and an optional printer that records.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "document/GNRERetorno.h"
#include "document/GuiaImpressao.h"
#include "document/GuiasOwner.h"
#include "services/Configuracoes.h"
#include "validators/ZeltIBGE.h"

namespace zelt::testing {

class ImpressoraFalsa : public IGNREGuiaImpressao {
 public:
  std::vector<std::string> Chamadas;  // "Imprimir:<guide id or *>"
  void ImprimirGuia(const TGNRERetorno* g) override { Chamadas.push_back("Imprimir:" + Id(g)); }
  void ImprimirGuiaPDF(const TGNRERetorno* g) override { Chamadas.push_back("PDF:" + Id(g)); }

 private:
  // A null guide is logged as "*".
  static std::string Id(const TGNRERetorno* g) { return g ? g->IdentificadorGuia : "*"; }
};

class DonoGuiasFalso : public IGuiasOwner {
 public:
  struct Gravacao {
    std::string Nome;
    std::string Conteudo;
  };
  TConfiguracoesGNRE Conf;
  std::vector<Gravacao> Gravados;
  std::vector<std::string> CNPJsVerificados;
  // When true, each ValidarCNPJCertificado call records the CNPJ and then throws.
  bool RecusarCertificado = false;
  // This pointer is not owned; null means the owner offers no printer.
  IGNREGuiaImpressao* Impressora = nullptr;
  TMunicipiosIBGE Municipios;

  TConfiguracoesGNRE& Configuracoes() { return Conf; }
  TOpcoesGuias OpcoesGuias() override { return Conf.OpcoesGuias(); }
  std::string PastaGuias(TDateTime Vencimento, const std::string& CNPJ, const std::string& IE) override {
    return Conf.PastaGuias(Vencimento, CNPJ, IE);
  }
  // The IBGE service URL is copied from Conf on every call, so settings changed later still apply.
  // The returned pointer is to a member and lives as long as this object.
  IMunicipiosIBGE* MunicipiosIBGE() override {
    Municipios.UrlServico = Conf.WebServices().UrlIBGE();
    return &Municipios;
  }
  // A bare file name is placed under aPath, while a name with a directory part ignores aPath.
  // Missing directories are created and the last flag is ignored. The result is always true, and
  // the write is recorded even if the stream failed.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath,
              bool) override {
    std::filesystem::path p(NomeArquivo);
    if (!p.has_parent_path()) p = std::filesystem::path(aPath) / p;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << ConteudoXML;
    Gravados.push_back({p.string(), ConteudoXML});
    return true;
  }
  void ValidarCNPJCertificado(const std::string& CNPJ) override {
    CNPJsVerificados.push_back(CNPJ);
    if (RecusarCertificado) throw EZeltDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  }
  IGNREGuiaImpressao* GNREGuia() const override { return Impressora; }
};

}  // namespace zelt::testing
