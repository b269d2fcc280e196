#include "ImportacaoNotas.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "core/DialogService.h"
#include "core/QtClock.h"
#include "data/GravacaoImportacao.h"
#include "data/SqlUtil.h"
#include "data/TListasModel.h"
#include "data/TdmPrinc.h"
#include "import/ListaArquivos.h"
#include "text/Rotinas.h"

namespace quarvo {
namespace {

// Time spent writing before the event loop gets its turn.
constexpr int kFatiaMs = 100;
// How often in a row a note is tried again after another station's write held its row.
constexpr int kMaxRepeticoes = 20;

// Files that were not recognised as NF-e carry no key: importing them would
// only make notes with an empty key, so they are left out.
bool Importavel(const TRegArquivo& r) {
  return r.SELEC && !r.Cancelada() && !r.Ignorado() && !r.CHAVE_NFE.isEmpty();
}

bool MesmosDados(const TEmitente& a, const TEmitente& b) {
  return a.CnpjCpf == b.CnpjCpf && a.InscEstadual == b.InscEstadual && a.Nome == b.Nome &&
         a.Endereco == b.Endereco && a.EnderecoNumero == b.EnderecoNumero &&
         a.EnderecoCompl == b.EnderecoCompl && a.Bairro == b.Bairro && a.CodMunic == b.CodMunic &&
         a.Cidade == b.Cidade && a.Uf == b.Uf && a.Cep == b.Cep && a.Fone == b.Fone;
}

}  // namespace

TImportacaoNotas::TImportacaoNotas(TdmPrinc& dm, TListaArquivos& lista, IDialogService& dialogos, QObject* parent)
    : QObject(parent), FDm(dm), FLista(lista), FDialogos(dialogos) {}

bool TImportacaoNotas::ImportarNotas() {
  if (FExecutando) return false;
  FExecutando = true;
  FInseridos = FAlterados = 0;
  FLinha = FFeitas = FRepeticoes = 0;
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
  bool outraEstacao = false;
  try {
    sql::Transacao lote(FDm.Banco().ConexaoAtiva());
    {
      TGravacaoImportacao gravacao(FDm.Banco().ConexaoAtiva());
      while (FLinha < FLista.rowCount() && relogio.elapsed() < kFatiaMs) {
        const int linha = FLinha++;
        if (!Importavel(FLista.Linha(linha))) continue;
        gravacao.IniciarNota();
        try {
          gravadas.append({linha, GravarNota(gravacao, FLista.Linha(linha))});
        } catch (const sql::EConflito& e) {
          // Another station wrote the same row at the same time. The note goes
          // back and the batch ends here: the issuer list is read again first.
          // The same NF-e is there once, as an existing note; an issuer the
          // other station created is taken by this note in the next batch.
          gravacao.DesfazerNota();
          outraEstacao = true;
          if (QString::fromUtf8(e.what()).contains(QLatin1String("UQ_NOTAS_CHAVE"))) {
            gravadas.append({linha, true});
            ++FFeitas;
          } else if (++FRepeticoes <= kMaxRepeticoes) {
            --FLinha;
          } else {
            erro = QString::fromUtf8(e.what());
          }
          break;
        } catch (const std::exception& e) {
          // The note goes back alone; the notes before it in the batch stay.
          erro = QString::fromUtf8(e.what());
          gravacao.DesfazerNota();
          break;
        }
        ++FFeitas;
        FRepeticoes = 0;
      }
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
  if (outraEstacao && erro.isEmpty()) {
    // An issuer row written with a note that went back: the list is read again.
    try {
      FDm.Emitentes().AbrirEmitente();
    } catch (const std::exception& e) {
      erro = QString::fromUtf8(e.what());
    }
  }
  if (!erro.isEmpty()) {
    // The issuer list may hold an issuer row that went back: read it again.
    try {
      FDm.Emitentes().AbrirEmitente();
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

bool TImportacaoNotas::GravarNota(TGravacaoImportacao& gravacao, const TRegArquivo& reg) {
  // The look-up, the issuer and the note are one unit: a note is stored
  // whole with its issuer or not at all.
  // A stored note only gets its address line: its guide situation, lot and
  // amounts stay as they are.
  if (gravacao.AtualizarEndereco(reg.CHAVE_NFE, reg.DEST_ENDERECO)) {
    GravarEmitente(gravacao, reg);
    return true;
  }
  TNota nota;
  nota.IdEmitente = GravarEmitente(gravacao, reg);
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
  gravacao.InserirNota(nota);
  return false;
}

int TImportacaoNotas::GravarEmitente(TGravacaoImportacao& gravacao, const TRegArquivo& reg) {
  TEmitenteModel& emitentes = *FDm.Emitentes().Lista();
  const std::optional<int> linha = emitentes.LocalizarCnpjCpf(reg.EMITENTE_CNPJ_CPF);
  TEmitente e;
  if (linha)
    e = emitentes.Linha(*linha);
  else
    e.Id = FDm.Banco().NovoId(QStringLiteral("ID_EMITENTE"));
  const TEmitente antes = e;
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
  // The issuer list holds what the table holds (it is read again after a
  // failed batch): a row with the same data is not written again.
  if (linha && MesmosDados(antes, e)) return e.Id;
  gravacao.GravarEmitente(e);
  emitentes.Gravar(linha.value_or(-1), e);
  return e.Id;
}

}  // namespace quarvo
