#pragma once
// The configuration window: every stored setting, the issuer's registrations
// per destination UF, and the certificate's health. Settings are stored on
// "OK"; registrations are stored as soon as they change, whatever button
// closes the window. The "Avançado" tab asks for the support password of the
// day each time the user leaves "Principal".
#include <QDialog>
#include <functional>

#include "config/ParametrosConfig.h"
#include "config/SaudeCertificado.h"
#include "gui/GeometriaJanelas.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace quarvo {

class IDialogService;
class TdmPrinc;
class TabInscricaoUf;

class TfrmConfig : public QDialog {
  Q_OBJECT
 public:
  TfrmConfig(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent = nullptr);
  ~TfrmConfig() override;

  // Lets the user pick a certificate; the serial chosen, empty on cancel.
  // Set by the main window (its engine's picker); without it the button does nothing.
  std::function<QString()> SelecionarCertificado;
  // How the health line is worked out; the default reads the certificate
  // apart from the engine and compares it with the registered issuers.
  std::function<TSaudeCertificado(const TFonteCertificado&)> AvaliarCertificado;

  void CarregarParametros();
  // Stores every control; false (message shown) when the database refused a value.
  bool GravarParametros();
  // Works the health line out again from the certificate boxes.
  void AtualizarSaudeCertificado();

  QTabWidget* pgPrinc() const { return FPgPrinc; }
  TabInscricaoUf* TabInscricoes() const { return FTabInsc; }

  void done(int resultado) override;

 private:
  void FormCreate();
  void PreencherListas();
  void CriarAbas();
  QWidget* CriarAbaCertificado();
  QWidget* CriarAbaWebService();
  QWidget* CriarAbaAvGeral();
  QWidget* CriarAbaAvCertificado();
  QWidget* CriarAbaAvArquivos();
  QWidget* CriarAbaAvWebService();
  QWidget* CriarAbaAvDareSP();
  TParametrosConfig DosControles() const;
  void ParaControles(const TParametrosConfig& p);
  void pgPrincChanged(int indice);
  void sbtnGetCertClick();
  void btOKClick();
  TSaudeCertificado AvaliarPadrao(const TFonteCertificado& fonte) const;

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  TGeometriaJanela FGeometria{QStringLiteral("JanelaConfiguracoes")};
  QTabWidget* FPgPrinc = nullptr;
  QTabWidget* FPgPrincipal = nullptr;
  QTabWidget* FPgAvancado = nullptr;
  TabInscricaoUf* FTabInsc = nullptr;
  int FAbaAnterior = 0;
  bool FTrocandoAba = false;

  // "Principal"
  QLineEdit *edCaminho, *edSenha, *edNumSerie;
  QToolButton* sbtnGetCert;
  QLabel* lblSaudeCertificado;
  QComboBox* cbUF;
  QButtonGroup* rgAmbiente;
  QLineEdit *edProxyHost, *edProxyPorta, *edProxyUser, *edProxySenha, *edCodReceita;
  // "Avançado"
  QCheckBox *ckAtualizarXML, *ckExibirErroSchema, *ckRetirarAcentos, *ckSalvar;
  QComboBox *cbVersaoDF, *cbFormaEmissao;
  QLineEdit* edFormatoAlerta;
  QComboBox *cbSSLLib, *cbCryptLib, *cbHttpLib, *cbXmlSign;
  QCheckBox *ckSalvarArqs, *ckPastaMensal, *ckAdicionaLiteral, *ckEmissaoPathGNRE, *ckSalvaPathEvento,
      *ckSepararCNPJ, *ckSepararModelo;
  QCheckBox *ckVisualizar, *ckSalvarSOAP, *ckAjustarAut;
  QComboBox* cbSSLType;
  QSpinBox* seTimeOut;
  QLineEdit *edAguardar, *edTentativas, *edIntervalo;
  QPushButton *btOK, *btDesistir;
  QCheckBox* FValidarLote;
  QLineEdit *FUrlDareProducao, *FUrlDareHomologacao, *FChaveDareProducao, *FChaveDareHomologacao;
};

}  // namespace quarvo
