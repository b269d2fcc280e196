#include "ImportacaoNotas.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>

#include "core/DialogService.h"
#include "core/QtClock.h"
#include "data/SqlUtil.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "import/ListaArquivos.h"
#include "text/Rotinas.h"

namespace quarvo {
namespace {

// Time spent writing before the event loop gets its turn.
constexpr int kFatiaMs = 30;

// Files that were not recognised as NF-e carry no key: importing them would
// only make notes with an empty key, so they are left out.
bool Importavel(const TRegArquivo& r) {
  return r.SELEC && !r.Cancelada() && !r.Ignorado() && !r.CHAVE_NFE.isEmpty();
}

}  // namespace

TImportacaoNotas::TImportacaoNotas(TdmPrinc& dm, TListaArquivos& lista, IDialogService& dialogos, QObject* parent)
    : QObject(parent), FDm(dm), FLista(lista), FDialogos(dialogos) {}

bool TImportacaoNotas::ImportarNotas() {
  if (FExecutando) return false;
  FExecutando = true;
  FInseridos = FAlterados = 0;
  FLinha = FFeitas = 0;
  FTotal = 0;
  FIgnorados = FLista.QtdeIgnorados();
  for (const TRegArquivo& r : FLista.Linhas()) FTotal += Importavel(r) ? 1 : 0;
  emit Progresso(0, FTotal);
  QTimer::singleShot(0, this, &TImportacaoNotas::ProximaFatia);
  return true;
}

void TImportacaoNotas::AguardarFim() {
  if (!FExecutando) return;
  QEventLoop loop;
  connect(this, &TImportacaoNotas::Terminada, &loop, &QEventLoop::quit);
  loop.exec();
}

void TImportacaoNotas::ProximaFatia() {
  QElapsedTimer relogio;
  relogio.start();
  // Rows written in this batch and whether each was an update: their colour
  // and counts wait for the commit.
  QList<std::pair<int, bool>> gravadas;
  QString erro;
  try {
    sql::Transacao lote(FDm.Conexao());
    // Prepared inside the batch's transaction, reused for every note of it. A
    // savepoint of the same name replaces the previous one, which is thereby
    // released.
    QSqlQuery marcar = sql::Preparar(FDm.Conexao(), QStringLiteral("savepoint NOTA"));
    QSqlQuery desfazer = sql::Preparar(FDm.Conexao(), QStringLiteral("rollback to savepoint NOTA"));
    while (FLinha < FLista.rowCount() && relogio.elapsed() < kFatiaMs) {
      const int linha = FLinha++;
      if (!Importavel(FLista.Linha(linha))) continue;
      sql::Executar(marcar);
      try {
        gravadas.append({linha, GravarNota(linha)});
      } catch (const std::exception& e) {
        // The note goes back alone; the notes before it in the batch stay.
        erro = QString::fromUtf8(e.what());
        FDm.fdNotas()->Fechar();
        sql::Executar(desfazer);
        break;
      }
      ++FFeitas;
    }
    lote.Confirmar();
  } catch (const std::exception& e) {
    // The whole batch went back (the transaction ended without a commit).
    gravadas.clear();
    erro += (erro.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromUtf8(e.what());
  }
  for (const auto& [linha, existente] : gravadas) {
    ++(existente ? FAlterados : FInseridos);
    FLista.DefinirSitReg(linha, existente ? QStringLiteral("E") : QStringLiteral("I"));
  }
  emit Progresso(FFeitas, FTotal);
  if (!erro.isEmpty()) {
    // The issuer list may hold an issuer row that went back: read it again.
    try {
      FDm.AbrirEmitente();
    } catch (const std::exception& e2) {
      erro += QStringLiteral("\n") + QString::fromUtf8(e2.what());
    }
    Concluir(erro);
    return;
  }
  if (FLinha < FLista.rowCount()) {
    QTimer::singleShot(0, this, &TImportacaoNotas::ProximaFatia);
    return;
  }
  Concluir(QString());
}

void TImportacaoNotas::Concluir(const QString& erro) {
  FExecutando = false;
  if (erro.isEmpty()) FDialogos.Informacao(TextoContagem());
  else FDialogos.Erro(erro);
  emit Terminada(erro.isEmpty());
}

QString TImportacaoNotas::TextoContagem() const {
  QString texto = ContagemBr(FInseridos) + QStringLiteral(" registros inseridos,\r") +
                  ContagemBr(FAlterados) + QStringLiteral(" registros alterados");
  if (FIgnorados > 0)
    texto += QStringLiteral(",\r") + ContagemBr(FIgnorados) + QStringLiteral(" arquivos ignorados");
  return texto + QLatin1Char('.');
}

bool TImportacaoNotas::GravarNota(int linha) {
  const TRegArquivo& reg = FLista.Linha(linha);
  TNotasModel& notas = *FDm.fdNotas();
  // The look-up, the issuer and the note are one unit: a note is stored
  // whole with its issuer or not at all.
  FDm.PesqNotaChave(reg.CHAVE_NFE, 1);
  const bool existente = notas.rowCount() > 0;
  if (existente) {
    // A stored note only gets its address line: its guide situation, lot
    // and amounts stay as they are.
    TNota nota = notas.Linha(0);
    nota.DestEndereco = reg.DEST_ENDERECO;
    FDm.GravarNota(nota);
    GravarEmitente(reg);
  } else {
    TNota nota;
    nota.IdEmitente = GravarEmitente(reg);
    nota.Id = FDm.getNewGenerator(QStringLiteral("ID_NOTAS"));
    nota.ChaveNfe = reg.CHAVE_NFE;
    nota.IdNotasTipo = 1;
    nota.NumeroNf = reg.NUM_NF;
    nota.SerieNf = reg.SERIE_NF;
    nota.DataEmissao = reg.DATA_EMISSAO.isNull() ? QDateTime() : reg.DATA_EMISSAO.startOfDay();
    nota.EmitenteCnpjCpf = reg.EMITENTE_CNPJ_CPF;
    nota.ValorNota = reg.VALOR_NOTA;
    nota.ImportadoEm = QtClock::Now();
    nota.DestCnpjCpf = reg.DEST_CNPJ_CPF;
    nota.DestInscEstadual = reg.DEST_INSC_ESTADUAL;
    nota.DestNome = reg.DEST_NOME;
    nota.DestCodMunic = reg.DEST_COD_MUNIC;
    nota.DestUf = reg.DEST_UF;
    nota.ValorIcmsUfDest = reg.VALOR_ICMS_UF_DEST;
    nota.ValorFcp = reg.VALOR_FCP;
    nota.DestEndereco = reg.DEST_ENDERECO;
    FDm.GravarNota(nota);
  }
  notas.Fechar();
  return existente;
}

int TImportacaoNotas::GravarEmitente(const TRegArquivo& reg) {
  TEmitenteModel& emitentes = *FDm.fdEmitente();
  TEmitente e;
  if (const std::optional<int> linha = emitentes.LocalizarCnpjCpf(reg.EMITENTE_CNPJ_CPF))
    e = emitentes.Linha(*linha);
  else
    e.Id = FDm.getNewGenerator(QStringLiteral("ID_EMITENTE"));
  e.CnpjCpf = reg.EMITENTE_CNPJ_CPF;
  e.InscEstadual = reg.EMITENTE_INSC_ESTADUAL;
  e.Nome = reg.EMITENTE_NOME;
  e.Endereco = reg.EMITENTE_ENDERECO;
  e.EnderecoNumero = reg.EMITENTE_ENDERECO_NUMERO;
  e.EnderecoCompl = reg.EMITENTE_ENDERECO_COMPL;
  e.Bairro = reg.EMITENTE_BAIRRO;
  e.CodMunic = reg.EMITENTE_COD_MUNIC;
  e.Cidade = reg.EMITENTE_CIDADE;
  e.Uf = reg.EMITENTE_UF;
  e.Cep = reg.EMITENTE_CEP;
  e.Fone = reg.EMITENTE_FONE;
  FDm.GravarEmitente(e);
  return e.Id;
}

}  // namespace quarvo
