// The certificate picker, the token PIN request, the certificate's health
// line, the start-up warning and the "Configurações" button.
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <thread>

#include "ConfigTestUtil.h"
#include "config/SaudeCertificado.h"
#include "gui/config/DialogosCertificado.h"
#include "gui/config/TfrmConfig.h"
#include "gui/config/TfrmSelecionarCertificado.h"
#include "gui/main/TfrmNotas.h"
#include "security/CofreSegredos.h"
#include "security/DFeSSL.h"
#include "security/RepositorioCertificados.h"
#include "services/Configuracoes.h"
#include "services/ZeltGNRE.h"

using namespace quarvo;
using namespace quarvo::test;

namespace {

// Builds certificate data for the picker. The expiry date is 2030-01-01 plus diasVenc days, so 31
// gives the "01/02/2030" checked in the second row.
zelt::TDadosCertificado Dados(const std::string& subject, const std::string& issuer, const std::string& serie,
                              zelt::TSSLTipoCertificado tipo, int diasVenc) {
  zelt::TDadosCertificado d;
  d.SetSubjectName(subject);
  d.SetIssuerName(issuer);
  d.NumeroSerie = serie;
  d.Tipo = tipo;
  d.DataVenc = zelt::TDateTime(zelt::TDateTime::EncodeDate(2030, 1, 1).Value + diasVenc);
  return d;
}

// Counts the occurrences of a fragment; used to prove that the expiry warning was logged only
// once.
int Ocorrencias(const QString& texto, const QString& trecho) { return texto.count(trecho); }

}  // namespace

class CertificadoTest : public QObject {
  Q_OBJECT
 private:
  // Created once for the whole class. It is the root of the certificate store and holds the
  // secrets vault, and the PFX test scans it afterwards.
  QTemporaryDir FStore;  // the user's store of these tests

 private slots:
  void initTestCase() {
    // Points the certificate repository and the secrets vault (a file under FStore/config) at the
    // temporary folder, so no test touches the real user store.
    zelt::TRepositorioCertificados::DefinirPastaRaiz(FStore.path().toStdString());
    zelt::DefinirCofreSegredos(
        std::make_shared<zelt::TCofreArquivo>((FStore.path() + "/config").toStdString()));
  }
  void cleanupTestCase() {
    // Restores the default store root and removes the vault once all test functions have run.
    zelt::TRepositorioCertificados::DefinirPastaRaiz(std::nullopt);
    zelt::DefinirCofreSegredos(nullptr);
  }

  void seletorListaOsCertificados() {
    RecordingDialogService dialogos;
    const zelt::TListaCertificados lista = {
        Dados("C=BR, O=ICP-Brasil, CN=ALFA LTDA:11222333000181", "C=BR, CN=AC SOLUTI Multipla v5", "0A01",
              zelt::TSSLTipoCertificado::tpcA1, 0),
        Dados("C=BR, O=ICP-Brasil, CN=BETA SA:11444777000161", "C=BR, CN=AC VALID RFB v5", "0B02",
              zelt::TSSLTipoCertificado::tpcA3, 31),
    };
    // Built with an empty second argument; the import button is later checked to be disabled.
    TfrmSelecionarCertificado dlg(lista, {}, dialogos);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Selecione um Certificado"));
    QCOMPARE(Controle<QLabel>(&dlg, "lblTexto")->text(),
             QStringLiteral("Selecione o Certificado que deseja utilizar:"));
    QTreeWidget* l = dlg.Lista();
    QCOMPARE(l->topLevelItemCount(), 2);
    // The second row's columns are the holder name and the CNPJ taken from the CN on either side
    // of the colon, the issuer shown as "AC VALID", the expiry date, the type and the serial.
    const QStringList esperado = {"BETA SA", "11444777000161", "AC VALID", "01/02/2030", "A3", "0B02"};
    for (int c = 0; c < esperado.size(); ++c) QCOMPARE(l->topLevelItem(1)->text(c), esperado[c]);
    QCOMPARE(l->topLevelItem(0)->text(4), QStringLiteral("A1"));
    QCOMPARE(dlg.NumeroSerie(), QStringLiteral("0A01"));  // the first row starts chosen
    // SelecionarSerie returns true when the serial is in the list and moves the selection to it.
    QVERIFY(dlg.SelecionarSerie("0B02"));
    QCOMPARE(dlg.NumeroSerie(), QStringLiteral("0B02"));
    QVERIFY(!Controle<QPushButton>(&dlg, "btImportar")->isEnabled());  // no store to import into
  }

  // Through the engine's facade: the picker opens on its store, a PFX is
  // imported into it, and the chosen serial comes back loaded.
  void seletorDoMotorImportaEEscolhe() {
    QTemporaryDir pasta;
    // A PFX valid for 200 more days, written to a folder outside the store, so that it reaches the
    // store only through the import.
    const auto cert = CriarPfx(pasta.path(), 200);
    RecordingDialogService dialogos;
    zelt::TDFeSSL ssl;
    ssl.SetSSLCryptLib(zelt::TSSLCryptLib::cryWinCrypt);
    ssl.SetUsarModulosP11Kit(false);
    // Routes the engine's certificate dialogs through the recording service, with no parent
    // window.
    LigarDialogosCertificado(ssl, dialogos, nullptr);

    // Must be registered before SelecionarCertificado, because that call blocks inside the modal
    // dialog; the callback runs from the event loop once the picker is shown.
    AoAbrirModal([&](QWidget* modal) {
      auto* dlg = qobject_cast<TfrmSelecionarCertificado*>(modal);
      QVERIFY(dlg);
      // The store is empty at this point.
      QCOMPARE(dlg->Lista()->topLevelItemCount(), 0);
      // Replaces the file chooser with the test PFX path, so no file dialog opens.
      dlg->EscolherArquivo = [&] { return cert.Caminho; };
      // The first import gets a wrong password and only records an error. The second gets the
      // right one, adds the row and selects it.
      dialogos.SetNextAnswer(QStringLiteral("errada"));
      dlg->btImportarClick();
      QCOMPARE(dialogos.Textos("erro"),
               QStringList{"PFXDataToCertContextWinApi: Senha informada está errada"});
      dialogos.SetNextAnswer(cert.Senha);
      dlg->btImportarClick();
      QCOMPARE(dlg->Lista()->topLevelItemCount(), 1);
      QCOMPARE(dlg->NumeroSerie(), cert.Serie);
      dlg->accept();
    });
    QCOMPARE(QString::fromStdString(ssl.SelecionarCertificado()), cert.Serie);
    QCOMPARE(QString::fromStdString(ssl.CertCNPJ()), QStringLiteral("11222333000181"));
    // One password prompt was recorded for each import attempt.
    QCOMPARE(dialogos.Textos("senha").size(), 2);

    // Rejecting the picker makes SelecionarCertificado return an empty serial.
    AoAbrirModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QCOMPARE(QString::fromStdString(ssl.SelecionarCertificado()), QString());  // cancelled

    // Neither the password nor a plain key is in any file of the store or the vault.
    QDirIterator it(FStore.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Counts the files scanned, so the check cannot pass just because the folder is empty.
    int arquivos = 0;
    while (it.hasNext()) {
      QFile f(it.next());
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      QVERIFY2(!bytes.contains(cert.Senha.toUtf8()), qPrintable(f.fileName()));
      QVERIFY2(!bytes.contains("PRIVATE KEY"), qPrintable(f.fileName()));
      ++arquivos;
    }
    QVERIFY(arquivos >= 3);  // the certificate, the vault and its key
  }

  void pinDoTokenPeloServicoDeDialogos() {
    RecordingDialogService dialogos;
    zelt::TDFeSSL ssl;
    QWidget janela;
    // This time a parent window is given, which is needed for the request made from another thread
    // below.
    LigarDialogosCertificado(ssl, dialogos, &janela);
    // Label, certificate subject, attempts left (2) and a true flag. With these the prompt holds
    // the subject line, "PIN incorreto." and "Tentativas restantes: 2.", while the later request
    // (empty subject, -1, false) gets only the first line.
    zelt::TPedidoPIN pedido{"SafeNet eToken", "CN=ALFA LTDA:11222333000181", 2, true};
    dialogos.SetNextAnswer(QStringLiteral("4321"));
    QCOMPARE(ssl.OnPedirPIN(pedido), std::optional<std::string>("4321"));
    QCOMPARE(dialogos.mensagens.back().texto,
             QStringLiteral("Informe o PIN do token \"SafeNet eToken\" para usar o certificado:\n"
                            "CN=ALFA LTDA:11222333000181\n\nPIN incorreto.\nTentativas restantes: 2."));
    QCOMPARE(dialogos.mensagens.back().titulo, QStringLiteral("PIN do Token"));

    // asked from the engine's worker thread: answered on the window's thread
    dialogos.SetNextAnswer(std::nullopt);
    // The outer optional tells whether the thread has finished; the inner one is the PIN answer.
    std::optional<std::optional<std::string>> resposta;
    std::thread t([&] { resposta = ssl.OnPedirPIN({"Token", "", -1, false}); });
    // QTRY_VERIFY runs this thread's event loop while it waits, which is where the prompt is
    // answered. Joining first would block that loop while the worker waits for the answer.
    QTRY_VERIFY(resposta.has_value());
    t.join();
    QCOMPARE(*resposta, std::optional<std::string>());
    QCOMPARE(dialogos.mensagens.back().texto, QStringLiteral("Informe o PIN do token \"Token\":"));
  }

  // Each row gives the days to expiry, whether the authority file is written, the issuer CNPJ to
  // register (empty means none) and the fragments the health line must contain.
  void linhaDeSaude_data() {
    QTest::addColumn<int>("dias");
    QTest::addColumn<bool>("comAC");
    QTest::addColumn<QString>("cnpjEmitente");
    QTest::addColumn<QStringList>("trechos");
    QTest::newRow("vence em 10 dias")
        << 10 << true << "11222333000181"
        << QStringList{"Titular: EMPRESA TESTE LTDA", "CNPJ: 11222333000181", "vence em 10 dias",
                       "Cadeia confiável", "CNPJ confere com emitente cadastrado"};
    // 11222333000262 shares its first eight digits with the certificate's 11222333000181 but not
    // its branch digits, and the line still reports a match.
    QTest::newRow("outra filial") << 200 << true << "11222333000262"
                                  << QStringList{"vence em 200 dias", "CNPJ confere com emitente cadastrado"};
    // Without the authority file, the chain is reported as untrusted.
    QTest::newRow("sem autoridade") << 200 << false << "99888777000166"
                                    << QStringList{"Cadeia não confiável (",
                                                   "CNPJ não confere com nenhum emitente cadastrado"};
    // With -3 days the certificate has expired, and with no issuer registered the line says so.
    QTest::newRow("vencido") << -3 << true << "" << QStringList{"vencido há", "Sem emitente cadastrado"};
  }
  void linhaDeSaude() {
    QFETCH(int, dias);
    QFETCH(bool, comAC);
    QFETCH(QString, cnpjEmitente);
    QFETCH(QStringList, trechos);
    TBase base;
    // An issuer is registered only when a CNPJ is given, which is how the "vencido" row gets "Sem
    // emitente cadastrado".
    if (!cnpjEmitente.isEmpty()) base.Emitente(1, "EMITENTE", cnpjEmitente);
    const auto cert =
        CriarPfx(base.inst.Dir(), dias, comAC ? base.inst.Dir() + "/certificados/AC" : QString());
    // The path and password are saved before the window is built, so the health line is computed
    // from them on construction.
    base.dm->Parametros().Gravar("Certificado", "Caminho", cert.Caminho);
    base.dm->Parametros().Gravar("Certificado", "Senha", cert.Senha);
    TfrmConfig w(*base.dm, base.dialogos);
    const QString linha = Controle<QLabel>(&w, "lblSaudeCertificado")->text();
    for (const QString& t : trechos) QVERIFY2(linha.contains(t), qPrintable(linha));
    // Problems appear only in the label; no dialog is raised.
    QVERIFY(base.dialogos.mensagens.empty());
  }

  void linhaDeSaudeSegueOsCampos() {
    TBase base;
    TfrmConfig w(*base.dm, base.dialogos);
    auto* saude = Controle<QLabel>(&w, "lblSaudeCertificado");
    QCOMPARE(saude->text(), QStringLiteral("Nenhum certificado configurado."));
    const auto cert = CriarPfx(base.inst.Dir(), 45);
    Controle<QLineEdit>(&w, "edSenha")->setText("errada");
    auto* caminho = Controle<QLineEdit>(&w, "edCaminho");
    caminho->setText(cert.Caminho);
    // setText clears the modified flag, so the flag is set again and editingFinished is emitted to
    // mimic the user typing the path.
    caminho->setModified(true);
    emit caminho->editingFinished();
    QCOMPARE(saude->text(),
             QStringLiteral(
                 "Certificado não pôde ser lido: PFXDataToCertContextWinApi: Senha informada está errada"));
    Controle<QLineEdit>(&w, "edSenha")->setText(cert.Senha);
    // Changing the password field alone does not recompute the line here, so the update is called
    // directly.
    w.AtualizarSaudeCertificado();
    QVERIFY2(saude->text().contains("vence em 45 dias"), qPrintable(saude->text()));
  }

  // A serial of the user's store, as the picker leaves it.
  void linhaDeSaudePelaSerie() {
    TBase base;
    const auto cert = CriarPfx(base.inst.Dir(), 20);
    zelt::TDFeSSL ssl;
    ssl.SetSSLCryptLib(zelt::TSSLCryptLib::cryWinCrypt);
    QFile pfx(cert.Caminho);
    QVERIFY(pfx.open(QIODevice::ReadOnly));
    // Imports the PFX into the user store (under FStore) so that it can be found by serial.
    ssl.ImportarCertificadoPFX(pfx.readAll().toStdString(), cert.Senha.toStdString());
    // Saved in lower case; the line is still found ("vence em 20 dias"), so the serial lookup
    // ignores case.
    base.dm->Parametros().Gravar("Certificado", "NumSerie", cert.Serie.toLower());
    TfrmConfig w(*base.dm, base.dialogos);
    const QString linha = Controle<QLabel>(&w, "lblSaudeCertificado")->text();
    QVERIFY2(linha.contains("vence em 20 dias"), qPrintable(linha));
    // A serial not in the store gives the "não encontrado" message in the health line.
    Controle<QLineEdit>(&w, "edNumSerie")->setText("FFFF");
    w.AtualizarSaudeCertificado();
    QCOMPARE(Controle<QLabel>(&w, "lblSaudeCertificado")->text(),
             QStringLiteral("Certificado não pôde ser lido: Certificado Série: \"FFFF\", não encontrado!"));
  }

  void inicioAvisaUmaVezDoVencimento() {
    TBase base;
    const auto cert = CriarPfx(base.inst.Dir(), 10, base.inst.Dir() + "/certificados/AC");
    base.dm->Parametros().Gravar("Certificado", "Caminho", cert.Caminho);
    base.dm->Parametros().Gravar("Certificado", "Senha", cert.Senha);
    // Building the main window logs the expiry warning for 10 days left; 31 days gives none, as
    // the next test shows.
    TfrmNotas w(*base.dm, base.dialogos);
    const QString aviso =
        QStringLiteral("ATENÇÃO: o certificado digital de EMPRESA TESTE LTDA vence em 10 dias (") +
        QDate::currentDate().addDays(10).toString("dd/MM/yyyy") + ").";
    QCOMPARE(w.LogBox()->toPlainText(), aviso);
    // The same warning goes to the log file, after the timestamp and " - ".
    QVERIFY(base.inst.LinhasLog().last().endsWith(" - " + aviso));

    // the settings are applied before the window opens; the warning is not repeated
    AoAbrirModal([](QWidget* modal) {
      QVERIFY(qobject_cast<TfrmConfig*>(modal));
      qobject_cast<QDialog*>(modal)->reject();
    });
    w.BtConfig()->click();
    QCOMPARE(QString::fromStdString(w.GNRE().Configuracoes().Certificados().ArquivoPFX()), cert.Caminho);
    QCOMPARE(Ocorrencias(w.LogBox()->toPlainText(), "ATENÇÃO"), 1);
    QVERIFY(base.dialogos.mensagens.empty());
  }

  void inicioSemAvisoQuandoLonge() {
    TBase base;
    const auto cert = CriarPfx(base.inst.Dir(), 31);
    base.dm->Parametros().Gravar("Certificado", "Caminho", cert.Caminho);
    base.dm->Parametros().Gravar("Certificado", "Senha", cert.Senha);
    TfrmNotas w(*base.dm, base.dialogos);
    QCOMPARE(w.LogBox()->toPlainText(), QString());
  }

  void configuracoesComValorInvalidoNaoAbre() {
    TBase base;
    // A non-numeric value for WebService/Aguardar makes the settings fail to load.
    base.dm->Parametros().Gravar("WebService", "Aguardar", "abc");
    TfrmNotas w(*base.dm, base.dialogos);
    w.BtConfig()->click();  // no window: exec would wait here
    // Instead of the window, exactly one error is shown, and it names the bad value.
    QCOMPARE(base.dialogos.Textos("erro").size(), 1);
    QVERIFY(base.dialogos.Textos("erro")[0].contains("abc"));
  }
};

// Runs every test slot of the class; called from outside this file with the program arguments.
int ExecutarCertificadoTest(int argc, char** argv) {
  CertificadoTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "CertificadoTest.moc"
