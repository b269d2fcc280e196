// Several stations on one database served by a Firebird server: the first use
// creates it, each refusal of the server says what to check, two sends of
// overlapping notes post each note once, two imports of one tree store each
// note once, and the window works while a command line runs; a lost server
// gives its message and the next action reconnects.
#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <memory>

#include "FixturasNFe.h"
#include "InstalacaoCli.h"
#include "ServidorFirebird.h"
#include "data/BancoDados.h"
#include "data/EsquemaBanco.h"
#include "data/LocalBanco.h"
#include "data/Parametros.h"
#include "data/SqlUtil.h"
#include "gui/Startup.h"
#include "gui/config/AbaServidorBanco.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"

namespace quarvo::test {

extern ServidorFirebird* gServidor;
extern QString gMotivoSemServidor;

namespace {

using zelt::testing::TPortalGNREFalso;

QString Hoje() { return QDate::currentDate().toString(Qt::ISODate); }

NFeFixture Nota(int numero, const QString& cnpj = zelt::testing::kCnpj) {
  NFeFixture n;
  n.chave =
      QString("352603") + cnpj + "55001" + QString::number(numero).rightJustified(9, u'0') + "1000000011";
  n.nNF = QString::number(numero);
  n.dhEmi = Hoje() + "T10:00:00-03:00";
  n.emitCNPJ = cnpj;
  n.emitNome = "EMPRESA TESTE LTDA";
  n.destUF = "MG";
  n.destIE = "0623079040081";
  return n;
}

TLocalBanco Local(const QString& banco, const QString& senha = ServidorFirebird::kSenha) {
  return {gServidor->Servidor(), gServidor->Banco(banco), "SYSDBA", senha};
}

// An installation whose quarvo.conf, beside the program, names database
// `banco` of the tests' server; its settings are written there.
class InstalacaoServidor : public InstalacaoCli {
 public:
  explicit InstalacaoServidor(const QString& banco) {
    TConfLocalBanco::Gravar(Dir() + "/quarvo.conf", Local(banco));
    Parametros([&](TdmPrinc& dm) {
      dm.Parametros().Gravar("Certificado", "Caminho", Pfx);
      dm.Parametros().Gravar("Certificado", "Senha", zelt::testing::kSenha);
      dm.Parametros().Gravar("WebService", "Tentativas", "1");
      dm.Parametros().Gravar("WebService", "Aguardar", "0");
    });
  }

  QStringList Filtro() const {
    return {"--emitente", "11.222.333/0001-81", "--de", Hoje(), "--ate", Hoje(), "--ufs", "MG"};
  }
};

QString GravarArvore(const QString& pasta, int de, int quantas, const QString& cnpj = zelt::testing::kCnpj) {
  for (int i = de; i < de + quantas; ++i)
    Gravar(pasta + QString("/%1/%2.xml").arg(i % 3).arg(i), Nota(i, cnpj).Xml());
  return pasta;
}

// Two stations' data modules, in this process, on database `banco` of the server, both opened.
struct DuasEstacoes {
  explicit DuasEstacoes(const QString& banco) {
    TConfLocalBanco::Gravar(inst.Dir() + "/quarvo.conf", Local(banco));
    a = std::make_unique<TdmPrinc>(inst.Dir());
    b = std::make_unique<TdmPrinc>(inst.Dir());
    MostrarFalhasInicio(a->DataModuleCreate(), dialogosA);
    MostrarFalhasInicio(b->DataModuleCreate(), dialogosB);
  }
  TempInstall inst;
  RecordingDialogService dialogosA, dialogosB;
  std::unique_ptr<TdmPrinc> a, b;
};

class ServidorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gServidor) return;
    if (ServidorFirebird::Disponivel()) FAIL() << gMotivoSemServidor.toStdString();
    GTEST_SKIP() << gMotivoSemServidor.toStdString();
  }
};

TEST_F(ServidorTest, PrimeiroUsoCriaOBancoEAsRecusasDizemOQueConferir) {
  {
    TempInstall inst;
    TConfLocalBanco::Gravar(inst.Dir() + "/quarvo.conf", Local("primeiro"));
    RecordingDialogService dialogos;
    TdmPrinc dm(inst.Dir());
    MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
    ASSERT_TRUE(dm.Banco().Conectado())
        << (dialogos.mensagens.empty() ? "" : dialogos.mensagens.front().texto.toStdString());
    EXPECT_TRUE(dialogos.mensagens.empty());
    EXPECT_EQ(TEsquemaBanco::VersaoBanco(dm.Banco().ConexaoAtiva()), TEsquemaBanco::VersaoPrograma());
    EXPECT_TRUE(dm.Banco().TabelasFaltando().isEmpty());
    // Nothing of the embedded database, and never the password in the log.
    EXPECT_FALSE(QFileInfo::exists(inst.Banco()));
    for (const QString& linha : inst.LinhasLog()) EXPECT_FALSE(linha.contains(ServidorFirebird::kSenha));
  }
  EXPECT_TRUE(TBancoDados::Testar(Local("primeiro")).isEmpty())
      << TBancoDados::Testar(Local("primeiro")).toStdString();

  // A database of the server that is not this program's.
  QProcess isql;
  isql.setProcessChannelMode(QProcess::MergedChannels);
  QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
  amb.insert("ISC_PASSWORD", ServidorFirebird::kSenha);
  isql.setProcessEnvironment(amb);
  isql.start("isql-fb", {"-q"});
  isql.write(QString("create database '%1:%2' user 'SYSDBA'; create table OUTRA (A integer); commit;\n")
                 .arg(gServidor->Servidor(), gServidor->Banco("alheio"))
                 .toUtf8());
  isql.closeWriteChannel();
  ASSERT_TRUE(isql.waitForFinished(60000));

  TLocalBanco parado = Local("primeiro");
  parado.Servidor = QString("127.0.0.1/%1").arg(ServidorFirebird::PortaLivre());
  const struct {
    const char* caso;
    TLocalBanco local;
    const char* texto;
  } casos[] = {
      {"senha errada", Local("primeiro", "errada"),
       "recusou o usuário \"SYSDBA\". Confira o usuário e a senha"},
      {"servidor parado", parado, "não respondeu. Confira se o serviço Firebird está ativo"},
      {"banco inexistente", Local("nenhum"), "não existe no servidor"},
      {"banco alheio", Local("alheio"), "não é deste programa ou está incompleto (faltam as tabelas"},
  };
  for (const auto& c : casos) {
    const QString msg = TBancoDados::Testar(c.local);
    EXPECT_TRUE(msg.contains(QString::fromUtf8(c.texto))) << c.caso << ": " << msg.toStdString();
    EXPECT_FALSE(msg.contains(ServidorFirebird::kSenha)) << c.caso;
  }
  // The client library's words for a host the network does not know (no
  // name is looked up here).
  EXPECT_TRUE(
      TBancoDados::MensagemFalhaServidor(Local("primeiro"),
                                         "Unable to complete network request to host \"servidor-x\".\n"
                                         "-Failed to locate host machine.")
          .contains("não foi encontrado na rede. Confira o nome do servidor (Servidor)"));

  // At start-up a refusal is an error message, nothing is created and the
  // window still opens without its data features.
  TempInstall inst;
  TConfLocalBanco::Gravar(inst.Dir() + "/quarvo.conf", Local("criado-nunca", "errada"));
  RecordingDialogService dialogos;
  TInicio inicio = Iniciar(inst.Dir(), dialogos);
  ASSERT_TRUE(inicio.janela);
  EXPECT_FALSE(inicio.dm->Banco().Conectado());
  ASSERT_FALSE(dialogos.Textos("erro").isEmpty());
  EXPECT_TRUE(dialogos.Textos("erro").first().contains("recusou o usuário"))
      << dialogos.Textos("erro").first().toStdString();
  EXPECT_FALSE(QFileInfo::exists(gServidor->Banco("criado-nunca")));
}

TEST_F(ServidorTest, DoisEnviosAoMesmoTempoLevamCadaNotaUmaVezAoPortal) {
  InstalacaoServidor a("envios"), b("envios");
  // Both stations post to the same stand-in portal.
  QFile::remove(b.Dir() + "/ZeltGNREServicos.ini");
  QFile::copy(a.Dir() + "/ZeltGNREServicos.ini", b.Dir() + "/ZeltGNREServicos.ini");
  constexpr int kNotas = 30;
  ASSERT_EQ(a.Executar({"importar", GravarArvore(a.Dir() + "/xml", 500, kNotas)}).Codigo, 0);
  a.Portal->DefinirRecibo(100, "Lote recebido com Sucesso", "2600000000301");
  a.Portal->DefinirResultados({402});
  a.Portal->DefinirTempoRecepcao(3000);  // the sends overlap even on a busy machine

  auto pa = a.Iniciar(QStringList{"enviar"} + a.Filtro());
  auto pb = b.Iniciar(QStringList{"enviar"} + b.Filtro());
  const TExecucaoCli ra = InstalacaoCli::Terminar(*pa), rb = InstalacaoCli::Terminar(*pb);

  QStringList guias;
  static const QRegularExpression kIdentificador("identificadorGuia>([^<]+)<");
  for (const auto& req : a.Portal->Recebidas(TPortalGNREFalso::kCaminhoRecepcao))
    for (auto it = kIdentificador.globalMatch(QString::fromStdString(req.Corpo)); it.hasNext();)
      guias << it.next().captured(1);
  EXPECT_EQ(guias.size(), kNotas) << ra.Erros.toStdString() << "\n---\n" << rb.Erros.toStdString();
  EXPECT_EQ(QSet<QString>(guias.begin(), guias.end()).size(), kNotas);

  // Each process names the notes it left out, and who was sending them.
  static const QRegularExpression kDeixada(
      "A nota (\\d+) série 1 já está sendo enviada por [^\\n]+ desde \\d\\d:\\d\\d");
  QSet<QString> deixadas;
  for (const TExecucaoCli* r : {&ra, &rb})
    for (auto it = kDeixada.globalMatch(r->Erros); it.hasNext();) deixadas << it.next().captured(1);
  // The guide's identifier is the note's number (8 digits) and series (2).
  QSet<QString> enviadas;
  for (const QString& g : guias) enviadas << QString::number(g.left(8).toInt());
  // A note left out by one process was sent by the other.
  EXPECT_FALSE(deixadas.isEmpty()) << ra.Erros.toStdString() << "\n---\n" << rb.Erros.toStdString();
  EXPECT_TRUE(enviadas.contains(deixadas));
  // On record: each note in one received attempt, still held until its result is read.
  EXPECT_EQ(a.Valor("select count(*) from ENVIO_TENTATIVA_NOTA tn join ENVIO_TENTATIVA t on t.ID = "
                    "tn.ID_TENTATIVA where t.ESTADO = 'recebido' and tn.NOTA_RESERVADA is not null")
                .toInt(),
            kNotas);
  EXPECT_EQ(a.Valor("select count(*) from ENVIO_TENTATIVA where ESTADO <> 'recebido'").toInt(), 0);
}

TEST_F(ServidorTest, DuasImportacoesAoMesmoTempoGravamCadaNotaUmaVez) {
  InstalacaoServidor a("importacoes"), b("importacoes");
  constexpr int kNotas = 120;
  const QString arvore = GravarArvore(a.Dir() + "/xml", 1000, kNotas);
  auto pa = a.Iniciar({"importar", arvore});
  auto pb = b.Iniciar({"importar", arvore});
  const TExecucaoCli ra = InstalacaoCli::Terminar(*pa), rb = InstalacaoCli::Terminar(*pb);
  EXPECT_EQ(ra.Codigo, 0) << ra.Erros.toStdString();
  EXPECT_EQ(rb.Codigo, 0) << rb.Erros.toStdString();
  EXPECT_EQ(a.Valor("select count(*) from NOTAS").toInt(), kNotas);
  EXPECT_EQ(a.Valor("select count(distinct CHAVE_NFE) from NOTAS").toInt(), kNotas);
  // The new issuer too is stored once, and every note refers to it.
  EXPECT_EQ(a.Valor("select count(*) from EMITENTE").toInt(), 1);
  EXPECT_EQ(a.Valor("select count(*) from NOTAS n where not exists (select 1 from EMITENTE e where e.ID = "
                    "n.ID_EMITENTE)")
                .toInt(),
            0);
}

TEST_F(ServidorTest, JanelaELinhaDeComandoAoMesmoTempoEServidorPerdidoReconecta) {
  InstalacaoServidor inst("janela");
  RecordingDialogService dialogos;
  TInicio inicio = Iniciar(inst.Dir(), dialogos);
  ASSERT_TRUE(inicio.janela);
  ASSERT_TRUE(inicio.dm->Banco().Conectado())
      << (dialogos.mensagens.empty() ? "" : dialogos.mensagens.front().texto.toStdString());
  EXPECT_FALSE(inicio.trava);  // a shared server takes no lock file

  // The command line works while the window holds the database.
  const TExecucaoCli r = inst.Executar({"importar", GravarArvore(inst.Dir() + "/xml", 700, 3)});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  auto contar = [&] {
    QSqlQuery q = sql::Preparar(inicio.dm->Banco().ConexaoAtiva(), "select count(*) from NOTAS");
    sql::Executar(q);
    q.next();
    return q.value(0).toInt();
  };
  EXPECT_EQ(contar(), 3);

  // The server goes away: a clear message; back again, the next action reconnects.
  gServidor->Parar();
  try {
    contar();
    ADD_FAILURE() << "consulta sem servidor";
  } catch (const sql::EConexaoPerdida& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
        "Verifique a rede e se o serviço Firebird do servidor está ativo"))
        << e.what();
  }
  ASSERT_EQ(gServidor->Ligar(), QString());
  EXPECT_EQ(contar(), 3);
}

TEST_F(ServidorTest, EmitenteNovoGravadoPorOutraEstacaoDuranteAImportacaoFicaUmSo) {
  DuasEstacoes e("emitentes");  // neither knows the issuer yet
  ASSERT_TRUE(e.a->Banco().Conectado() && e.b->Banco().Conectado());
  TdmPrinc &a = *e.a, &b = *e.b;
  RecordingDialogService &dialogosA = e.dialogosA, &dialogosB = e.dialogosB;
  auto lista = [](int de) {
    QList<TRegArquivo> notas;
    for (int i = de; i < de + 5; ++i) {
      const NFeFixture n = Nota(i);
      TRegArquivo r;
      r.NOMEARQ = n.nNF + ".xml";
      r.CHAVE_NFE = n.chave;
      r.NUM_NF = n.nNF;
      r.SERIE_NF = "1";
      r.DATA_EMISSAO = QDate::currentDate();
      r.EMITENTE_CNPJ_CPF = n.emitCNPJ;
      r.EMITENTE_NOME = n.emitNome;
      r.EMITENTE_UF = "SP";
      r.DEST_CNPJ_CPF = "04252011000110";
      r.DEST_UF = "MG";
      notas << r;
    }
    return notas;
  };
  TListaArquivos listaA, listaB;
  listaA.Adicionar(lista(4000));
  listaB.Adicionar(lista(5000));
  // The two imports take turns on this thread: the first commits the new
  // issuer, the second finds its own insert of it refused and takes the stored one.
  TImportacaoNotas importaA(a, listaA, dialogosA), importaB(b, listaB, dialogosB);
  ASSERT_TRUE(importaA.ImportarNotas() && importaB.ImportarNotas());
  importaA.AguardarFim();
  importaB.AguardarFim();
  EXPECT_TRUE(dialogosA.Textos("erro").isEmpty() && dialogosB.Textos("erro").isEmpty())
      << dialogosB.Textos("erro").join('\n').toStdString();
  QSqlQuery q = sql::Preparar(a.Banco().ConexaoAtiva(),
                              "select count(distinct e.ID), count(*) from NOTAS n join EMITENTE e on "
                              "e.ID = n.ID_EMITENTE");
  sql::Executar(q);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  EXPECT_EQ(q.value(1).toInt(), 10);
}

TEST_F(ServidorTest, DuasEstacoesGravamOMesmoParametroNovoEGanhamIdsDistintos) {
  DuasEstacoes e("estacoes");  // both read the settings before either writes
  ASSERT_TRUE(e.a->Banco().Conectado() && e.b->Banco().Conectado());
  TdmPrinc &a = *e.a, &b = *e.b;
  RecordingDialogService &dialogosA = e.dialogosA, &dialogosB = e.dialogosB;
  a.Parametros().Gravar("Geral", "ParametroNovo", QString("A"));
  EXPECT_NO_THROW(b.Parametros().Gravar("Geral", "ParametroNovo", QString("B")));
  TdmPrinc c(e.inst.Dir());
  MostrarFalhasInicio(c.DataModuleCreate(), dialogosA);
  EXPECT_EQ(c.Parametros().Ler("Geral", "ParametroNovo", ""), "B");
  EXPECT_NE(a.Banco().NovoId("ID_EMITENTE"), b.Banco().NovoId("ID_EMITENTE"));
  EXPECT_TRUE(dialogosA.mensagens.empty() && dialogosB.mensagens.empty());
}

TEST_F(ServidorTest, ComandoBancoEAbaDaConfiguracaoGravamTestamENuncaMostramASenha) {
  InstalacaoCli inst;
  // The settings file beside the program: the one written.
  const QString conf = inst.Dir() + "/quarvo.conf";
  Gravar(conf, QString());
  EXPECT_TRUE(inst.Executar({"banco"}).Saida.contains("Banco de dados: embutido"));
  Gravar(inst.Dir() + "/senha", QString(ServidorFirebird::kSenha) + "\n");
  TExecucaoCli r =
      inst.Executar({"banco", "--servidor", gServidor->Servidor(), "--banco", gServidor->Banco("comando"),
                     "--usuario", "SYSDBA", "--senha-arquivo", inst.Dir() + "/senha"});
  ASSERT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  // Mode 0600: the owner reads and writes, nobody else anything.
  const QFile::Permissions modo = QFileInfo(conf).permissions();
  EXPECT_TRUE(modo.testFlags(QFile::ReadOwner | QFile::WriteOwner));
  EXPECT_FALSE(modo & (QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
  EXPECT_EQ(TConfLocalBanco::LerArquivo(conf).Senha, ServidorFirebird::kSenha);
  r = inst.Executar({"banco"});
  EXPECT_TRUE(r.Saida.contains("Senha: (definida)")) << r.Saida.toStdString();
  // The first command on the empty server creates the database; then the test passes.
  r = inst.Executar({"notas", "--emitente", "11.222.333/0001-81", "--de", Hoje(), "--ate", Hoje()});
  r = inst.Executar({"banco", "--testar"});
  EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();
  EXPECT_TRUE(r.Saida.contains("Conexão com o banco de dados")) << r.Saida.toStdString();
  for (const QString& linha : inst.LinhasLog()) EXPECT_FALSE(linha.contains(ServidorFirebird::kSenha));
  // The start-up lines name the server's database, not an embedded file.
  const QString banco =
      "Banco de dados: " + gServidor->Banco("comando") + " no servidor " + gServidor->Servidor();
  EXPECT_TRUE(inst.LinhasLog().filter(banco).size() > 0) << banco.toStdString();
  EXPECT_TRUE(inst.LinhasLog().filter("QUARVO_GNRE.FDB").isEmpty());

  // The configuration window's page reads, tests and writes the same file.
  RecordingDialogService dialogos;
  TAbaServidorBanco aba(inst.Dir(), dialogos);
  EXPECT_EQ(aba.findChild<QLineEdit*>("servidorBanco")->text(), gServidor->Servidor());
  aba.findChild<QLineEdit*>("senhaBanco")->setText("errada");
  aba.Testar();
  ASSERT_EQ(dialogos.Textos("erro").size(), 1);
  EXPECT_TRUE(dialogos.Textos("erro").first().contains("recusou o usuário"))
      << dialogos.Textos("erro").first().toStdString();
  aba.findChild<QLineEdit*>("servidorBanco")->clear();
  ASSERT_TRUE(aba.Gravar());
  EXPECT_FALSE(TConfLocalBanco::LerArquivo(conf).NoServidor());
  EXPECT_TRUE(inst.Executar({"banco"}).Saida.contains("Banco de dados: embutido"));
}

}  // namespace
}  // namespace quarvo::test
