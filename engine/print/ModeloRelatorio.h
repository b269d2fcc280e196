#pragma once
// The report template: pages of absolute boxes, optionally grouped in bands
// that repeat down the page. Kept as XML of our own (see the guide template
// Report/GNRE_GUIA.fr3 for a complete example):
//
//   <Relatorio nome="...">
//     <Pagina largura="210" altura="297" margemEsquerda="6" margemSuperior="8" ...>
//       <Banda topo="0" altura="96" repetir="3" passo="98" rotulos="a|b|c">
//         <Texto x=".." y=".." largura=".." altura=".." tamanho="7">Razão Social</Texto>
//         <Texto ... formato="#,##0.00">[Guia."ValorGNRE"]</Texto>
//         <Linha x1 y1 x2 y2 espessura tracejada="sim"/> <Quadro .../> <Imagem arquivo|base64/>
//         <CodigoBarras ... tipo="I2of5|QRCode" dados="[Guia.CodigoBarras]"/>
//       </Banda>
//     </Pagina>
//   </Relatorio>
//
// Lengths are millimetres from the page's printable origin (its top-left
// margins). Any object may carry vias="2,3" (shown only in those repetitions
// of its band) and visivel="Guia.Campo" (shown when the field is not empty
// or zero) or visivel="Guia.Campo=valor".
#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

namespace zelt::relatorio {

enum class TTipoObjeto { Texto, Linha, Quadro, Imagem, CodigoBarras };
enum class TTipoCodigoBarras { Interleaved2of5, QRCode, Code128 };

struct TObjetoRelatorio {
  TTipoObjeto Tipo = TTipoObjeto::Texto;
  QRectF Caixa;        // Texto, Quadro, Imagem, CodigoBarras
  QPointF P1, P2;      // Linha
  QString Conteudo;    // text with [DataSet."Campo"] expressions; bar code data
  QString Formato;     // number/date format or "linhaDigitavel"
  // Text appearance.
  QString Fonte = QStringLiteral("Liberation Sans");
  double Tamanho = 8.0;  // points
  bool Negrito = false;
  bool Italico = false;
  Qt::Alignment Alinhamento = Qt::AlignLeft | Qt::AlignTop;
  bool Quebrar = false;  // word wrap inside the box
  bool QuebrarEmQualquerPonto = false;  // quebrar="qualquer": long texts without spaces
  int Rotacao = 0;       // 0 or 90 (text reads bottom to top)
  // Lines and frames.
  double Espessura = 0.2;  // millimetres
  bool Tracejada = false;
  QColor Preenchimento;  // invalid: none
  bool Borda = true;     // Quadro: draw the outline
  QByteArray Imagem;     // encoded image bytes (PNG, JPEG...)
  TTipoCodigoBarras TipoCodigo = TTipoCodigoBarras::Interleaved2of5;
  // Conditions.
  QVector<int> Vias;  // empty: every repetition
  QString Visivel;    // empty: always
};

struct TBandaRelatorio {
  QString Nome;
  double Topo = 0;
  double Altura = 0;
  int Repetir = 1;
  double Passo = 0;  // distance between repetitions; 0: the band's height
  QStringList Rotulos;  // [Banda.Rotulo] of each repetition
  QVector<TObjetoRelatorio> Objetos;
};

struct TPaginaModelo {
  double Largura = 210, Altura = 297;  // A4 portrait
  double MargemEsquerda = 0, MargemSuperior = 0, MargemDireita = 0, MargemInferior = 0;
  QVector<TBandaRelatorio> Bandas;  // objects outside any band form a band at 0
};

struct TModeloRelatorio {
  QString Nome;
  QVector<TPaginaModelo> Paginas;

  // Reads a template; ABase is the folder relative image files are read
  // from. A malformed template raises std::runtime_error with the reason.
  static TModeloRelatorio Ler(const QByteArray& AXml, const QString& ABase = {});
};

}  // namespace zelt::relatorio
