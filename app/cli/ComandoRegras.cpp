// "regras": the rules the UFs publish on the portal, kept with their date,
// fetched again on demand and set beside the program's own table.
#include <QJsonArray>
#include <QJsonObject>

#include "Comandos.h"
#include "SaidaCli.h"
#include "SessaoCli.h"
#include "TabelaTexto.h"
#include "lots/ConfigurarComponente.h"
#include "lots/ServicoLotes.h"
#include "lots/regras/RegrasLote.h"

namespace quarvo::cli {
namespace {

// Only the codes are kept.
QJsonArray Codigos(const std::vector<TCodigoRegra>& lista) {
  QJsonArray a;
  for (const TCodigoRegra& c : lista) a.append(c.Codigo);
  return a;
}

// "exige" groups the flags for the fields the UF demands for this receita; the arrays that follow
// hold the codes it accepts.
QJsonObject ReceitaJson(const TReceitaRegra& r) {
  QJsonObject o;
  o[QStringLiteral("codigo")] = r.Codigo;
  o[QStringLiteral("descricao")] = r.Descricao;
  QJsonObject exige;
  exige[QStringLiteral("detalhamentoReceita")] = r.ExigeDetalhamento;
  exige[QStringLiteral("produto")] = r.ExigeProduto;
  exige[QStringLiteral("periodoReferencia")] = r.ExigePeriodoReferencia;
  exige[QStringLiteral("periodoApuracao")] = r.ExigePeriodoApuracao;
  exige[QStringLiteral("documentoOrigem")] = r.ExigeDocumentoOrigem;
  exige[QStringLiteral("dataVencimento")] = r.ExigeDataVencimento;
  exige[QStringLiteral("dataPagamento")] = r.ExigeDataPagamento;
  exige[QStringLiteral("camposAdicionais")] = r.ExigeCamposAdicionais;
  o[QStringLiteral("exige")] = exige;
  o[QStringLiteral("detalhamentos")] = Codigos(r.Detalhamentos);
  o[QStringLiteral("produtos")] = Codigos(r.Produtos);
  o[QStringLiteral("periodos")] = Codigos(r.Periodos);
  o[QStringLiteral("tiposDocumentoOrigem")] = Codigos(r.TiposDocOrigem);
  QJsonArray campos;
  for (const TCampoAdicionalRegra& c : r.Campos) {
    QJsonObject campo;
    campo[QStringLiteral("codigo")] = c.Codigo;
    campo[QStringLiteral("tipo")] = c.Tipo;
    campo[QStringLiteral("tamanho")] = c.Tamanho;
    campo[QStringLiteral("obrigatorio")] = c.Obrigatorio;
    campo[QStringLiteral("titulo")] = c.Titulo;
    campos.append(campo);
  }
  o[QStringLiteral("camposAdicionais")] = campos;
  return o;
}

// "estado" is what the UF published, "programa" the program's own table for the same UF and
// receita, and "divergencias" the differences found between them.
QJsonObject ComparacaoJson(const TComparacaoRegras& c) {
  QJsonObject o;
  o[QStringLiteral("uf")] = c.Uf;
  o[QStringLiteral("receita")] = c.Receita;
  o[QStringLiteral("dataConsulta")] = c.DataConsulta.toString(Qt::ISODate);
  QJsonObject estado;
  // With no stored rules for the UF, "estado" stays an empty object.
  if (c.Regras) {
    estado[QStringLiteral("versoes")] = QJsonArray::fromStringList(c.Regras->Versoes);
    estado[QStringLiteral("guiasPorLote")] = c.Regras->GuiasPorLote;
    const TReceitaRegra* r = c.Regras->Receita(c.Receita);
    // True when the UF lists this receita, or lists no receitas at all. With an empty list it is
    // true and no "receita" object is added.
    estado[QStringLiteral("receitaAceita")] = r != nullptr || c.Regras->Receitas.empty();
    if (r) estado[QStringLiteral("receita")] = ReceitaJson(*r);
  }
  o[QStringLiteral("estado")] = estado;
  QJsonObject programa;
  programa[QStringLiteral("tipoDocumentoOrigem")] = c.Programa.TipoDocOrigem;
  QJsonArray campos;
  for (const TCamposExtras& e : c.Programa.CamposExtras) {
    QJsonObject campo;
    campo[QStringLiteral("codigo")] = e.Codigo;
    campo[QStringLiteral("tipo")] = e.Tipo;
    campos.append(campo);
  }
  programa[QStringLiteral("camposExtras")] = campos;
  o[QStringLiteral("programa")] = programa;
  o[QStringLiteral("divergencias")] = QJsonArray::fromStringList(c.Divergencias);
  return o;
}

// Example: "sp, MG,,sp" gives ["SP","MG"]. Empty parts are skipped, so an empty --ufs gives an
// empty list.
QStringList LerUfs(const QString& texto) {
  QStringList ufs;
  for (const QString& parte : texto.split(u',', Qt::SkipEmptyParts)) {
    const QString uf = parte.trimmed().toUpper();
    // Any part outside UfsGNRE stops the whole command as a usage error, even if the other parts
    // are valid.
    if (!UfsGNRE().contains(uf))
      throw EFimComando(csUso,
                        QStringLiteral("UF inválida para a GNRE em --ufs: \"%1\".").arg(parte.trimmed()));
    // Duplicates are dropped and the first order is kept.
    if (!ufs.contains(uf)) ufs << uf;
  }
  return ufs;
}

}  // namespace

int ComandoRegras(const TArgumentos& a, TSessaoCli& s) {
  const bool json = a.Tem(QStringLiteral("json"));
  // The UF list is checked before anything is fetched, so a bad --ufs fails with csUso before any
  // network call.
  const QStringList ufs = LerUfs(a.Valor(QStringLiteral("ufs")));
  TServicoLotes& servico = s.Lotes();
  int codigo = csConcluido;
  // The update runs before the comparison below, so the comparison sees the freshly stored rules.
  if (a.Tem(QStringLiteral("atualizar"))) {
    std::vector<TRegrasObtidas> obtidas;
    try {
      obtidas = servico.AtualizarRegras(ufs);
    } catch (const EConversaoParametro& e) {
      throw EFimComando(csAmbiente, QStringLiteral("Configuração inválida: ") + QString::fromUtf8(e.what()));
    }
    // A UF whose rules could not be fetched sets the exit code to csAmbiente. The command still
    // shows the stored comparison for every UF.
    for (const TRegrasObtidas& r : obtidas)
      if (!r.Consultadas) codigo = csAmbiente;
  }
  const std::vector<TComparacaoRegras> lista = servico.Regras().Comparar(ufs);
  // JSON output is the array of comparisons, possibly empty, with the same exit code as text
  // output.
  if (json) {
    QJsonArray itens;
    for (const TComparacaoRegras& c : lista) itens.append(ComparacaoJson(c));
    EscreverJson(itens);
    return codigo;
  }
  if (lista.empty()) {
    Resultado(QStringLiteral("Nenhuma regra de UF guardada. Use \"Quarvo_GNRE regras --atualizar\"."));
    return codigo;
  }
  // The table shows only how many divergences each row has. The divergences themselves follow the
  // table as "UF: text" lines.
  TTabelaTexto tabela({"UF", "Receita", "Consultadas em", "Diferenças da tabela do programa"}, {});
  for (const TComparacaoRegras& c : lista)
    tabela.Linha(
        {c.Uf, QString::number(c.Receita), c.DataConsulta.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
         c.Divergencias.isEmpty() ? QStringLiteral("nenhuma") : QString::number(c.Divergencias.size())});
  tabela.Escrever();
  for (const TComparacaoRegras& c : lista)
    for (const QString& d : c.Divergencias) Resultado(QStringLiteral("%1: %2").arg(c.Uf, d));
  return codigo;
}

}  // namespace quarvo::cli
