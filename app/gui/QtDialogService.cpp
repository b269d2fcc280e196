/*
 * Implements the dialog service with modal Qt standard dialogs. Each dialog is parented to
 * FParent, takes its title from Titulo, and gets its message text passed through QuebrasDeLinha
 * first.
 */
#include "QtDialogService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "text/Rotinas.h"

namespace quarvo {

QString QtDialogService::Titulo(const QString& titulo) const {
  // An empty title falls back to the application's display name.
  return titulo.isEmpty() ? QApplication::applicationDisplayName() : titulo;
}

void QtDialogService::Aviso(const QString& texto, const QString& titulo) {
  // FParent is a QPointer, so once that window is destroyed the box opens without a parent.
  QMessageBox::warning(FParent, Titulo(titulo), QuebrasDeLinha(texto), QMessageBox::Ok);
}

void QtDialogService::Erro(const QString& texto, const QString& titulo) {
  QMessageBox::critical(FParent, Titulo(titulo), QuebrasDeLinha(texto), QMessageBox::Ok);
}

void QtDialogService::Informacao(const QString& texto, const QString& titulo) {
  QMessageBox::information(FParent, Titulo(titulo), QuebrasDeLinha(texto), QMessageBox::Ok);
}

bool QtDialogService::Confirmar(const QString& texto, const QString& titulo) {
  // Any answer other than Yes, including closing the box, counts as a refusal.
  return QMessageBox::question(FParent, Titulo(titulo), QuebrasDeLinha(texto),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogService::PedirSenha(const QString& texto, const QString& titulo) {
  bool ok = false;
  const QString s = QInputDialog::getText(FParent, Titulo(titulo), QuebrasDeLinha(texto), QLineEdit::Password,
                                          QString(), &ok);
  // Cancel gives nullopt, while OK on an empty field gives an empty string, so callers can tell
  // the two apart.
  if (!ok) return std::nullopt;
  return s;
}

std::optional<QString> QtDialogService::EscolherPasta(const QString& inicial, const QString& titulo) {
  const QString p = QFileDialog::getExistingDirectory(FParent, Titulo(titulo), inicial);
  // getExistingDirectory returns an empty string when the user cancels, which is mapped to
  // nullopt.
  if (p.isEmpty()) return std::nullopt;
  return p;
}

void QtDialogService::AbrirArquivo(const QString& caminho) {
  // openUrl reports a failure by returning false, and the path is named in the error shown.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)))
    Erro(QStringLiteral("Não foi possível abrir o arquivo \"%1\". Verifique se há um programa para abri-lo.")
             .arg(caminho));
}

}  // namespace quarvo
