/*
 * params maps (group, parameter) pairs to text, and emitenteUf maps (issuer id, UF) pairs to an
 * EmitenteUf. getParam falls back to the caller's default when a pair is missing. The per-UF
 * look-ups return a default EmitenteUf, with empty IE and zero codes, for unknown pairs.
 * SetAmbiente writes the same WebService/Ambiente entry that getCodAmbiente reads.
 */
#pragma once
// Parameters and per-UF look-ups for guide composition, held in memory.
#include <QHash>
#include <QString>
#include <utility>

#include "lots/ComposicaoGuia.h"

namespace quarvo::test {

class FakeDadosComposicao : public IDadosComposicao {
 public:
  struct EmitenteUf {
    QString ie;
    int produto = 0;
    int detReceita = 0;
  };

  QString getParam(const QString& grupo, const QString& param, const QString& valorDefault) const {
    return params.value({grupo, param}, valorDefault);
  }
  QString CodReceitaEnvLote() const override {
    return getParam(QStringLiteral("Geral"), QStringLiteral("CodReceitaEnvLote"), QStringLiteral("100102"));
  }
  int getParamInt(const QString& grupo, const QString& param, int valorDefault) const {
    bool ok = false;
    // The default goes in as text, so a missing key parses back to it. Text that is not an
    // integer, such as "abc", also yields the default.
    const int n = getParam(grupo, param, QString::number(valorDefault)).toInt(&ok);
    return ok ? n : valorDefault;
  }
  QString getCodAmbiente() const override {
    // Any non-zero Ambiente gives environment code "2", and zero or a missing entry gives "1". For
    // example, SetAmbiente(true) stores "1", which reads back as "2".
    return getParamInt(QStringLiteral("WebService"), QStringLiteral("Ambiente"), 0) != 0 ? QStringLiteral("2")
                                                                                          : QStringLiteral("1");
  }
  QString getInscEstadualEmitenteUf(int id, const QString& uf) override { return emitenteUf.value({id, uf}).ie; }
  int getCodProdutoEmitenteUf(int id, const QString& uf) override { return emitenteUf.value({id, uf}).produto; }
  int getCodDetReceitaEmitenteUf(int id, const QString& uf) override {
    return emitenteUf.value({id, uf}).detReceita;
  }
  // A code that tells the UF and the environment column apart: 1000 + position
  // of the UF in the alphabet pair, plus 500 in homologation.
  int getCodCampoExtra(const QString& uf, const QString& campo, int idx) const override {
    // Only CHAVE_NFE for a two-letter UF gets a code. A non-zero idx is taken as homologation.
    if (campo != QLatin1String("CHAVE_NFE") || uf.size() != 2) return 0;
    return CodigoChave(uf, idx != 0);
  }
  static int CodigoChave(const QString& uf, bool homologacao) {
    // For "MG": M-A = 12 and G-A = 6, so 1000 + 12*26 + 6 = 1318 in production, or 1818 in
    // homologation.
    return 1000 + (uf[0].unicode() - u'A') * 26 + (uf[1].unicode() - u'A') + (homologacao ? 500 : 0);
  }

  void SetAmbiente(bool homologacao) {
    params[{QStringLiteral("WebService"), QStringLiteral("Ambiente")}] = homologacao ? QStringLiteral("1")
                                                                                    : QStringLiteral("0");
  }

  QHash<std::pair<QString, QString>, QString> params;
  QHash<std::pair<int, QString>, EmitenteUf> emitenteUf;
};

}  // namespace quarvo::test
