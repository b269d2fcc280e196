// "guias": the documents of a lot written to a file, as "Gerar Guias" shows them.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Comandos.h"
#include "DialogosCli.h"
#include "SaidaCli.h"
#include "SessaoCli.h"
#include "data/TListasModel.h"
#include "data/TdmPrinc.h"
#include "lots/DadosLoteDm.h"
#include "lots/GerarGuias.h"
#include "lots/ServicoLotes.h"
#include "print/ZeltGNREGuiaFR.h"
#include "services/ZeltGNRE.h"

namespace quarvo::cli {
namespace {

// Truncate drops any older, longer file of the same name. A failed open and a short write both end
// the command as an environment fault carrying Qt's error text.
void GravarArquivo(const QString& nome, const QByteArray& dados) {
  QFile f(nome);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
    throw EFimComando(csAmbiente, QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(nome), f.errorString()));
}

// With several PDFs, ARQUIVO.pdf becomes ARQUIVO_1.pdf, ARQUIVO_2.pdf, ...
QString NomeNumerado(const QString& arquivo, int n) {
  // Example: "/out/guia.pdf" with n=2 gives "/out/guia_2.pdf", and "/out/guia" with no suffix also
  // gives "/out/guia_2.pdf". completeBaseName keeps inner dots, so "a.b.pdf" gives "a.b_2.pdf".
  const QFileInfo fi(arquivo);
  const QString sufixo = fi.suffix().isEmpty() ? QStringLiteral("pdf") : fi.suffix();
  return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_%1.").arg(n) + sufixo);
}

int GravarPdfsDare(TdmPrinc& dm, int id, const QString& arquivo) {
  // Each stored PDF of the lot becomes one file. An empty list is a refusal, not an environment
  // fault.
  const std::vector<TLoteEnvioRetPdf> pdfs = dm.Lotes().AbrirLoteRetPdf(id);
  if (pdfs.empty()) throw EFimComando(csRecusa, QStringLiteral("O lote %1 não tem PDFs gravados.").arg(id));
  for (std::size_t i = 0; i < pdfs.size(); ++i) {
    // A single PDF keeps the exact name given; with three, ARQUIVO_1 to ARQUIVO_3 are written.
    // Each name is reported right after its write, so a failure midway leaves the earlier files
    // written and reported.
    const QString nome = pdfs.size() == 1 ? arquivo : NomeNumerado(arquivo, int(i) + 1);
    GravarArquivo(nome, pdfs[i].Pdf);
    Resultado(nome);
  }
  return csConcluido;
}

int GravarPdfGNRE(TSessaoCli& s, int id, const QString& arquivo) {
  TServicoLotes& lotes = s.Lotes();
  // The guides are printed from the lot's stored return XML; without one the lot is refused before
  // any folder is touched.
  const std::optional<QString> xmlRet = lotes.Dados().XmlRetLote(id);
  if (!xmlRet) throw EFimComando(csRecusa, QStringLiteral("Lote sem retorno processado."));
  zelt::TZeltGNRE& m = lotes.Motor();
  zelt::TZeltGNREGuiaFR* impressora = &lotes.Impressora();
  // The printer writes "<pasta>-guia.pdf" for a whole lot; a scratch folder
  // beside the target keeps the move within one file system.
  const QFileInfo destino(arquivo);
  QDir().mkpath(destino.absolutePath());
  // For lot 42 the scratch folder is ".quarvo-guias-42" in the target's folder. It is cleared
  // first so files left by an earlier run are not picked up.
  const QString rascunho = destino.absolutePath() + QStringLiteral("/.quarvo-guias-%1").arg(id);
  QDir(rascunho).removeRecursively();
  QDir().mkpath(rascunho);
  // The trailing slash makes PathPDF a folder. The file actually written is read back from
  // ArquivoPDF after printing.
  impressora->PathPDF = (rascunho + QLatin1Char('/')).toStdString();
  int qtde = 0;
  // Each exit below, whether a failure or success, removes the scratch folder before returning or
  // throwing.
  try {
    qtde = GravarPdfGuiasLoteGNRE(m, xmlRet->toStdString());
  } catch (const std::exception& e) {
    QDir(rascunho).removeRecursively();
    throw EFimComando(csAmbiente, QStringLiteral("As guias não puderam ser geradas: ") + QString::fromUtf8(e.what()));
  }
  if (qtde == 0) {
    QDir(rascunho).removeRecursively();
    throw EFimComando(csRecusa, QStringLiteral("O lote %1 não tem guia processada com sucesso.").arg(id));
  }
  const QString gerado = QString::fromStdString(impressora->ArquivoPDF);
  // QFile::rename does not replace an existing file, so the old target is removed first.
  QFile::remove(arquivo);
  const bool movido = QFile::rename(gerado, arquivo);
  QDir(rascunho).removeRecursively();
  if (!movido)
    throw EFimComando(csAmbiente,
                      QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(QDir::toNativeSeparators(arquivo)));
  // The path goes out as the result, the guide count only as progress.
  Resultado(arquivo);
  Progresso(QStringLiteral("%1 guia(s) gravada(s).").arg(qtde));
  return csConcluido;
}

}  // namespace

int ComandoGuias(const TArgumentos& a, TSessaoCli& s) {
  bool ok = false;
  // The lot number must parse as a positive integer: " 17 " is accepted, while "0", "-3" or "abc"
  // is a usage error.
  const int id = a.Posicionais.at(0).trimmed().toInt(&ok);
  if (!ok || id <= 0)
    throw EFimComando(csUso, QStringLiteral("Número de lote inválido: \"%1\".").arg(a.Posicionais.at(0)));
  // Made absolute here so the scratch folder and the rename work on a full path whatever the
  // current directory.
  const QString arquivo = QFileInfo(a.Valor(QStringLiteral("pdf"))).absoluteFilePath();
  TdmPrinc& dm = s.Dm();
  // The lot list is reopened filtered on this id in the configured environment, so a lot of
  // another environment is reported as not found.
  dm.Lotes().AbrirLoteEnvio(QDate(), dm.Parametros().CodAmbiente(), QString::number(id));
  TLoteEnvioModel& lotes = *dm.Lotes().Lista();
  const auto linha = lotes.Localizar([id](const TLoteEnvio& l) { return l.Id == id; });
  if (!linha) throw EFimComando(csRecusa, QStringLiteral("Lote %1 não encontrado no ambiente configurado.").arg(id));
  // DARE-SP lots are written from their stored PDFs; every other lot goes through GNRE printing.
  if (lotes.Linha(*linha).CodEnvio == kCodEnvioDareSP) return GravarPdfsDare(dm, id, arquivo);
  return GravarPdfGNRE(s, id, arquivo);
}

}  // namespace quarvo::cli
