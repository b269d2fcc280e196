#pragma once
// Text and number routines shared by the application's modules. None keeps
// state; none depends on the system's regional settings.
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <stdexcept>
#include <string>

#include "common/Currency.h"
#include "common/DateTime.h"

namespace quarvo {

class IDialogService;

// A text that cannot be read as the number, date or version asked for.
class EConversao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces the 26 accented letters of Portuguese by their plain letters.
QString TrocarAcentos(const QString& texto);
// TrocarAcentos, then every character above code 126 becomes one blank:
// pure ASCII of the same length.
QString LimparTextoXml(const QString& texto);
// Digits only: for CPF, CEP, phone and number fields, never for a CNPJ.
QString SomenteNumeros(const QString& texto);
// A CNPJ or CPF without its punctuation: digits and ASCII letters, the letters
// upper-cased (a CNPJ may hold letters since July 2026).
QString SomenteCnpjCpf(const QString& texto);
// "12.ABC.345/01DE-35" for fourteen characters, "123.456.789-09" for eleven;
// any other text unchanged.
QString FormatarCnpjCpf(const QString& texto);
// Trims blanks and prepends "0" up to `largura`; longer texts are kept whole.
QString ZerosEsquerda(const QString& texto, int largura);
// A count as a Brazilian reader writes it, whatever the machine's locale:
// 5000 is "5.000", -1234567 is "-1.234.567".
QString ContagemBr(qint64 n);
// A message's line breaks as the screen shows them: messages join their lines
// with "\r" (or "\r\n"), which Qt draws as one line; each becomes "\n".
QString QuebrasDeLinha(QString texto);

// "." is the decimal separator, whatever the locale; no thousands grouping.
// Bad input gives 0, never an error.
double StrToFloatPonto(const QString& texto);
// As StrToFloatPonto, read exactly from the decimal text into four decimal
// places, the fifth rounding ties to even.
zelt::Currency StrToCurrPonto(const QString& texto);

// Reads "yyyy-mm-ddThh:nn:ss" by fixed positions (any separators; anything
// after the seconds is ignored). Throws EConversao on a bad part or date.
zelt::TDateTime StrISOToDateTime(const QString& texto);
// The calendar date of `data` at the given time, fraction 0.
QDateTime DataHoraSQL(int hora, int minuto, int segundo, const QDate& data);

// True when version A ("major.minor.release[...]") is newer than B, compared
// number by number. Throws EConversao when either has fewer than three
// numeric parts.
bool VersaoMaisNova(const QString& versaoA, const QString& versaoB);
// The program's version "major.minor.release", as compiled in.
QString getVersaoArquivo();

// MD5 (RFC 1321) of the text's UTF-8 bytes, 32 lower-case hex digits.
QString MD5Hex(const QString& texto);

inline bool JsonTemValor(const QJsonObject& objeto, const QString& nome) { return objeto.contains(nome); }
// The same test on an nlohmann-json value.
template <class Json>
requires requires(const Json& j, const std::string& n) {
  j.is_object();
  j.contains(n);
}
bool JsonTemValor(const Json& objeto, const std::string& nome) {
  return objeto.is_object() && objeto.contains(nome);
}

// The support password of the day (today as given by the program's clock).
QString getSenhaDia();
// Asks for the support password; true only when the day's password is typed.
// A wrong one is reported as "Senha Inválida."; cancel or empty is silent.
bool SolicitarSenhaSuporte(IDialogService& dialogos);

}  // namespace quarvo
