// Plain-Portuguese explanations of schema faults in a lot: the field's name
// as the user knows it and where to fix its value.
#include <QStringList>

#include "ValidacaoLote.h"

namespace quarvo {
namespace {

// The field's label as the user knows it, and the hint that completes the sentence after "campo
// ...: ".
struct Explicacao {
  QString campo;
  QString correcao;
};

// Tells issuer faults from recipient faults for bare field names shared by both (razaoSocial,
// municipio, IE, CNPJ, CPF): the schema context path names the issuer element, or the field name
// itself ends in "Emitente".
bool DoEmitente(const TErroSchemaLote& e) {
  return e.Contexto.contains(QLatin1String("contribuinteEmitente")) ||
         e.Contexto.contains(QLatin1String("c03_idContribuinteEmitente")) || e.Campo.endsWith(QLatin1String("Emitente"));
}

// The order of the checks matters. The issuer branches for razaoSocial, municipio and IE come
// before the recipient branches that accept the same bare names, so the recipient branches only
// catch them when DoEmitente is false. Bare "cep", "telefone", "endereco" and "uf" always count as
// issuer fields, because no recipient branch takes them.
Explicacao Explicar(const TErroSchemaLote& e, zelt::TVersaoGNRE versao) {
  const QString& c = e.Campo;
  const bool emitente = DoEmitente(e);
  const QString cadEmitente = QStringLiteral("no cadastro do emitente");
  // Exact, case-sensitive match of the fault's field name against any of the listed names.
  auto is = [&](std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
      if (c == QLatin1String(n)) return true;
    return false;
  };

  if (is({"c04_docOrigem", "documentoOrigem"})) {
    // Under layout 1.00, a value longer than 18 characters (such as a 44-digit access key) gets
    // the hint to switch to layout 2.00. A value of up to 18 characters gets the digits-only hint.
    if (versao == zelt::TVersaoGNRE::ve100 && e.Valor.size() > 18)
      return {QStringLiteral("Documento de origem"),
              QStringLiteral("o leiaute 1.00 não comporta a chave de acesso de 44 dígitos como documento de origem "
                             "exigido por esta UF. Selecione o leiaute 2.00 (Versão do documento) nas Configurações "
                             "e envie o lote novamente.")};
    return {QStringLiteral("Documento de origem"),
            QStringLiteral("o número da nota deve ter somente dígitos (até 18); confira a nota importada.")};
  }
  if (is({"c21_cepEmitente", "cep"}))
    return {QStringLiteral("CEP do emitente"), QStringLiteral("informe os 8 dígitos do CEP ") + cadEmitente + u'.'};
  if (is({"c22_telefoneEmitente", "telefone"}))
    return {QStringLiteral("Telefone do emitente"),
            QStringLiteral("informe o telefone com DDD, de 6 a 11 dígitos, ") + cadEmitente + u'.'};
  if (is({"c16_razaoSocialEmitente"}) || (c == QLatin1String("razaoSocial") && emitente))
    return {QStringLiteral("Razão social do emitente"),
            QStringLiteral("informe o nome (até 60 caracteres, sem espaços nas pontas) ") + cadEmitente + u'.'};
  if (is({"c18_enderecoEmitente", "endereco"}))
    return {QStringLiteral("Endereço do emitente"),
            QStringLiteral("informe o logradouro e o número (até 60 caracteres) ") + cadEmitente + u'.'};
  if (is({"c19_municipioEmitente"}) || (c == QLatin1String("municipio") && emitente))
    return {QStringLiteral("Município do emitente"),
            QStringLiteral("informe o código IBGE do município com 7 dígitos ") + cadEmitente + u'.'};
  if (is({"c20_ufEnderecoEmitente", "uf"}))
    return {QStringLiteral("UF do emitente"), QStringLiteral("informe a sigla da UF ") + cadEmitente + u'.'};
  // Must stay above the recipient IE branch: a bare "IE" in the issuer context ends here, and any
  // other "IE" falls through to it.
  if (is({"c17_inscricaoEstadualEmitente"}) || (c == QLatin1String("IE") && emitente))
    return {QStringLiteral("Inscrição estadual do emitente na UF de destino"),
            QStringLiteral("use somente dígitos (de 2 a 16), sem pontos, traços ou letras, na inscrição do emitente "
                           "para esta UF nas Configurações.")};
  if (is({"c36_inscricaoEstadualDestinatario", "IE"}))
    return {QStringLiteral("Inscrição estadual do destinatário"),
            QStringLiteral("a inscrição do destinatário deve ter somente dígitos (de 2 a 16); corrija o XML da nota "
                           "e importe-a novamente.")};
  if (is({"c37_razaoSocialDestinatario", "razaoSocial"}))
    return {QStringLiteral("Nome do destinatário"),
            QStringLiteral("o nome do destinatário não pode ficar vazio nem começar ou terminar com espaço; corrija "
                           "o XML da nota e importe-a novamente.")};
  if (is({"c38_municipioDestinatario", "municipio"}))
    return {QStringLiteral("Município do destinatário"),
            QStringLiteral("o código IBGE do município do destinatário deve ter 7 dígitos; corrija o XML da nota e "
                           "importe-a novamente.")};
  // The label is built from the field name itself, such as "CPF do destinatário". The hint points
  // to the issuer registry or to re-importing the note, depending on DoEmitente.
  if (is({"CNPJ", "CPF"})) {
    const QString quem = emitente ? QStringLiteral("emitente") : QStringLiteral("destinatário");
    const QString onde = emitente ? cadEmitente : QStringLiteral("no XML da nota (importe-a novamente)");
    return {c + QStringLiteral(" do ") + quem,
            c == QLatin1String("CPF") ? QStringLiteral("o CPF deve ter 11 dígitos; corrija-o ") + onde + u'.'
                                      : QStringLiteral("o CNPJ deve ter 14 letras ou dígitos; corrija-o ") + onde + u'.'};
  }
  if (is({"c02_receita", "receita"}))
    return {QStringLiteral("Código da receita"),
            QStringLiteral("informe um código de receita de 6 dígitos nas Configurações.")};
  if (is({"c25_detalhamentoReceita", "detalhamentoReceita"}))
    return {QStringLiteral("Detalhamento da receita"),
            QStringLiteral("informe 6 dígitos no detalhamento da receita do emitente para esta UF nas Configurações.")};
  if (is({"c26_produto", "produto"}))
    return {QStringLiteral("Código do produto"),
            QStringLiteral("informe de 1 a 4 dígitos, sem zero à esquerda, no produto do emitente para esta UF nas "
                           "Configurações.")};
  if (is({"c06_valorPrincipal", "c10_valorTotal", "valor", "valorGNRE"}))
    return {QStringLiteral("Valor da guia"),
            QStringLiteral("a soma do ICMS da UF de destino com o FCP da nota deve ser positiva e ter até 10 dígitos "
                           "inteiros; confira a nota importada.")};
  if (is({"c14_dataVencimento", "dataVencimento", "c33_dataPagamento", "dataPagamento"}))
    return {QStringLiteral("Data de vencimento ou de pagamento"),
            QStringLiteral("confira a data do computador.")};
  if (is({"mes", "ano", "periodo", "parcela", "c05_referencia", "referencia"}))
    return {QStringLiteral("Período de referência"), QStringLiteral("confira a data de emissão da nota.")};
  if (is({"c42_identificadorGuia", "identificadorGuia"}))
    return {QStringLiteral("Identificador da guia"),
            QStringLiteral("o número e a série da nota devem conter somente dígitos; confira a nota importada.")};
  // The context test on "ampoExtra" matches both "campoExtra" and "CampoExtra" in the path, so
  // nested extra-field elements land here even when their own names are generic.
  if (is({"codigo", "tipo", "campoExtra", "c39_camposExtras", "camposExtras"}) ||
      e.Contexto.contains(QLatin1String("ampoExtra")))
    return {QStringLiteral("Campo extra exigido pela UF"),
            QStringLiteral("confira a chave de acesso e a data de emissão da nota importada.")};
  if (is({"c01_UfFavorecida", "ufFavorecida"}))
    return {QStringLiteral("UF de destino"), QStringLiteral("confira a UF do destinatário da nota importada.")};
  // Fallback: the raw field name (or "Lote" when the fault names none) with a general hint.
  return {c.isEmpty() ? QStringLiteral("Lote") : c, QStringLiteral("confira os dados da nota e do emitente.")};
}

}  // namespace

// Builds the multi-line message: a header, one line per distinct fault naming the note or the
// whole lot, then a footer. At most kMaxExplicacoes faults are explained; when there are more, the
// marker "(e outros erros)" takes the eleventh line's place.
QString MensagemLoteInvalido(const std::vector<TErroSchemaLote>& erros, const std::vector<TIdentNota>& notas,
                             zelt::TVersaoGNRE versao) {
  constexpr int kMaxExplicacoes = 10;
  QStringList linhas;
  linhas << QStringLiteral("O lote não foi enviado: o serviço da GNRE recusaria os dados abaixo.");
  QStringList vistos;
  int n = 0;
  for (const TErroSchemaLote& e : erros) {
    const Explicacao x = Explicar(e, versao);
    QString onde;
    // Guia is a position in `notas`. A negative or out-of-range value places the fault on the
    // whole lot.
    if (e.Guia >= 0 && e.Guia < static_cast<int>(notas.size())) {
      const TIdentNota& nota = notas[static_cast<size_t>(e.Guia)];
      onde = QStringLiteral("Nota %1, série %2, UF %3").arg(nota.Numero.trimmed(), nota.Serie.trimmed(), nota.Uf.trimmed());
    } else {
      onde = QStringLiteral("Lote");
    }
    QString linha = onde + QStringLiteral(" - campo \"") + x.campo + u'"';
    // The value is quoted only when the fault carries one.
    if (!e.Valor.isEmpty()) linha += QStringLiteral(" com o valor \"") + e.Valor + u'"';
    linha += QStringLiteral(": ") + x.correcao;
    // Duplicates are detected on the full composed line, so the same fault in the same note with
    // the same value collapses. Skipped duplicates do not count toward the limit.
    if (vistos.contains(linha)) continue;  // one line per fault, even when libxml2 reports it twice
    vistos << linha;
    // Trace: with 12 distinct faults, the first 10 lines are added, and the 11th raises n to 11,
    // adds the marker and stops; the 12th is never examined.
    if (++n > kMaxExplicacoes) {
      linhas << QStringLiteral("(e outros erros)");
      break;
    }
    linhas << linha;
  }
  linhas << QStringLiteral("Nenhuma guia foi enviada. Corrija os dados e envie o lote novamente.");
  // Lines are joined with a bare '\n'.
  return linhas.join(u'\n');
}

}  // namespace quarvo
