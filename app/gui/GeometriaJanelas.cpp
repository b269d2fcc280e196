/*
 * Saves and restores a window's geometry, along with the state of the splitters and header
 * sections registered through Acompanhar, in an INI file group named after the window. Acompanhar
 * must come before Restaurar and Gravar, which walk the registered lists, and those widgets must
 * still exist then.
 */
#include "GeometriaJanelas.h"

#include <QHeaderView>
#include <QSettings>
#include <QSplitter>
#include <QWidget>
#include <utility>

#include "core/Pastas.h"

namespace quarvo {

TGeometriaJanela::TGeometriaJanela(QString nome) : FNome(std::move(nome)) {}

QString TGeometriaJanela::Arquivo() { return TPastas::ConfigUsuario() + QStringLiteral("/janelas.ini"); }

void TGeometriaJanela::Acompanhar(const QString& chave, QSplitter* divisor) {
  FDivisores.append({chave, divisor});
}

void TGeometriaJanela::Acompanhar(const QString& chave, QHeaderView* cabecalho) {
  FCabecalhos.append({chave, cabecalho});
}

bool TGeometriaJanela::Restaurar(QWidget* janela) const {
  QSettings conf(Arquivo(), QSettings::IniFormat);
  conf.beginGroup(FNome);
  const QByteArray geometria = conf.value(QStringLiteral("geometria")).toByteArray();
  // No saved geometry means a first run, so nothing is touched, splitters and widths included.
  if (geometria.isEmpty()) return false;
  janela->restoreGeometry(geometria);
  for (const auto& [chave, divisor] : FDivisores)
    divisor->restoreState(conf.value(QStringLiteral("divisor/") + chave).toByteArray());
  for (const auto& [chave, cabecalho] : FCabecalhos) {
    // Only the widths: which columns show and in what order is the program's.
    const QList<QVariant> larguras = conf.value(QStringLiteral("colunas/") + chave).toList();
    // Bounded by both sizes, so a list saved from a grid with another column count still applies;
    // a 0 or missing width keeps the current one.
    for (int c = 0; c < larguras.size() && c < cabecalho->count(); ++c)
      if (const int l = larguras[c].toInt(); l > 0) cabecalho->resizeSection(c, l);
  }
  return true;
}

void TGeometriaJanela::Gravar(const QWidget* janela) const {
  QSettings conf(Arquivo(), QSettings::IniFormat);
  conf.beginGroup(FNome);
  conf.setValue(QStringLiteral("geometria"), janela->saveGeometry());
  for (const auto& [chave, divisor] : FDivisores)
    conf.setValue(QStringLiteral("divisor/") + chave, divisor->saveState());
  for (const auto& [chave, cabecalho] : FCabecalhos) {
    QList<QVariant> larguras;
    for (int c = 0; c < cabecalho->count(); ++c)
      larguras << (cabecalho->isSectionHidden(c) ? 0 : cabecalho->sectionSize(c));
    conf.setValue(QStringLiteral("colunas/") + chave, larguras);
  }
}

}  // namespace quarvo
