/*
 * Backs the note-selection screen. CarregarEmitente resolves the chosen issuer into
 * FDadosEmitente. AbrirNotas then queries the notes through TdmPrinc with that issuer's Id. The
 * selection helpers mark rows of the shared notes model and warn through the dialog service.
 * Because AbrirNotas reads FDadosEmitente.Id, it filters by the last issuer CarregarEmitente
 * loaded.
 */
#include "SelecaoNotas.h"

#include <QLocale>

#include "core/DialogService.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "lots/ServicoLotes.h"

namespace quarvo {

TSelecaoNotas::TSelecaoNotas(TdmPrinc& dm, IDialogService& dialogos) : FDm(dm), FDialogos(dialogos) {}

bool TSelecaoNotas::CarregarEmitente(const QVariant& valorEmitente) {
  // The checks run in order: no value or blank text warns "Informe o Emitente", non-integer text
  // warns of an invalid id, and an id absent from the issuer list warns that no record was found.
  // Each returns false without touching FDadosEmitente.
  if (!valorEmitente.isValid() || valorEmitente.isNull() || valorEmitente.toString().trimmed().isEmpty()) {
    FDialogos.Aviso(QStringLiteral("Informe o Emitente."));
    return false;
  }
  bool ok = false;
  const int id = valorEmitente.toString().trimmed().toInt(&ok);
  if (!ok) {
    FDialogos.Aviso(QStringLiteral("Falha na localização do Emitente (Id inválido)."));
    return false;
  }
  TEmitenteModel& emitentes = *FDm.Emitentes().Lista();
  const std::optional<int> linha = emitentes.LocalizarId(id);
  if (!linha) {
    FDialogos.Aviso(QStringLiteral("Falha na localização do Emitente (registro não localizado)."));
    return false;
  }
  const TEmitente& e = emitentes.Linha(*linha);
  FDadosEmitente.Id = e.Id;
  FDadosEmitente.CNPJ_CPF = e.CnpjCpf;
  FDadosEmitente.InscEstadual = e.InscEstadual;
  FDadosEmitente.Nome = e.Nome;
  FDadosEmitente.Endereco = e.Endereco;
  FDadosEmitente.EnderecoNumero = e.EnderecoNumero;
  FDadosEmitente.EnderecoCompl = e.EnderecoCompl;
  FDadosEmitente.Bairro = e.Bairro;
  FDadosEmitente.CodMunicipio = e.CodMunic;
  FDadosEmitente.Cidade = e.Cidade;
  FDadosEmitente.UF = e.Uf;
  FDadosEmitente.CEP = e.Cep;
  FDadosEmitente.Fone = e.Fone;
  return true;
}

bool TSelecaoNotas::ValidarUfsSP(const QString& ufs) {
  // Blank lists are refused. A list longer than two characters that contains kUfDareSP is refused
  // too, so kUfDareSP alone, or a list without it, passes.
  if (ufs.trimmed().isEmpty() || (ufs.size() > 2 && ufs.contains(kUfDareSP))) {
    FDialogos.Aviso(QStringLiteral("O envio de Lote para o estado de São Paulo é feito por uma Api própria.\r"
                                   "Favor selecionar somente a UF de São Paulo para o envio do Lote."));
    return false;
  }
  return true;
}

int TSelecaoNotas::AbrirNotas(const QDate& emisIni, const QDate& emisFim, const QString& ufs, bool nfUfEmitente,
                              bool nfGuiaProcessada) {
  FDm.Notas().PesqNotasEmissao(emisIni, emisFim, FDadosEmitente.Id, ufs, nfUfEmitente, nfGuiaProcessada);
  return FDm.Notas().Lista()->rowCount();
}

QString TSelecaoNotas::TextoContagem(int qtde) {
  // The count is grouped by the current locale; zero or a negative count gives the "nothing found"
  // text.
  if (qtde > 0) return QLocale().toString(qtde) + QStringLiteral(" registros encontrados.");
  return QStringLiteral("Nenhum registro encontrado para o período informado.");
}

bool TSelecaoNotas::ExisteNotaSelecionada() {
  TNotasModel& notas = *FDm.Notas().Lista();
  for (int i = 0; i < notas.rowCount(); ++i) {
    // As a side effect, the current row moves to the first row once any selected row is found.
    if (notas.Selec(i)) {
      notas.SetAtual(0);
      return true;
    }
  }
  // With nothing selected, the current row still moves to the first row when rows exist, then the
  // user is warned.
  if (notas.rowCount() > 0) notas.SetAtual(0);
  FDialogos.Aviso(QStringLiteral("Selecione as Notas Fiscais para geração do Lote."));
  return false;
}

void TSelecaoNotas::AlternarSelecao(int linha, bool selec) {
  TNotasModel& notas = *FDm.Notas().Lista();
  if (linha < 0 || linha >= notas.rowCount()) return;
  // SetSelec throws ELimiteNotas when the selection limit is reached; it is swallowed so that a
  // click past the limit simply leaves the row unmarked.
  try {
    notas.SetSelec(linha, selec);
  } catch (const ELimiteNotas&) {
    // A click past the limit simply leaves the row unmarked.
  }
}

void TSelecaoNotas::MarcarDesmarcarTodos(bool marcar) {
  TNotasModel& notas = *FDm.Notas().Lista();
  if (notas.rowCount() == 0) return;
  const int atual = notas.Atual();
  try {
    for (int i = 0; i < notas.rowCount(); ++i) {
      // Rows whose guide situation is "0" are always unmarked, and so is any row at index
      // kMaxNotasLote or beyond. Processed rows inside the first kMaxNotasLote rows therefore
      // lower the marked count below the limit.
      const bool processada = notas.Linha(i).SituacaoGuia == QLatin1String("0");
      const bool alvo = marcar && i < TNotasModel::kMaxNotasLote && !processada;
      notas.SetSelec(i, alvo);
    }
  } catch (const std::exception& e) {
    if (atual >= 0 && atual < notas.rowCount()) notas.SetAtual(atual);
    FDialogos.Erro(QString::fromUtf8(e.what()));
    return;
  }
  // The current row is put back after the loop as well, when it is still in range.
  if (atual >= 0 && atual < notas.rowCount()) notas.SetAtual(atual);
}

}  // namespace quarvo
