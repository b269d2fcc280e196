#pragma once
// The windows' size, position, splitter positions and grid column widths,
// remembered per user in the user's configuration folder
// (TPastas::ConfigUsuario()/janelas.ini), never in the shared database.
#include <QList>
#include <QString>

class QHeaderView;
class QSplitter;
class QWidget;

namespace quarvo {

class TGeometriaJanela {
 public:
  // `nome` is the window's section in the file.
  explicit TGeometriaJanela(QString nome);

  // Splitters and grid headers whose state is kept with the window.
  void Acompanhar(const QString& chave, QSplitter* divisor);
  void Acompanhar(const QString& chave, QHeaderView* cabecalho);

  // Puts the window and what it follows as they were left; false (nothing
  // changed) on the first run.
  bool Restaurar(QWidget* janela) const;
  void Gravar(const QWidget* janela) const;

  // The file, for tests.
  static QString Arquivo();

 private:
  QString FNome;
  QList<QPair<QString, QSplitter*>> FDivisores;
  QList<QPair<QString, QHeaderView*>> FCabecalhos;
};

}  // namespace quarvo
