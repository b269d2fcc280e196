// "importar" and "notas": the import tab and the note selection without a window.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include "Comandos.h"
#include "DialogosCli.h"
#include "SaidaCli.h"
#include "SessaoCli.h"
#include "TabelaTexto.h"
#include "common/UFs.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "import/ImportacaoNotas.h"
#include "import/ListaArquivos.h"
#include "import/PesquisaArquivos.h"
#include "lots/SelecaoNotas.h"
#include "lots/ServicoLotes.h"
#include "text/Rotinas.h"

namespace quarvo::cli {
namespace {

// Builds the comma-separated UF list for the note query. With nothing informed it takes each UF
// the notes table reports, one per line (CR/LF runs split, empty lines dropped), skips kUfDareSP
// and keeps the data module's order. Otherwise each part is trimmed and uppercased, refused with
// csUso when UFparaCodigo gives 0, and repeats are dropped before sorting. For example, "
// mg,rj,MG" becomes "MG,RJ".
QString Ufs(TdmPrinc& dm, const QString& informadas) {
  QStringList lista;
  if (informadas.trimmed().isEmpty()) {
    for (const QString& uf : dm.Notas().getListaUfsNotas().split(
             QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
      if (uf.trimmed() != kUfDareSP) lista << uf.trimmed();
    // An empty result here means no note outside kUfDareSP is stored. AbrirNotasFiltro then
    // returns 0 without opening any note.
    return lista.join(QLatin1Char(','));
  }
  for (const QString& parte : informadas.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString uf = parte.trimmed().toUpper();
    if (zelt::UFparaCodigo(uf.toStdString()) == 0)
      throw EFimComando(csUso, QStringLiteral("UF inválida em --ufs: \"%1\".").arg(parte));
    if (!lista.contains(uf)) lista << uf;
  }
  // Only an informed list is sorted; the default list above returns before this line.
  lista.sort();
  return lista.join(QLatin1Char(','));
}

// One note as a JSON object for "notas --json". Money fields become doubles and dates use ISO
// text. The numeric guide state is paired with the data module's description of it.
QJsonObject NotaJson(const TNota& n, const TdmPrinc& dm) {
  QJsonObject o;
  o[QStringLiteral("id")] = n.Id;
  o[QStringLiteral("destUf")] = n.DestUf;
  o[QStringLiteral("numero")] = n.NumeroNf;
  o[QStringLiteral("serie")] = n.SerieNf;
  o[QStringLiteral("dataEmissao")] = n.DataEmissao.date().toString(Qt::ISODate);
  o[QStringLiteral("valorNota")] = n.ValorNota.ToDouble();
  o[QStringLiteral("valorIcmsUfDest")] = n.ValorIcmsUfDest.ToDouble();
  o[QStringLiteral("valorFcp")] = n.ValorFcp.ToDouble();
  o[QStringLiteral("destCnpjCpf")] = n.DestCnpjCpf;
  o[QStringLiteral("destNome")] = n.DestNome;
  o[QStringLiteral("destInscEstadual")] = n.DestInscEstadual;
  o[QStringLiteral("destCodMunic")] = n.DestCodMunic;
  o[QStringLiteral("chaveNfe")] = n.ChaveNfe;
  o[QStringLiteral("importadoEm")] = n.ImportadoEm.toString(Qt::ISODate);
  o[QStringLiteral("situacaoGuia")] = n.SituacaoGuia;
  o[QStringLiteral("situacaoGuiaTexto")] = dm.getDescSituacaoGuia(n.SituacaoGuia);
  // A note without a lot gets a JSON null instead of a missing key, so every object carries the
  // same keys.
  o[QStringLiteral("idLote")] = n.IdLote ? QJsonValue(*n.IdLote) : QJsonValue();
  // A note an earlier send may have taken to the portal: the attempt's state and time.
  if (n.EnvioSemResposta.isNull()) {
    o[QStringLiteral("envioSemResposta")] = QJsonValue();
  } else {
    QJsonObject envio;
    envio[QStringLiteral("estado")] = n.EstadoEnvioSemResposta;
    envio[QStringLiteral("dataHora")] = n.EnvioSemResposta.toString(Qt::ISODate);
    o[QStringLiteral("envioSemResposta")] = envio;
  }
  return o;
}

}  // namespace

// Two decimals in Brazilian Portuguese form, so 1234.5 gives "1.234,50".
QString FormatarValor(double valor) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2); }

// Reads the filter options, parsing each date with its option name for the error text. Equal --de
// and --ate dates are accepted; only --ate earlier than --de is refused. The --ufs text is kept
// raw and is checked later by Ufs inside AbrirNotasFiltro.
TFiltroNotas LerFiltroNotas(const TArgumentos& a) {
  TFiltroNotas f;
  f.Emitente = a.Valor(QStringLiteral("emitente"));
  f.De = LerData(a.Valor(QStringLiteral("de")), QStringLiteral("de"));
  f.Ate = LerData(a.Valor(QStringLiteral("ate")), QStringLiteral("ate"));
  if (f.Ate < f.De) throw EFimComando(csUso, QStringLiteral("A data de --ate é anterior à de --de."));
  f.Ufs = a.Valor(QStringLiteral("ufs"));
  f.IncluirProcessadas = a.Tem(QStringLiteral("incluir-processadas"));
  f.IncluirMesmaUf = a.Tem(QStringLiteral("incluir-mesma-uf"));
  return f;
}

// Returns the count AbrirNotas reports. The UF list is resolved before the issuer is looked up, so
// a bad --ufs fails with csUso even for an unknown issuer. ufsUsadas, when given, receives the
// resolved list even if a later step throws. The issuer is matched by comparing digits-only
// CNPJ/CPF against each registered row.
int AbrirNotasFiltro(TSessaoCli& s, TSelecaoNotas& selecao, const TFiltroNotas& f, QString* ufsUsadas) {
  TdmPrinc& dm = s.Dm();
  // A malformed UF list is bad usage, whoever the issuer is.
  const QString ufs = Ufs(dm, f.Ufs);
  if (ufsUsadas) *ufsUsadas = ufs;
  const QString doc = SomenteCnpjCpf(f.Emitente);
  TEmitenteModel& emitentes = *dm.Emitentes().Lista();
  std::optional<int> id;
  // The !id in the condition stops the scan at the first matching row.
  for (int i = 0; i < emitentes.rowCount() && !id; ++i)
    if (SomenteCnpjCpf(emitentes.Linha(i).CnpjCpf) == doc) id = emitentes.Linha(i).Id;
  if (!id) throw EFimComando(csRecusa, QStringLiteral("Emitente não cadastrado: %1.").arg(f.Emitente));
  // The refusal text is the last warning the dialog service recorded, or empty when there is none.
  // ExecutarLinhaComando prints nothing for an empty message.
  if (!selecao.CarregarEmitente(QVariant(*id))) throw EFimComando(csRecusa, s.Dialogos().Avisos().isEmpty() ? QString() : s.Dialogos().Avisos().last());

  if (ufs.isEmpty()) return 0;  // no note outside SP was ever imported
  if (!selecao.ValidarUfsSP(ufs)) throw EFimComando(csUso, QStringLiteral("Escolha de UFs recusada."));
  return selecao.AbrirNotas(f.De, f.Ate, ufs, f.IncluirMesmaUf, f.IncluirProcessadas);
}

// Lists the filtered notes as a JSON array or a text table, read from the data module's notes
// model after AbrirNotasFiltro has filled it.
int ComandoNotas(const TArgumentos& a, TSessaoCli& s) {
  const TFiltroNotas f = LerFiltroNotas(a);
  TSelecaoNotas selecao(s.Dm(), s.Dialogos());
  const int qtde = AbrirNotasFiltro(s, selecao, f);
  TdmPrinc& dm = s.Dm();
  const TNotasModel& notas = *dm.Notas().Lista();
  // With a zero count no row of the model is read, whatever it holds. The JSON output is then "[]"
  // and the table output is only the count line.
  const int linhas = qtde > 0 ? notas.rowCount() : 0;
  if (a.Tem(QStringLiteral("json"))) {
    QJsonArray lista;
    for (int i = 0; i < linhas; ++i) lista.append(NotaJson(notas.Linha(i), dm));
    Resultado(QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Indented)).trimmed());
    return csConcluido;
  }
  // The second list holds indices 4 to 6, the positions of the three money columns.
  TTabelaTexto tabela({"UF", "Número", "Série", "Emissão", "Valor NF", "ICMS UF Dest.", "FCP", "CNPJ/CPF Dest.",
                       "Destinatário", "Chave NF-e", "Sit. Guia", "Lote"},
                      {4, 5, 6});
  for (int i = 0; i < linhas; ++i) {
    const TNota& n = notas.Linha(i);
    tabela.Linha({n.DestUf, n.NumeroNf, n.SerieNf, n.DataEmissao.date().toString(QStringLiteral("dd/MM/yyyy")),
                  FormatarValor(n.ValorNota.ToDouble()), FormatarValor(n.ValorIcmsUfDest.ToDouble()),
                  FormatarValor(n.ValorFcp.ToDouble()), n.DestCnpjCpf, n.DestNome, n.ChaveNfe,
                  dm.getDescSituacaoGuia(n.SituacaoGuia), n.IdLote ? QString::number(*n.IdLote) : QString()});
  }
  // An empty table is not written; the count line below is always printed.
  if (linhas > 0) tabela.Escrever();
  Resultado(TSelecaoNotas::TextoContagem(linhas));
  return csConcluido;
}

// Imports in two phases that each block until done: a file search over PASTA (mask default
// "*.XML", --desde optional, an empty QDate when absent), then the import of the listed files. The
// lambdas capture locals by reference, which stay alive through each AguardarFim. An interruption
// is checked after each wait.
int ComandoImportar(const TArgumentos& a, TSessaoCli& s) {
  const QString pasta = a.Posicionais.at(0);
  const QString mascara = a.Valor(QStringLiteral("mascara"), QStringLiteral("*.XML"));
  const QDate desde =
      a.Tem(QStringLiteral("desde")) ? LerData(a.Valor(QStringLiteral("desde")), QStringLiteral("desde")) : QDate();
  TdmPrinc& dm = s.Dm();

  TListaArquivos lista;
  TPesquisaArquivos pesquisa(lista, s.Dialogos());
  int ultimoAviso = 0;
  QObject::connect(&pesquisa, &TPesquisaArquivos::Progresso, [&](const QString& arquivo, int lidos, int total) {
    // One progress line per hundred files read is enough for a log.
    if (lidos >= 0 && (lidos - ultimoAviso >= 100 || lidos == total)) {
      ultimoAviso = lidos;
      Progresso(QStringLiteral("Lidos %1 de %2: %3").arg(ContagemBr(lidos), ContagemBr(total), arquivo));
    }
  });
  bool pesquisaOk = false;
  QObject::connect(&pesquisa, &TPesquisaArquivos::Terminada, [&](bool semErro) { pesquisaOk = semErro; });
  // A false return means the folder was not found; it is refused before any waiting.
  if (!pesquisa.PesquisarArquivos(pasta, mascara, desde))
    throw EFimComando(csUso, QStringLiteral("Pasta não encontrada: %1.").arg(pasta));
  pesquisa.AguardarFim();
  TSessaoCli::VerificarInterrupcao();
  // pesquisaOk stays false unless Terminada reported success, which covers both a failed search
  // and one that never signalled.
  if (!pesquisaOk) throw EFimComando(csAmbiente, QStringLiteral("A procura de arquivos não terminou."));

  // Every listed file is marked before the import. The same pass counts cancelled notes and
  // collects ignored files for the JSON output.
  lista.MarcarDesmarcarTodos(true);
  int canceladas = 0;
  QJsonArray ignorados;
  for (const TRegArquivo& r : lista.Linhas()) {
    canceladas += r.Cancelada() ? 1 : 0;
    if (!r.Ignorado()) continue;
    // A file that could not be read does not stop the import: it is named
    // with its reason and left out.
    Progresso(QStringLiteral("Arquivo ignorado: %1: %2").arg(r.CaminhoCompleto(), r.MOTIVO_IGNORADO));
    ignorados.append(QJsonObject{{QStringLiteral("arquivo"), r.CaminhoCompleto()},
                                 {QStringLiteral("motivo"), r.MOTIVO_IGNORADO}});
  }
  TImportacaoNotas importacao(dm, lista, s.Dialogos());
  bool importacaoOk = false;
  QObject::connect(&importacao, &TImportacaoNotas::Terminada, [&](bool semErro) { importacaoOk = semErro; });
  importacao.ImportarNotas();
  importacao.AguardarFim();
  TSessaoCli::VerificarInterrupcao();

  if (a.Tem(QStringLiteral("json"))) {
    QJsonObject o;
    // "encontradas" comes from the search phase, not from the import.
    o[QStringLiteral("encontradas")] = pesquisa.QtdeNotasInseridas();
    o[QStringLiteral("canceladas")] = canceladas;
    o[QStringLiteral("inseridas")] = importacao.Inseridos();
    o[QStringLiteral("alteradas")] = importacao.Alterados();
    o[QStringLiteral("ignorados")] = ignorados;
    Resultado(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)).trimmed());
  } else {
    Resultado(pesquisa.TextoContagem());
    Resultado(QStringLiteral("%1 notas canceladas.").arg(ContagemBr(canceladas)));
    // The import's count text is converted to terminal line ends, then ",\n" becomes "\n" so no
    // printed line ends in a comma.
    Resultado(LinhasTerminal(importacao.TextoContagem()).replace(QStringLiteral(",\n"), QStringLiteral("\n")));
  }
  // The counts are printed before this check, so partial results reach standard output even when
  // the import stopped. value(0) yields empty text when no error was recorded.
  if (!importacaoOk)
    throw EFimComando(csAmbiente, QStringLiteral("A importação parou: ") + s.Dialogos().Erros().value(0));
  return csConcluido;
}

}  // namespace quarvo::cli
