/*
 * Builds the JSON request body for São Paulo's DARE service, one item per note, and reads members
 * of its replies as text. Items are made by MontarItemDare and wrapped by MontarCorpoDare.
 */
#include "DareJson.h"

#include <stdexcept>

#include "text/Rotinas.h"

namespace quarvo {

namespace {

std::string U8(const QString& s) { return s.toStdString(); }

}  // namespace

// Parts are added only when present; for example "Rua A", "10", no complement, "Centro" give "Rua
// A, 10 Centro".
QString EnderecoDare(const TDadosEmitente& e) {
  QString endereco = e.Endereco;
  if (!e.EnderecoNumero.isEmpty()) endereco += QStringLiteral(", ") + e.EnderecoNumero;
  if (!e.EnderecoCompl.isEmpty()) endereco += QLatin1Char(' ') + e.EnderecoCompl;
  if (!e.Bairro.isEmpty()) endereco += QLatin1Char(' ') + e.Bairro;
  return endereco;
}

nlohmann::ordered_json MontarItemDare(const TDadosEmitente& e, const TNotaGuia& nota, const QDate& hoje) {
  nlohmann::ordered_json item;
  item["receita"] = nlohmann::ordered_json{{"codigoServicoDARE", "10101"}};
  item["referencia"] = U8(nota.DataEmissao.date().toString(QStringLiteral("MM/yyyy")));
  // The due date is five days after `hoje`, formatted yyyy-MM-dd with a fixed midnight time and
  // offset appended.
  item["dataVencimento"] = U8(hoje.addDays(5).toString(QStringLiteral("yyyy-MM-dd"))) + "T00:00:00.000-00:00";
  // The amount is the destination ICMS plus the FCP of the note.
  item["valor"] = (nota.ValorIcmsUfDest + nota.ValorFcp).ToDouble();
  item["insricaoEstadual"] = U8(e.InscEstadual);
  // A 14-character document goes under "cnpj"; any other length, such as 11, under "cpf".
  item[e.CNPJ_CPF.size() == 14 ? "cnpj" : "cpf"] = U8(e.CNPJ_CPF);
  item["razaoSocial"] = U8(e.Nome);
  item["endereco"] = U8(EnderecoDare(e));
  item["cidade"] = U8(e.Cidade);
  item["uf"] = U8(e.UF);
  item["telefone"] = U8(e.Fone);
  item["gerarPDF"] = true;
  item["linha06"] = "";
  item["linha08"] = "";
  item["observacao"] = "Nota Fiscal: " + U8(ZerosEsquerda(nota.NumeroNf, 9));
  return item;
}

nlohmann::ordered_json MontarCorpoDare(nlohmann::ordered_json itens) {
  nlohmann::ordered_json corpo;
  // Anything but an array is replaced by an empty array.
  corpo["itensParaGeracao"] = itens.is_array() ? std::move(itens) : nlohmann::ordered_json::array();
  corpo["tipoAgrupamentoFilhotes"] = 0;
  return corpo;
}

// Throws when the member is missing or `objeto` is not an object; strings give their text, null
// gives an empty string, and other values their JSON text, so 12 gives "12" and true gives "true".
QString TextoMembroDare(const nlohmann::json& objeto, const char* nome) {
  if (!objeto.is_object() || !objeto.contains(nome))
    throw std::runtime_error(std::string("Value '") + nome + "' not found");
  const auto& v = objeto.at(nome);
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  if (v.is_null()) return {};
  return QString::fromStdString(v.dump());
}

}  // namespace quarvo
