/*
 * Parses a report template into TModeloRelatorio with QXmlStreamReader. A Relatorio root holds
 * Pagina elements. Each page holds Banda elements and loose objects, and each band holds objects.
 * Attribute helpers read numbers, text, yes/no flags and alignment with defaults. Any unknown
 * element, bad value or XML error throws std::runtime_error quoting the reader's current line.
 * Loose objects of a page are gathered into one band placed first, and image files resolve against
 * the base directory.
 */
#include "ModeloRelatorio.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <stdexcept>

namespace zelt::relatorio {
namespace {

[[noreturn]] void Falha(const QXmlStreamReader& x, const QString& motivo) {
  throw std::runtime_error(QStringLiteral("Modelo de relatório inválido (linha %1): %2")
                               .arg(x.lineNumber())
                               .arg(motivo)
                               .toStdString());
}

double Numero(const QXmlStreamReader& x, const char* nome, double padrao = 0) {
  const auto a = x.attributes().value(QLatin1String(nome));
  if (a.isEmpty()) return padrao;
  bool ok = false;
  const double v = a.toString().toDouble(&ok);
  if (!ok) Falha(x, QStringLiteral("atributo %1 não numérico").arg(QLatin1String(nome)));
  return v;
}

// A missing attribute gives an empty string.
QString Texto(const QXmlStreamReader& x, const char* nome) { return x.attributes().value(QLatin1String(nome)).toString(); }

// "sim", "1" and "true" are true in any case. Any other non-empty value is false, not an error.
bool Sim(const QXmlStreamReader& x, const char* nome, bool padrao = false) {
  const QString v = Texto(x, nome).toLower();
  if (v.isEmpty()) return padrao;
  return v == u"sim" || v == u"1" || v == u"true";
}

// Empty attributes mean left and top. Other words than the listed ones throw.
Qt::Alignment Alinhamento(const QXmlStreamReader& x) {
  Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
  const QString a = Texto(x, "alinhar"), b = Texto(x, "vertical");
  if (a == u"centro") h = Qt::AlignHCenter;
  else if (a == u"direita") h = Qt::AlignRight;
  else if (!a.isEmpty() && a != u"esquerda") Falha(x, "alinhar: " + a);
  if (b == u"meio") v = Qt::AlignVCenter;
  else if (b == u"base") v = Qt::AlignBottom;
  else if (!b.isEmpty() && b != u"topo") Falha(x, "vertical: " + b);
  return h | v;
}

TObjetoRelatorio LerObjeto(QXmlStreamReader& x, const QString& base) {
  TObjetoRelatorio o;
  const auto nome = x.name();
  // Common attributes are read for every object kind before its own.
  o.Caixa = QRectF(Numero(x, "x"), Numero(x, "y"), Numero(x, "largura"), Numero(x, "altura"));
  o.Espessura = Numero(x, "espessura", o.Espessura);
  o.Tracejada = Sim(x, "tracejada");
  o.Visivel = Texto(x, "visivel");
  // For example, "1, 3" gives vias 1 and 3. A non-numeric entry becomes 0.
  for (const QString& v : Texto(x, "vias").split(u',', Qt::SkipEmptyParts)) o.Vias.push_back(v.trimmed().toInt());
  if (nome == u"Texto") {
    o.Tipo = TTipoObjeto::Texto;
    // A present attribute replaces the default font even when it is empty.
    if (x.attributes().hasAttribute(QLatin1String("fonte"))) o.Fonte = Texto(x, "fonte");
    o.Tamanho = Numero(x, "tamanho", o.Tamanho);
    const QString estilo = Texto(x, "estilo");
    o.Negrito = estilo.contains(u"negrito");
    o.Italico = estilo.contains(u"italico");
    o.Alinhamento = Alinhamento(x);
    o.QuebrarEmQualquerPonto = Texto(x, "quebrar") == u"qualquer";
    // quebrar="qualquer" also turns wrapping on. Otherwise quebrar is a yes/no flag.
    o.Quebrar = o.QuebrarEmQualquerPonto || Sim(x, "quebrar");
    // The value is truncated to an integer, so 90.5 is accepted as 90.
    o.Rotacao = static_cast<int>(Numero(x, "rotacao"));
    if (o.Rotacao != 0 && o.Rotacao != 90) Falha(x, QStringLiteral("rotacao deve ser 0 ou 90"));
    o.Formato = Texto(x, "formato");
    // readElementText consumes the element up to its end tag. This is why this branch returns
    // before skipCurrentElement, which would otherwise read past the element.
    o.Conteudo = x.readElementText();
    return o;
  }
  if (nome == u"Linha") {
    o.Tipo = TTipoObjeto::Linha;
    o.P1 = QPointF(Numero(x, "x1"), Numero(x, "y1"));
    o.P2 = QPointF(Numero(x, "x2"), Numero(x, "y2"));
  } else if (nome == u"Quadro") {
    o.Tipo = TTipoObjeto::Quadro;
    // Frames have a border unless borda says otherwise.
    o.Borda = Sim(x, "borda", true);
    // An unrecognised colour name gives an invalid QColor, not an error.
    if (x.attributes().hasAttribute(QLatin1String("preenchimento"))) o.Preenchimento = QColor(Texto(x, "preenchimento"));
  } else if (nome == u"Imagem") {
    o.Tipo = TTipoObjeto::Imagem;
    const QString arquivo = Texto(x, "arquivo");
    if (!arquivo.isEmpty()) {
      // Relative paths resolve against ABase. Absolute paths pass through unchanged.
      QFile f(QDir(base).absoluteFilePath(arquivo));
      if (!f.open(QIODevice::ReadOnly)) Falha(x, "imagem não encontrada: " + arquivo);
      o.Imagem = f.readAll();
    } else {
      // Without a file, the element's text holds the image in Base64. It returns early for the
      // same reason as the text object.
      o.Imagem = QByteArray::fromBase64(x.readElementText().toLatin1());
      return o;
    }
  } else if (nome == u"CodigoBarras") {
    o.Tipo = TTipoObjeto::CodigoBarras;
    const QString tipo = Texto(x, "tipo");
    // An absent tipo means Interleaved 2 of 5.
    if (tipo == u"I2of5" || tipo.isEmpty()) o.TipoCodigo = TTipoCodigoBarras::Interleaved2of5;
    else if (tipo == u"QRCode") o.TipoCodigo = TTipoCodigoBarras::QRCode;
    else if (tipo == u"Code128") o.TipoCodigo = TTipoCodigoBarras::Code128;
    else Falha(x, "tipo de código de barras desconhecido: " + tipo);
    o.Conteudo = Texto(x, "dados");
  } else {
    Falha(x, "elemento desconhecido: " + nome.toString());
  }
  // Kinds read from attributes alone skip any content up to their end tag.
  x.skipCurrentElement();
  return o;
}

bool EhObjeto(QStringView n) {
  return n == u"Texto" || n == u"Linha" || n == u"Quadro" || n == u"Imagem" || n == u"CodigoBarras";
}

TBandaRelatorio LerBanda(QXmlStreamReader& x, const QString& base) {
  TBandaRelatorio b;
  b.Nome = Texto(x, "nome");
  b.Topo = Numero(x, "topo");
  b.Altura = Numero(x, "altura");
  // A fractional value is truncated, so "2.7" gives 2.
  b.Repetir = static_cast<int>(Numero(x, "repetir", 1));
  if (b.Repetir < 1) Falha(x, QStringLiteral("repetir deve ser 1 ou mais"));
  // The step defaults to the band's height.
  b.Passo = Numero(x, "passo", b.Altura);
  // Labels are separated by '|'. An absent attribute gives a list holding one empty label.
  b.Rotulos = Texto(x, "rotulos").split(u'|');
  // The loop ends at the band's end tag. Every child must be an object.
  while (x.readNextStartElement()) {
    if (!EhObjeto(x.name())) Falha(x, "elemento desconhecido na banda: " + x.name().toString());
    b.Objetos.push_back(LerObjeto(x, base));
  }
  return b;
}

}  // namespace

TModeloRelatorio TModeloRelatorio::Ler(const QByteArray& AXml, const QString& ABase) {
  QXmlStreamReader x(AXml);
  TModeloRelatorio m;
  // The first start element must be Relatorio.
  if (!x.readNextStartElement() || x.name() != u"Relatorio") Falha(x, QStringLiteral("elemento Relatorio ausente"));
  m.Nome = Texto(x, "nome");
  while (x.readNextStartElement()) {
    if (x.name() != u"Pagina") Falha(x, "elemento desconhecido: " + x.name().toString());
    TPaginaModelo p;
    // Width and height keep TPaginaModelo's defaults when absent, and margins default to 0.
    p.Largura = Numero(x, "largura", p.Largura);
    p.Altura = Numero(x, "altura", p.Altura);
    p.MargemEsquerda = Numero(x, "margemEsquerda");
    p.MargemSuperior = Numero(x, "margemSuperior");
    p.MargemDireita = Numero(x, "margemDireita");
    p.MargemInferior = Numero(x, "margemInferior");
    TBandaRelatorio soltos;  // absolute boxes placed directly on the page
    while (x.readNextStartElement()) {
      if (x.name() == u"Banda") p.Bandas.push_back(LerBanda(x, ABase));
      else if (EhObjeto(x.name())) soltos.Objetos.push_back(LerObjeto(x, ABase));
      else Falha(x, "elemento desconhecido na página: " + x.name().toString());
    }
    // The loose objects go first, ahead of the declared bands, and only when there are any.
    if (!soltos.Objetos.isEmpty()) p.Bandas.push_front(soltos);
    m.Paginas.push_back(p);
  }
  // readNextStartElement also stops on malformed XML, so the reader's error is checked only after
  // the loops.
  if (x.hasError()) Falha(x, x.errorString());
  // A template with no Pagina element is refused.
  if (m.Paginas.isEmpty()) Falha(x, QStringLiteral("nenhuma página"));
  return m;
}

}  // namespace zelt::relatorio
