#pragma once
// Lists the files of a folder tree, as the search does: the files of a folder
// that match the mask come first, then each sub-folder, depth-first. Plain
// code without window or database, so it runs on a worker thread.
#include <QDate>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>

#include "import/RegArquivo.h"

namespace quarvo {

class TVarreduraPasta {
 public:
  // `cancelar` is checked before every entry; once set, the listing stops.
  TVarreduraPasta(QString mascara, QDate dataInicial, const std::atomic<bool>& cancelar);

  // Lists `pasta` and its sub-folders, calling `aoListar` with a new row for
  // every file that passes the mask and the start date. Returns false when
  // the listing was cancelled. Links are followed only when they stay inside
  // the tree, and no folder is listed twice, so link loops end.
  bool Listar(const QString& pasta, const std::function<void(TRegArquivo&&)>& aoListar);

 private:
  bool ListarArquivosPasta(const QString& pasta, const std::function<void(TRegArquivo&&)>& aoListar);
  bool DentroDaArvore(const QString& canonico) const;

  QString FMascara;
  QDate FDataInicial;
  const std::atomic<bool>& FCancelar;
  QString FRaiz;             // canonical path of the folder searched
  QSet<QString> FVisitadas;  // canonical paths of the folders listed
};

}  // namespace quarvo
