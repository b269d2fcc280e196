#pragma once
// The command line of a sub-command: the command word, its positional
// arguments and its options ("--nome valor", "--nome=valor" or a bare flag).
// Unknown options, missing values and surplus arguments are usage errors.
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quarvo::cli {

// What one command accepts.
struct TDefinicaoComando {
  QString Nome;
  QStringList Posicionais;      // names shown in messages, all required
  QStringList OpcoesComValor;   // without the leading "--"
  QStringList Marcadores;       // flags, without the leading "--"
  QStringList Obrigatorias;     // options with a value that must be given
  int PosicionaisOpcionais = 0;  // how many of the last positionals may be left out
};

struct TArgumentos {
  QString Comando;
  QStringList Posicionais;
  QHash<QString, QString> Valores;
  QSet<QString> Marcadores;

  bool Tem(const QString& opcao) const { return Valores.contains(opcao) || Marcadores.contains(opcao); }
  QString Valor(const QString& opcao, const QString& padrao = {}) const { return Valores.value(opcao, padrao); }
};

// The options every command accepts (answers to the window's questions, output form).
const QStringList& OpcoesGlobaisComValor();
const QStringList& MarcadoresGlobais();

// Reads `args` (without the program name) against `def`; throws EFimComando
// with csUso and a Portuguese message on any misuse. "--help" is always accepted.
TArgumentos AnalisarArgumentos(const QStringList& args, const TDefinicaoComando& def);

// "AAAA-MM-DD" or "DD/MM/AAAA"; throws EFimComando (csUso) naming `opcao` otherwise.
QDate LerData(const QString& texto, const QString& opcao);

}  // namespace quarvo::cli
