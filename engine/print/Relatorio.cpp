/*
 * Holds the loaded template, the registered data sets and the prepared pages. Preparar turns each
 * template page into a prepared page by repeating its bands, filtering objects and resolving their
 * expressions. Preview and print go to the output object, which comes from the process-wide
 * factory or from DefinirSaida.
 */
#include "Relatorio.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "Expressoes.h"

namespace zelt::relatorio {
namespace {

// As a function-local static, the factory exists on first use and stays empty until
// DefinirSaidaImpressaoPadrao sets one.
TFabricaSaidaImpressao& FabricaSaidaPadrao() {
  static TFabricaSaidaImpressao fabrica;
  return fabrica;
}

ISaidaImpressao& Saida(const std::unique_ptr<ISaidaImpressao>& ASaida) {
  if (!ASaida) throw std::runtime_error("Nenhuma saída de impressão definida para o relatório.");
  return *ASaida;
}

}  // namespace

void DefinirSaidaImpressaoPadrao(TFabricaSaidaImpressao AFabrica) {
  FabricaSaidaPadrao() = std::move(AFabrica);
}

// The output is made once here, so a factory set later does not reach reports already created.
TRelatorio::TRelatorio() {
  if (FabricaSaidaPadrao()) FSaida = FabricaSaidaPadrao()();
}
TRelatorio::~TRelatorio() = default;

void TRelatorio::CarregarArquivo(const QString& ANomeArquivo) {
  QFile f(ANomeArquivo);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error("Não foi possível ler o modelo \"" + ANomeArquivo.toStdString() + "\": " +
                             f.errorString().toStdString());
  // Ler runs before any member changes, so a throw keeps the previous template and file name.
  FModelo = TModeloRelatorio::Ler(f.readAll(), QFileInfo(ANomeArquivo).absolutePath());
  FNomeArquivo = ANomeArquivo;
}

void TRelatorio::CarregarTexto(const QString& ATexto) {
  FModelo = TModeloRelatorio::Ler(ATexto.toUtf8());
  FNomeArquivo.clear();
}

// QMap::insert replaces an earlier set of the same name. The pointer is dereferenced here, so it
// must not be null.
void TRelatorio::RegistrarDados(TConjuntoDados* ADados) { FDados.insert(ADados->Nome(), ADados); }

bool TRelatorio::Preparar(bool ALimparAnteriores) {
  if (ALimparAnteriores) FPaginas.clear();
  TContextoExpressao ctx;
  ctx.Dados = &FDados;
  const int antes = static_cast<int>(FPaginas.size());
  for (const TPaginaModelo& modelo : FModelo.Paginas) {
    TPaginaPreparada pg;
    pg.Largura = modelo.Largura;
    pg.Altura = modelo.Altura;
    pg.MargemEsquerda = modelo.MargemEsquerda;
    pg.MargemSuperior = modelo.MargemSuperior;
    pg.MargemDireita = modelo.MargemDireita;
    pg.MargemInferior = modelo.MargemInferior;
    // Page numbers continue across appended preparations: after one guide of two pages, the next
    // guide's first page is 3.
    ctx.Pagina = static_cast<int>(FPaginas.size()) + 1;
    for (const TBandaRelatorio& banda : modelo.Bandas) {
      for (int n = 1; n <= banda.Repetir; ++n) {
        ctx.NumeroBanda = n;
        // Repetitions beyond the list of labels get an empty label.
        ctx.RotuloBanda = banda.Rotulos.value(n - 1);
        // With Topo 0 and Passo 98, repetition 3 sits 196 mm down.
        const QPointF deslocamento(0, banda.Topo + (n - 1) * banda.Passo);
        for (const TObjetoRelatorio& o : banda.Objetos) {
          if (!o.Vias.isEmpty() && !o.Vias.contains(n)) continue;
          if (!AvaliarCondicao(o.Visivel, ctx)) continue;
          TObjetoRelatorio p = o;
          p.Caixa.translate(deslocamento);
          p.P1 += deslocamento;
          p.P2 += deslocamento;
          if (o.Tipo == TTipoObjeto::Texto || o.Tipo == TTipoObjeto::CodigoBarras)
            p.Conteudo = ResolverTexto(o.Conteudo, o.Formato, ctx);
          pg.Objetos.push_back(std::move(p));
        }
      }
    }
    FPaginas.push_back(std::move(pg));
  }
  // The count is compared with the one taken before this call, so an appending call reports only
  // its own pages.
  return FPaginas.size() > antes;
}

void TRelatorio::MostrarPreview() {
  // With no pages nothing happens, not even the missing-output error.
  if (!FPaginas.isEmpty()) Saida(FSaida).Preview(*this);
}

void TRelatorio::Imprimir() {
  if (!FPaginas.isEmpty()) Saida(FSaida).Imprimir(*this);
}

void TRelatorio::DefinirSaida(std::unique_ptr<ISaidaImpressao> ASaida) { FSaida = std::move(ASaida); }

}  // namespace zelt::relatorio
