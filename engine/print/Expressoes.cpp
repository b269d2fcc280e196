/*
 * Resolves template text. A regular expression finds each bracketed reference. Ler looks it up in
 * the band context or in the named data set's current record, and Valor writes it by the field's
 * type and the object's format. AvaliarCondicao uses the same lookup for conditions. Unknown
 * references throw std::runtime_error.
 */
#include "Expressoes.h"

#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace zelt::relatorio {
namespace {

QVariant Ler(const QString& conjunto, const QString& campo, const TContextoExpressao& c, TTipoCampoDados* tipo) {
  // Band names are checked first, so a data set called Banda cannot serve Numero or Rotulo. Other
  // Banda fields fall through to the data sets. Band values leave *tipo untouched.
  if (conjunto.compare(u"Banda", Qt::CaseInsensitive) == 0) {
    if (campo.compare(u"Numero", Qt::CaseInsensitive) == 0) return c.NumeroBanda;
    if (campo.compare(u"Rotulo", Qt::CaseInsensitive) == 0) return c.RotuloBanda;
  }
  // A name missing from the map gives a null pointer, which leads to the throw below.
  const TConjuntoDados* d = c.Dados ? c.Dados->value(conjunto) : nullptr;
  const int i = d ? d->IndiceCampo(campo) : -1;
  if (i < 0) throw std::runtime_error(QStringLiteral("Expressão desconhecida no modelo: %1.\"%2\"")
                                          .arg(conjunto, campo)
                                          .toStdString());
  if (tipo) *tipo = d->Definicoes()[i].Tipo;
  return d->Valor(campo);
}

// The number of places is the count of characters after the pattern's '.': "#,##0.00" gives 2,
// "0.000" gives 3, and no '.' gives 0. Thousands are grouped only when the pattern has a ','. With
// the default pattern, 1234.5 becomes "1.234,50".
QString Real(double v, const QString& formato) {
  const QString f = formato.isEmpty() ? QStringLiteral("#,##0.00") : formato;
  const int ponto = f.indexOf(u'.');
  const int casas = ponto < 0 ? 0 : static_cast<int>(f.size()) - ponto - 1;
  QLocale br(QLocale::Portuguese, QLocale::Brazil);
  if (!f.contains(u',')) br.setNumberOptions(QLocale::OmitGroupSeparator);
  return br.toString(v, 'f', casas);
}

QString Valor(const QVariant& v, TTipoCampoDados tipo, const QString& formato) {
  if (v.isNull()) return {};
  switch (tipo) {
    case TTipoCampoDados::Data:
      // Under "linhaDigitavel" a date falls back to the default pattern.
      return v.toDate().toString(formato.isEmpty() || formato == u"linhaDigitavel" ? QStringLiteral("dd/MM/yyyy")
                                                                                  : formato);
    case TTipoCampoDados::Real:
      return Real(v.toDouble(), formato);
    case TTipoCampoDados::Inteiro:
      // A pattern made only of zeros fills to its length: with "00000", 42 becomes "00042". Longer
      // numbers are not cut.
      if (!formato.isEmpty() && formato.count(u'0') == formato.size())
        return QStringLiteral("%1").arg(v.toLongLong(), static_cast<int>(formato.size()), 10, QChar(u'0'));
      return QString::number(v.toLongLong());
    case TTipoCampoDados::Texto:
      break;
  }
  return v.toString();
}

const QRegularExpression& Padrao() {
  // Group 1 holds the data set and group 2 the field. Spaces and the quotes are optional, and the
  // quotes need not pair. [Pagina] and [Pagina#] leave group 1 empty.
  static const QRegularExpression re(QStringLiteral(R"re(\[\s*([A-Za-z_][A-Za-z_0-9]*)\s*\.\s*"?([A-Za-z_][A-Za-z_0-9]*)"?\s*\]|\[Pagina#?\])re"));
  return re;
}

}  // namespace

QString FormatarLinhaDigitavel(const QString& ALinha) {
  static const QRegularExpression digitos(QStringLiteral("^\\d{48}$"));
  if (!digitos.match(ALinha).hasMatch()) return ALinha;
  QStringList blocos;
  // Each 12-digit block is written as 11 digits, a space and its last digit. The blocks are joined
  // by two spaces.
  for (int i = 0; i < 4; ++i) blocos << ALinha.mid(i * 12, 11) + u' ' + ALinha.mid(i * 12 + 11, 1);
  return blocos.join(QStringLiteral("  "));
}

QString ResolverTexto(const QString& ATexto, const QString& AFormato, const TContextoExpressao& AContexto) {
  QString r;
  qsizetype desde = 0;
  auto it = Padrao().globalMatch(ATexto);
  while (it.hasNext()) {
    const auto m = it.next();
    r += ATexto.mid(desde, m.capturedStart() - desde);
    // An empty first group marks the page form of the pattern.
    if (m.captured(1).isEmpty()) {
      r += QString::number(AContexto.Pagina);
    } else {
      TTipoCampoDados tipo = TTipoCampoDados::Texto;
      const QVariant v = Ler(m.captured(1), m.captured(2), AContexto, &tipo);
      // AFormato applies to every expression in the text.
      r += Valor(v, tipo, AFormato);
    }
    desde = m.capturedEnd();
  }
  r += ATexto.mid(desde);
  // This runs on the whole resolved text, so it changes the text only when all of it is exactly 48
  // digits.
  if (AFormato == u"linhaDigitavel") r = FormatarLinhaDigitavel(r);
  return r;
}

bool AvaliarCondicao(const QString& ACondicao, const TContextoExpressao& AContexto) {
  const QString c = ACondicao.trimmed();
  if (c.isEmpty()) return true;
  // The text splits at the first '=' and the reference at its first '.'. The quotes are then
  // stripped from the field name.
  const qsizetype igual = c.indexOf(u'=');
  const QString ref = (igual < 0 ? c : c.left(igual)).trimmed();
  const qsizetype ponto = ref.indexOf(u'.');
  if (ponto < 0) throw std::runtime_error("Condição inválida no modelo: " + c.toStdString());
  QString campo = ref.mid(ponto + 1);
  campo.remove(u'"');
  TTipoCampoDados tipo = TTipoCampoDados::Texto;
  const QVariant v = Ler(ref.left(ponto), campo, AContexto, &tipo);
  // The raw value is compared as text, ignoring the field's format and case-sensitive. A null
  // value reads as empty, so "Guia.Campo=" is true when the field is null.
  if (igual >= 0) return v.toString() == c.mid(igual + 1).trimmed();
  if (v.isNull()) return false;
  // Without '=', numeric fields must be nonzero. Every other type must have non-blank text.
  if (tipo == TTipoCampoDados::Inteiro || tipo == TTipoCampoDados::Real) return v.toDouble() != 0;
  return !v.toString().trimmed().isEmpty();
}

}  // namespace zelt::relatorio
