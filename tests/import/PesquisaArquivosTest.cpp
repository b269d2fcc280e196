/*
 * Tests TPesquisaArquivos. It lists the files under a folder and its sub-folders that match a mask
 * and were written on or after a start date into a TListaArquivos. It reads each file, removes
 * cancellation events after marking their notes as cancelled, and reports progress, counts and
 * warnings through the recording dialog service. Each test builds a temporary tree, starts a
 * search and waits for it with AguardarFim. The tests cover listing order, date and mask filters,
 * cancelling while listing or reading, unreadable files, symbolic links, and marking rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "FixturasNFe.h"
#include "QtPrinters.h"
#include "RecordingDialogService.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"

using namespace quarvo;
using quarvo::test::EventoXml;
using quarvo::test::Gravar;
using quarvo::test::NFeFixture;
using quarvo::test::RecordingDialogService;

namespace {

const QString kChave1 = QStringLiteral("35240512345678000190550010000001011000001011");
const QString kChave2 = QStringLiteral("35240512345678000190550010000001021000001022");
const QString kChave3 = QStringLiteral("35240512345678000190550010000001031000001033");
// Files are written at 10:00 on this date unless a test sets another time.
const QDate kInicio(2024, 5, 1);

class PesquisaArquivosTest : public ::testing::Test {
 protected:
  // FPesquisa is declared last, so the list and dialog service it is given already exist when it
  // is built.
  PesquisaArquivosTest() : FPesquisa(FLista, FDialogos) {}

  QString Raiz() const { return FDir.path(); }
  QString Caminho(const QString& rel) const { return FDir.filePath(rel); }
  void Nota(const QString& rel, const QString& chave, const QString& numero, const QString& destUf = "MG") {
    NFeFixture f;
    f.chave = chave;
    f.nNF = numero;
    f.destUF = destUf;
    Gravar(Caminho(rel), f.Xml(), QDateTime(kInicio, QTime(10, 0)));
  }
  // The write time is set after writing, because the date filter compares it with the start date.
  void Arquivo(const QString& rel, const QString& texto, const QDateTime& gravacao = QDateTime(kInicio, QTime(10, 0))) {
    Gravar(Caminho(rel), texto, gravacao);
  }
  // The fixture tree of the search: notes with and without CPF, accents,
  // events, a non-NF-e file, a bare NFe root, an old file, a sub-folder.
  void MontarArvore() {
    Nota("a-nota1.xml", kChave1, "101");
    Nota("b-nota2.XML", kChave2, "102", "BA");
    Arquivo("c-cancela1.xml", EventoXml(kChave1));
    Arquivo("d-outro.xml", "<?xml version=\"1.0\"?><config><a>1</a></config>");
    Arquivo("e-recusado2.xml", EventoXml(kChave2, "110111", "155"));
    NFeFixture bare;
    bare.semProc = true;
    Arquivo("f-bare.xml", bare.Xml());
    // Written the day before the start date: not listed.
    Nota("g-antiga.xml", kChave3, "999");
    // Nota stamps the file at 10:00 on the start date, so the time is moved back one second before
    // the start date to drop it from the list.
    QFile f(Caminho("g-antiga.xml"));
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime(kInicio.addDays(-1), QTime(23, 59, 59)), QFileDevice::FileModificationTime);
    f.close();
    // Left out by the mask, which matches case-insensitively: "*.XML" lists the lower-case ".xml"
    // files.
    Arquivo("leia-me.txt", "not listed: mask");
    NFeFixture cpf;
    cpf.chave = kChave3;
    cpf.nNF = "103";
    cpf.emitCNPJ.clear();
    cpf.emitCPF = "12345678909";
    cpf.destNome = QStringLiteral("José Ação");
    cpf.emitCpl = QStringLiteral("Galpão 2");
    // Written on the start date at its first second: listed.
    Arquivo("sub/h-cpf.xml", cpf.Xml(), QDateTime(kInicio, QTime(0, 0)));
  }
  // Returns false without waiting when the search refuses to start.
  bool Pesquisar(const QString& pasta, const QString& mascara = "*.XML", QDate inicio = kInicio) {
    if (!FPesquisa.PesquisarArquivos(pasta, mascara, inicio)) return false;
    FPesquisa.AguardarFim();
    return true;
  }
  QStringList Nomes() const {
    QStringList l;
    for (const TRegArquivo& r : FLista.Linhas()) l << r.NOMEARQ;
    return l;
  }

  QTemporaryDir FDir;
  RecordingDialogService FDialogos;
  TListaArquivos FLista;
  TPesquisaArquivos FPesquisa;
};

// The event for kChave1 is removed and its note a-nota1 becomes a cancelled, unmarked row. The
// refused event stays a plain marked row. g-antiga is dropped by date and leia-me by mask. DIRARQ
// is the cleaned folder path with a trailing slash, and the sub-folder row is last.
TEST_F(PesquisaArquivosTest, FindsReadsAndMarksCancelledNotes) {
  MontarArvore();
  bool semErro = false;
  QObject::connect(&FPesquisa, &TPesquisaArquivos::Terminada, [&](bool ok) { semErro = ok; });
  ASSERT_TRUE(Pesquisar(Raiz()));
  EXPECT_TRUE(semErro);
  EXPECT_TRUE(FDialogos.mensagens.empty());
  // Files of the folder first (by name), then the sub-folder; the
  // cancellation event is gone, the refused one stays as a plain row.
  EXPECT_EQ(Nomes(), QStringList({"a-nota1.xml", "b-nota2.XML", "d-outro.xml", "e-recusado2.xml", "f-bare.xml",
                                  "h-cpf.xml"}));
  struct Esperado {
    const char* nome;
    bool selec;
    TListaArquivos::Cor cor;
    const char* cancelada;
    const char* numero;
  };
  using Cor = TListaArquivos::Cor;
  const Esperado esperados[] = {
      {"a-nota1.xml", false, Cor::Cancelada, "S", "101"},
      {"b-nota2.XML", true, Cor::Padrao, "", "102"},
      {"d-outro.xml", true, Cor::Padrao, "", ""},
      {"e-recusado2.xml", true, Cor::Padrao, "", ""},
      {"f-bare.xml", true, Cor::Padrao, "", ""},
      {"h-cpf.xml", true, Cor::Padrao, "", "103"},
  };
  for (int i = 0; i < FLista.rowCount(); ++i) {
    SCOPED_TRACE(esperados[i].nome);
    const TRegArquivo& r = FLista.Linha(i);
    EXPECT_EQ(r.SELEC, esperados[i].selec);
    EXPECT_EQ(FLista.CorLinha(i), esperados[i].cor);
    EXPECT_EQ(r.NF_CANCELADA, esperados[i].cancelada);
    EXPECT_EQ(r.NUM_NF, esperados[i].numero);
    EXPECT_EQ(r.SIT_REG, "N");
    EXPECT_EQ(r.DIRARQ, QDir::cleanPath(Raiz() + (i == 5 ? "/sub" : "")) + "/");
  }
  const TRegArquivo& cpf = FLista.Linha(5);
  EXPECT_EQ(cpf.EMITENTE_CNPJ_CPF, "12345678909");
  EXPECT_EQ(cpf.DEST_NOME, "Jose Acao");
  EXPECT_EQ(cpf.EMITENTE_ENDERECO_COMPL, "Galpao 2");
  // The three notes are a-nota1, b-nota2 and h-cpf; the cancelled note still counts, and the bare
  // root does not.
  EXPECT_EQ(FPesquisa.QtdeNotasInseridas(), 3);
  EXPECT_EQ(FPesquisa.TextoContagem(), "3 notas encontradas.");
}

// While listing, Progresso reports lidos below zero. During reading the count never goes down and
// ends at 600 of 600. The final text uses locale digit grouping.
TEST_F(PesquisaArquivosTest, ProgressReportsFilesReadOutOfFound) {
  for (int i = 0; i < 600; ++i) Nota(QStringLiteral("n%1.xml").arg(i, 4, 10, QChar('0')), kChave1, QString::number(i));
  // -2 sits below any real value, so the first reading report always passes the check.
  int ultimoLidos = -2, ultimoEncontrados = 0, listando = 0;
  QObject::connect(&FPesquisa, &TPesquisaArquivos::Progresso, [&](const QString&, int lidos, int encontrados) {
    if (lidos < 0) ++listando;
    else EXPECT_GE(lidos, ultimoLidos);
    ultimoLidos = lidos;
    ultimoEncontrados = encontrados;
  });
  ASSERT_TRUE(Pesquisar(Raiz()));
  EXPECT_GT(listando, 0);
  EXPECT_EQ(ultimoLidos, 600);
  EXPECT_EQ(ultimoEncontrados, 600);
  EXPECT_EQ(FPesquisa.TextoContagem(), QLocale().toString(600) + " notas encontradas.");
}

// A missing path, an empty string and a path to a file are each refused with one warning, and the
// list from the earlier search stays untouched.
TEST_F(PesquisaArquivosTest, MissingFolderWarnsAndKeepsTheList) {
  MontarArvore();
  ASSERT_TRUE(Pesquisar(Raiz()));
  const int linhas = FLista.rowCount();
  for (const QString& pasta : {Caminho("nao-existe"), QString(), Caminho("a-nota1.xml")}) {
    EXPECT_FALSE(FPesquisa.PesquisarArquivos(pasta, "*.xml", kInicio));
    EXPECT_EQ(FLista.rowCount(), linhas);
  }
  EXPECT_EQ(FDialogos.Textos("aviso"), QStringList({"Diretório não localizado.", "Diretório não localizado.",
                                                    "Diretório não localizado."}));
}

// A null start date turns the date filter off, so the old file is listed.
TEST_F(PesquisaArquivosTest, NullStartDateLetsEveryFileThrough) {
  MontarArvore();
  ASSERT_TRUE(Pesquisar(Raiz(), "*.xml", QDate()));
  EXPECT_TRUE(Nomes().contains("g-antiga.xml"));
}

// 2000 files in 40 folders, cancelled twice right after the start. Only one "Cancelado." warning
// appears, the wait ends quickly, fewer than all files are listed, and none is read. A later
// search starts from cpNenhum again, with no warning.
TEST_F(PesquisaArquivosTest, CancelDuringListingShowsCanceladoOnceAndReadsNothing) {
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 50; ++j)
      Nota(QStringLiteral("p%1/n%2.xml").arg(i).arg(j), kChave1, "1");
  ASSERT_TRUE(FPesquisa.PesquisarArquivos(Raiz(), "*.xml", kInicio));
  FPesquisa.InterromperProcura();
  FPesquisa.InterromperProcura();
  QElapsedTimer t;
  t.start();
  FPesquisa.AguardarFim();
  EXPECT_LT(t.elapsed(), 500);
  EXPECT_EQ(FDialogos.Textos("aviso"), QStringList({"Cancelado."}));
  EXPECT_EQ(FPesquisa.CancelarProcura(), TPesquisaArquivos::cpAvisado);
  EXPECT_LT(FLista.rowCount(), 2000);
  for (const TRegArquivo& r : FLista.Linhas()) EXPECT_TRUE(r.CHAVE_NFE.isEmpty());
  EXPECT_EQ(FPesquisa.TextoContagem(), "0 notas encontradas.");

  // The next search starts afresh.
  FDialogos.mensagens.clear();
  ASSERT_TRUE(Pesquisar(Caminho("p0")));
  EXPECT_TRUE(FDialogos.mensagens.empty());
  EXPECT_EQ(FLista.rowCount(), 50);
  EXPECT_EQ(FPesquisa.CancelarProcura(), TPesquisaArquivos::cpNenhum);
}

// Cancelling at the first read progress keeps all 3000 listed rows. Reading follows list order, so
// exactly the first QtdeNotasInseridas rows have a number and the rest have none.
TEST_F(PesquisaArquivosTest, CancelDuringReadingKeepsWhatWasRead) {
  for (int i = 0; i < 3000; ++i) Nota(QStringLiteral("n%1.xml").arg(i, 4, 10, QChar('0')), kChave1, "1");
  bool pedido = false;
  QObject::connect(&FPesquisa, &TPesquisaArquivos::Progresso, [&](const QString&, int lidos, int) {
    if (lidos > 0 && !pedido) {
      pedido = true;
      FPesquisa.InterromperProcura();
    }
  });
  ASSERT_TRUE(Pesquisar(Raiz()));
  ASSERT_TRUE(pedido);
  EXPECT_EQ(FDialogos.Textos("aviso"), QStringList({"Cancelado."}));
  EXPECT_EQ(FLista.rowCount(), 3000);
  const int lidas = FPesquisa.QtdeNotasInseridas();
  EXPECT_GT(lidas, 0);
  EXPECT_LT(lidas, 3000);
  for (int i = 0; i < FLista.rowCount(); ++i) EXPECT_EQ(FLista.Linha(i).NUM_NF.isEmpty(), i >= lidas);
}

// Each file from GravarArquivosRuins becomes an unmarked row with no key and the Ignorada colour.
// Its reason names the file and appears both as the NUM_NF tooltip and in its own column. The
// event in z/d.xml still cancels a.xml, which lives in another folder.
TEST_F(PesquisaArquivosTest, BadFilesAreListedWithTheirReasonAndTheSearchGoesOn) {
  Nota("a.xml", kChave1, "1");
  const QStringList ruins = quarvo::test::GravarArquivosRuins(Raiz(), QDateTime(kInicio, QTime(10, 0)));
  Nota("z/c.xml", kChave2, "2");
  Arquivo("z/d.xml", EventoXml(kChave1));
  bool semErro = false;
  QObject::connect(&FPesquisa, &TPesquisaArquivos::Terminada, [&](bool ok) { semErro = ok; });
  ASSERT_TRUE(Pesquisar(Raiz()));
  EXPECT_TRUE(semErro);
  EXPECT_TRUE(FDialogos.mensagens.empty());
  EXPECT_EQ(FPesquisa.QtdeNotasInseridas(), 2);
  EXPECT_EQ(FLista.QtdeIgnorados(), ruins.size());
  QStringList ignorados;
  for (int i = 0; i < FLista.rowCount(); ++i) {
    const TRegArquivo& r = FLista.Linha(i);
    if (!r.Ignorado()) continue;
    ignorados << r.CaminhoCompleto();
    SCOPED_TRACE(r.CaminhoCompleto().toStdString());
    EXPECT_TRUE(r.MOTIVO_IGNORADO.contains(r.NOMEARQ)) << r.MOTIVO_IGNORADO.toStdString();
    EXPECT_FALSE(r.SELEC);
    EXPECT_TRUE(r.CHAVE_NFE.isEmpty());
    EXPECT_EQ(FLista.CorLinha(i), TListaArquivos::Cor::Ignorada);
    EXPECT_EQ(FLista.data(FLista.index(i, TListaArquivos::colNUM_NF), Qt::ToolTipRole).toString(),
              r.MOTIVO_IGNORADO);
    EXPECT_EQ(FLista.data(FLista.index(i, TListaArquivos::colMOTIVO_IGNORADO)).toString(), r.MOTIVO_IGNORADO);
  }
  ignorados.sort();
  QStringList esperados = ruins;
  esperados.sort();
  EXPECT_EQ(ignorados, esperados);
  // The reasons tell the kinds apart.
  const auto motivo = [&](const QString& nome) {
    for (const TRegArquivo& r : FLista.Linhas())
      if (r.NOMEARQ == nome) return r.MOTIVO_IGNORADO;
    return QString();
  };
  EXPECT_TRUE(motivo("grande.xml").contains("MB")) << motivo("grande.xml").toStdString();
  EXPECT_TRUE(motivo("profundo.xml").contains("aninhado")) << motivo("profundo.xml").toStdString();
  EXPECT_TRUE(motivo("mes13.xml").contains("2024-13-02")) << motivo("mes13.xml").toStdString();
  // The search ended well: the event was applied, and marking all leaves the
  // ignored rows out.
  FLista.MarcarDesmarcarTodos(true);
  for (const TRegArquivo& r : FLista.Linhas()) {
    EXPECT_EQ(r.Cancelada(), r.NOMEARQ == "a.xml") << r.NOMEARQ.toStdString();
    EXPECT_EQ(r.SELEC, !r.Cancelada() && !r.Ignorado()) << r.NOMEARQ.toStdString();
  }
}

// sub/volta loops back to the root, fora leaves the tree, and secreto.xml points outside it; none
// of them is listed. sub/atalho.xml points to a file inside the tree and is listed. The
// sub-folder's files come after the root's, by name.
TEST_F(PesquisaArquivosTest, LinksNeverLoopNorLeaveTheTree) {
  QTemporaryDir fora;
  Gravar(fora.filePath("secreto.xml"), NFeFixture{}.Xml());
  Nota("raiz.xml", kChave1, "1");
  Nota("sub/filho.xml", kChave2, "2");
  ASSERT_TRUE(QFile::link(Raiz(), Caminho("sub/volta")));
  ASSERT_TRUE(QFile::link(fora.path(), Caminho("fora")));
  ASSERT_TRUE(QFile::link(fora.filePath("secreto.xml"), Caminho("secreto.xml")));
  ASSERT_TRUE(QFile::link(Caminho("raiz.xml"), Caminho("sub/atalho.xml")));
  ASSERT_TRUE(Pesquisar(Raiz(), "*.xml", QDate()));
  EXPECT_EQ(Nomes(), QStringList({"raiz.xml", "atalho.xml", "filho.xml"}));
}

// Marking all never marks a cancelled row. Row 1, b-nota2, can still be unmarked on its own.
TEST_F(PesquisaArquivosTest, MarkAllLeavesCancelledRowsUnmarked) {
  MontarArvore();
  ASSERT_TRUE(Pesquisar(Raiz()));
  FLista.MarcarDesmarcarTodos(false);
  EXPECT_EQ(FLista.QtdeSelecionadas(), 0);
  FLista.MarcarDesmarcarTodos(true);
  for (int i = 0; i < FLista.rowCount(); ++i) EXPECT_EQ(FLista.Linha(i).SELEC, !FLista.Linha(i).Cancelada());
  FLista.AlternarSelecao(1, false);
  EXPECT_FALSE(FLista.Linha(1).SELEC);
}

}  // namespace
