#pragma once
// Usage texts of the command line, in Portuguese.
#include <QString>
#include <QStringList>

namespace quarvo::cli {

// The sub-commands, in the order the usage lists them.
const QStringList& Comandos();
// The general usage: every command with its options, the common options and the exit codes.
QString TextoAjuda();
// The usage of one command; empty for an unknown name.
QString TextoAjudaComando(const QString& comando);
// "Quarvo_GNRE 1.2.3".
QString TextoVersao();

}  // namespace quarvo::cli
