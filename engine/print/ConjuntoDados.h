#pragma once
// A named in-memory data set of typed fields, the source a report template
// reads its values from ("Guia"."Campo"). It holds the field definitions and
// the records appended since it was created; the report reads the current
// (last posted) record.
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

namespace zelt::relatorio {

enum class TTipoCampoDados { Inteiro, Texto, Data, Real };

struct TDefinicaoCampo {
  QString Nome;
  TTipoCampoDados Tipo = TTipoCampoDados::Texto;
  int Tamanho = 0;  // text fields: characters kept; longer values are cut
};

class TConjuntoDados {
 public:
  explicit TConjuntoDados(QString ANome = {}) : FNome(std::move(ANome)) {}

  const QString& Nome() const { return FNome; }
  bool Ativo() const { return FAtivo; }

  // Field definitions may change only while the data set is closed.
  void Fechar();
  void LimparDefinicoes();
  void DefinirCampo(const QString& ANome, TTipoCampoDados ATipo, int ATamanho = 0);
  // Opens the data set empty, with the fields defined so far.
  void CriarVazio();
  // Starts a new record with every field null; it becomes current.
  void Acrescentar();
  // Sets a field of the record being edited; text is cut to the field size.
  // An unknown field raises std::invalid_argument.
  void Atribuir(const QString& ACampo, const QVariant& AValor);
  void Gravar();

  const QVector<TDefinicaoCampo>& Definicoes() const { return FDefinicoes; }
  int IndiceCampo(const QString& ACampo) const;  // -1 when unknown
  int QtdeRegistros() const { return static_cast<int>(FRegistros.size()); }
  // The field of the current record; null for an empty data set.
  QVariant Valor(const QString& ACampo) const;

 private:
  QString FNome;
  bool FAtivo = false;
  bool FEditando = false;
  QVector<TDefinicaoCampo> FDefinicoes;
  QVector<QVector<QVariant>> FRegistros;
};

}  // namespace zelt::relatorio
