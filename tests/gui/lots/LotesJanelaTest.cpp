// The road of one lot through the program's windows, offscreen, against the
// stand-in GNRE portal: NF-e files imported, the notes opened and marked on
// the guide tab, "Enviar Lote", the lot recorded from its receipt, its result
// processed and listed on "Lotes de Envio".
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "../../import/FixturasNFe.h"
#include "PkiTeste.h"
#include "PortalGNREFalso.h"
#include "RecordingDialogService.h"
#include "ServidorTeste.h"
#include "TempInstall.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "document/GuiasRetorno.h"
#include "gui/Startup.h"
#include "gui/import/TabImportarXml.h"
#include "gui/lots/CheckedComboBox.h"
#include "gui/lots/TabGeracaoGuia.h"
#include "gui/lots/TabLotesEnvio.h"
#include "gui/lots/TabRespostaWS.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"
#include "lots/GuiasRetModel.h"
#include "print/ZeltGNREGuiaFR.h"
#include "security/RepositorioCertificados.h"
#include "services/PastaExecutavel.h"
#include "services/ZeltGNRE.h"

using namespace quarvo;
using quarvo::test::RecordingDialogService;

namespace {

// Records the pages of each preview the guide printer is asked for.
class SaidaGravada : public zelt::relatorio::ISaidaImpressao {
 public:
  // FPaginas is not owned. Each Preview or Imprimir call appends one entry holding that report's
  // page count, so the vector's size counts the output requests.
  explicit SaidaGravada(std::vector<int>* paginas) : FPaginas(paginas) {}
  void Preview(const zelt::relatorio::TRelatorio& r) override {
    // Both kinds of output are recorded the same way. A check on previews.size() therefore counts
    // Preview and Imprimir calls alike.
    FPaginas->push_back(int(r.Paginas().size()));
  }
  void Imprimir(const zelt::relatorio::TRelatorio& r) override {
    FPaginas->push_back(int(r.Paginas().size()));
  }

 private:
  std::vector<int>* FPaginas;
};

}  // namespace
using quarvo::test::TempInstall;
using zelt::testing::TPortalGNREFalso;
namespace fs = std::filesystem;

namespace {

// Used for the client certificate's document and as the default issuer of imported notes.
// IdEmitente is looked up by this value, whichever issuer was imported last.
const QString kCnpj = QStringLiteral("11222333000181");
// Protects the PFX written in init and is stored as the certificate password parameter; the two
// must match for the program to open the certificate.
const QString kSenha = QStringLiteral("senha-do-pfx");

// Member order matters: Pki is declared first, so it exists when Servidor and Cliente are issued
// from it in their initializers.
struct TPki {
  teste::TPkiTeste Pki{"AC Teste GNRE"};
  teste::TCertificadoTeste Servidor = Pki.EmitirServidor();
  teste::TCertificadoTeste Cliente = Pki.EmitirCliente("EMPRESA TESTE LTDA", kCnpj.toStdString());
  // A function-local static, built on the first call and then shared by every test in the run.
  // init still rewrites the CA and PFX files into each new folder.
  static TPki& Get() {
    static TPki p;  // key generation is the slow part: once per run
    return p;
  }
};

// Binary mode keeps PEM and PFX bytes unchanged. An existing file is truncated. This overload
// takes fs::path and std::string; ImportarNotas calls test::Gravar explicitly.
void Gravar(const fs::path& arquivo, const std::string& conteudo) {
  std::ofstream(arquivo, std::ios::binary) << conteudo;
}

}  // namespace

// QtTest calls init before and cleanup after each private slot. Each case therefore starts with a
// new install folder, dialog recorder, portal and window.
class LotesJanelaTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempInstall> inst;
  std::unique_ptr<RecordingDialogService> dialogos;
  std::unique_ptr<TPortalGNREFalso> portal;
  // Holds the data module, the window and the lock. cleanup resets them in that order: window,
  // then dm, then lock.
  TInicio inicio;
  // 0 until ImportarNotas looks up the kCnpj issuer; AbrirEMarcarNotas selects the issuer combo
  // entry whose data equals it.
  int IdEmitente = 0;

  // These accessors dereference without checks, so they are only valid between init and cleanup.
  TdmPrinc& Dm() { return *inicio.dm; }
  TfrmNotas& Janela() { return *inicio.janela; }
  TabLotesEnvio& Lotes() { return *Janela().TabLotes(); }
  TabGeracaoGuia& Geracao() { return *Janela().TabGeracao(); }

  // Uses the program's own active connection, so it sees what the program wrote. It returns column
  // 0 of the first row, or a null QVariant when the query fails or has no rows. isNull() therefore
  // cannot tell a missing row from a NULL value.
  QVariant Valor(const QString& sql) {
    QSqlQuery q(Dm().Banco().ConexaoAtiva());
    q.exec(sql);
    return q.next() ? q.value(0) : QVariant();
  }

  // NF-e files of today to MG written to a folder and imported through the "Importar XML" tab.
  void ImportarNotas(const QStringList& numeros, const QString& docEmitente = kCnpj,
                     const QString& destUf = "MG", const QString& emitUf = "SP") {
    // The folder is removed when this function returns. Both waits below make the search and
    // import finish before that.
    QTemporaryDir pasta;
    for (const QString& numero : numeros) {
      test::NFeFixture f;
      f.nNF = numero;
      f.emitCNPJ = docEmitente;
      // A second issuer gets a different name, so its EMITENTE row does not take the first
      // issuer's name.
      f.emitNome =
          docEmitente == kCnpj ? QStringLiteral("EMPRESA TESTE LTDA") : QStringLiteral("OUTRA EMPRESA LTDA");
      // Example with kCnpj and "123": "3526" + "11222333000181" + "55001" + "000000123" +
      // "1000001234". The key changes with issuer and number, so the two issuers' note "124" get
      // distinct keys.
      f.chave = "3526" + docEmitente + "55001" + numero.rightJustified(9, u'0') + "1000001234";
      // Today's date, so the date filters set to currentDate on the import and guide tabs take in
      // these notes.
      f.dhEmi = QDate::currentDate().toString(Qt::ISODate) + "T10:00:00-03:00";
      f.destCNPJ = "04252011000110";
      f.destUF = destUf;
      f.emitUF = emitUf;
      f.destIE = "0623079040081";
      f.vICMSUFDest = "123.45";
      f.vFCPUFDest = "24.69";
      test::Gravar(pasta.filePath(numero + "-" + docEmitente + ".xml"), f.Xml());
    }
    TabImportarXml& imp = *Janela().TabImportar();
    // The tab is made current first, so the clicks go to widgets that are shown, as a user's
    // would.
    Janela().Paginas()->setCurrentWidget(&imp);
    imp.edDirArq->setText(pasta.path());
    imp.edDataIni->setDate(QDate::currentDate());
    QTest::mouseClick(imp.btPesqArq, Qt::LeftButton);
    // Blocks until the background search ends, so the row count compared next is final.
    imp.Pesquisa().AguardarFim();
    QCOMPARE(imp.Lista().rowCount(), int(numeros.size()));
    // The button toggles the marks, so it is clicked only when nothing came marked; a click on
    // already marked rows would unmark them.
    if (imp.Lista().QtdeSelecionadas() == 0) QTest::mouseClick(imp.cbMarcarDesmarcar, Qt::LeftButton);
    QTest::mouseClick(imp.btImportNF, Qt::LeftButton);
    imp.Importacao().AguardarFim();
    // Counted per issuer, so the second call for another issuer checks only its own notes.
    QCOMPARE(
        Valor(QString("select count(*) from NOTAS where EMITENTE_CNPJ_CPF = '%1'").arg(docEmitente)).toInt(),
        int(numeros.size()));
    // Always read for kCnpj, even after another issuer's import, so the guide tab keeps showing
    // kCnpj's notes.
    IdEmitente = Valor(QString("select ID from EMITENTE where CNPJ_CPF = '%1'").arg(kCnpj)).toInt();
  }

  // The guide tab: the issuer's notes of today for `ufs` opened, every one marked by a click on its row.
  void AbrirEMarcarNotas(const QString& ufs = QStringLiteral("MG")) {
    TabGeracaoGuia& g = Geracao();
    Janela().Paginas()->setCurrentWidget(&g);
    g.cbEmitente->setCurrentIndex(g.cbEmitente->findData(IdEmitente));
    // Every UF in the combo is set on or off, so a UF marked by an earlier call is cleared. ufs is
    // split on commas, for example "MG" or "MG,SP".
    for (const QString& uf : g.cbUfs->Itens()) g.cbUfs->Marcar(uf, ufs.split(',').contains(uf));
    g.edDtEmisIni->setDate(QDate::currentDate());
    g.edDtEmisFim->setDate(QDate::currentDate());
    QTest::mouseClick(g.btAbrirNotas, Qt::LeftButton);
    TNotasModel& notas = *Dm().Notas().Lista();
    QVERIFY(notas.rowCount() > 0);
    const int coluna = notas.Coluna(QStringLiteral("NUMERO_NF"));
    for (int i = 0; i < notas.rowCount(); ++i) {
      const QModelIndex celula = g.dbgNotas->model()->index(i, coluna);
      // scrollTo comes first, so visualRect gives a rect inside the viewport; a row out of view
      // would give a click point that misses it.
      g.dbgNotas->scrollTo(celula);
      QTest::mouseClick(g.dbgNotas->viewport(), Qt::LeftButton, {}, g.dbgNotas->visualRect(celula).center());
    }
    // Each click toggles one row. A row clicked twice or missed leaves this count short, and the
    // check fails.
    QCOMPARE(Dm().Notas().QtdeNotasSelec(), notas.rowCount());
  }

  // The start date is today, so lots recorded during the test are listed. The click reloads the
  // list, which (as checked at 449) also empties the returned guides.
  void AbrirLotes() {
    Lotes().edDataIniLote->setDate(QDate::currentDate());
    QTest::mouseClick(Lotes().btAbrirLoteEnvio, Qt::LeftButton);
  }

  // The tests look lines up by their exact text, so a line holds only the text written for it.
  QStringList LinhasLog() { return Janela().LogBox()->toPlainText().split(u'\n'); }

  // The colour painted at the right end of a returned guide's situation cell.
  QColor CorSituacao(int linha) {
    QTableView* grade = Lotes().dbgGuiaRet;
    const QRect r = grade->visualRect(grade->model()->index(linha, TGuiasRetModel::SIT_GUIA));
    const QImage img = grade->viewport()->grab().toImage();
    return img.pixelColor(r.right() - 3, r.center().y());
  }

 private slots:
  void init() {
    inst = std::make_unique<TempInstall>();
    dialogos = std::make_unique<RecordingDialogService>();
    // Everything the program reads at start is put in this folder, and both folder overrides are
    // set, before Iniciar builds the data module and window.
    const fs::path pasta = inst->Dir().toStdString();
    fs::create_directories(pasta / "certificados" / "AC");
    Gravar(pasta / "certificados" / "AC" / "ac.pem", TPki::Get().Pki.CaPem());
    fs::copy(fs::path(QUARVO_BINARY_DIR) / "schemas", pasta / "schemas", fs::copy_options::recursive);
    fs::copy(fs::path(QUARVO_BINARY_DIR) / "Report", pasta / "Report", fs::copy_options::recursive);
    // The portal serves with the test server certificate and trusts the same CA that the program
    // finds under certificados/AC.
    portal = std::make_unique<TPortalGNREFalso>(TPki::Get().Servidor, TPki::Get().Pki.CaPem());
    // The service table written here points the program at this portal's addresses.
    Gravar(pasta / "ZeltGNREServicos.ini", portal->TabelaServicos());
    const fs::path pfx = pasta / "cliente.pfx";
    // A PFX holding the kCnpj client certificate, locked with kSenha.
    Gravar(pfx, teste::TPkiTeste::Pfx(TPki::Get().Cliente, kSenha.toStdString()));
    zelt::DefinirPastaDoExecutavel(pasta.string() + "/");
    zelt::TRepositorioCertificados::DefinirPastaRaiz((pasta / "store").string());

    inicio = Iniciar(inst->Dir(), *dialogos);
    QVERIFY(inicio.janela);
    // The certificate path and password are stored as parameters after Iniciar, because they are
    // written through the data module it creates.
    Dm().Parametros().Gravar("Certificado", "Caminho", QString::fromStdString(pfx.string()));
    Dm().Parametros().Gravar("Certificado", "Senha", kSenha);
    Dm().Parametros().Gravar("WebService", "Tentativas", "1");
    Dm().Parametros().Gravar("WebService", "Aguardar", "0");
    // The waits between result queries take a moment on the engine's thread, so
    // the window is seen turning meanwhile.
    Janela().GNRE().OnAguardar = [](uint32_t) { QThread::msleep(150); };

    // Shown, so visualRect, grab and mouse clicks work on real geometry.
    Janela().show();
  }

  void cleanup() {
    // Torn down in reverse order of creation. inst goes last because it owns the folder the rest
    // wrote to.
    inicio.janela.reset();
    inicio.dm.reset();
    inicio.trava.reset();  // the lock file goes before its folder
    portal.reset();
    // nullopt clears each override, so the next init starts from the defaults.
    zelt::TRepositorioCertificados::DefinirPastaRaiz(std::nullopt);
    zelt::DefinirPastaDoExecutavel(std::nullopt);
    dialogos.reset();
    inst.reset();
  }

  void enviarLoteRegistraProcessaELista() {
    ImportarNotas({"123", "124"});
    ImportarNotas({"124"}, "99888777000166");  // another issuer's note with the same number, series and UF
    // The portal is set up before any click: receipt, result codes and guides. The lot is expected
    // to end with COD_RETORNO 402, the last code given here.
    portal->DefinirRecibo(100, "Lote recebido com Sucesso", "2600000000077");
    portal->DefinirResultados({401, 402});
    portal->DefinirGuias({{"0", "2026000000000017", "0000012301"}, {"1", "", "0000012401"}});
    AbrirLotes();
    AbrirEMarcarNotas();
    QCOMPARE(Dm().Notas().QtdeNotasSelec(), 2);  // the other issuer's note is not listed

    // The receipt is recorded before the first result query.
    int consultasAoGravar = -1;
    // Fires when the lot row enters the list. The -1 guard keeps only the first firing, which
    // stores how many result queries the portal had received by then; 296 expects 0.
    connect(Dm().Lotes().Lista(), &QAbstractItemModel::rowsInserted, this, [&] {
      if (consultasAoGravar < 0)
        consultasAoGravar = int(portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size());
    });
    // While the engine works: the event loop turns, the log box fills, the
    // controls that would start another call are off, and closing is refused.
    int voltas = 0, linhasDuranteEnvio = 0;
    bool controlesLivres = false, fechou = false;
    QTimer relogio;
    // The send handler keeps the event loop turning while it waits, so this timer ticks inside the
    // click at 286. Ticks while the engine is idle are skipped.
    connect(&relogio, &QTimer::timeout, this, [&] {
      if (!Janela().MotorOcupado()) return;
      ++voltas;
      linhasDuranteEnvio = std::max(linhasDuranteEnvio, int(LinhasLog().size()));
      // |= keeps any tick on which a control was on, so one lapse is enough to fail the check at
      // 291.
      controlesLivres |= Geracao().btEnviarLote->isEnabled() && Geracao().isEnabled();
      controlesLivres |= Lotes().isEnabled() || Janela().BtConfig()->isEnabled();
      // close() returns false when closing is refused; a single true is kept.
      fechou |= Janela().close();
      emit Geracao().EnviarLote();  // a second send while one runs is not started
    });
    relogio.start(20);
    // Returns only when the whole send, with its result queries, has finished.
    QTest::mouseClick(Geracao().btEnviarLote, Qt::LeftButton);
    relogio.stop();

    QVERIFY(voltas > 0);
    QVERIFY(linhasDuranteEnvio > 1);
    QVERIFY(!controlesLivres);
    QVERIFY(!fechou);
    QVERIFY(dialogos->Textos("aviso").contains(
        "Aguarde o término da comunicação com o portal para fechar o programa."));
    // Exactly one reception call, despite the extra EnviarLote signals emitted on every tick.
    QCOMPARE(portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), size_t(1));
    QCOMPARE(consultasAoGravar, 0);
    QVERIFY(dialogos->Textos("erro").isEmpty());

    // One lot row (the receipt came in the log and in the return values), processed.
    QCOMPARE(Valor("select count(*) from LOTE_ENVIO").toInt(), 1);
    const int id = Valor("select ID from LOTE_ENVIO").toInt();
    QCOMPARE(Valor("select NUM_RECIBO from LOTE_ENVIO").toString(), QString("2600000000077"));
    QCOMPARE(Valor("select STATUS from LOTE_ENVIO").toInt(), 1);
    QCOMPARE(Valor(QString("select COD_RETORNO from LOTE_ENVIO_RET where ID = %1").arg(id)).toString(),
             QString("402"));
    // SQLite's || joins the two columns. With lot id 1 this gives "0/1".
    QCOMPARE(Valor("select SITUACAO_GUIA || '/' || ID_LOTE from NOTAS where NUMERO_NF = '123'").toString(),
             QString("0/%1").arg(id));
    QCOMPARE(Valor(QString("select SITUACAO_GUIA || '/' || ID_LOTE from NOTAS where NUMERO_NF = '124' "
                           "and EMITENTE_CNPJ_CPF = '%1'")
                       .arg(kCnpj))
                 .toString(),
             QString("1/%1").arg(id));
    QVERIFY(Valor("select SITUACAO_GUIA from NOTAS where EMITENTE_CNPJ_CPF = '99888777000166'").isNull());

    // The window after the send.
    QCOMPARE(Janela().Paginas()->currentWidget(), static_cast<QWidget*>(&Lotes()));
    QVERIFY(Geracao().btEnviarLote->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(Dm().Notas().QtdeNotasSelec(), 0);  // the notes reopened, nothing marked
    QVERIFY(Lotes().isEnabled());
    QVERIFY(LinhasLog().contains("Num. Recibo: 2600000000077"));
    QVERIFY(inst->LinhasLog().filter("Recibo: 2600000000077").size() > 0);  // engine lines reach the log file

    const TGuiasRetModel& guias = Janela().GuiasRet();
    QCOMPARE(guias.rowCount(), 2);
    // The number is padded to eight digits and the fixture's series "1" to two.
    QCOMPARE(guias.Linhas()[0].NUM_NF, QString("00000123"));
    QCOMPARE(guias.Linhas()[0].SER_NF, QString("01"));
    // The OBS lines are separated by "\r\n".
    QVERIFY(guias.Linhas()[0].OBS.startsWith("Nosso número   : 2026000000000017\r\nLinha digitável: "));
    QVERIFY(Lotes().ObsGuiaRet->toPlainText().startsWith("Nosso número   : 2026000000000017"));
    QCOMPARE(guias.data(guias.index(0, TGuiasRetModel::SIT_GUIA)).toString(),
             QString("0-Processada com sucesso"));
    QCOMPARE(guias.data(guias.index(1, TGuiasRetModel::SIT_GUIA)).toString(),
             QString("1-Invalidada pelo Portal"));
    // Green for "0" and red for "1", the same colours the data-driven test checks.
    QCOMPARE(CorSituacao(0), QColor(0, 255, 0));
    QCOMPARE(CorSituacao(1), QColor(255, 0, 0));
    // The details text holds exactly two runs of 19 dashes.
    QCOMPARE(Janela().TabResposta()->Detalhes()->toPlainText().count(QString(19, u'-')), 2);
    // A screenshot is saved only when QUARVO_SCREENSHOTS names a folder.
    if (const QString dir = qEnvironmentVariable("QUARVO_SCREENSHOTS"); !dir.isEmpty())
      Janela().grab().save(dir + "/lotes-envio.png");

    // "Gerar Guias" prints the one guide in situation "0" through the window's printer.
    auto* impressora = dynamic_cast<zelt::TZeltGNREGuiaFR*>(Janela().GNRE().GNREGuia());
    QVERIFY(impressora);
    std::vector<int> previews;
    // The report's output is replaced by SaidaGravada, so previews are counted and none is shown.
    impressora->dmGuia().frxReport.DefinirSaida(std::make_unique<SaidaGravada>(&previews));
    Lotes().btGerarGuias->click();
    QVERIFY2(dialogos->Textos("erro").isEmpty(), qPrintable(dialogos->Textos("erro").join('\n')));
    // One preview and one guide: only the guide in situation "0" is printed.
    QCOMPARE(previews.size(), size_t(1));
    QCOMPARE(Janela().GNRE().GuiasRetorno().Count(), size_t(1));

    // The lot list moving empties the returned guides.
    Dm().Lotes().Lista()->Fechar();
    QCOMPARE(guias.rowCount(), 0);
    QVERIFY(Lotes().ObsGuiaRet->toPlainText().isEmpty());
  }

  void envioSemRespostaPerguntaAntesDeIrDeNovo() {
    ImportarNotas({"123"});
    // The 1000 ms timeout is shorter than the portal's 3000 ms delay, so the portal takes the lot
    // but the program stops waiting. The attempt is left as "em-duvida".
    Dm().Parametros().Gravar("WebService", "TimeOut", 1000);
    portal->DefinirTempoRecepcao(3000);  // takes the lot, then stalls
    AbrirEMarcarNotas();
    QTest::mouseClick(Geracao().btEnviarLote, Qt::LeftButton);
    QCOMPARE(portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), size_t(1));
    QCOMPARE(Valor("select ESTADO from ENVIO_TENTATIVA").toString(), QString("em-duvida"));

    // Answered "no": nothing goes, and the question names the note and the time.
    portal->DefinirTempoRecepcao(0);
    AbrirEMarcarNotas();
    // A "nao" answer to the confirmation keeps the reception count at 1.
    dialogos->SetNextAnswer(QString("nao"));
    QTest::mouseClick(Geracao().btEnviarLote, Qt::LeftButton);
    QCOMPARE(portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), size_t(1));
    const QStringList perguntas = dialogos->Textos("confirmacao");
    // When no question was asked, the failure message shows the recorded errors.
    QVERIFY2(!perguntas.isEmpty(), qPrintable(dialogos->Textos("erro").join('\n')));
    QVERIFY2(perguntas.last().contains("Nota 123 série 1 (MG): Envio sem resposta em "),
             qPrintable(perguntas.last()));
    QVERIFY(perguntas.last().contains("Consulte o portal antes de enviar de novo"));

    // The lots tab settles it once the user has checked the portal; the note is free again.
    dialogos->SetNextAnswer(QString("sim"));
    Lotes().EnviosSemResposta->click();
    QCOMPARE(Valor("select ESTADO from ENVIO_TENTATIVA").toString(), QString("falhou-antes"));
    AbrirEMarcarNotas();
    QTest::mouseClick(Geracao().btEnviarLote, Qt::LeftButton);
    QCOMPARE(portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao).size(), size_t(2));
  }

  void loteRecusadoEscreveOErroENaoGrava() {
    ImportarNotas({"123"});
    // A refusal with an empty receipt number: no lot row is written and no result query follows.
    portal->DefinirRecibo(104, "Lote rejeitado pelo portal", "");
    AbrirEMarcarNotas();
    QTest::mouseClick(Geracao().btEnviarLote, Qt::LeftButton);
    QCOMPARE(Valor("select count(*) from LOTE_ENVIO").toInt(), 0);
    QCOMPARE(portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size(), size_t(0));
    const QStringList log = LinhasLog();
    const int i = int(log.indexOf("*** ERRRO ***"));
    QVERIFY2(i >= 0, qPrintable(log.join('\n')));
    // Guards the indexing up to i + 5 below.
    QVERIFY(log.size() > i + 5);
    // The error block has one line after the header, then ambiente, codigo, descricao and Recibo,
    // in that order.
    QVERIFY(log[i + 2].startsWith("ambiente: "));
    QVERIFY(log[i + 3].startsWith("codigo: "));
    QVERIFY(log[i + 4].startsWith("descricao: "));
    QVERIFY(log[i + 5].startsWith("Recibo: "));
    QVERIFY(Valor("select SITUACAO_GUIA from NOTAS").isNull());
    QCOMPARE(Janela().Paginas()->currentWidget(), static_cast<QWidget*>(&Lotes()));
    QVERIFY(Geracao().btEnviarLote->isEnabled());
  }

  void notaInvalidaParaOLoteAntesDoEnvio() {
    ImportarNotas({"123", "777"});
    TEmitenteUf ie;
    // An MG record with "ISENTO" for this issuer makes the program refuse note 123 before any
    // call, as the checks below show.
    ie.Id = 1;
    ie.IdEmitente = IdEmitente;
    ie.Uf = "MG";
    ie.InscEstadual = "ISENTO";
    Dm().Emitentes().GravarEmitenteUf(ie);
    AbrirEMarcarNotas();
    QTest::mouseClick(Geracao().btEnviarLote, Qt::LeftButton);
    QCOMPARE(portal->QuantidadeRecebida(), size_t(0));
    QCOMPARE(Valor("select count(*) from LOTE_ENVIO").toInt(), 0);
    QCOMPARE(dialogos->Textos("aviso").size(), 1);
    const QString aviso = dialogos->Textos("aviso").first();
    QVERIFY2(aviso.contains("Nota 123, série 1, UF MG"), qPrintable(aviso));
    QVERIFY2(aviso.contains("Inscrição estadual do emitente na UF de destino"), qPrintable(aviso));
    QVERIFY(Geracao().btEnviarLote->isEnabled());
  }

  void consultaSemResultadoDeixaOLoteEConsultarLoteCompleta() {
    ImportarNotas({"123"});
    portal->DefinirRecibo(100, "Lote recebido com Sucesso", "2600000000088");
    // With only 401, the lot is recorded, but the notes get no situation and no guides are listed.
    portal->DefinirResultados({401});
    portal->DefinirGuias({{"0", "2026000000000017", "0000012301"}});
    AbrirEMarcarNotas();
    QTest::mouseClick(Geracao().btEnviarLote, Qt::LeftButton);
    QCOMPARE(Valor("select count(*) from LOTE_ENVIO").toInt(), 1);
    QCOMPARE(LinhasLog().indexOf("*** ERRRO ***"), -1);  // the lot is recorded: no error block
    QVERIFY(Valor("select SITUACAO_GUIA from NOTAS").isNull());
    QCOMPARE(Janela().GuiasRet().rowCount(), 0);

    // With 402, "Consultar Lote" completes the same lot: status 1, code 402, situation "0", one
    // guide.
    portal->DefinirResultados({402});
    AbrirLotes();
    QCOMPARE(Dm().Lotes().Lista()->rowCount(), 1);
    QTest::mouseClick(Lotes().btConsLote, Qt::LeftButton);
    QVERIFY(dialogos->Textos("erro").isEmpty());
    QCOMPARE(Valor("select STATUS || '/' || COD_RETORNO from LOTE_ENVIO").toString(), QString("1/402"));
    QCOMPARE(Valor("select SITUACAO_GUIA from NOTAS").toString(), QString("0"));
    QCOMPARE(Janela().GuiasRet().rowCount(), 1);

    // The stored result is shown again without a service call.
    const size_t consultas = portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size();
    AbrirLotes();
    QCOMPARE(Janela().GuiasRet().rowCount(), 0);
    QTest::mouseClick(Lotes().btProcXmlRes, Qt::LeftButton);
    QCOMPARE(Janela().GuiasRet().rowCount(), 1);
    QCOMPARE(portal->Recebidas(TPortalGNREFalso::kCaminhoResultado).size(), consultas);

    // Another row picked in the lot grid empties the returned guides; "Resultado do
    // processamento" works on the row picked.
    QDateTime data = QDateTime::currentDateTime();
    // A second lot with no stored return. Picking it empties the guides, and reprocessing only
    // warns.
    Dm().Lotes().GravarLoteEnvio(data, Dm().Parametros().CodAmbiente(), "100", "2600000000099");
    AbrirLotes();
    QTableView* lotes = Lotes().dbgLoteEnvio;
    // Finds the row by receipt number and clicks its column-1 cell. The receipt must be in the
    // list, because the result of Procurar is dereferenced.
    const auto clicarLote = [&](const QString& recibo) {
      const int linha =
          *Dm().Lotes().Lista()->Procurar([&](const TLoteEnvio& l) { return l.NumRecibo == recibo; });
      const QModelIndex celula = lotes->model()->index(linha, 1);
      QTest::mouseClick(lotes->viewport(), Qt::LeftButton, {}, lotes->visualRect(celula).center());
    };
    clicarLote("2600000000088");
    QTest::mouseClick(Lotes().btProcXmlRes, Qt::LeftButton);
    QCOMPARE(Janela().GuiasRet().rowCount(), 1);
    QVERIFY(!Lotes().ObsGuiaRet->toPlainText().isEmpty());
    clicarLote("2600000000099");
    QCOMPARE(Janela().GuiasRet().rowCount(), 0);
    QVERIFY(Lotes().ObsGuiaRet->toPlainText().isEmpty());
    // Cleared, so the comparison below sees only the warning from the next click.
    dialogos->mensagens.clear();
    QTest::mouseClick(Lotes().btProcXmlRes, Qt::LeftButton);
    QCOMPARE(dialogos->Textos("aviso"), QStringList{"Lote sem retorno processado."});
  }

  void spSozinhoVaiAoDareSemOMotorGNRE() {
    teste::TOpcoesServidor opcoes;
    // Plain HTTP. Every request gets status 500 with body "{}", and `dare` lives until the test
    // ends.
    opcoes.Tls = false;
    teste::TServidorTeste dare(opcoes, [](const teste::TRequisicaoRecebida&) {
      teste::TRespostaTeste r;
      r.Status = 500;
      r.Corpo = "{}";
      return r;
    });
    Dm().Parametros().Gravar("Servicos", "UrlDareHomologacao", QString::fromStdString(dare.Url("/")));
    // Destination SP from an MG issuer. The checks show such a lot goes to /dare-lote/emitir and
    // not to the portal.
    ImportarNotas({"500"}, kCnpj, "SP", "MG");
    AbrirEMarcarNotas("SP");
    QTest::mouseClick(Geracao().btEnviarLote, Qt::LeftButton);
    QCOMPARE(portal->QuantidadeRecebida(), size_t(0));
    QCOMPARE(dare.Recebidas().size(), size_t(1));
    QCOMPARE(dare.Recebidas()[0].Caminho, std::string("/dare-lote/emitir"));
    const QStringList log = LinhasLog();
    QVERIFY2(log.contains("Enviando Lote Dare - SP...") && log.contains("Cód. Status: 500"),
             qPrintable(log.join('\n')));
    // The 500 answer leaves no lot row, and the window still returns to the lots tab with the send
    // button on.
    QCOMPARE(Valor("select count(*) from LOTE_ENVIO").toInt(), 0);
    QCOMPARE(Janela().Paginas()->currentWidget(), static_cast<QWidget*>(&Lotes()));
    QVERIFY(Geracao().btEnviarLote->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  void atualizarRegrasConsultaAsUFsDasNotasEAvisaADivergencia() {
    ImportarNotas({"501"}, kCnpj, "PE");
    // PE no longer lists the document type the program sends and demands an extra field.
    zelt::testing::TReceitaConfigFalsa mudou;
    mudou.TiposDocOrigem = {10, 22};
    mudou.Campos = {zelt::testing::TCampoAdicionalFalso{88, "T", 44, true, "Chave de acesso"}};
    // PE now answers with the document types and extra field in `mudou`. After the update, the
    // hidden warning shows and names PE.
    portal->DefinirConfigUF("PE", {450, {mudou}, {}, 0});
    AbrirLotes();
    QVERIFY(Lotes().AvisoRegras->isHidden());
    QTest::mouseClick(Lotes().AtualizarRegras, Qt::LeftButton);
    QVERIFY(!portal->Recebidas(TPortalGNREFalso::kCaminhoConfigUF).empty());
    QVERIFY2(dialogos->Textos("informacao").join("|").contains("PE"),
             qPrintable(dialogos->Textos("informacao").join("|") + dialogos->Textos("erro").join("|")));
    QVERIFY(!Lotes().AvisoRegras->isHidden());
    QVERIFY(Lotes().AvisoRegras->text().contains("PE"));
  }

  void botoesDosLotesSemLoteOuSemRetorno() {
    AbrirLotes();
    // With no lot today, both buttons give the same warning and call nothing.
    QTest::mouseClick(Lotes().btConsLote, Qt::LeftButton);
    QTest::mouseClick(Lotes().btProcXmlRes, Qt::LeftButton);
    const QString vazio = "Nenhum registro de lote encontrado na data informada.";
    QCOMPARE(dialogos->Textos("aviso"), QStringList({vazio, vazio}));
    QCOMPARE(portal->QuantidadeRecebida(), size_t(0));

    QDateTime data = QDateTime::currentDateTime();
    Dm().Lotes().GravarLoteEnvio(data, Dm().Parametros().CodAmbiente(), "100", "2600000000055");
    AbrirLotes();
    QTest::mouseClick(Lotes().btProcXmlRes, Qt::LeftButton);
    QCOMPARE(dialogos->Textos("aviso").last(), QString("Lote sem retorno processado."));
  }

  void loteDareSPMostraAsNotasSemConsultarOPortal() {
    ImportarNotas({"300", "301"});
    QDateTime data = QDateTime::currentDateTime();
    const int id =
        Dm().Lotes().GravarLoteEnvio(data, Dm().Parametros().CodAmbiente(), "DARE-SP", "DARE-0001");
    // A stored return "200" with body "{}". The update below has no WHERE clause, so it ties every
    // note to this lot.
    Dm().Lotes().GravarLoteRet(id, "200", QString(), QStringLiteral("{}"), QString());
    QSqlQuery q(Dm().Banco().ConexaoAtiva());
    QVERIFY(q.exec(QString("update NOTAS set ID_LOTE = %1, SITUACAO_GUIA = '0'").arg(id)));
    AbrirLotes();
    for (QPushButton* bt : {Lotes().btConsLote, Lotes().btProcXmlRes}) {
      // The first row is made current before each click, so both buttons act on the same lot.
      Dm().Lotes().Lista()->SetAtual(0);
      QTest::mouseClick(bt, Qt::LeftButton);
      const TGuiasRetModel& guias = Janela().GuiasRet();
      QCOMPARE(guias.rowCount(), 2);
      QCOMPARE(guias.Linhas()[0].IDENTIF_GUIA, QString("DARE-SP"));
      // 148.14 is the fixture's vICMSUFDest 123.45 plus vFCPUFDest 24.69.
      QCOMPARE(guias.Linhas()[0].VALOR.ToDouble(), 148.14);
      QCOMPARE(guias.Linhas()[0].SIT_GUIA, QString("0"));
      QVERIFY(guias.Linhas()[0].OBS.isEmpty());
    }
    QCOMPARE(portal->QuantidadeRecebida(), size_t(0));
    QVERIFY(dialogos->Textos("erro").isEmpty());
  }

  // A cell of each situation code gets its colour; other codes keep the grid's.
  void coresDaSituacao_data() {
    QTest::addColumn<QString>("sit");
    QTest::addColumn<QColor>("cor");
    QTest::newRow("0") << "0" << QColor(0, 255, 0);
    QTest::newRow("1") << "1" << QColor(255, 0, 0);
    QTest::newRow("2") << "2" << QColor(255, 0, 255);
    QTest::newRow("3") << "3" << QColor(255, 255, 0);
    QTest::newRow("4") << "4" << QColor(0, 255, 255);
    // An invalid QColor marks the row whose cell must keep the grid's Base colour.
    QTest::newRow("outro") << "9" << QColor();
  }
  void coresDaSituacao() {
    QFETCH(QString, sit);
    QFETCH(QColor, cor);
    TGuiaRet g;
    g.SIT_GUIA = sit;
    g.NUM_NF = "00000123";
    // Rows go straight into the model, with no lot involved.
    Janela().GuiasRet().Acrescentar(g);
    Janela().GuiasRet().Acrescentar(TGuiaRet{});  // a row that is never current
    Janela().Paginas()->setCurrentWidget(&Lotes());
    // With the selection cleared, the highlight does not cover the painted colour.
    Lotes().dbgGuiaRet->clearSelection();
    const QColor pintada = CorSituacao(0);
    if (cor.isValid())
      QCOMPARE(pintada, cor);
    else
      QCOMPARE(pintada, Lotes().dbgGuiaRet->palette().color(QPalette::Base));
  }
};

// QTEST_MAIN creates the application and runs the private slots. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(LotesJanelaTest)
#include "LotesJanelaTest.moc"
