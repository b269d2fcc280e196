// The tabs of the configuration window and their controls.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "AbaServidorBanco.h"
#include "TabInscricaoUf.h"
#include "TfrmConfig.h"
#include "data/TdmPrinc.h"

namespace quarvo {
namespace {

// Sets the Qt object name (a Latin-1 literal) and hands back the same pointer, so a widget can be
// built and named in one expression. The template keeps the exact widget type, so no cast is
// needed afterwards. The object name is what QObject::findChild matches on.
template <class W>
W* Nomeado(W* w, const char* nome) {
  w->setObjectName(QString::fromLatin1(nome));
  return w;
}

// Builds a named line edit. Password echo is used for the certificate and proxy passwords and for
// the DARE-SP keys.
QLineEdit* Texto(const char* nome, bool mascarado = false) {
  auto* ed = Nomeado(new QLineEdit, nome);
  if (mascarado) ed->setEchoMode(QLineEdit::Password);
  return ed;
}

// Builds a named combo that takes no typed text. In this file only cbUF is given items; the other
// combos are left empty here.
QComboBox* Lista(const char* nome) {
  auto* cb = Nomeado(new QComboBox, nome);
  cb->setEditable(false);
  return cb;
}

// Builds a named check box with its visible caption.
QCheckBox* Marca(const char* nome, const QString& texto) { return Nomeado(new QCheckBox(texto), nome); }

// Wraps a layout in a page widget and puts a stretch below it, so the controls stay at the top
// when the tab is taller than they need. The given layout ends up owned by the page's QVBoxLayout.
QWidget* Pagina(QLayout* conteudo) {
  auto* w = new QWidget;
  auto* v = new QVBoxLayout(w);
  v->addLayout(conteudo);
  v->addStretch();
  return w;
}

}  // namespace

// Builds a two-level tab tree: pgPrinc holds "Principal" and "Avançado", and each of them is a
// QTabWidget with its own pages. Principal is added first, so it has index 0 in pgPrinc, as
// FAbaAnterior does at start, and Avançado has index 1. Each CriarAba* call assigns the member
// control pointers, so this must run before anything reads edCaminho, cbUF, ckSalvar and the rest.
void TfrmConfig::CriarAbas() {
  FPgPrinc = Nomeado(new QTabWidget, "pgPrinc");
  FPgPrincipal = Nomeado(new QTabWidget, "pgPrincipal");
  FPgAvancado = Nomeado(new QTabWidget, "pgAvancado");
  FPgPrinc->addTab(FPgPrincipal, QStringLiteral("Principal"));
  FPgPrinc->addTab(FPgAvancado, QStringLiteral("Avançado"));

  FPgPrincipal->addTab(CriarAbaCertificado(), QStringLiteral("Certificado"));
  FPgPrincipal->addTab(CriarAbaWebService(), QStringLiteral("Web Service"));
  // The registrations page is kept in FTabInsc so the window can reach it through TabInscricoes().
  FTabInsc = Nomeado(new TabInscricaoUf(FDm, FDialogos), "tsInscUfDest");
  FPgPrincipal->addTab(FTabInsc, QStringLiteral("Inscrição Estadual na UF Destino"));

  FPgAvancado->addTab(CriarAbaAvGeral(), QStringLiteral("Geral"));
  FPgAvancado->addTab(CriarAbaAvCertificado(), QStringLiteral("Certificado"));
  FPgAvancado->addTab(CriarAbaAvArquivos(), QStringLiteral("Arquivos"));
  FPgAvancado->addTab(CriarAbaAvWebService(), QStringLiteral("Web Service"));
  FPgAvancado->addTab(CriarAbaAvDareSP(), QStringLiteral("DARE-SP"));
  // The database-server page is kept in no member; the tab widget takes ownership of it. It is
  // built from the program folder given by FDm.Pastas().
  FPgAvancado->addTab(new TAbaServidorBanco(FDm.Pastas().Programa(), FDialogos),
                      QStringLiteral("Banco de Dados"));
}

// Path, password and serial sit in one group. The serial shares its row with the "..." button. The
// health label sits in a second group below them. The button is created here but is not connected
// in this file.
QWidget* TfrmConfig::CriarAbaCertificado() {
  auto* grupo = Nomeado(new QGroupBox(QStringLiteral("Certificado")), "gbCertificado");
  auto* f = new QFormLayout(grupo);
  edCaminho = Texto("edCaminho");
  edSenha = Texto("edSenha", true);
  edNumSerie = Texto("edNumSerie");
  sbtnGetCert = Nomeado(new QToolButton, "sbtnGetCert");
  sbtnGetCert->setText(QStringLiteral("..."));
  sbtnGetCert->setToolTip(QStringLiteral("Selecionar um certificado instalado"));
  auto* serie = new QHBoxLayout;
  serie->addWidget(edNumSerie);
  serie->addWidget(sbtnGetCert);
  f->addRow(QStringLiteral("Caminho"), edCaminho);
  f->addRow(QStringLiteral("Senha"), edSenha);
  f->addRow(QStringLiteral("Número de Série"), serie);

  auto* situacao = Nomeado(new QGroupBox(QStringLiteral("Situação do Certificado")), "gbSaudeCertificado");
  auto* v = new QVBoxLayout(situacao);
  lblSaudeCertificado = Nomeado(new QLabel, "lblSaudeCertificado");
  lblSaudeCertificado->setWordWrap(true);
  // Makes the health text selectable, so the user can copy a long message without editing it.
  lblSaudeCertificado->setTextInteractionFlags(Qt::TextSelectableByMouse);
  v->addWidget(lblSaudeCertificado);

  auto* l = new QVBoxLayout;
  l->addWidget(grupo);
  l->addWidget(situacao);
  return Pagina(l);
}

QWidget* TfrmConfig::CriarAbaWebService() {
  auto* ws = Nomeado(new QGroupBox(QStringLiteral("WebService")), "gbWebService");
  auto* wsl = new QVBoxLayout(ws);
  wsl->addWidget(new QLabel(QStringLiteral("Selecione UF do Emitente:")));
  cbUF = Lista("cbUF");
  // ListaUFs() supplies the UF list. The 80-pixel cap keeps the combo as narrow as a two-letter
  // code.
  cbUF->addItems(ListaUFs());
  cbUF->setMaximumWidth(80);
  wsl->addWidget(cbUF);
  auto* ambiente = Nomeado(new QGroupBox(QStringLiteral("Selecione o Ambiente de Destino")), "rgAmbiente");
  auto* al = new QGridLayout(ambiente);
  // The button group is not a widget, so it is parented to the dialog. The ids give checkedId() 0
  // for Produção and 1 for Homologação. The group is exclusive by default, and checkedId() returns
  // -1 while neither button is checked.
  rgAmbiente = new QButtonGroup(this);
  auto* producao = Nomeado(new QRadioButton(QStringLiteral("Produção")), "rbProducao");
  auto* homologacao = Nomeado(new QRadioButton(QStringLiteral("Homologação")), "rbHomologacao");
  rgAmbiente->addButton(producao, 0);
  rgAmbiente->addButton(homologacao, 1);
  al->addWidget(producao, 0, 0);
  al->addWidget(homologacao, 0, 1);
  wsl->addWidget(ambiente);

  auto* proxy = Nomeado(new QGroupBox(QStringLiteral("Proxy")), "gbProxy");
  auto* pl = new QGridLayout(proxy);
  edProxyHost = Texto("edProxyHost");
  edProxyPorta = Texto("edProxyPorta");
  edProxyUser = Texto("edProxyUser");
  edProxySenha = Texto("edProxySenha", true);
  pl->addWidget(new QLabel(QStringLiteral("Host")), 0, 0);
  pl->addWidget(new QLabel(QStringLiteral("Porta")), 0, 1);
  pl->addWidget(edProxyHost, 1, 0);
  pl->addWidget(edProxyPorta, 1, 1);
  pl->addWidget(new QLabel(QStringLiteral("Usuário")), 2, 0);
  pl->addWidget(new QLabel(QStringLiteral("Senha")), 2, 1);
  pl->addWidget(edProxyUser, 3, 0);
  pl->addWidget(edProxySenha, 3, 1);
  // Host and port share the width 3 to 1, so the host column takes three quarters of it.
  pl->setColumnStretch(0, 3);
  pl->setColumnStretch(1, 1);

  auto* receita = new QFormLayout;
  edCodReceita = Texto("edCodReceita");
  receita->addRow(QStringLiteral("Código da Receita"), edCodReceita);
  // Unlike its neighbours, this box's member carries the F prefix (FValidarLote). Its object name
  // is still "ckValidarLote".
  FValidarLote = Marca("ckValidarLote", QStringLiteral("&Validar o lote antes de enviar"));
  FValidarLote->setToolTip(
      QStringLiteral("Confere o lote com os schemas da GNRE antes de enviá-lo ao portal"));
  receita->addRow(FValidarLote);

  auto* l = new QVBoxLayout;
  auto* topo = new QHBoxLayout;
  topo->addWidget(ws, 1);
  topo->addWidget(proxy, 1);
  l->addLayout(topo);
  l->addLayout(receita);
  return Pagina(l);
}

QWidget* TfrmConfig::CriarAbaAvGeral() {
  auto* l = new QVBoxLayout;
  ckAtualizarXML = Marca("ckAtualizarXML", QStringLiteral("Atualizar XML"));
  ckExibirErroSchema = Marca("ckExibirErroSchema", QStringLiteral("Exibir Erro Schema"));
  ckRetirarAcentos = Marca("ckRetirarAcentos", QStringLiteral("Retirar Acentos dos XMLs enviados"));
  ckSalvar = Marca("ckSalvar", QStringLiteral("Salvar Arquivos de Envio e Resposta"));
  // The boxes are added in the order of the initializer list, which is their order on screen.
  for (QCheckBox* c : {ckAtualizarXML, ckExibirErroSchema, ckRetirarAcentos, ckSalvar}) l->addWidget(c);
  auto* f = new QFormLayout;
  cbVersaoDF = Lista("cbVersaoDF");
  cbFormaEmissao = Lista("cbFormaEmissao");
  edFormatoAlerta = Texto("edFormatoAlerta");
  f->addRow(QStringLiteral("Versão Documento Fiscal"), cbVersaoDF);
  f->addRow(QStringLiteral("Forma de Emissão"), cbFormaEmissao);
  f->addRow(QStringLiteral("Formato Alerta"), edFormatoAlerta);
  l->addLayout(f);
  return Pagina(l);
}

// The four library combos are only created and labelled here; they get no items in this file.
QWidget* TfrmConfig::CriarAbaAvCertificado() {
  auto* f = new QFormLayout;
  cbSSLLib = Lista("cbSSLLib");
  cbCryptLib = Lista("cbCryptLib");
  cbHttpLib = Lista("cbHttpLib");
  // The object name is "cbXmlSignLib" while the member is cbXmlSign. A lookup by name has to use
  // the object name.
  cbXmlSign = Lista("cbXmlSignLib");
  f->addRow(QStringLiteral("SSLLib"), cbSSLLib);
  f->addRow(QStringLiteral("CryptLib"), cbCryptLib);
  f->addRow(QStringLiteral("HttpLib"), cbHttpLib);
  f->addRow(QStringLiteral("XMLSignLib"), cbXmlSign);
  return Pagina(f);
}

QWidget* TfrmConfig::CriarAbaAvArquivos() {
  auto* l = new QVBoxLayout;
  ckSalvarArqs = Marca("ckSalvarArqs", QStringLiteral("Salvar Arquivos em Pastas Separadas"));
  ckPastaMensal = Marca("ckPastaMensal", QStringLiteral("Criar Pastas Mensalmente"));
  ckAdicionaLiteral = Marca("ckAdicionaLiteral", QStringLiteral("Adicionar Literal no nome das pastas"));
  ckEmissaoPathGNRE =
      Marca("ckEmissaoPathGNRE", QStringLiteral("Salvar Documento pelo campo Data de Emissão"));
  ckSalvaPathEvento = Marca("ckSalvaPathEvento", QStringLiteral("Salvar Arquivos de Eventos"));
  // The object names "ckSepararPorCNPJ" and "ckSepararPorModelo" differ from the members
  // ckSepararCNPJ and ckSepararModelo.
  ckSepararCNPJ = Marca("ckSepararPorCNPJ", QStringLiteral("Separar Arqs pelo CNPJ do Certificado"));
  ckSepararModelo = Marca("ckSepararPorModelo", QStringLiteral("Separar Arqs pelo Modelo do Documento"));
  for (QCheckBox* c : {ckSalvarArqs, ckPastaMensal, ckAdicionaLiteral, ckEmissaoPathGNRE, ckSalvaPathEvento,
                       ckSepararCNPJ, ckSepararModelo})
    l->addWidget(c);
  return Pagina(l);
}

QWidget* TfrmConfig::CriarAbaAvDareSP() {
  // Empty boxes keep the program's own addresses and keys; the keys are
  // kept in the user's vault of secrets, as the passwords are.
  auto* grupo = Nomeado(new QGroupBox(QStringLiteral("Serviço DARE-SP")), "gbDareSP");
  auto* f = new QFormLayout(grupo);
  FUrlDareProducao = Texto("edUrlDareProducao");
  FUrlDareHomologacao = Texto("edUrlDareHomologacao");
  FChaveDareProducao = Texto("edChaveDareProducao", true);
  FChaveDareHomologacao = Texto("edChaveDareHomologacao", true);
  // The placeholder shows only while a box is empty. It marks that an empty URL or key keeps the
  // program's own value.
  for (QLineEdit* ed : {FUrlDareProducao, FUrlDareHomologacao, FChaveDareProducao, FChaveDareHomologacao})
    ed->setPlaceholderText(QStringLiteral("padrão do programa"));
  f->addRow(QStringLiteral("Endereço de produção"), FUrlDareProducao);
  f->addRow(QStringLiteral("Endereço de homologação"), FUrlDareHomologacao);
  f->addRow(QStringLiteral("Chave de acesso de produção"), FChaveDareProducao);
  f->addRow(QStringLiteral("Chave de acesso de homologação"), FChaveDareHomologacao);
  auto* l = new QVBoxLayout;
  l->addWidget(grupo);
  return Pagina(l);
}

QWidget* TfrmConfig::CriarAbaAvWebService() {
  auto* ws = Nomeado(new QGroupBox(QStringLiteral("WebService")), "gbAvWebService");
  auto* wl = new QVBoxLayout(ws);
  ckVisualizar = Marca("ckVisualizar", QStringLiteral("Visualizar Mensagem"));
  ckSalvarSOAP = Marca("ckSalvarSOAP", QStringLiteral("Salvar envelope SOAP"));
  wl->addWidget(ckVisualizar);
  wl->addWidget(ckSalvarSOAP);
  auto* wf = new QFormLayout;
  cbSSLType = Lista("cbSSLType");
  // The tooltip ties SSLType to the HttpLib choice; nothing here links the two combos.
  cbSSLType->setToolTip(QStringLiteral("Depende de configuração de  SSL.HttpLib"));
  seTimeOut = Nomeado(new QSpinBox, "seTimeOut");
  // QSpinBox clamps any value set outside its range. A stored 500 would show as 1000 and be saved
  // back as 1000. The arrows move the value in steps of 10.
  seTimeOut->setRange(1000, 999999);
  seTimeOut->setSingleStep(10);
  wf->addRow(QStringLiteral("SSLType"), cbSSLType);
  wf->addRow(QStringLiteral("TimeOut"), seTimeOut);
  wl->addLayout(wf);

  auto* ret = Nomeado(new QGroupBox(QStringLiteral("Retorno de Envio")), "gbRetornoEnvio");
  auto* rl = new QVBoxLayout(ret);
  ckAjustarAut = Marca("ckAjustarAut", QStringLiteral("Ajustar Automaticamente prop. \"Aguardar\""));
  rl->addWidget(ckAjustarAut);
  auto* rf = new QFormLayout;
  // Aguardar, Tentativas and Intervalo are plain text boxes with no validator set here. Any text
  // typed is accepted and must be converted when it is read back.
  edAguardar = Texto("edAguardar");
  edAguardar->setToolTip(
      QStringLiteral("Aguardar quantos segundos para primeira consulta de retorno de envio"));
  edTentativas = Texto("edTentativas");
  edIntervalo = Texto("edIntervalo");
  rf->addRow(QStringLiteral("Aguardar"), edAguardar);
  rf->addRow(QStringLiteral("Tentativas"), edTentativas);
  rf->addRow(QStringLiteral("Intervalo"), edIntervalo);
  rl->addLayout(rf);

  // The two groups sit side by side with equal stretch, so each gets half the width.
  auto* l = new QHBoxLayout;
  l->addWidget(ws, 1);
  l->addWidget(ret, 1);
  return Pagina(l);
}

}  // namespace quarvo
