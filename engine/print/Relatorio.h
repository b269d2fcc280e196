#pragma once
// The report: a template filled from named data sets into prepared pages,
// which are then previewed, printed or exported to PDF. Preparation may
// append the pages of several fillings (one per guide) into one document.
#include <QMap>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "ConjuntoDados.h"
#include "ModeloRelatorio.h"

namespace zelt::relatorio {

class TRelatorio;

// One page after filling: every expression resolved, every object placed.
struct TPaginaPreparada {
  double Largura = 210, Altura = 297;
  double MargemEsquerda = 0, MargemSuperior = 0, MargemDireita = 0, MargemInferior = 0;
  QVector<TObjetoRelatorio> Objetos;  // millimetres from the printable origin
};

// Where previews and printouts go: the program shows its print and preview
// dialogs, tests record the calls. Neither is asked for a report without
// pages.
class ISaidaImpressao {
 public:
  virtual ~ISaidaImpressao() = default;
  virtual void Preview(const TRelatorio& ARelatorio) = 0;
  virtual void Imprimir(const TRelatorio& ARelatorio) = 0;
};

// Makes the output of every report created afterwards; a program with
// windows sets it once at start. Reports created without one raise
// std::runtime_error when asked to preview or print (PDF export needs none).
using TFabricaSaidaImpressao = std::function<std::unique_ptr<ISaidaImpressao>()>;
void DefinirSaidaImpressaoPadrao(TFabricaSaidaImpressao AFabrica);

// The PDF export filter: document properties and options of the file.
struct TFiltroPDF {
  QString NomeArquivo;
  QString Autor, Criador, Produtor, Titulo, Assunto, PalavrasChave;
  bool MostrarDialogo = true;  // the export here never asks; kept for callers that switch it
  bool Fundo = false;          // background of the pages
  bool FontesIncorporadas = false;  // Qt always embeds the subsets it uses
  bool MostrarProgresso = true;
  bool PerguntarSobrescrever = false;
  int QualidadeImagem = 95;
};

class TRelatorio {
 public:
  TRelatorio();
  ~TRelatorio();

  // Template from a file (its folder resolves relative image names) or from
  // its text; the text form clears NomeArquivo. Failures raise
  // std::runtime_error and keep the previous template.
  void CarregarArquivo(const QString& ANomeArquivo);
  void CarregarTexto(const QString& ATexto);
  const QString& NomeArquivo() const { return FNomeArquivo; }
  bool TemModelo() const { return !FModelo.Paginas.isEmpty(); }

  // Data sets the templates may read, by name; not owned.
  void RegistrarDados(TConjuntoDados* ADados);
  const QMap<QString, TConjuntoDados*>& Dados() const { return FDados; }

  // Fills the template from the current records. Discards the pages of
  // earlier preparations unless asked to append. True when pages resulted.
  // An expression naming an unknown data set or field raises
  // std::runtime_error.
  bool Preparar(bool ALimparAnteriores = true);
  QVector<TPaginaPreparada>& Paginas() { return FPaginas; }
  const QVector<TPaginaPreparada>& Paginas() const { return FPaginas; }

  // Printing options.
  int Copias = 1;
  bool MostrarDialogoImpressao = true;
  bool MostrarProgresso = true;
  bool PermitirEdicaoPreview = false;
  double ZoomPreview = 1.0;
  QString Impressora = QStringLiteral("Default");  // "Default" or empty: the system's default

  void MostrarPreview();
  void Imprimir();
  // Writes every prepared page to AFiltro.NomeArquivo with its properties;
  // a file that cannot be written raises std::runtime_error.
  void ExportarPDF(const TFiltroPDF& AFiltro) const;

  void DefinirSaida(std::unique_ptr<ISaidaImpressao> ASaida);

 private:
  QString FNomeArquivo;
  TModeloRelatorio FModelo;
  QMap<QString, TConjuntoDados*> FDados;
  QVector<TPaginaPreparada> FPaginas;
  std::unique_ptr<ISaidaImpressao> FSaida;
};

}  // namespace zelt::relatorio
