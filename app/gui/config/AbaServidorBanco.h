#pragma once
// The "Banco de Dados" page of the configuration window's advanced tab: where
// the database is (quarvo.conf, [BancoDados]): the embedded database, or a
// database on a Firebird server of the office. Writes and tests the settings
// on its own; the new database is used from the next start.
#include <QString>
#include <QWidget>

class QLineEdit;

namespace quarvo {

class IDialogService;
struct TLocalBanco;

class TAbaServidorBanco : public QWidget {
 public:
  // `pastaPrograma`: where quarvo.conf beside the program would be.
  TAbaServidorBanco(const QString& pastaPrograma, IDialogService& dialogos, QWidget* pai = nullptr);

  // Writes the fields to the settings file (mode 0600); false, with the reason shown, when it cannot.
  bool Gravar();
  // Connects with the fields as they are and shows what came of it.
  void Testar();
  QString Arquivo() const { return FArquivo; }

 private:
  TLocalBanco Campos() const;

  QString FArquivo;
  IDialogService& FDialogos;
  QLineEdit* FServidor;
  QLineEdit* FBanco;
  QLineEdit* FUsuario;
  QLineEdit* FSenha;
};

}  // namespace quarvo
