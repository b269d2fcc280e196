// An alphanumeric CNPJ through the application's own paths: the routines,
// the database (issuers, notes, registrations per UF, read back by a second
// data module) and the DARE request item.
#include <gtest/gtest.h>

#include <QDate>

#include "SuiteDatabase.h"
#include "config/InscricoesUf.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "lots/dare/DareJson.h"
#include "text/Rotinas.h"

using namespace quarvo;
using zelt::Currency;

namespace {

const QString kEmitente = QStringLiteral("12ABC34501DE35");
const QString kDestinatario = QStringLiteral("AB1CD2EF000170");
const QString kChave = QStringLiteral("35260712ABC34501DE35550010000012341123456780");

TEST(CnpjRotinas, LimpezaEFormato) {
  EXPECT_EQ(SomenteCnpjCpf(QStringLiteral("12.abc.345/01de-35")), kEmitente);
  EXPECT_EQ(SomenteCnpjCpf(QStringLiteral("529.982.247-25")), QStringLiteral("52998224725"));
  EXPECT_EQ(FormatarCnpjCpf(kEmitente), QStringLiteral("12.ABC.345/01DE-35"));
  EXPECT_EQ(FormatarCnpjCpf(QStringLiteral("52998224725")), QStringLiteral("529.982.247-25"));
  // digits only stays what it was, for the fields that are digits only
  EXPECT_EQ(SomenteNumeros(QStringLiteral("12.ABC.345/01DE-35")), QStringLiteral("123450135"));
}

class CnpjDadosTest : public quarvo::test::SuiteDatabaseTest {};

TEST_F(CnpjDadosTest, EmitenteNotaEInscricaoIdaEVoltaPeloBanco) {
  TEmitente e;
  e.Id = dm->Banco().NovoId("ID_EMITENTE");
  e.Nome = QStringLiteral("Empresa Nova Ltda");
  e.CnpjCpf = kEmitente;
  e.InscEstadual = QStringLiteral("110042490114");
  e.Uf = QStringLiteral("SP");
  dm->Emitentes().GravarEmitente(e);

  TNota n;
  n.Id = dm->Banco().NovoId("ID_NOTAS");
  n.ChaveNfe = kChave;
  n.DataEmissao = QDateTime(QDate(2026, 7, 10), QTime(9, 0));
  n.EmitenteCnpjCpf = kEmitente;
  n.DestCnpjCpf = kDestinatario;
  n.DestUf = QStringLiteral("MG");
  n.IdEmitente = e.Id;
  n.NumeroNf = QStringLiteral("1234");
  n.SerieNf = QStringLiteral("1");
  n.ValorIcmsUfDest = *Currency::Parse("120.00");
  dm->Notas().GravarNota(n);

  TEmitenteUf r;
  r.Id = 1;
  r.IdEmitente = e.Id;
  r.Uf = QStringLiteral("MG");
  r.InscEstadual = QStringLiteral("0623079040081");
  dm->Emitentes().GravarEmitenteUf(r);

  // A second data module reads everything back from the database file.
  TdmPrinc outro(inst->Dir());
  MostrarFalhasInicio(outro.DataModuleCreate(), *dialogos);
  const auto linha = outro.Emitentes().Lista()->LocalizarCnpjCpf(kEmitente);
  ASSERT_TRUE(linha.has_value());
  const TEmitente& lido = outro.Emitentes().Lista()->Linha(*linha);
  EXPECT_EQ(lido.CnpjCpf, kEmitente);
  EXPECT_EQ(lido.NomeCnpj(), kEmitente + QStringLiteral("-Empresa Nova Ltda"));
  EXPECT_EQ(outro.Emitentes().getInscEstadualEmitenteUf(lido.Id, QStringLiteral("MG")),
            QStringLiteral("0623079040081"));

  outro.Notas().PesqNotaChave(kChave, 1);
  ASSERT_EQ(outro.Notas().Lista()->rowCount(), 1);
  const TNota& nota = outro.Notas().Lista()->Linha(0);
  EXPECT_EQ(nota.ChaveNfe, kChave);
  EXPECT_EQ(nota.EmitenteCnpjCpf, kEmitente);
  EXPECT_EQ(nota.DestCnpjCpf, kDestinatario);

  // The same CNPJ with digits only would be another company: it finds nothing.
  EXPECT_FALSE(outro.Emitentes().Lista()->LocalizarCnpjCpf(SomenteNumeros(kEmitente)).has_value());
  outro.Notas().PesqNotasEmissao(QDate(2026, 7, 1), QDate(2026, 7, 31), lido.Id, QStringLiteral("MG"), false,
                                 false);
  ASSERT_EQ(outro.Notas().Lista()->rowCount(), 1);
  EXPECT_EQ(outro.Notas().Lista()->Linha(0).DestCnpjCpf, kDestinatario);
}

// An issuer with letters in its CNPJ gets its registration in a destination
// UF the way the configuration window inserts it, and a second data module
// finds issuer and registration again by the stored CNPJ.
TEST_F(CnpjDadosTest, InscricaoNaUfDaJanelaDeConfiguracao) {
  TEmitente e;
  e.Id = dm->Banco().NovoId("ID_EMITENTE");
  e.Nome = QStringLiteral("Cliente Novo SA");
  e.CnpjCpf = kDestinatario;
  e.Uf = QStringLiteral("MG");
  dm->Emitentes().GravarEmitente(e);

  TInscricoesUf inscricoes(*dm);
  const TNovaInscricao nova{e.Id, QStringLiteral("RN"), QStringLiteral("200400401"), 12, 34};
  ASSERT_EQ(inscricoes.ValidarInscricao(nova), TFalhaInscricao::Nenhuma);
  inscricoes.InserirInscricao(nova);
  EXPECT_EQ(inscricoes.ValidarInscricao(nova), TFalhaInscricao::Duplicada);

  TdmPrinc outro(inst->Dir());
  MostrarFalhasInicio(outro.DataModuleCreate(), *dialogos);
  const auto linha = outro.Emitentes().Lista()->LocalizarCnpjCpf(kDestinatario);
  ASSERT_TRUE(linha.has_value());
  const int id = outro.Emitentes().Lista()->Linha(*linha).Id;
  EXPECT_EQ(id, e.Id);
  EXPECT_EQ(outro.Emitentes().getInscEstadualEmitenteUf(id, QStringLiteral("RN")),
            QStringLiteral("200400401"));
  EXPECT_EQ(outro.Emitentes().getCodProdutoEmitenteUf(id, QStringLiteral("RN")), 12);
  EXPECT_EQ(outro.Emitentes().getCodDetReceitaEmitenteUf(id, QStringLiteral("RN")), 34);
}

TEST(CnpjDare, ItemLevaOCnpjComLetras) {
  TDadosEmitente e;
  e.CNPJ_CPF = kEmitente;
  TNotaGuia n;
  n.NumeroNf = QStringLiteral("1234");
  n.DataEmissao = QDateTime(QDate(2026, 7, 10), QTime(9, 0));
  const auto item = MontarItemDare(e, n, QDate(2026, 7, 15));
  EXPECT_EQ(item.value("cnpj", ""), "12ABC34501DE35");
  EXPECT_FALSE(item.contains("cpf"));
  e.CNPJ_CPF = QStringLiteral("52998224725");
  EXPECT_EQ(MontarItemDare(e, n, QDate(2026, 7, 15)).value("cpf", ""), "52998224725");
}

}  // namespace
