/*
 * A dialog lists certificates, one row per entry, in a QTreeWidget whose columns follow the Coluna
 * enum. The constructor builds the rows from the given list and selects the first. It enables OK
 * only while a selected row has a non-empty serial. The caller reads the chosen serial through
 * NumeroSerie(). "Importar PFX..." takes a file from EscolherArquivo and asks for its password. It
 * passes both to the repository's ImportarPFX, rebuilds the rows from Listar and selects the
 * serial that the import returned.
 */
#include "TfrmSelecionarCertificado.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/SaudeCertificado.h"
#include "core/DialogService.h"
#include "core/QtClock.h"

namespace quarvo {
namespace {

// The enum order matches the header labels. colQtde is not a column: it is the count, used as
// setColumnCount.
enum Coluna { colTitular, colCnpj, colEmissor, colValidade, colTipo, colSerie, colQtde };

}  // namespace

TfrmSelecionarCertificado::TfrmSelecionarCertificado(zelt::TListaCertificados lista,
                                                     TAcoesRepositorio repositorio, IDialogService& dialogos,
                                                     QWidget* parent)
    : QDialog(parent), FRepositorio(std::move(repositorio)), FDialogos(dialogos) {
  setObjectName(QStringLiteral("frmSelecionarCertificado"));
  setWindowTitle(QStringLiteral("Selecione um Certificado"));
  // Removes the "?" context-help button from the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* texto = new QLabel(QStringLiteral("Selecione o Certificado que deseja utilizar:"));
  texto->setObjectName(QStringLiteral("lblTexto"));
  FLista = new QTreeWidget;
  FLista->setObjectName(QStringLiteral("lvCertificados"));
  FLista->setRootIsDecorated(false);
  FLista->setAlternatingRowColors(true);
  FLista->setColumnCount(colQtde);
  FLista->setHeaderLabels({QStringLiteral("Titular"), QStringLiteral("CNPJ"), QStringLiteral("Emissor"),
                           QStringLiteral("Válido até"), QStringLiteral("Tipo"),
                           QStringLiteral("Número de Série")});
  FLista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* botoes = new QDialogButtonBox;
  auto* importar = botoes->addButton(QStringLiteral("&Importar PFX..."), QDialogButtonBox::ActionRole);
  importar->setObjectName(QStringLiteral("btImportar"));
  // With no ImportarPFX function in the repository, the import button stays disabled;
  // btImportarClick also returns early in that case.
  importar->setEnabled(bool(FRepositorio.ImportarPFX));
  auto* ok = botoes->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btOK"));
  botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("btCancelar"));
  connect(importar, &QPushButton::clicked, this, &TfrmSelecionarCertificado::btImportarClick);
  connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FLista, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  // The rule for OK lives in one lambda. It runs on each selection change and once more after
  // filling. The explicit call covers an empty list, where no row is selected and no selection
  // signal fires.
  auto habilitar = [this, ok] { ok->setEnabled(!NumeroSerie().isEmpty()); };
  connect(FLista, &QTreeWidget::itemSelectionChanged, this, habilitar);

  auto* l = new QVBoxLayout(this);
  l->addWidget(texto);
  l->addWidget(FLista, 1);
  l->addWidget(botoes);
  resize(760, 320);

  // The default asks with a file dialog. The member is public, so a caller may replace it before
  // an import runs.
  EscolherArquivo = [this] {
    return QFileDialog::getOpenFileName(
        this, QStringLiteral("Importar Certificado"), QString(),
        QStringLiteral("Certificados PFX (*.pfx *.p12);;Todos os arquivos (*)"));
  };
  Preencher(lista);
  habilitar();
}

// Keeps a copy of the list and rebuilds every row. The holder's column falls back to SubjectName
// when RazaoSocial is empty, and the issuer's column falls back to IssuerName when Certificadora
// is empty. The full names stay in the tooltips.
void TfrmSelecionarCertificado::Preencher(const zelt::TListaCertificados& lista) {
  FCertificados = lista;
  FLista->clear();
  const QDate hoje = QtClock::Today();
  for (const zelt::TDadosCertificado& c : FCertificados) {
    auto* item = new QTreeWidgetItem(FLista);
    const QString titular =
        QString::fromStdString(c.RazaoSocial().empty() ? c.SubjectName() : c.RazaoSocial());
    const QString emissor =
        QString::fromStdString(c.Certificadora().empty() ? c.IssuerName() : c.Certificadora());
    const QDateTime venc = QtClock::ToQDateTime(c.DataVenc);
    item->setText(colTitular, titular);
    item->setToolTip(colTitular, QString::fromStdString(c.SubjectName()));
    item->setText(colCnpj, QString::fromStdString(c.CNPJ));
    item->setText(colEmissor, emissor);
    item->setToolTip(colEmissor, QString::fromStdString(c.IssuerName()));
    item->setText(colValidade, venc.toString(QStringLiteral("dd/MM/yyyy")));
    // Only dates strictly before today count as expired. A certificate that expires today is shown
    // plainly; the day after, it reads "dd/MM/yyyy (vencido)" in dark red.
    if (venc.date() < hoje) {
      item->setText(colValidade, item->text(colValidade) + QStringLiteral(" (vencido)"));
      item->setForeground(colValidade, QColor(0xb7, 0x1c, 0x1c));
    }
    item->setText(colTipo, TextoTipoCertificado(c.Tipo));
    item->setText(colSerie, QString::fromStdString(c.NumeroSerie));
  }
  // Selecting the first row means OK can be pressed without a click when the list is not empty.
  if (FLista->topLevelItemCount() > 0) FLista->setCurrentItem(FLista->topLevelItem(0));
}

QString TfrmSelecionarCertificado::NumeroSerie() const {
  const QTreeWidgetItem* item = FLista->currentItem();
  // Needs the current item to be selected as well as present. A current item can remain after its
  // selection has been cleared, and it must not count as a choice.
  return item && item->isSelected() ? item->text(colSerie) : QString();
}

// Compares the serial text exactly and selects the first row that matches.
bool TfrmSelecionarCertificado::SelecionarSerie(const QString& serie) {
  for (int i = 0; i < FLista->topLevelItemCount(); ++i) {
    if (FLista->topLevelItem(i)->text(colSerie) == serie) {
      FLista->setCurrentItem(FLista->topLevelItem(i));
      return true;
    }
  }
  return false;
}

// Each early return leaves the rows as they were: no import function, a cancelled file choice, a
// file that will not open, or a cancelled password. An exception from ImportarPFX or Listar is
// shown as an error message, and the rows are left unchanged.
void TfrmSelecionarCertificado::btImportarClick() {
  if (!FRepositorio.ImportarPFX) return;
  const QString arquivo = EscolherArquivo ? EscolherArquivo() : QString();
  if (arquivo.isEmpty()) return;
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly)) {
    FDialogos.Erro(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
    return;
  }
  const QByteArray dados = f.readAll();
  const std::optional<QString> senha =
      FDialogos.PedirSenha(QStringLiteral("Senha do certificado:"), QStringLiteral("Importar Certificado"));
  // Only a cancelled prompt stops here. An empty password is still passed on to ImportarPFX.
  if (!senha) return;
  try {
    const std::string serie = FRepositorio.ImportarPFX(dados.toStdString(), senha->toStdString());
    // Without a Listar function the rows are not rebuilt. SelecionarSerie then selects the
    // imported serial only if it was already listed.
    if (FRepositorio.Listar) Preencher(FRepositorio.Listar());
    SelecionarSerie(QString::fromStdString(serie));
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromUtf8(e.what()));
  }
}

}  // namespace quarvo
