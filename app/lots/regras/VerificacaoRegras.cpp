/*
 * Checks one composed guide against the record of its revenue in the UF's rules. VerificarGuia
 * finds that record and, for each demand flag set on it, appends a TQuebraRegra holding the rule's
 * name, the value found ("nenhum" when missing) and what is expected. CodigoExigido and
 * CamposAdicionais build these entries for coded fields and extra fields. Breaks are collected
 * rather than stopping at the first, so one guide can report several, and MensagemQuebra turns
 * each one into the line the user reads.
 */
#include "VerificacaoRegras.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>

#include "document/GNRE.h"

namespace quarvo {
namespace {

const QString kNenhum = QStringLiteral("nenhum");

bool Listado(const std::vector<TCodigoRegra>& lista, int codigo) {
  return std::any_of(lista.begin(), lista.end(),
                     [codigo](const TCodigoRegra& c) { return c.Codigo == codigo; });
}

// Callers only pass non-empty lists, since front() is used. {10} gives "o código 10", and {10, 22}
// gives "um destes códigos: 10, 22".
QString UmDestes(const std::vector<TCodigoRegra>& lista) {
  return lista.size() == 1 ? QStringLiteral("o código %1").arg(lista.front().Codigo)
                           : QStringLiteral("um destes códigos: %1").arg(TextoCodigos(lista));
}

// A code the UF demands: present (not 0) and, when it lists codes, among them.
void CodigoExigido(std::vector<TQuebraRegra>& quebras, const QString& regra, int valor,
                   const std::vector<TCodigoRegra>& lista) {
  // Example: a value of 0 with list {11, 23} reports "nenhum" against "um destes códigos: 11, 23".
  // A value of 5 not in that list reports "5". Any non-zero value passes when the list is empty.
  if (valor == 0)
    quebras.push_back(
        {regra, kNenhum, lista.empty() ? QStringLiteral("um código preenchido") : UmDestes(lista)});
  else if (!lista.empty() && !Listado(lista, valor))
    quebras.push_back({regra, QString::number(valor), UmDestes(lista)});
}

QString DescricaoCampo(const TCampoAdicionalRegra& c) {
  // Any type other than "D" or "N" is described as text.
  const QString tipo = c.Tipo == QLatin1String("D")   ? QStringLiteral("data AAAA-MM-DD")
                       : c.Tipo == QLatin1String("N") ? QStringLiteral("número")
                                                      : QStringLiteral("texto");
  // Example: type "N" with size 10 gives "número de até 10 caracteres", and size 0 gives just
  // "número".
  return c.Tamanho > 0 ? QStringLiteral("%1 de até %2 caracteres").arg(tipo).arg(c.Tamanho) : tipo;
}

// "D" must parse as a real yyyy-MM-dd date, so an impossible day fails. "N" allows an optional
// minus sign, digits and at most one dot or comma followed by digits: "-3,25" passes, while "1.",
// ".5" and "1e3" fail. Text accepts anything.
bool ValorDoTipo(const QString& tipo, const QString& valor) {
  if (tipo == QLatin1String("D")) return QDate::fromString(valor, QStringLiteral("yyyy-MM-dd")).isValid();
  if (tipo == QLatin1String("N")) {
    static const QRegularExpression kNumero(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    return kNumero.match(valor).hasMatch();
  }
  return true;
}

void CamposAdicionais(std::vector<TQuebraRegra>& quebras, const zelt::TGNRE& guia, const TReceitaRegra& r) {
  for (const TCampoAdicionalRegra& c : r.Campos) {
    const QString regra = c.Titulo.trimmed().isEmpty()
                              ? QStringLiteral("campo extra %1").arg(c.Codigo)
                              : QStringLiteral("campo extra %1 (%2)").arg(c.Codigo).arg(c.Titulo.trimmed());
    const zelt::TCampoExtra* campo = nullptr;
    // The first extra field with the rule's code is the one checked, and the loop stops once it is
    // found.
    for (std::size_t i = 0; i < guia.camposExtras.Count() && !campo; ++i)
      if (guia.camposExtras[i].codigo == c.Codigo) campo = &guia.camposExtras[i];
    const QString valor = campo ? QString::fromStdString(campo->valor).trimmed() : QString();
    // A missing or blank field is a break only when the field is mandatory. An optional blank
    // field is neither type- nor length-checked.
    if (valor.isEmpty()) {
      if (c.Obrigatorio)
        quebras.push_back({regra, kNenhum, QStringLiteral("o campo preenchido (%1)").arg(DescricaoCampo(c))});
      continue;
    }
    // Length is counted on the trimmed value. For example, a size-10 field holding 12 characters
    // is reported with the value in quotes.
    if (!ValorDoTipo(c.Tipo, valor) || (c.Tamanho > 0 && valor.size() > c.Tamanho))
      quebras.push_back({regra, QStringLiteral("\"%1\"").arg(valor), DescricaoCampo(c)});
  }
}

}  // namespace

std::vector<TQuebraRegra> VerificarGuia(const zelt::TGNRE& g, const TRegrasUF& regras) {
  std::vector<TQuebraRegra> quebras;
  // When the answer lists no revenues, nothing is checked and the guide passes.
  if (regras.Receitas.empty()) return quebras;
  const TReceitaRegra* r = regras.Receita(g.c02_receita);
  // An unlisted revenue ends the check with this single break, because every other rule belongs to
  // a revenue record.
  if (!r) {
    QStringList aceitas;
    for (const TReceitaRegra& x : regras.Receitas) aceitas << QString::number(x.Codigo);
    quebras.push_back(
        {QStringLiteral("receita"), QString::number(g.c02_receita),
         QStringLiteral("uma das receitas que a UF aceita: %1").arg(aceitas.join(QStringLiteral(", ")))});
    return quebras;
  }
  if (r->ExigeDetalhamento)
    CodigoExigido(quebras, QStringLiteral("detalhamento da receita"), g.c25_detalhamentoReceita,
                  r->Detalhamentos);
  if (r->ExigeProduto) CodigoExigido(quebras, QStringLiteral("produto"), g.c26_produto, r->Produtos);
  if (r->ExigeDocumentoOrigem) {
    CodigoExigido(quebras, QStringLiteral("tipo do documento de origem"), g.c28_tipoDocOrigem,
                  r->TiposDocOrigem);
    const QString doc = QString::fromStdString(g.c04_docOrigem).trimmed();
    // A document of "0" counts as missing, the same as a blank one.
    if (doc.isEmpty() || doc == QLatin1String("0"))
      quebras.push_back(
          {QStringLiteral("documento de origem"), kNenhum, QStringLiteral("o documento preenchido")});
  }
  if (r->ExigePeriodoReferencia && (g.referencia.mes.empty() || g.referencia.ano <= 0))
    quebras.push_back(
        {QStringLiteral("período de referência"), kNenhum, QStringLiteral("mês e ano preenchidos")});
  // The period code is checked only when both period flags are set and the UF lists codes. The
  // reference month and year are checked separately, just above.
  if (r->ExigePeriodoReferencia && r->ExigePeriodoApuracao && !r->Periodos.empty() &&
      !Listado(r->Periodos, g.referencia.periodo))
    quebras.push_back({QStringLiteral("período de apuração"), QString::number(g.referencia.periodo),
                       UmDestes(r->Periodos)});
  if (r->ExigeDataVencimento && g.c14_dataVencimento.IsZeroDate())
    quebras.push_back({QStringLiteral("data de vencimento"), kNenhum, QStringLiteral("a data preenchida")});
  if (r->ExigeDataPagamento && g.c33_dataPagamento.IsZeroDate())
    quebras.push_back({QStringLiteral("data de pagamento"), kNenhum, QStringLiteral("a data preenchida")});
  // Extra fields are checked only when this flag is set, even if Campos lists mandatory ones.
  if (r->ExigeCamposAdicionais) CamposAdicionais(quebras, g, *r);
  return quebras;
}

// Number, series and UF are trimmed, but the break's own texts are not. The multi-argument arg
// fills %1 to %6 in a single pass, so a "%" inside a value is not substituted again.
QString MensagemQuebra(const QString& numero, const QString& serie, const QString& uf,
                       const TQuebraRegra& q) {
  return QStringLiteral("Nota %1, série %2, UF %3 - %4: encontrado %5; a UF espera %6.")
      .arg(numero.trimmed(), serie.trimmed(), uf.trimmed(), q.Regra, q.Encontrado, q.Esperado);
}

}  // namespace quarvo
