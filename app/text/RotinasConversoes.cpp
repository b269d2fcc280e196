// Numbers, dates and versions read from texts written with the XML and JSON
// conventions: "." decimals, ISO dates, dotted versions.
#include <QRegularExpression>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "Rotinas.h"

namespace quarvo {
namespace {

// A decimal number split into its parts: value = digitos * 10^expoente.
struct TDecimal {
  bool negativo = false;
  QString digitos;
  int expoente = 0;
};

// After trimming, accepts an optional sign, digits, an optional "." with digits and an optional
// exponent of one to four digits; at least one digit before or after the point is required, so "",
// "+", "." and "1e" give nullopt.
std::optional<TDecimal> LerDecimal(const QString& texto) {
  static const QRegularExpression kNumero(
      QStringLiteral(R"(^([+-]?)([0-9]*)(?:\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?$)"));
  const auto m = kNumero.match(texto.trimmed());
  if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0)) return std::nullopt;
  TDecimal d;
  d.negativo = m.captured(1) == QLatin1String("-");
  // Integer and fraction digits are joined and the exponent lowered by the fraction's length:
  // "-12.50e1" gives digitos "1250" and expoente 1 - 2 = -1.
  d.digitos = m.captured(2) + m.captured(3);
  d.expoente = m.captured(4).toInt() - static_cast<int>(m.capturedLength(3));
  return d;
}

int LerParte(const QString& texto, const QString& parte) {
  bool ok = false;
  const int v = parte.toInt(&ok);
  if (!ok) throw EConversao(QStringLiteral("\"%1\" não é uma data e hora válida.").arg(texto).toStdString());
  return v;
}

}  // namespace

double StrToFloatPonto(const QString& texto) {
  const auto d = LerDecimal(texto);
  if (!d) return 0;
  // LerDecimal only validates; the trimmed text is parsed again by from_chars, which is
  // locale-independent but rejects a leading "+", so that sign is skipped. The match guarantees s
  // is not empty.
  const std::string s = texto.trimmed().toStdString();
  const char* inicio = s.data() + (s.front() == '+' ? 1 : 0);
  double v = 0;
  const auto r = std::from_chars(inicio, s.data() + s.size(), v);
  // An out-of-range or infinite result gives 0, like any other bad input.
  return r.ec == std::errc() && std::isfinite(v) ? v : 0;
}

zelt::Currency StrToCurrPonto(const QString& texto) {
  const auto d = LerDecimal(texto);
  if (!d) return {};
  // Ten-thousandths: shift the decimal digits by four places, exactly.
  const int deslocamento = d->expoente + 4;
  // With deslocamento >= 0 zeros are appended; otherwise the last -deslocamento digits move into
  // descartados, zero-padded on the left when fewer digits exist. "1.23456" gives digitos
  // "123456", expoente -5, deslocamento -1, inteiros "12345", descartados "6".
  QString inteiros = d->digitos;
  QString descartados;
  if (deslocamento >= 0) {
    inteiros += QString(deslocamento, QLatin1Char('0'));
  } else {
    const qsizetype n = -deslocamento;
    descartados =
        n >= inteiros.size() ? QString(n - inteiros.size(), QLatin1Char('0')) + inteiros : inteiros.right(n);
    inteiros.chop(std::min<qsizetype>(n, inteiros.size()));
  }
  while (inteiros.startsWith(QLatin1Char('0'))) inteiros.remove(0, 1);
  // More than 19 significant digits cannot fit int64, so the default Currency is returned instead
  // of an error.
  if (inteiros.size() > 19) return {};
  unsigned __int128 raw = 0;
  // The 128-bit accumulator holds any 19-digit value plus the rounding increment without wrapping;
  // the int64 limit is checked afterwards.
  for (const QChar c : inteiros) raw = raw * 10 + static_cast<unsigned>(c.unicode() - u'0');
  if (!descartados.isEmpty()) {
    const int primeiro = descartados.front().unicode() - u'0';
    const bool restoNaoZero = descartados.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
    // Ties go to even: above 5 rounds up, exactly 5 only when later digits are nonzero or raw is
    // odd. "0.00005" gives raw 0 and stays 0; "0.00015" gives raw 1 and becomes 2.
    if (primeiro > 5 || (primeiro == 5 && (restoNaoZero || raw % 2 == 1))) ++raw;
  }
  if (raw > static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max())) return {};
  const auto v = static_cast<int64_t>(raw);
  // FromRaw takes ten-thousandths; the sign is applied last, so "-0" gives zero.
  return zelt::Currency::FromRaw(d->negativo ? -v : v);
}

zelt::TDateTime StrISOToDateTime(const QString& texto) {
  // Parts are read at fixed positions 0-3, 5-6, 8-9, 11-12, 14-15 and 17-18; a part cut off by a
  // short text is empty, toInt rejects it and LerParte throws.
  const int ano = LerParte(texto, texto.mid(0, 4));
  const int mes = LerParte(texto, texto.mid(5, 2));
  const int dia = LerParte(texto, texto.mid(8, 2));
  const int hora = LerParte(texto, texto.mid(11, 2));
  const int minuto = LerParte(texto, texto.mid(14, 2));
  const int segundo = LerParte(texto, texto.mid(17, 2));
  // The parts are checked together, so a non-existent day or an hour of 24 throws instead of
  // carrying into the next unit.
  if (!zelt::IsValidDate(ano, mes, dia) || !QTime::isValid(hora, minuto, segundo))
    throw EConversao(QStringLiteral("\"%1\" não é uma data e hora válida.").arg(texto).toStdString());
  return zelt::TDateTime::EncodeDateTime(ano, mes, dia, hora, minuto, segundo, 0);
}

QDateTime DataHoraSQL(int hora, int minuto, int segundo, const QDate& data) {
  if (!QTime::isValid(hora, minuto, segundo))
    throw EConversao(
        QStringLiteral("%1:%2:%3 não é uma hora válida.").arg(hora).arg(minuto).arg(segundo).toStdString());
  return QDateTime(data, QTime(hora, minuto, segundo));
}

bool VersaoMaisNova(const QString& versaoA, const QString& versaoB) {
  auto partes = [](const QString& versao) {
    const QStringList p = versao.split(QLatin1Char('.'));
    std::array<int, 3> n{};
    // ok starts false with fewer than three parts, skipping the loop and throwing; only the first
    // three parts are read, so a fourth part is ignored, but a part like "3-beta" fails toInt and
    // throws.
    bool ok = p.size() >= 3;
    for (int i = 0; ok && i < 3; ++i) n[i] = p[i].toInt(&ok);
    if (!ok) throw EConversao(QStringLiteral("\"%1\" não é uma versão válida.").arg(versao).toStdString());
    return n;
  };
  // std::array compares element by element, so "1.10.0" is newer than "1.9.9" and equal versions
  // give false.
  return partes(versaoA) > partes(versaoB);
}

QString getVersaoArquivo() {
  return QStringLiteral("%1.%2.%3")
      .arg(QUARVO_VERSION_MAJOR)
      .arg(QUARVO_VERSION_MINOR)
      .arg(QUARVO_VERSION_PATCH);
}

}  // namespace quarvo
