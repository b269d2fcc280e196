// Reserving the notes of a send: a note is in at most one attempt "enviando"
// or "em-duvida"; the other clerk's reservation leaves it out and reads who
// holds it; a refused or failed attempt frees its notes; at start-up on a
// server only this station's sends whose connection is gone are put in doubt.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "data/TdmPrinc.h"
#include "data/TentativasEnvio.h"

namespace quarvo::test {
namespace {

TNovaTentativa Nova(const QString& estacao, std::vector<int> notas) {
  return {QDateTime(QDate(2026, 3, 10), QTime(14, 35)), "2", "GNRE", {}, estacao, std::move(notas)};
}

class ReservaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = std::make_unique<TdmPrinc>(inst.Dir());
    MostrarFalhasInicio(dm->DataModuleCreate(), dialogos);
    ASSERT_TRUE(dm->Banco().Conectado());
  }
  TempInstall inst;
  RecordingDialogService dialogos;
  std::unique_ptr<TdmPrinc> dm;
};

TEST_F(ReservaTest, NotaDeOutroEnvioFicaForaComQuemAEnviaEVoltaQuandoEleTermina) {
  ITentativasEnvio& t = dm->Tentativas();
  const TReserva a = t.Reservar(Nova("PC-A (ana)", {1, 2}));
  ASSERT_GT(a.Id, 0);
  EXPECT_EQ(a.Notas, (std::vector<int>{1, 2}));
  EXPECT_TRUE(a.Recusadas.empty());

  const TReserva b = t.Reservar(Nova("PC-B (bia)", {2, 3}));
  EXPECT_EQ(b.Notas, std::vector<int>{3});
  ASSERT_EQ(b.Recusadas.size(), 1u);
  EXPECT_EQ(b.Recusadas[0].IdNota, 2);
  EXPECT_EQ(b.Recusadas[0].IdTentativa, a.Id);
  EXPECT_EQ(b.Recusadas[0].Estacao, "PC-A (ana)");
  EXPECT_EQ(b.Recusadas[0].DataHora.time(), QTime(14, 35));
  EXPECT_EQ(t.Tentativa(b.Id)->Notas, std::vector<int>{3});

  // Every note held: no attempt at all; the all-or-nothing entry point throws.
  EXPECT_EQ(t.Reservar(Nova("PC-C", {1, 2, 3})).Id, 0);
  EXPECT_THROW(t.Registrar(Nova("PC-C", {1})), std::runtime_error);

  // Refused or failed before: the notes are free; in doubt: a knowing resend takes them.
  t.Concluir(a.Id, TEstadoTentativa::Recusado, std::nullopt, {}, QDateTime::currentDateTime());
  t.Concluir(b.Id, TEstadoTentativa::EmDuvida, std::nullopt, {}, QDateTime::currentDateTime());
  const TReserva c = t.Reservar(Nova("PC-C", {1, 2, 3}));
  EXPECT_EQ(c.Notas, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(c.Recusadas.empty());
}

TEST_F(ReservaTest, NoServidorSoOsEnviosInterrompidosDestaEstacaoFicamEmDuvida) {
  ITentativasEnvio& t = dm->Tentativas();
  const int viva = t.Reservar(Nova(EstacaoAtual(), {1})).Id;     // this connection, still sending
  const int outra = t.Reservar(Nova("OUTRO-PC (bia)", {2})).Id;  // another station's send
  const int morta = t.Reservar(Nova(EstacaoAtual(), {3})).Id;
  QSqlQuery q(dm->Banco().ConexaoAtiva());
  ASSERT_TRUE(q.exec(QString("update ENVIO_TENTATIVA set CONEXAO = 2147483000 where ID = %1").arg(morta)));

  EXPECT_EQ(t.MarcarInterrompidas(QDateTime::currentDateTime(), EstacaoAtual()), 1);
  EXPECT_EQ(t.Tentativa(viva)->Estado, TEstadoTentativa::Enviando);
  EXPECT_EQ(t.Tentativa(outra)->Estado, TEstadoTentativa::Enviando);
  EXPECT_EQ(t.Tentativa(morta)->Estado, TEstadoTentativa::EmDuvida);
  // The embedded database (one process) puts every send in doubt.
  EXPECT_EQ(t.MarcarInterrompidas(QDateTime::currentDateTime()), 2);
}

}  // namespace
}  // namespace quarvo::test
