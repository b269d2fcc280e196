/*
 * Checks CompararValores, the ordering used to sort values of different kinds: numbers kept as
 * text compare by value, dates by time, and empty values come before anything else. One table
 * lists pairs where the first must sort strictly before the second, checked in both directions so
 * the sign is consistent. A second table lists pairs that must compare as equal.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QVariant>
#include <vector>

#include "QtPrinters.h"
#include "data/OrdemValores.h"

using namespace quarvo;

namespace {

// One ordering case: a label for failure output, and two values with menor required to come first.
struct TCasoOrdem {
  const char* nome;
  QVariant menor;
  QVariant maior;
};

// Each case: `menor` sorts before `maior`, and never the other way round.
TEST(OrdemValores, ValoresNaOrdemDoValor) {
  const std::vector<TCasoOrdem> casos = {
      {"valor em texto", QStringLiteral("200.00"), QStringLiteral("1000.00")},
      {"valor negativo", QStringLiteral("-5.50"), QStringLiteral("3.00")},
      {"numero real", 200.0, 1000.0},
      {"inteiro", 9, 10},
      {"numero da nota", QStringLiteral("99"), QStringLiteral("101")},
      {"zeros a esquerda", QStringLiteral("0099"), QStringLiteral("101")},
      {"chave de 44 digitos", QStringLiteral("35240512345678000190550010000000011000000019"),
       QStringLiteral("35240512345678000190550010000000021000000019")},
      {"data", QDateTime(QDate(2024, 5, 2), QTime(9, 0)), QDateTime(QDate(2024, 12, 1), QTime(8, 0))},
      {"data sem hora", QDate(2023, 1, 31), QDate(2024, 1, 1)},
      {"marca", false, true},
      {"texto", QStringLiteral("Alfa"), QStringLiteral("beta")},
      {"vazio antes do numero", QVariant(), 0},
      {"texto vazio antes do texto", QString(), QStringLiteral("A")},
      {"vazio antes da data", QVariant(QDateTime()), QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
      {"vazio antes do valor", QStringLiteral(" "), QStringLiteral("-1000.00")},
  };
  for (const TCasoOrdem& c : casos) {
    EXPECT_LT(CompararValores(c.menor, c.maior), 0) << c.nome;
    // Swapping the arguments must flip the sign, which rules out a comparison that returns the
    // same result both ways.
    EXPECT_GT(CompararValores(c.maior, c.menor), 0) << c.nome;
  }
}

TEST(OrdemValores, IguaisOrdenamJuntos) {
  const std::vector<std::pair<QVariant, QVariant>> casos = {
      {QVariant(), QStringLiteral("")},
      {QStringLiteral("007"), QStringLiteral("7")},
      {QStringLiteral("1000.00"), QStringLiteral("1000.0")},
      {true, true},
  };
  for (const auto& [a, b] : casos) EXPECT_EQ(CompararValores(a, b), 0) << a.toString().toStdString();
}

}  // namespace
