// Text clean-up, the digest and the support password.
#include "Rotinas.h"

#include <openssl/evp.h>

#include "core/DialogService.h"
#include "core/QtClock.h"
#include "validators/DocumentoCNPJ.h"

namespace quarvo {
namespace {

// Fixed text mixed into the day's support password.
constexpr char kSalSuporte[] = "qV4%nR8z";

}  // namespace

QString TrocarAcentos(const QString& texto) {
  static const struct {
    char16_t de;
    char para;
  } kTabela[] = {
      {u'á', 'a'}, {u'Á', 'A'}, {u'â', 'a'}, {u'Â', 'A'}, {u'ã', 'a'}, {u'Ã', 'A'}, {u'à', 'a'},
      {u'À', 'A'}, {u'é', 'e'}, {u'É', 'E'}, {u'ê', 'e'}, {u'Ê', 'E'}, {u'í', 'i'}, {u'Í', 'I'},
      {u'ó', 'o'}, {u'Ó', 'O'}, {u'õ', 'o'}, {u'Õ', 'O'}, {u'ô', 'o'}, {u'Ô', 'O'}, {u'ú', 'u'},
      {u'Ú', 'U'}, {u'ü', 'u'}, {u'Ü', 'U'}, {u'ç', 'c'}, {u'Ç', 'C'},
  };
  QString r = texto;
  for (QChar& c : r)
    for (const auto& t : kTabela)
      if (c.unicode() == t.de) {
        c = QLatin1Char(t.para);
        break;
      }
  return r;
}

QString LimparTextoXml(const QString& texto) {
  QString r = TrocarAcentos(texto);
  // After TrocarAcentos, any code still above 126 becomes one blank, whether it is another
  // accented letter or a symbol; a character outside the BMP is two QChar halves and so becomes
  // two blanks.
  for (QChar& c : r)
    if (c.unicode() > 126) c = QLatin1Char(' ');
  return r;
}

QString SomenteNumeros(const QString& texto) {
  QString r;
  // Only ASCII 0 to 9 pass, compared by code, so other Unicode digits are dropped along with all
  // punctuation and letters.
  for (const QChar c : texto)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
  return r;
}

QString SomenteCnpjCpf(const QString& texto) {
  return QString::fromStdString(zelt::LimparCNPJ(texto.toStdString()));
}

QString FormatarCnpjCpf(const QString& texto) {
  return QString::fromStdString(zelt::FormatarCNPJCPF(texto.toStdString()));
}

QString ZerosEsquerda(const QString& texto, int largura) {
  const QString t = texto.trimmed();
  // " 42 " with largura 5 is trimmed to "42" and gets three zeros, "00042"; a zero or negative
  // largura returns the trimmed text.
  return t.size() >= largura ? t : QString(largura - t.size(), QLatin1Char('0')) + t;
}

QString MD5Hex(const QString& texto) {
  const QByteArray bytes = texto.toUtf8();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  // EVP_Digest with EVP_md5 writes the 16-byte digest and sets tamanho; any return other than 1
  // becomes a runtime_error, never an empty result.
  if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &tamanho, EVP_md5(),
                 nullptr) != 1)
    throw std::runtime_error("Falha ao calcular o resumo MD5.");
  // toHex writes two lower-case hex digits per byte, so the 16 bytes become 32 characters.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), tamanho).toHex());
}

QString getSenhaDia() {
  // The salt is followed by today's date as yyyyMMdd, so the password changes with each day of the
  // program's clock and is the same on every machine that day.
  const QString md5 =
      MD5Hex(QLatin1String(kSalSuporte) + QtClock::Today().toString(QStringLiteral("yyyyMMdd")));
  // The first five and last five of the 32 hex digits give a ten-character password.
  return md5.left(5) + md5.right(5);
}

bool SolicitarSenhaSuporte(IDialogService& dialogos) {
  const std::optional<QString> senha =
      dialogos.PedirSenha(QStringLiteral("Senha"), QStringLiteral("Senha Quarvo"));
  // A cancelled dialog (no value) and an empty entry both return false without any message.
  if (!senha || senha->isEmpty()) return false;
  if (*senha == getSenhaDia()) return true;
  dialogos.Erro(QStringLiteral("Senha Inválida."));
  return false;
}

QString ContagemBr(qint64 n) {
  // The magnitude is taken in unsigned arithmetic, so the most negative qint64 is negated without
  // overflow.
  const QString digitos = QString::number(n < 0 ? -static_cast<quint64>(n) : static_cast<quint64>(n));
  QString s;
  for (qsizetype i = 0; i < digitos.size(); ++i) {
    // A dot goes before a digit when the count of digits from it to the end is a multiple of
    // three: for "1234567" the dots fall before indexes 1 and 4, giving "1.234.567".
    if (i > 0 && (digitos.size() - i) % 3 == 0) s += QLatin1Char('.');
    s += digitos.at(i);
  }
  return n < 0 ? QLatin1Char('-') + s : s;
}

QString QuebrasDeLinha(QString texto) {
  // "\r\n" must be replaced first; turning lone "\r" into "\n" first would make each pair two
  // breaks.
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return texto;
}

}  // namespace quarvo
