/*
 * Generates, saves and prepares for sending the guide documents of a lot. Each Guia writes its own
 * TGNRE through its writer, keeps the generated text in XMLOriginal and the prepared text in
 * XMLAssinado, and reaches the owning component through TGuias for settings, folders, file
 * writing, the certificate check and the printer. Assinar regenerates rather than reusing
 * XMLOriginal, and reading XMLAssinado while it is empty runs Assinar. TGuias holds each guide
 * through unique_ptr, so references returned by Add and Insert stay valid until that guide is
 * deleted or the list is cleared.
 */
#include "Guias.h"

#include <algorithm>
#include <cctype>

#include "GuiaImpressao.h"
#include "common/Aparar.h"
#include "common/Exceptions.h"

namespace zelt {
namespace {

std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// An empty folder stays empty, so the file name later appended to it stays relative; for example "
// out " becomes "out/".
std::string ComSeparador(std::string pasta) {
  pasta = Aparar(pasta);
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta;
}

constexpr const char* kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}  // namespace

// Only the first 50 bytes are lowered and searched, and "utf-8" must come after "encoding". The
// standard declaration is 38 bytes long, so it matches; a declaration that starts after byte 50
// does not.
bool DeclaraUtf8(const std::string& texto) {
  const std::string inicio = Minusculas(texto.substr(0, 50));
  const size_t p = inicio.find("encoding");
  return p != std::string::npos && inicio.find("utf-8", p) != std::string::npos;
}

std::string ConverterParaUtf8Declarado(const std::string& texto) {
  if (DeclaraUtf8(texto)) return texto;
  return kDeclaracaoUtf8 + texto;
}

// ---- Guia ----

Guia::Guia(TGuias& AOwner) : FOwner(AOwner), FGNREW(FGNRE), FGNRER(FGNRE) {}

// A new text without a signature clears the prepared copy, so the next read of XMLAssinado runs
// Assinar again.
void Guia::SetXMLOriginal(const std::string& AValue) {
  FXMLOriginal = AValue;
  FXMLAssinado = Minusculas(AValue).find("<signature") != std::string::npos ? AValue : std::string();
}

// Only the reader receives the text, so XMLOriginal and XML() keep returning the last generated
// text.
void Guia::SetXML(const std::string& AValue) {
  FGNRER.Leitor.Arquivo = AValue;
  FGNRER.LerXml();
}

const std::string& Guia::XMLAssinado() {
  if (FXMLAssinado.empty()) Assinar();
  return FXMLAssinado;
}

// For example "AB-12.3" gives "123"; an identifier without digits gives empty, which
// CalcularNomeArquivo rejects.
std::string Guia::NumID() const {
  std::string id;
  for (char c : FGNRE.c42_identificadorGuia)
    if (c >= '0' && c <= '9') id += c;
  return id;
}

std::string Guia::GerarXML() {
  const TOpcoesGuias conf = FOwner.ZeltGNRE().OpcoesGuias();
  TGeradorOpcoes& op = FGNREW.Gerador.Opcoes;
  op.FormatoAlerta = conf.FormatoAlerta;
  op.RetirarAcentos = conf.RetirarAcentos;
  op.RetirarEspacos = conf.RetirarEspacos;
  op.IdentarXML = conf.IdentarXML;
  FGNREW.Versao = conf.Versao;
  // The guide document carries dates only, so no time-zone setting applies.

  FGNREW.GerarXml();
  // Goes through SetXMLOriginal, so a generated text without a signature also empties
  // FXMLAssinado.
  SetXMLOriginal(FGNREW.Gerador.ArquivoFormatoXML);
  FAlertas = FGNREW.Gerador.AlertasComoTexto();

  if (conf.Salvar) Salvar(FXMLOriginal);
  return FXMLOriginal;
}

void Guia::Assinar() {
  FOwner.ZeltGNRE().ValidarCNPJCertificado(FGNRE.c03_idContribuinteEmitente);
  // With Salvar on, GerarXML has already saved the text without the declaration, and the save
  // below may write the declared text again under the same name.
  const std::string texto = ConverterParaUtf8Declarado(GerarXML());
  // Assigned directly because the generated text has no "<signature" and SetXMLOriginal would
  // empty it.
  FXMLAssinado = texto;
  FXMLOriginal = texto;
  const TOpcoesGuias conf = FOwner.ZeltGNRE().OpcoesGuias();
  if (conf.Salvar && !conf.SalvarApenasGNREProcessadas) Salvar(FXMLAssinado);
}

void Guia::Salvar(const std::string& conteudo) {
  const std::string nome = FNomeArq.empty() ? CalcularNomeArquivoCompleto() : FNomeArq;
  FOwner.ZeltGNRE().Gravar(nome, conteudo, "", DeclaraUtf8(conteudo));
}

void Guia::Imprimir() {
  IGNREGuiaImpressao* impressora = FOwner.ZeltGNRE().GNREGuia();
  if (!impressora) throw EZeltGNREException("Componente FGNREGuia não associado.");
  impressora->ImprimirGuia(nullptr);
}

void Guia::ImprimirPDF() {
  IGNREGuiaImpressao* impressora = FOwner.ZeltGNRE().GNREGuia();
  if (!impressora) throw EZeltGNREException("Componente FGNREGuia não associado.");
  impressora->ImprimirGuiaPDF(nullptr);
}

// The full name is stored in NomeArq, so later automatic saves through Salvar reuse it instead of
// the computed name.
bool Guia::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo) {
  if (FXMLOriginal.empty()) GerarXML();
  FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return FOwner.ZeltGNRE().Gravar(FNomeArq, FXMLOriginal, "", DeclaraUtf8(FXMLOriginal));
}

std::string Guia::CalcularNomeArquivo() const {
  const std::string id = NumID();
  if (id.empty()) throw EZeltGNREException("ID Inválido. Impossível Salvar XML");
  return id + "-gnre.xml";
}

std::string Guia::CalcularPathArquivo() const {
  return ComSeparador(FOwner.ZeltGNRE().PastaGuias(FGNRE.c14_dataVencimento, FGNRE.c03_idContribuinteEmitente,
                                                   FGNRE.c17_inscricaoEstadualEmitente));
}

// For example "a.xml" and "out" give "out/a.xml"; with both empty and NumID "123", the result is
// the configured folder followed by "123-gnre.xml".
std::string Guia::CalcularNomeArquivoCompleto(const std::string& NomeArquivo, const std::string& PathArquivo) const {
  const std::string nome = NomeArquivo.empty() ? CalcularNomeArquivo() : NomeArquivo;
  const std::string pasta = PathArquivo.empty() ? CalcularPathArquivo() : ComSeparador(PathArquivo);
  return pasta + nome;
}

// ---- TGuias ----

TGuias::TGuias(IGuiasOwner* AOwner) : FZeltGNRE(AOwner) {
  if (!AOwner) throw EZeltGNREException("AOwner deve ser do tipo TZeltGNRE");
}

// Each Guia keeps a reference to this collection; TGuias can be neither copied nor moved, so that
// reference stays valid while the guide exists.
Guia& TGuias::Add() { return *FItens.emplace_back(std::make_unique<Guia>(*this)); }

Guia& TGuias::Insert(std::size_t Index) {
  Index = std::min(Index, FItens.size());
  auto it = FItens.insert(FItens.begin() + static_cast<std::ptrdiff_t>(Index), std::make_unique<Guia>(*this));
  return **it;
}

void TGuias::Delete(std::size_t i) {
  if (i >= FItens.size()) throw std::out_of_range("TGuias::Delete");
  FItens.erase(FItens.begin() + static_cast<std::ptrdiff_t>(i));
}

// Stops at the first guide that throws; guides before it keep their new text.
void TGuias::GerarGNRE() {
  for (auto& g : FItens) g->GerarXML();
}

void TGuias::Assinar() {
  for (auto& g : FItens) g->Assinar();
}

void TGuias::Imprimir() {
  IGNREGuiaImpressao* impressora = FZeltGNRE->GNREGuia();
  if (!impressora) throw EZeltGNREException("Componente FGNREGuia não associado.");
  impressora->ImprimirGuia(nullptr);
}

void TGuias::ImprimirPDF() {
  IGNREGuiaImpressao* impressora = FZeltGNRE->GNREGuia();
  if (!impressora) throw EZeltGNREException("Componente FGNREGuia não associado.");
  impressora->ImprimirGuiaPDF(nullptr);
}

}  // namespace zelt
