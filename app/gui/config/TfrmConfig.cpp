/*
 * Runs the settings dialog. It loads TParametrosConfig into the controls when created, writes them
 * back on OK, and keeps the dialog's size between runs. ParaControles and DosControles mirror each
 * other field by field, so a new parameter needs a line in each. Leaving the first tab asks for
 * the support password. The certificate fields are evaluated again, and their status label
 * recoloured, whenever they change. Whatever button closes the window, done first posts the
 * registrations tab's pending edit.
 */
#include "TfrmConfig.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "TabInscricaoUf.h"
#include "common/TiposConfiguracao.h"
#include "core/DialogService.h"
#include "data/TdmPrinc.h"
#include "gui/AcoesProtegidas.h"
#include "text/Rotinas.h"

namespace quarvo {
namespace {

void Selecionar(QComboBox* cb, int posicao) {
  // An index outside the list clears the selection instead of choosing a wrong entry.
  cb->setCurrentIndex(posicao >= 0 && posicao < cb->count() ? posicao : -1);
}

// The working choices of a library enumeration, named by `nomes`.
template <typename E>
void ListarBibliotecas(QComboBox* cb, const QStringList& nomes) {
  cb->clear();
  // Item i carries the ordinal i as its data, so once a choice is skipped the combo index and the
  // ordinal differ. For example, names A, B, C with B not working give items A(0) and C(2).
  for (int i = 0; i < nomes.size(); ++i)
    if (zelt::Funciona(static_cast<E>(i))) cb->addItem(nomes[i], i);
  // With no working choice the box stays empty, at index -1.
  cb->setCurrentIndex(0);
}

// A stored ordinal: a removed choice shows as the working default, one
// outside the enumeration as no selection.
template <typename E>
void SelecionarBiblioteca(QComboBox* cb, int ordinal) {
  // An ordinal in range is replaced by the choice zelt::ComoFunciona gives for it. An ordinal out
  // of range stays as it is, findData finds nothing for it, and the box shows no selection.
  if (ordinal >= 0 && ordinal <= zelt::UltimoOrdinal<E>())
    ordinal = static_cast<int>(zelt::ComoFunciona(static_cast<E>(ordinal)));
  cb->setCurrentIndex(cb->findData(ordinal));
}

// Returns -1 when nothing is selected, otherwise the stored ordinal rather than the combo index.
int OrdinalBiblioteca(const QComboBox* cb) { return cb->currentIndex() < 0 ? -1 : cb->currentData().toInt(); }

void SelecionarBotao(QButtonGroup* grupo, int id) {
  // Checking the button with this id lets the exclusive group uncheck the others.
  if (QAbstractButton* b = grupo->button(id)) {
    b->setChecked(true);
    return;
  }
  grupo->setExclusive(false);  // an exclusive group cannot be left without a choice
  for (QAbstractButton* b : grupo->buttons()) b->setChecked(false);
  grupo->setExclusive(true);
}

}  // namespace

TfrmConfig::TfrmConfig(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent)
    : QDialog(parent), FDm(dm), FDialogos(dialogos) {
  setObjectName(QStringLiteral("frmConfig"));
  setWindowTitle(QStringLiteral("Configurações"));
  // Removes the help button from the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  CriarAbas();

  btOK = new QPushButton(QStringLiteral("&OK"));
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btDesistir = new QPushButton(QStringLiteral("&Desistir"));
  btDesistir->setObjectName(QStringLiteral("btDesistir"));
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btOK);
  botoes->addWidget(btDesistir);
  auto* l = new QVBoxLayout(this);
  l->addWidget(FPgPrinc);
  l->addLayout(botoes);
  resize(640, 460);
  FGeometria.Restaurar(this);  // the size the user left it at

  connect(btOK, &QPushButton::clicked, this, Protegido(FDialogos, FDm, [this] { btOKClick(); }));
  connect(btDesistir, &QPushButton::clicked, this, &QDialog::reject);
  connect(FPgPrinc, &QTabWidget::currentChanged, this,
          Protegido(FDialogos, FDm, [this](int indice) { pgPrincChanged(indice); }));
  connect(sbtnGetCert, &QToolButton::clicked, this,
          Protegido(FDialogos, FDm, [this] { sbtnGetCertClick(); }));
  for (QLineEdit* ed : {edCaminho, edSenha, edNumSerie})
    connect(ed, &QLineEdit::editingFinished, this, Protegido(FDialogos, FDm, [this, ed] {
              const bool mudou = ed->isModified();
              ed->setModified(false);
              if (mudou) AtualizarSaudeCertificado();
            }));

  // By default a certificate is judged by AvaliarPadrao; the member can be set to another function
  // afterwards.
  AvaliarCertificado = [this](const TFonteCertificado& f) { return AvaliarPadrao(f); };
  // Filling and loading come last, once every control and connection exists.
  FormCreate();
}

TfrmConfig::~TfrmConfig() = default;

void TfrmConfig::FormCreate() {
  FPgPrinc->setCurrentIndex(0);
  FPgPrincipal->setCurrentIndex(0);
  FPgAvancado->setCurrentIndex(0);
  // FAbaAnterior starts on the main tab, so the first move away from it asks for the password.
  FAbaAnterior = 0;
  // The lists are filled before the parameters are loaded, because loading selects entries in
  // them.
  PreencherListas();
  CarregarParametros();
  AtualizarSaudeCertificado();
}

void TfrmConfig::PreencherListas() {
  const std::pair<QComboBox*, QStringList> listas[] = {
      {cbSSLType, NomesEnum::SSLType()},
      {cbFormaEmissao, NomesEnum::TipoEmissao()},
      {cbVersaoDF, NomesEnum::VersaoGNRE()},
  };
  for (const auto& [cb, nomes] : listas) {
    cb->clear();
    // These lists keep every name, so each stored value is the plain combo index.
    cb->addItems(nomes);
    cb->setCurrentIndex(0);
  }
  // Library lists: only the choices that work, each carrying its ordinal.
  ListarBibliotecas<zelt::TSSLLib>(cbSSLLib, NomesEnum::SSLLib());
  ListarBibliotecas<zelt::TSSLCryptLib>(cbCryptLib, NomesEnum::CryptLib());
  ListarBibliotecas<zelt::TSSLHttpLib>(cbHttpLib, NomesEnum::HttpLib());
  ListarBibliotecas<zelt::TSSLXmlSignLib>(cbXmlSign, NomesEnum::XmlSignLib());
}

void TfrmConfig::CarregarParametros() { ParaControles(TParametrosConfig::Carregar(FDm)); }

void TfrmConfig::ParaControles(const TParametrosConfig& p) {
  edCaminho->setText(p.Caminho);
  edSenha->setText(p.Senha);
  edNumSerie->setText(p.NumSerie);
  SelecionarBiblioteca<zelt::TSSLLib>(cbSSLLib, p.SSLLib);
  SelecionarBiblioteca<zelt::TSSLCryptLib>(cbCryptLib, p.CryptLib);
  SelecionarBiblioteca<zelt::TSSLHttpLib>(cbHttpLib, p.HttpLib);
  SelecionarBiblioteca<zelt::TSSLXmlSignLib>(cbXmlSign, p.XmlSignLib);

  ckAtualizarXML->setChecked(p.AtualizarXML);
  ckExibirErroSchema->setChecked(p.ExibirErroSchema);
  edFormatoAlerta->setText(p.FormatoAlerta);
  Selecionar(cbFormaEmissao, p.FormaEmissao);
  Selecionar(cbVersaoDF, p.VersaoDF);
  ckRetirarAcentos->setChecked(p.RetirarAcentos);
  ckSalvar->setChecked(p.Salvar);
  edCodReceita->setText(p.CodReceitaEnvLote);

  cbUF->setCurrentIndex(p.UF.isEmpty() ? -1 : cbUF->findText(p.UF, Qt::MatchFixedString));  // case ignored
  // An Ambiente value that no button carries leaves every button unchecked.
  SelecionarBotao(rgAmbiente, p.Ambiente);
  ckVisualizar->setChecked(p.Visualizar);
  ckSalvarSOAP->setChecked(p.SalvarSOAP);
  ckAjustarAut->setChecked(p.AjustarAut);
  edAguardar->setText(p.Aguardar);
  edTentativas->setText(p.Tentativas);
  edIntervalo->setText(p.Intervalo);
  seTimeOut->setValue(p.TimeOut);
  Selecionar(cbSSLType, p.SSLType);

  edProxyHost->setText(p.ProxyHost);
  edProxyPorta->setText(p.ProxyPorta);
  edProxyUser->setText(p.ProxyUser);
  edProxySenha->setText(p.ProxyPass);

  ckSalvarArqs->setChecked(p.ArqSalvar);
  ckPastaMensal->setChecked(p.PastaMensal);
  ckAdicionaLiteral->setChecked(p.AddLiteral);
  ckEmissaoPathGNRE->setChecked(p.EmissaoPathGNRE);
  ckSalvaPathEvento->setChecked(p.SalvarPathEvento);
  ckSepararCNPJ->setChecked(p.SepararPorCNPJ);
  ckSepararModelo->setChecked(p.SepararPorModelo);

  FValidarLote->setChecked(p.ValidarLote);
  FUrlDareProducao->setText(p.UrlDareProducao);
  FUrlDareHomologacao->setText(p.UrlDareHomologacao);
  FChaveDareProducao->setText(p.ChaveDareProducao);
  FChaveDareHomologacao->setText(p.ChaveDareHomologacao);
}

// Reads back every control that ParaControles filled. Plain lists give their index and library
// lists their ordinal. A group with no checked button gives -1 from checkedId.
TParametrosConfig TfrmConfig::DosControles() const {
  TParametrosConfig p;
  p.Caminho = edCaminho->text();
  p.Senha = edSenha->text();
  p.NumSerie = edNumSerie->text();
  p.SSLLib = OrdinalBiblioteca(cbSSLLib);
  p.CryptLib = OrdinalBiblioteca(cbCryptLib);
  p.HttpLib = OrdinalBiblioteca(cbHttpLib);
  p.XmlSignLib = OrdinalBiblioteca(cbXmlSign);

  p.AtualizarXML = ckAtualizarXML->isChecked();
  p.ExibirErroSchema = ckExibirErroSchema->isChecked();
  p.FormatoAlerta = edFormatoAlerta->text();
  p.FormaEmissao = cbFormaEmissao->currentIndex();
  p.VersaoDF = cbVersaoDF->currentIndex();
  p.RetirarAcentos = ckRetirarAcentos->isChecked();
  p.Salvar = ckSalvar->isChecked();
  p.CodReceitaEnvLote = edCodReceita->text();

  // The UF is stored as the text shown, which is empty when nothing is chosen.
  p.UF = cbUF->currentText();
  p.Ambiente = rgAmbiente->checkedId();
  p.Visualizar = ckVisualizar->isChecked();
  p.SalvarSOAP = ckSalvarSOAP->isChecked();
  p.AjustarAut = ckAjustarAut->isChecked();
  p.Aguardar = edAguardar->text();
  p.Tentativas = edTentativas->text();
  p.Intervalo = edIntervalo->text();
  p.TimeOut = seTimeOut->value();
  p.SSLType = cbSSLType->currentIndex();

  p.ProxyHost = edProxyHost->text();
  p.ProxyPorta = edProxyPorta->text();
  p.ProxyUser = edProxyUser->text();
  p.ProxyPass = edProxySenha->text();

  p.ArqSalvar = ckSalvarArqs->isChecked();
  p.PastaMensal = ckPastaMensal->isChecked();
  p.AddLiteral = ckAdicionaLiteral->isChecked();
  p.EmissaoPathGNRE = ckEmissaoPathGNRE->isChecked();
  p.SalvarPathEvento = ckSalvaPathEvento->isChecked();
  p.SepararPorCNPJ = ckSepararCNPJ->isChecked();
  p.SepararPorModelo = ckSepararModelo->isChecked();

  p.ValidarLote = FValidarLote->isChecked();
  p.UrlDareProducao = FUrlDareProducao->text();
  p.UrlDareHomologacao = FUrlDareHomologacao->text();
  p.ChaveDareProducao = FChaveDareProducao->text();
  p.ChaveDareHomologacao = FChaveDareHomologacao->text();
  return p;
}

bool TfrmConfig::GravarParametros() {
  try {
    // Gravar reports a refused or failed write by throwing. The message is shown, and false keeps
    // the dialog open.
    DosControles().Gravar(FDm);
    return true;
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromUtf8(e.what()));
    return false;
  }
}

void TfrmConfig::btOKClick() {
  if (GravarParametros()) accept();  // a refused value keeps the window open
}

void TfrmConfig::done(int resultado) {
  // Registrations are stored whatever button closes the window.
  Protegido(FDialogos, FDm, [this] { FTabInsc->PostarEdicao(); })();
  // The size is kept on every close, whether by OK or by cancel.
  FGeometria.Gravar(this);
  QDialog::done(resultado);
}

void TfrmConfig::pgPrincChanged(int indice) {
  // The guard ignores the tab changes this method makes itself.
  if (FTrocandoAba) return;
  if (FAbaAnterior == 0 && indice != 0) {
    // Leaving "Principal": stay there unless the day's password is typed.
    FTrocandoAba = true;
    // The first tab comes back before the password is asked, so the other tabs stay hidden while
    // the prompt is open.
    FPgPrinc->setCurrentIndex(0);
    const bool liberado = SolicitarSenhaSuporte(FDialogos);
    if (liberado) FPgPrinc->setCurrentIndex(indice);
    FTrocandoAba = false;
  }
  // This is recorded after every switch. A move between the other tabs asks nothing, and only a
  // new departure from tab 0 asks again; for example, a wrong password while moving to tab 2
  // leaves it at 0.
  FAbaAnterior = FPgPrinc->currentIndex();
}

void TfrmConfig::sbtnGetCertClick() {
  // Without a picker function set, the button does nothing.
  if (!SelecionarCertificado) return;
  try {
    const QString serie = SelecionarCertificado();
    if (serie.isEmpty()) return;  // cancelled: the box keeps its serial
    edNumSerie->setText(serie);
    AtualizarSaudeCertificado();
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromUtf8(e.what()));
  }
}

TSaudeCertificado TfrmConfig::AvaliarPadrao(const TFonteCertificado& fonte) const {
  return quarvo::AvaliarCertificado(FDm, fonte);
}

void TfrmConfig::AtualizarSaudeCertificado() {
  const TSaudeCertificado s =
      AvaliarCertificado(TFonteCertificado{edCaminho->text(), edSenha->text(), edNumSerie->text()});
  lblSaudeCertificado->setText(TextoSaude(s));
  // Green when all is well, amber when something needs a look, red when it cannot be used.
  QString cor = QStringLiteral("#1b5e20");
  // Unread with no error is grey. Unread with an error, or read but already expired, is red; for
  // example, Lido true with DiasRestantes -1 is red.
  if (!s.Lido || s.DiasRestantes < 0)
    cor = s.Erro.isEmpty() && !s.Lido ? QStringLiteral("#444444") : QStringLiteral("#b71c1c");
  else if (s.DiasRestantes <= 30 || !s.CadeiaConfiavel || s.CnpjConfere == false)
    cor = QStringLiteral("#e65100");
  lblSaudeCertificado->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(cor));
}

}  // namespace quarvo
