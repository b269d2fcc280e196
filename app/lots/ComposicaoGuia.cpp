/*
 * Fills one GNRE guide from a note, the issuer data and the rules of the note's destination UF.
 * The environment enters through Homologacao, which reads the code from IDadosComposicao on every
 * call, so a guide follows the setting current at that time. AdicionarGuiaLote is the entry point.
 * It calls the public helpers for the revenue code, the identification type, the type and value of
 * the document of origin, the extra fields and the guide identifier. It also writes InscUfDest
 * into the issuer record held by reference, so the caller sees that value afterwards.
 */
#include "ComposicaoGuia.h"

#include <QStringList>

#include "FormaLeiaute.h"
#include "common/Clock.h"
#include "document/GNRE.h"

namespace quarvo {
namespace {

// The UF lists of the composition rules.
const QStringList kDocOrigem10 = QStringLiteral("AC-AL-AP-CE-DF-GO-MA-MG-PI-PR-RO-RR-SE-TO").split(u'-');
const QStringList kDocOrigem22 = QStringLiteral("AM-MT-RN-RS").split(u'-');
const QStringList kDocOrigem24 = QStringLiteral("SC-PE-RJ").split(u'-');
// This is the union of the 22 and 24 lists; in homologation, getDocOrigem adds PA to it.
const QStringList kChaveComoDocOrigem = QStringLiteral("AM-MT-RN-RS-SC-PE-RJ").split(u'-');
const QStringList kChaveComoCampoExtra =
    QStringLiteral("AC-AL-AP-BA-GO-MA-MS-PA-PB-PR-RN-RO-RR-SE-TO").split(u'-');

std::string Std(const QString& s) { return s.toStdString(); }

QString ZerosEsquerda(const QString& texto, int largura) {
  const QString t = texto.trimmed();
  // Texts longer than largura are returned trimmed but not cut.
  return t.size() >= largura ? t : QString(largura - t.size(), u'0') + t;
}

// The five municipal digits of a seven-digit IBGE code (characters 3 to 7).
QString DigitosMunicipio(const QString& codIbge) { return codIbge.mid(2, 5).trimmed(); }

}  // namespace

int TComposicaoGuia::getCodReceitaEnvLote() const {
  // Only the leading digits count: "100102" gives 100102, "12a3" gives 12, and "" or "abc" gives
  // 0.
  const QString texto = FDados.CodReceitaEnvLote().trimmed();
  qint64 n = 0;
  for (QChar c : texto) {
    if (c < u'0' || c > u'9') break;
    n = n * 10 + (c.unicode() - u'0');
    if (n > 999999999) break;  // a receita code has six digits; stop long before overflow
  }
  return static_cast<int>(n);
}

// "12345678901" (a CPF) gives 0; a 14-digit CNPJ, or an empty text, gives 1.
int TComposicaoGuia::getTipoIdentificacao(const QString& texto) { return texto.trimmed().size() == 11 ? 0 : 1; }

int TComposicaoGuia::getTipoDocOrigem(const QString& uf) const {
  // The lists are checked in this order, and PA is in none of them. "RS" gives 22, PA gives 24 in
  // homologation and 10 in production, and a UF found nowhere gives 0.
  if (kDocOrigem10.contains(uf)) return 10;
  if (kDocOrigem22.contains(uf)) return 22;
  if (kDocOrigem24.contains(uf)) return 24;
  if (uf == QLatin1String("PA")) return Homologacao() ? 24 : 10;
  return 0;
}

int TComposicaoGuia::getCodCampoChaveNFe(const QString& uf) const {
  // The environment index passed on is 1 in homologation and 0 in production.
  return FDados.getCodCampoExtra(uf, QStringLiteral("CHAVE_NFE"), Homologacao() ? 1 : 0);
}

QString TComposicaoGuia::getDocOrigem(const QString& uf, const TNotaGuia& nota) const {
  const bool chave = (uf == QLatin1String("PA") && Homologacao()) || kChaveComoDocOrigem.contains(uf);
  // "SC" sends the trimmed access key; "MG" sends only the digits of the note number.
  return chave ? nota.ChaveNfe.trimmed() : leiaute::Digitos(nota.NumeroNf);
}

std::vector<TCamposExtras> TComposicaoGuia::MontarCamposExtras(const QString& uf, const TNotaGuia& nota) const {
  std::vector<TCamposExtras> campos;
  if (kChaveComoCampoExtra.contains(uf))
    campos.push_back({getCodCampoChaveNFe(uf), QStringLiteral("T"), nota.ChaveNfe.trimmed()});
  // RJ takes the emission date as a type-D field, with code 132 in homologation and 117 in
  // production.
  if (uf == QLatin1String("RJ"))
    campos.push_back({Homologacao() ? 132 : 117, QStringLiteral("D"),
                      nota.DataEmissao.date().toString(QStringLiteral("yyyy-MM-dd"))});
  if (uf == QLatin1String("TO") && Homologacao())
    campos.push_back({106, QStringLiteral("T"), QStringLiteral("NF: ") + nota.NumeroNf.trimmed()});
  return campos;
}

QString TComposicaoGuia::IdentificadorGuia(const QString& numeroNf, const QString& serieNf) {
  // Number "1234" with series "1" gives "00001234" + "01" = "0000123401"; a series of "A1" keeps
  // only its digit "1" and becomes "01".
  return ZerosEsquerda(numeroNf.left(8), 8) + ZerosEsquerda(leiaute::Digitos(serieNf.left(2)), 2);
}

void TComposicaoGuia::AdicionarGuiaLote(const TNotaGuia& nota, zelt::TGNRE& g) {
  const QString uf = nota.DestUf.trimmed();
  TDadosEmitente& emi = FDadosEmitente;

  g.c01_UfFavorecida = Std(uf);
  g.tipoGNRE = zelt::TTipoGNRE::tgSimples;
  g.c02_receita = getCodReceitaEnvLote();
  const QString docEmitente = leiaute::Documento(emi.CNPJ_CPF);
  g.c03_idContribuinteEmitente = Std(docEmitente);
  g.c27_tipoIdentificacaoEmitente = getTipoIdentificacao(docEmitente);

  // The principal and the total both get the ICMS for the destination UF plus the FCP.
  const zelt::Currency valor = nota.ValorIcmsUfDest + nota.ValorFcp;
  g.c06_valorPrincipal = valor;
  g.c10_valorTotal = valor;
  // The due date and the payment date both take the current clock time.
  g.c14_dataVencimento = zelt::Clock::Now();
  g.c15_convenio.clear();

  // This writes into the shared issuer record, not into a copy.
  emi.InscUfDest = FDados.getInscEstadualEmitenteUf(emi.Id, uf);
  const int codProduto = FDados.getCodProdutoEmitenteUf(emi.Id, uf);
  const int codDetReceita = FDados.getCodDetReceitaEmitenteUf(emi.Id, uf);

  if (!emi.InscUfDest.isEmpty()) {
    g.c17_inscricaoEstadualEmitente = Std(emi.InscUfDest.trimmed());
  } else {
    // Without a registration in the destination UF the issuer is named by
    // its name and address instead.
    g.c16_razaoSocialEmitente = Std(leiaute::Texto(emi.Nome, leiaute::kTamanhoNome));
    g.c18_enderecoEmitente =
        Std(leiaute::Texto(emi.Endereco.trimmed() + QStringLiteral(", ") + emi.EnderecoNumero.trimmed(),
                           leiaute::kTamanhoNome));
    g.c19_municipioEmitente = Std(DigitosMunicipio(emi.CodMunicipio));
    g.c20_ufEnderecoEmitente = Std(emi.UF.trimmed());
    g.c21_cepEmitente = Std(leiaute::Digitos(emi.CEP));
    g.c22_telefoneEmitente = Std(leiaute::Telefone(emi.Fone));
    // In this branch the registration field is left empty, and the name and address fields
    // identify the issuer.
    g.c17_inscricaoEstadualEmitente.clear();
  }

  g.c28_tipoDocOrigem = getTipoDocOrigem(uf);
  g.c04_docOrigem = Std(getDocOrigem(uf, nota));
  // Zero means no setting, so the guide keeps its current product and detail values.
  if (codProduto != 0) g.c26_produto = codProduto;
  if (codDetReceita != 0) g.c25_detalhamentoReceita = codDetReceita;
  g.c33_dataPagamento = zelt::Clock::Now();

  const QString docDest = leiaute::Documento(nota.DestCnpjCpf);
  g.c34_tipoIdentificacaoDestinatario = getTipoIdentificacao(docDest);
  g.c35_idContribuinteDestinatario = Std(docDest);
  g.c36_inscricaoEstadualDestinatario = Std(nota.DestInscEstadual.trimmed());
  g.c37_razaoSocialDestinatario = Std(leiaute::Texto(nota.DestNome, leiaute::kTamanhoNome));
  g.c38_municipioDestinatario = Std(DigitosMunicipio(nota.DestCodMunic));

  const QDate emissao = nota.DataEmissao.date();
  g.referencia.periodo = 0;
  // The month is zero-filled to two digits: March gives "03".
  g.referencia.mes = Std(QStringLiteral("%1").arg(emissao.month(), 2, 10, QLatin1Char('0')));
  g.referencia.ano = emissao.year();
  g.referencia.parcela = 1;

  for (const TCamposExtras& c : MontarCamposExtras(uf, nota)) {
    zelt::TCampoExtra& item = g.camposExtras.New();
    item.codigo = c.Codigo;
    item.tipo = Std(c.Tipo);
    // Each extra value is cut to kTamanhoCampoExtra characters.
    item.valor = Std(leiaute::Texto(c.Valor, leiaute::kTamanhoCampoExtra));
  }

  g.c42_identificadorGuia = Std(IdentificadorGuia(nota.NumeroNf, nota.SerieNf));
}

}  // namespace quarvo
