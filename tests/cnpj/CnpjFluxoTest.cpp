// An NF-e whose issuer and recipient have alphanumeric CNPJs, and whose access
// key carries one, on the road of a lot: folder search, import, note selection,
// guide composition and the 2.00 lot checked against the official schema.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "../import/FixturasNFe.h"
#include "SuiteDatabase.h"
#include "TestPaths.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "document/GNRE.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"
#include "lots/ComposicaoGuia.h"
#include "lots/DadosLoteDm.h"
#include "lots/SelecaoNotas.h"
#include "lots/ValidacaoLote.h"
#include "validators/DocumentoCNPJ.h"

using namespace quarvo;

namespace {

const QString kEmitente = QStringLiteral("12ABC34501DE35");
const QString kDestinatario = QStringLiteral("AB1CD2EF000170");
const QString kChave = QStringLiteral("35260712ABC34501DE35550010000012341123456780");
const QDate kEmissao(2026, 7, 10);

class CnpjFluxoTest : public quarvo::test::SuiteDatabaseTest {
 protected:
  // Search and import of one note written in a fresh folder; returns the issuer's ID.
  int PesquisarEImportar() {
    quarvo::test::NFeFixture f;
    f.chave = kChave;
    f.nNF = QStringLiteral("1234");
    f.dhEmi = QStringLiteral("2026-07-10T09:00:00-03:00");
    f.emitCNPJ = kEmitente;
    f.emitNome = QStringLiteral("Empresa Nova Ltda");
    f.destCNPJ = kDestinatario;
    f.destNome = QStringLiteral("Cliente Novo SA");
    f.destUF = QStringLiteral("RN");  // RN takes the access key as document of origin and as an extra field
    f.destCMun = QStringLiteral("2408102");
    f.destIE = QStringLiteral("200400401");
    f.vICMSUFDest = QStringLiteral("120.00");
    f.vFCPUFDest = QStringLiteral("28.14");
    quarvo::test::Gravar(FPasta.filePath(QStringLiteral("nota.xml")), f.Xml());

    TPesquisaArquivos pesquisa(FLista, *dialogos);
    EXPECT_TRUE(pesquisa.PesquisarArquivos(FPasta.path(), QStringLiteral("*.xml"), QDate()));
    pesquisa.AguardarFim();
    EXPECT_EQ(FLista.rowCount(), 1);
    if (FLista.rowCount() != 1) return 0;
    const TRegArquivo& r = FLista.Linha(0);
    EXPECT_EQ(r.CHAVE_NFE, kChave);
    EXPECT_EQ(r.EMITENTE_CNPJ_CPF, kEmitente);
    EXPECT_EQ(r.DEST_CNPJ_CPF, kDestinatario);
    EXPECT_TRUE(r.SELEC);

    TImportacaoNotas importacao(*dm, FLista, *dialogos);
    EXPECT_TRUE(importacao.ImportarNotas());
    importacao.AguardarFim();
    EXPECT_EQ(importacao.Inseridos(), 1);
    const auto linha = dm->Emitentes().Lista()->LocalizarCnpjCpf(kEmitente);
    EXPECT_TRUE(linha.has_value());
    return linha ? dm->Emitentes().Lista()->Linha(*linha).Id : 0;
  }

  QTemporaryDir FPasta;
  TListaArquivos FLista;
};

TEST_F(CnpjFluxoTest, PesquisaImportacaoESelecao) {
  ASSERT_TRUE(zelt::ChaveAcessoValida(kChave.toStdString()));
  const int idEmitente = PesquisarEImportar();
  ASSERT_NE(idEmitente, 0);

  // The stored rows hold every letter.
  QSqlQuery q(dm->Banco().ConexaoAtiva());
  ASSERT_TRUE(q.exec(QStringLiteral("select CHAVE_NFE, EMITENTE_CNPJ_CPF, DEST_CNPJ_CPF from NOTAS")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), kChave);
  EXPECT_EQ(q.value(1).toString(), kEmitente);
  EXPECT_EQ(q.value(2).toString(), kDestinatario);
  ASSERT_TRUE(q.exec(QStringLiteral("select CNPJ_CPF from EMITENTE")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), kEmitente);

  // Importing the same file again finds the issuer and the note by their letters.
  TListaArquivos outra;
  {
    TPesquisaArquivos pesquisa(outra, *dialogos);
    ASSERT_TRUE(pesquisa.PesquisarArquivos(FPasta.path(), QStringLiteral("*.xml"), QDate()));
    pesquisa.AguardarFim();
    TImportacaoNotas importacao(*dm, outra, *dialogos);
    ASSERT_TRUE(importacao.ImportarNotas());
    importacao.AguardarFim();
    EXPECT_EQ(importacao.Inseridos(), 0);
    EXPECT_EQ(importacao.Alterados(), 1);
  }
  ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from EMITENTE")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);

  TSelecaoNotas selecao(*dm, *dialogos);
  ASSERT_TRUE(selecao.CarregarEmitente(idEmitente));
  EXPECT_EQ(selecao.DadosEmitente().CNPJ_CPF, kEmitente);
  ASSERT_EQ(selecao.AbrirNotas(kEmissao, kEmissao, QStringLiteral("RN"), false, false), 1);
  selecao.AlternarSelecao(0, true);
  EXPECT_TRUE(selecao.ExisteNotaSelecionada());
  EXPECT_EQ(dm->Notas().Lista()->Linha(0).DestCnpjCpf, kDestinatario);
  EXPECT_EQ(dm->Notas().Lista()->Linha(0).ChaveNfe, kChave);

  // Composition of the marked note, as "Enviar Lote" does it.
  TDadosLoteDm dados(*dm);
  const std::vector<TNotaGuia> notas = dados.NotasSelecionadas();
  ASSERT_EQ(notas.size(), 1u);
  TDadosEmitente emitente = selecao.DadosEmitente();
  zelt::TGNRE guia;
  TComposicaoGuia(dados, emitente).AdicionarGuiaLote(notas[0], guia);
  EXPECT_EQ(guia.c03_idContribuinteEmitente, kEmitente.toStdString());
  EXPECT_EQ(guia.c27_tipoIdentificacaoEmitente, 1);  // CNPJ: decided by length
  EXPECT_EQ(guia.c35_idContribuinteDestinatario, kDestinatario.toStdString());
  EXPECT_EQ(guia.c34_tipoIdentificacaoDestinatario, 1);
  EXPECT_EQ(guia.c04_docOrigem, kChave.toStdString());

  // The 2.00 lot keeps every letter and passes the official schema and ours.
  const std::string lote = GerarXmlLote({&guia}, {zelt::TVersaoGNRE::ve200, true, true});
  EXPECT_NE(lote.find("<CNPJ>" + kEmitente.toStdString() + "</CNPJ>"), std::string::npos) << lote;
  EXPECT_NE(lote.find("<CNPJ>" + kDestinatario.toStdString() + "</CNPJ>"), std::string::npos) << lote;
  EXPECT_NE(lote.find(">" + kChave.toStdString() + "</documentoOrigem>"), std::string::npos) << lote;
  for (const auto& e : ValidarXmlLote(lote, zelt::TVersaoGNRE::ve200, QStringLiteral(QUARVO_SOURCE_DIR "/resources/schemas")))
    ADD_FAILURE() << "nosso schema: " << e.Campo.toStdString() << ": " << e.Detalhe.toStdString();
  const QString oficial = QStringLiteral(QUARVO_REFERENCE_DIR "/gnre/xsd/lote_gnre_v2.00.xsd");
  if (!QFileInfo::exists(oficial)) GTEST_SKIP() << "schemas GNRE oficiais ausentes em " << oficial.toStdString();
  for (const auto& e : ValidarXmlLoteArquivo(lote, oficial))
    ADD_FAILURE() << "schema oficial: " << e.Campo.toStdString() << ": " << e.Detalhe.toStdString();
}

}  // namespace
