/*
 * Builds the database settings page, whose four fields are loaded from the settings file beside
 * the program. Its two buttons either write the fields back through TConfLocalBanco or try a
 * connection through TBancoDados. Campos is the one place the fields are read, and both actions go
 * through it. Refusals and results reach the user through the dialog service; only Gravar also
 * returns whether the write happened.
 */
#include "AbaServidorBanco.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DialogService.h"
#include "data/BancoDados.h"
#include "data/LocalBanco.h"

namespace quarvo {

TAbaServidorBanco::TAbaServidorBanco(const QString& pastaPrograma, IDialogService& dialogos, QWidget* pai)
    : QWidget(pai),
      FArquivo(TConfLocalBanco::Arquivo(pastaPrograma)),
      FDialogos(dialogos),
      FServidor(new QLineEdit),
      FBanco(new QLineEdit),
      FUsuario(new QLineEdit),
      FSenha(new QLineEdit) {
  setObjectName(QStringLiteral("tsServidorBanco"));
  FServidor->setObjectName(QStringLiteral("servidorBanco"));
  FBanco->setObjectName(QStringLiteral("caminhoBanco"));
  FUsuario->setObjectName(QStringLiteral("usuarioBanco"));
  FSenha->setObjectName(QStringLiteral("senhaBanco"));
  FSenha->setEchoMode(QLineEdit::Password);
  FServidor->setPlaceholderText(QStringLiteral("vazio: banco de dados embutido"));

  // The fields start from what the file holds now.
  const TLocalBanco local = TConfLocalBanco::LerArquivo(FArquivo);
  FServidor->setText(local.Servidor);
  FBanco->setText(local.Banco);
  FUsuario->setText(local.Usuario);
  FSenha->setText(local.Senha);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Servidor (host ou host/porta):"), FServidor);
  form->addRow(QStringLiteral("Banco (caminho ou alias):"), FBanco);
  form->addRow(QStringLiteral("Usuário:"), FUsuario);
  form->addRow(QStringLiteral("Senha:"), FSenha);
  auto* testar = new QPushButton(QStringLiteral("&Testar conexão"));
  testar->setObjectName(QStringLiteral("btnTestarBanco"));
  auto* gravar = new QPushButton(QStringLiteral("&Gravar"));
  gravar->setObjectName(QStringLiteral("btnGravarBanco"));
  connect(testar, &QPushButton::clicked, this, [this] { Testar(); });
  connect(gravar, &QPushButton::clicked, this, [this] { Gravar(); });
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(testar);
  botoes->addWidget(gravar);
  botoes->addStretch();
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(botoes);
  // The note names the real file path, so the user can see where the settings are kept.
  auto* nota =
      new QLabel(QStringLiteral("Estas configurações ficam em %1. Um novo banco de dados vale a partir "
                                "da próxima vez que o programa for aberto.")
                     .arg(FArquivo));
  nota->setWordWrap(true);
  v->addWidget(nota);
  v->addStretch();
}

TLocalBanco TAbaServidorBanco::Campos() const {
  // Every field but the password loses its surrounding blanks. The password is kept exactly as
  // typed.
  return {FServidor->text().trimmed(), FBanco->text().trimmed(), FUsuario->text().trimmed(), FSenha->text()};
}

bool TAbaServidorBanco::Gravar() {
  const TLocalBanco local = Campos();
  // For a server both the database and the user must be given. An embedded setup is written with
  // whatever the other fields hold.
  if (local.NoServidor() && (local.Banco.isEmpty() || local.Usuario.isEmpty())) {
    FDialogos.Aviso(QStringLiteral("Informe o banco e o usuário do servidor."));
    return false;
  }
  try {
    // A failed write arrives as an exception. Its message is shown, and false tells the caller
    // nothing was saved.
    TConfLocalBanco::Gravar(FArquivo, local);
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromUtf8(e.what()));
    return false;
  }
  FDialogos.Informacao(
      QStringLiteral("Configuração do banco de dados gravada. Abra o programa de novo para usá-la."));
  return true;
}

void TAbaServidorBanco::Testar() {
  const TLocalBanco local = Campos();
  // The embedded database has no server connection to try.
  if (!local.NoServidor()) {
    FDialogos.Informacao(QStringLiteral("Banco de dados embutido: nada a testar no servidor."));
    return;
  }
  // TBancoDados::Testar returns an empty string on success and a description of the problem
  // otherwise.
  const QString problema = TBancoDados::Testar(local);
  if (problema.isEmpty())
    FDialogos.Informacao(QStringLiteral("Conexão com o banco de dados %1: OK.").arg(local.Descricao()));
  else
    FDialogos.Erro(problema);
}

}  // namespace quarvo
