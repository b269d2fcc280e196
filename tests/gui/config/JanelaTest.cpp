// The configuration window: seed values, every control against its
// parameter, "OK" and "Desistir", and the password of the "Avançado" tab.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "ConfigTestUtil.h"
#include "config/InscricoesUf.h"
#include "gui/config/TfrmConfig.h"
#include "gui/config/TfrmSelecionarCertificado.h"
#include "text/Rotinas.h"

using namespace quarvo;
using namespace quarvo::test;

namespace {

// The item texts of a list of the window, in order.
QStringList Itens(TfrmConfig& w, const char* nome) {
  // Reads every item from index 0 to count() - 1, so the list keeps the display order the tests
  // compare against; an empty list gives an empty QStringList.
  QStringList l;
  auto* cb = Controle<QComboBox>(&w, nome);
  for (int i = 0; i < cb->count(); ++i) l << cb->itemText(i);
  return l;
}

}  // namespace

// Each private slot is one Qt test. QTest runs initTestCase once and init before every test, in
// declaration order, so later tests see what earlier ones stored in the shared database.
class JanelaTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<TBase> FBase;  // shared by the tests that do not need a new database
  TdmPrinc& Dm() { return *FBase->dm; }

 private slots:
  // Only one TBase is made for the whole run. A value saved by one test stays for the tests after
  // it unless that test writes the old value back.
  void initTestCase() { FBase = std::make_unique<TBase>(); }
  // Clearing the recorded messages before each test lets a test assert that a step raised no
  // dialog, or exactly one.
  void init() { FBase->dialogos.mensagens.clear(); }

  // Builds its own TBase instead of using FBase, so the window reads a fresh database and shows
  // the seed values rather than values left behind by other tests.
  void novoBancoMostraSementes() {
    TBase base;
    TfrmConfig w(*base.dm, base.dialogos);
    // Both the accessor and the tab widget found by object name must open on the first tab.
    QCOMPARE(w.pgPrinc()->currentIndex(), 0);
    QCOMPARE(Controle<QTabWidget>(&w, "pgPrincipal")->currentIndex(), 0);
    QVERIFY(Controle<QRadioButton>(&w, "rbHomologacao")->isChecked());
    QVERIFY(!Controle<QRadioButton>(&w, "rbProducao")->isChecked());
    // Each pair is a list's object name and the item text that list must show on a new database.
    const std::pair<const char*, const char*> listas[] = {
        {"cbUF", "MG"},
        {"cbSSLLib", "libWinCrypt"},
        {"cbCryptLib", "cryWinCrypt"},
        {"cbHttpLib", "httpWinHttp"},
        {"cbXmlSignLib", "xsLibXml2"},
        {"cbSSLType", "LT_TLSv1_2"},
        {"cbFormaEmissao", "teNormal"},
        {"cbVersaoDF", "ve200"},
    };
    for (const auto& [nome, texto] : listas) {
      QCOMPARE(Controle<QComboBox>(&w, nome)->currentText(), QString::fromLatin1(texto));
    }
    QCOMPARE(Controle<QSpinBox>(&w, "seTimeOut")->value(), 5000);
    QCOMPARE(Controle<QLineEdit>(&w, "edSenha")->echoMode(), QLineEdit::Password);
    QCOMPARE(Controle<QLineEdit>(&w, "edProxySenha")->echoMode(), QLineEdit::Password);
    // Opening the window on a fresh database must not raise any dialog.
    QVERIFY(base.dialogos.mensagens.empty());
  }

  void listasTemTodosOsNomesEmOrdem() {
    TfrmConfig w(Dm(), FBase->dialogos);
    auto itens = [&](const char* nome) { return Itens(w, nome); };
    // Order matters here: controleIdaEVolta sets cbUF to index 24 and expects SP to be stored, and
    // SP is entry 24 when AC is counted as 0. The seed MG is entry 12.
    QCOMPARE(itens("cbUF"),
             QString("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO")
                 .split(' '));
    QCOMPARE(
        itens("cbSSLType"),
        QString("LT_all LT_SSLv2 LT_SSLv3 LT_TLSv1 LT_TLSv1_1 LT_TLSv1_2 LT_TLSv1_3 LT_SSHv2").split(' '));
    QCOMPARE(itens("cbHttpLib"), QString("httpNone httpWinINet httpWinHttp httpOpenSSL httpIndy").split(' '));
    // Only the number of emission forms is checked; controleIdaEVolta uses index 8, the last of
    // the 9.
    QCOMPARE(itens("cbFormaEmissao").size(), 9);
    auto* timeout = Controle<QSpinBox>(&w, "seTimeOut");
    // The seed value of 5000 and the test value of 12340 both fall inside this range, so neither
    // is clamped.
    QCOMPARE(timeout->minimum(), 1000);
    QCOMPARE(timeout->maximum(), 999999);
    QCOMPARE(timeout->singleStep(), 10);
  }

  // Each control set to a new value, stored by "OK" and shown again by a new window.
  void controleIdaEVolta_data() {
    // A row holds the control's object name, the PARAM group and key, the value put into the
    // control, and the exact text PARAM must hold after OK.
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QVariant>("valor");  // text, index or check state put in the control
    QTest::addColumn<QString>("gravado");
    // The control name is also the row tag, so each control can appear in only one row; gravado is
    // decoded as UTF-8 so that accented text, as in the proxy user row, compares correctly.
    auto linha = [](const char* controle, const char* grupo, const char* chave, QVariant valor,
                    const char* gravado) {
      QTest::newRow(controle) << QString(controle) << QString(grupo) << QString(chave) << valor
                              << QString::fromUtf8(gravado);
    };
    linha("edCaminho", "Certificado", "Caminho", "/tmp/empresa.pfx", "/tmp/empresa.pfx");
    // Passwords: PARAM keeps the reference, the window shows the secret again.
    linha("edSenha", "Certificado", "Senha", "s3gr3d0", "segredo:certificado-senha");
    linha("edNumSerie", "Certificado", "NumSerie", "0A1B2C", "0A1B2C");
    // For lists, valor is an item index and gravado is that index written as decimal text. cbUF is
    // the one list row stored by name instead.
    linha("cbSSLLib", "Certificado", "SSLLib", 1, "1");
    linha("cbCryptLib", "Certificado", "CryptLib", 1, "1");
    linha("cbHttpLib", "Certificado", "HttpLib", 3, "3");
    linha("cbXmlSignLib", "Certificado", "XmlSignLib", 0, "0");
    linha("ckAtualizarXML", "Geral", "AtualizarXML", false, "0");
    linha("ckExibirErroSchema", "Geral", "ExibirErroSchema", false, "0");
    linha("ckRetirarAcentos", "Geral", "RetirarAcentos", false, "0");
    linha("ckSalvar", "Geral", "Salvar", false, "0");
    linha("cbVersaoDF", "Geral", "VersaoDF", 0, "0");
    linha("cbFormaEmissao", "Geral", "FormaEmissao", 8, "8");
    linha("edFormatoAlerta", "Geral", "FormatoAlerta", "%MSG%", "%MSG%");
    linha("edCodReceita", "Geral", "CodReceitaEnvLote", "100099", "100099");
    // Index 24 of the UF list is SP. UF is stored as the name, not the index.
    linha("cbUF", "WebService", "UF", 24, "SP");
    // Checking Produção stores Ambiente "0". The ufGravada test shows that Homologação stores "1".
    linha("rbProducao", "WebService", "Ambiente", true, "0");
    linha("ckVisualizar", "WebService", "Visualizar", true, "1");
    linha("ckSalvarSOAP", "WebService", "SalvarSOAP", true, "1");
    linha("ckAjustarAut", "WebService", "AjustarAut", true, "1");
    linha("edAguardar", "WebService", "Aguardar", "abc", "abc");  // stored as typed
    linha("edTentativas", "WebService", "Tentativas", "9", "9");
    linha("edIntervalo", "WebService", "Intervalo", "2500", "2500");
    // 12340 lies inside the spin box range of 1000 to 999999, so setValue keeps it exactly.
    linha("seTimeOut", "WebService", "TimeOut", 12340, "12340");
    linha("cbSSLType", "WebService", "SSLType", 0, "0");
    linha("edProxyHost", "Proxy", "Host", "proxy.local", "proxy.local");
    linha("edProxyPorta", "Proxy", "Porta", "3128", "3128");
    linha("edProxyUser", "Proxy", "User", "joão", "joão");
    linha("edProxySenha", "Proxy", "Pass", "x y", "segredo:proxy-senha");
    linha("ckSalvarArqs", "Arquivos", "Salvar", false, "0");
    linha("ckPastaMensal", "Arquivos", "PastaMensal", false, "0");
    linha("ckAdicionaLiteral", "Arquivos", "AddLiteral", false, "0");
    linha("ckEmissaoPathGNRE", "Arquivos", "EmissaoPathGNRE", true, "1");
    linha("ckSalvaPathEvento", "Arquivos", "SalvarPathEvento", false, "0");
    linha("ckSepararPorCNPJ", "Arquivos", "SepararPorCNPJ", true, "1");
    linha("ckSepararPorModelo", "Arquivos", "SepararPorModelo", true, "1");
    linha("ckValidarLote", "Geral", "ValidarLote", false, "0");
    linha("edUrlDareProducao", "Servicos", "UrlDareProducao", "https://127.0.0.1:9/dare",
          "https://127.0.0.1:9/dare");
    linha("edUrlDareHomologacao", "Servicos", "UrlDareHomologacao", "https://127.0.0.1:8/dare",
          "https://127.0.0.1:8/dare");
    // The DARE-SP keys are secrets too: PARAM keeps the reference.
    linha("edChaveDareProducao", "Servicos", "ApiKeyDareProducao", "chave-p", "segredo:dare-chave-producao");
    linha("edChaveDareHomologacao", "Servicos", "ApiKeyDareHomologacao", "chave-h",
          "segredo:dare-chave-homologacao");
  }
  void controleIdaEVolta() {
    QFETCH(QString, controle);
    QFETCH(QString, grupo);
    QFETCH(QString, chave);
    QFETCH(QVariant, valor);
    QFETCH(QString, gravado);
    // Held as a QByteArray so the const char* passed to Controle stays valid for as long as both
    // lambdas can run.
    const QByteArray nome = controle.toLatin1();
    // Chooses the setter by widget type. QAbstractButton is tried last and covers both check boxes
    // and radio buttons; any other type is left unchanged.
    auto aplicar = [&](TfrmConfig& w) {
      QWidget* c = Controle(&w, nome.constData());
      if (auto* ed = qobject_cast<QLineEdit*>(c))
        ed->setText(valor.toString());
      else if (auto* cb = qobject_cast<QComboBox*>(c))
        cb->setCurrentIndex(valor.toInt());
      else if (auto* sb = qobject_cast<QSpinBox*>(c))
        sb->setValue(valor.toInt());
      else if (auto* bt = qobject_cast<QAbstractButton*>(c))
        bt->setChecked(valor.toBool());
    };
    // Returns the same kind of value aplicar takes (text, index, spin value or check state), so
    // the result compares directly with valor. A control that is not an edit, list or spin box is
    // read as a button.
    auto mostrado = [&](TfrmConfig& w) -> QVariant {
      QWidget* c = Controle(&w, nome.constData());
      if (auto* ed = qobject_cast<QLineEdit*>(c)) return ed->text();
      if (auto* cb = qobject_cast<QComboBox*>(c)) return cb->currentIndex();
      if (auto* sb = qobject_cast<QSpinBox*>(c)) return sb->value();
      return qobject_cast<QAbstractButton*>(c)->isChecked();
    };
    {
      // The first window lives in its own scope, so it is destroyed before PARAM is read and
      // before a second window opens.
      TfrmConfig w(Dm(), FBase->dialogos);
      QVERIFY(mostrado(w) != valor);  // the case changes something
      aplicar(w);
      Controle<QPushButton>(&w, "btOK")->click();
      // A failed save keeps the dialog open, as erroDoBancoAoGravarMantemJanela shows, so Accepted
      // also means the write succeeded.
      QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // The fallback "<ausente>" makes a key that was never written fail this compare, instead of
    // matching by accident.
    QCOMPARE(Dm().Parametros().Ler(grupo, chave, QStringLiteral("<ausente>")), gravado);
    // A brand-new window reads PARAM again, so the value it shows comes from storage and not from
    // the closed window.
    TfrmConfig w(Dm(), FBase->dialogos);
    QCOMPARE(mostrado(w), valor);
    // Neither saving nor reopening may raise a dialog.
    QVERIFY(FBase->dialogos.mensagens.empty());
  }

  // Leaves UF RS, Ambiente 1 and SSLLib 4 in the shared database for the tests that follow.
  void ufGravadaEmMinusculasEAmbienteForaDaLista() {
    // These writes go straight to PARAM, outside what the window offers: a lower-case UF, an
    // Ambiente that matches neither radio button, and an SSLLib that no list item stands for.
    Dm().Parametros().Gravar("WebService", "UF", "rs");
    Dm().Parametros().Gravar("WebService", "Ambiente", "7");
    Dm().Parametros().Gravar("Certificado", "SSLLib", "99");
    {
      TfrmConfig w(Dm(), FBase->dialogos);
      // The UF is matched without regard to case, so "rs" selects RS.
      QCOMPARE(Controle<QComboBox>(&w, "cbUF")->currentText(), QStringLiteral("RS"));
      // An Ambiente of 7 leaves both radio buttons unchecked.
      QVERIFY(!Controle<QRadioButton>(&w, "rbProducao")->isChecked());
      QVERIFY(!Controle<QRadioButton>(&w, "rbHomologacao")->isChecked());
      // An unknown stored library leaves the list with no selection, index -1.
      QCOMPARE(Controle<QComboBox>(&w, "cbSSLLib")->currentIndex(), -1);
      // Both controls are set before OK, so the values read below come from the window.
      Controle<QRadioButton>(&w, "rbHomologacao")->setChecked(true);
      Controle<QComboBox>(&w, "cbSSLLib")->setCurrentText(QStringLiteral("libWinCrypt"));
      Controle<QPushButton>(&w, "btOK")->click();
    }
    QCOMPARE(Dm().Parametros().Ler("WebService", "UF", ""), QStringLiteral("RS"));
    QCOMPARE(Dm().Parametros().Ler("WebService", "Ambiente", ""), QStringLiteral("1"));
    // libWinCrypt is entry 2 of the offered list (libNone, libOpenSSL, libWinCrypt, libCustom) but
    // is stored as 4. PARAM keeps the library's own number, not its position in the list.
    QCOMPARE(Dm().Parametros().Ler("Certificado", "SSLLib", ""), QStringLiteral("4"));
  }

  // Only the libraries that work are offered; a stored removed choice shows
  // as the working default and is stored as that on "OK".
  void bibliotecasSoAsQueFuncionam() {
    // The old value is saved so the shared parameter can be put back at the end.
    const QString antes = Dm().Parametros().Ler("Certificado", "CryptLib", "");
    Dm().Parametros().Gravar("Certificado", "CryptLib", "2");  // cryCapicom
    {
      TfrmConfig w(Dm(), FBase->dialogos);
      auto itens = [&](const char* nome) { return Itens(w, nome); };
      QCOMPARE(itens("cbSSLLib"), QString("libNone libOpenSSL libWinCrypt libCustom").split(' '));
      QCOMPARE(itens("cbCryptLib"), QString("cryNone cryOpenSSL cryWinCrypt").split(' '));
      QCOMPARE(itens("cbXmlSignLib"), QString("xsNone xsMsXml xsLibXml2").split(' '));
      // The stored 2 matches no offered item, so the list shows cryWinCrypt. OK then stores that
      // library's number, 3, even though it sits at list position 2.
      QCOMPARE(Controle<QComboBox>(&w, "cbCryptLib")->currentText(), QStringLiteral("cryWinCrypt"));
      Controle<QPushButton>(&w, "btOK")->click();
    }
    QCOMPARE(Dm().Parametros().Ler("Certificado", "CryptLib", ""), QStringLiteral("3"));
    Dm().Parametros().Gravar("Certificado", "CryptLib", antes);
  }

  void desistirNaoGravaMasInscricaoFica() {
    // Issuer 501 is created so cbEmitente has an entry to pick for the inscription.
    FBase->Emitente(501, "EMITENTE DESISTIR", "11222333000181");
    const QString caminhoAntes = Dm().Parametros().Ler("Certificado", "Caminho", "");
    {
      TfrmConfig w(Dm(), FBase->dialogos);
      Controle<QLineEdit>(&w, "edCaminho")->setText("/outro/caminho.pfx");
      Controle<QComboBox>(&w, "cbUF")->setCurrentText("AC");
      Controle<QComboBox>(&w, "cbEmitente")->setCurrentText("EMITENTE DESISTIR");
      Controle<QComboBox>(&w, "cbUfInsc")->setCurrentText("BA");
      Controle<QLineEdit>(&w, "edInscEstadual")->setText("777");
      // btInserir writes the inscription at once, before the dialog is accepted or rejected, so
      // Desistir does not undo it.
      Controle<QPushButton>(&w, "btInserir")->click();
      Controle<QPushButton>(&w, "btDesistir")->click();
      QCOMPARE(w.result(), int(QDialog::Rejected));
    }
    // Desistir must leave every PARAM value as it was: the path and the UF changed in the window
    // are both discarded.
    QCOMPARE(Dm().Parametros().Ler("Certificado", "Caminho", ""), caminhoAntes);
    QVERIFY(Dm().Parametros().Ler("WebService", "UF", "") != QStringLiteral("AC"));
    Dm().Emitentes().AbrirEmitenteUf();  // read back from the database
    QCOMPARE(Dm().Emitentes().getInscEstadualEmitenteUf(501, "BA"), QStringLiteral("777"));
  }

  void erroDoBancoAoGravarMantemJanela() {
    TfrmConfig w(Dm(), FBase->dialogos);
    w.show();
    // A 300-character alert format makes the save fail in the database. The window then stays
    // visible and shows exactly one error with text.
    Controle<QLineEdit>(&w, "edFormatoAlerta")->setText(QString(300, 'x'));
    Controle<QPushButton>(&w, "btOK")->click();
    QVERIFY(w.isVisible());
    QCOMPARE(FBase->dialogos.Textos("erro").size(), 1);
    QVERIFY(!FBase->dialogos.Textos("erro")[0].isEmpty());
  }

  // Each move to tab 1 of pgPrinc asks for a password through the dialog service. The tab only
  // changes when the queued answer equals getSenhaDia(); otherwise the index goes back to 0.
  void senhaDoDiaGuardaAvancado() {
    TfrmConfig w(Dm(), FBase->dialogos);
    QTabWidget* pg = w.pgPrinc();
    auto& d = FBase->dialogos;

    // No answer queued means the prompt was cancelled: one "senha" prompt and no error.
    d.SetNextAnswer(std::nullopt);  // cancel: silent
    pg->setCurrentIndex(1);
    QCOMPARE(pg->currentIndex(), 0);
    QCOMPARE(d.Textos("senha").size(), 1);
    QVERIFY(d.Textos("erro").isEmpty());

    d.SetNextAnswer(QStringLiteral("errada"));
    pg->setCurrentIndex(1);
    QCOMPARE(pg->currentIndex(), 0);
    // A wrong answer adds this one error and a second prompt.
    QCOMPARE(d.Textos("erro"), QStringList{QStringLiteral("Senha Inválida.")});

    d.SetNextAnswer(getSenhaDia());
    pg->setCurrentIndex(1);
    QCOMPARE(pg->currentIndex(), 1);
    // Three prompts so far: the cancelled one, the wrong one and the right one.
    QCOMPARE(d.Textos("senha").size(), 3);

    pg->setCurrentIndex(0);  // going back asks nothing
    QCOMPARE(pg->currentIndex(), 0);
    QCOMPARE(d.Textos("senha").size(), 3);

    d.SetNextAnswer(std::nullopt);  // leaving again asks again
    pg->setCurrentIndex(1);
    QCOMPARE(pg->currentIndex(), 0);
    // Accepting the password once does not last: leaving and returning prompts again, so the count
    // reaches 4.
    QCOMPARE(d.Textos("senha").size(), 4);
  }

  void botaoDoCertificadoPoeASerie() {
    TfrmConfig w(Dm(), FBase->dialogos);
    auto* serie = Controle<QLineEdit>(&w, "edNumSerie");
    serie->setText("ANTIGA");
    // Answers are used up in order. The empty first answer stands for a cancelled choice and
    // leaves the field as it was.
    QStringList respostas = {"", "5F00A1"};
    // Replacing SelecionarCertificado lets the button run without any real certificate store.
    w.SelecionarCertificado = [&] { return respostas.takeFirst(); };
    Controle<QToolButton>(&w, "sbtnGetCert")->click();  // cancelled
    QCOMPARE(serie->text(), QStringLiteral("ANTIGA"));
    Controle<QToolButton>(&w, "sbtnGetCert")->click();
    QCOMPARE(serie->text(), QStringLiteral("5F00A1"));

    // An exception from the chooser is caught by the window, and its message is shown as the only
    // error.
    w.SelecionarCertificado = []() -> QString { throw std::runtime_error("Store indisponível"); };
    Controle<QToolButton>(&w, "sbtnGetCert")->click();
    QCOMPARE(FBase->dialogos.Textos("erro"), QStringList{"Store indisponível"});
  }

  // With QUARVO_CAPTURAS set to a folder, every tab is saved there as PNG (run under xvfb-run).
  void capturas() {
    const QString pasta = qEnvironmentVariable("QUARVO_CAPTURAS");
    // Skipped unless the variable is set, so a normal run writes no files.
    if (pasta.isEmpty()) QSKIP("QUARVO_CAPTURAS not set");
    QDir().mkpath(pasta);
    FBase->Emitente(601, "COMERCIAL EXEMPLO LTDA", "11222333000181");
    TInscricoesUf(Dm()).InserirInscricao({601, "SP", "123456789", 10, 20});
    // Makes a PFX under the install folder and stores its path and password, so the certificate
    // tab has a file to show in the capture.
    const auto cert = CriarPfx(FBase->inst.Dir(), 10, FBase->inst.Dir() + "/certificados/AC");
    Dm().Parametros().Gravar("Certificado", "Caminho", cert.Caminho);
    Dm().Parametros().Gravar("Certificado", "Senha", cert.Senha);
    Dm().Parametros().Gravar("Certificado", "NumSerie", "");
    TfrmConfig w(Dm(), FBase->dialogos);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* principal = Controle<QTabWidget>(&w, "pgPrincipal");
    auto* avancado = Controle<QTabWidget>(&w, "pgAvancado");
    for (int i = 0; i < principal->count(); ++i) {
      principal->setCurrentIndex(i);
      // The short wait lets the new tab paint before grab() copies the window.
      QTest::qWait(50);
      w.grab().save(pasta + QStringLiteral("/principal-%1.png").arg(i));
    }
    // The Avançado tab is behind the daily password, so the right answer is queued before the
    // switch.
    FBase->dialogos.SetNextAnswer(getSenhaDia());
    w.pgPrinc()->setCurrentIndex(1);
    QCOMPARE(w.pgPrinc()->currentIndex(), 1);
    for (int i = 0; i < avancado->count(); ++i) {
      avancado->setCurrentIndex(i);
      QTest::qWait(50);
      w.grab().save(pasta + QStringLiteral("/avancado-%1.png").arg(i));
    }

    // Two made-up certificates give the chooser window rows to capture: an A3, and an A1 copied
    // from it with a different subject, serial, type and expiry.
    zelt::TDadosCertificado a3;
    a3.SetSubjectName("C=BR, O=ICP-Brasil, CN=COMERCIAL EXEMPLO LTDA:11444777000161");
    a3.SetIssuerName("C=BR, O=ICP-Brasil, CN=AC VALID RFB v5");
    a3.NumeroSerie = "3C9F0A11D2";
    a3.Tipo = zelt::TSSLTipoCertificado::tpcA3;
    a3.DataVenc = zelt::TDateTime::EncodeDate(2027, 8, 31);
    zelt::TDadosCertificado a1 = a3;
    a1.SetSubjectName("C=BR, O=ICP-Brasil, CN=EMPRESA TESTE LTDA:11222333000181");
    a1.NumeroSerie = "7A01";
    a1.Tipo = zelt::TSSLTipoCertificado::tpcA1;
    a1.DataVenc = zelt::TDateTime::EncodeDate(2024, 1, 31);
    TfrmSelecionarCertificado seletor({a1, a3}, {}, FBase->dialogos);
    seletor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&seletor));
    seletor.grab().save(pasta + QStringLiteral("/seletor.png"));
  }
};

// Runs this suite through qExec and returns its count of failed tests, so main can run it together
// with the other suites in one QApplication.
int ExecutarJanelaTest(int argc, char** argv) {
  JanelaTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "JanelaTest.moc"
