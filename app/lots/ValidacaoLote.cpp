/*
 * Builds the lot XML the engine would send and validates it with libxml2 against an XSD file,
 * turning each schema violation into a located TErroSchemaLote. Errors arrive through a
 * structured-error callback that appends to a collector; Localizar finds the guide index, element,
 * value and path for each. All libxml2 objects are held in unique_ptr with a null-checking
 * deleter.
 */
#include "ValidacaoLote.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

#include "document/GNRE.h"
#include "document/GNREW.h"
#include "document/LoteGNRE.h"

namespace quarvo {
namespace {

// A null libxml2 string gives an empty QString.
QString Texto(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

struct Coletor {
  std::vector<TErroSchemaLote> erros;
};

// The element at fault, its guide's position and the path inside the guide.
void Localizar(xmlNodePtr no, TErroSchemaLote& e) {
  if (!no || no->type != XML_ELEMENT_NODE) return;
  e.Campo = Texto(no->name);
  xmlChar* conteudo = xmlNodeGetContent(no);
  e.Valor = Texto(conteudo).trimmed();
  xmlFree(conteudo);
  QStringList caminho;
  for (xmlNodePtr p = no->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent) {
    if (xmlStrcmp(p->name, BAD_CAST "TDadosGNRE") == 0) {
      int i = 0;
      for (xmlNodePtr s = p->prev; s; s = s->prev)
        if (s->type == XML_ELEMENT_NODE && xmlStrcmp(s->name, BAD_CAST "TDadosGNRE") == 0) ++i;
      e.Guia = i;
      break;
    }
    caminho.prepend(Texto(p->name));
  }
  // When the faulty element is a guide itself, its own position among the guides is used.
  if (e.Campo == QLatin1String("TDadosGNRE")) {
    int i = 0;
    for (xmlNodePtr s = no->prev; s; s = s->prev)
      if (s->type == XML_ELEMENT_NODE && xmlStrcmp(s->name, BAD_CAST "TDadosGNRE") == 0) ++i;
    e.Guia = i;
  }
  e.Contexto = caminho.join(u'/');
}

void AoErro(void* dados, const xmlError* erro) {
  auto* c = static_cast<Coletor*>(dados);
  TErroSchemaLote e;
  // A null message becomes an empty detail; the node may be null or not an element, and Localizar
  // then leaves location fields unset.
  e.Detalhe = QString::fromUtf8(erro->message ? erro->message : "").trimmed();
  Localizar(static_cast<xmlNodePtr>(erro->node), e);
  c->erros.push_back(e);
}
#if LIBXML_VERSION < 21200
// Before 2.12 libxml2 passes the error as mutable.
void AoErroMutavel(void* dados, xmlError* erro) { AoErro(dados, erro); }
#endif

template <typename T, void (*Liberar)(T*)>
struct Liberador {
  void operator()(T* p) const {
    if (p) Liberar(p);
  }
};
using Esquema = std::unique_ptr<xmlSchema, Liberador<xmlSchema, xmlSchemaFree>>;
using Documento = std::unique_ptr<xmlDoc, Liberador<xmlDoc, xmlFreeDoc>>;
using ContextoValidacao = std::unique_ptr<xmlSchemaValidCtxt, Liberador<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt>>;
using ContextoLeitura = std::unique_ptr<xmlSchemaParserCtxt, Liberador<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt>>;

}  // namespace

std::string GerarXmlLote(const std::vector<const zelt::TGNRE*>& guias, const TOpcoesXmlLote& opcoes) {
  std::vector<std::string> xmls;
  // Each guide is written on its own with the lot's version and text options, and the pieces are
  // then joined into one lot for that version.
  for (const zelt::TGNRE* g : guias) {
    zelt::TGNRE copia = *g;  // the writer takes a mutable guide; the caller's stays untouched
    zelt::TGNREW w(copia);
    w.Versao = opcoes.Versao;
    w.Gerador.Opcoes.RetirarAcentos = opcoes.RetirarAcentos;
    w.Gerador.Opcoes.RetirarEspacos = opcoes.RetirarEspacos;
    w.GerarXml();
    xmls.push_back(w.Gerador.ArquivoFormatoXML);
  }
  return zelt::GerarLoteGNRE(xmls, opcoes.Versao);
}

QString NomeArquivoSchemaLote(zelt::TVersaoGNRE versao) {
  return QStringLiteral("GNRE_v%1.xsd").arg(QString::fromStdString(zelt::VersaoGNREToStr(versao)));
}

std::vector<TErroSchemaLote> ValidarXmlLote(const std::string& xmlLote, zelt::TVersaoGNRE versao,
                                            const QString& pastaSchemas) {
  return ValidarXmlLoteArquivo(xmlLote, QDir(pastaSchemas).filePath(NomeArquivoSchemaLote(versao)));
}

std::vector<TErroSchemaLote> ValidarXmlLoteArquivo(const std::string& xmlLote, const QString& arquivo) {
  // Checked up front so a missing file gets its own message, distinct from an unreadable schema.
  if (!QFileInfo(arquivo).isFile())
    throw std::runtime_error(
        QStringLiteral("O arquivo de schema do lote \"%1\" não foi encontrado. Reinstale o programa ou desligue a "
                       "validação do lote nas configurações avançadas.")
            .arg(QDir::toNativeSeparators(arquivo))
            .toStdString());

  ContextoLeitura leitura(xmlSchemaNewParserCtxt(QFile::encodeName(arquivo).constData()));
  Esquema esquema(leitura ? xmlSchemaParse(leitura.get()) : nullptr);
  if (!esquema)
    throw std::runtime_error(QStringLiteral("O arquivo de schema do lote \"%1\" não pôde ser lido.")
                                 .arg(QDir::toNativeSeparators(arquivo))
                                 .toStdString());

  // Parsing uses no network and suppresses libxml2's own error output; only a null document is
  // reported.
  Documento doc(xmlReadMemory(xmlLote.data(), static_cast<int>(xmlLote.size()), "lote.xml", "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) throw std::runtime_error("O lote gerado não é um XML válido.");

  ContextoValidacao ctx(xmlSchemaNewValidCtxt(esquema.get()));
  Coletor coletor;
#if LIBXML_VERSION >= 21200
  xmlSchemaSetValidStructuredErrors(ctx.get(), AoErro, &coletor);
#else
  xmlSchemaSetValidStructuredErrors(ctx.get(), AoErroMutavel, &coletor);
#endif
  const int r = xmlSchemaValidateDoc(ctx.get(), doc.get());
  // A failed validation that reported nothing through the callback, including a negative internal
  // result, still yields one entry outside any guide.
  if (r != 0 && coletor.erros.empty()) coletor.erros.push_back({-1, {}, {}, {}, QStringLiteral("erro de validação")});
  return coletor.erros;
}

}  // namespace quarvo
