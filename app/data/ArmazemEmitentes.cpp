// Issuers and their registrations per destination UF: the two lists kept
// open for the run, their writing and the look-ups of guide composition.
#include "ArmazemEmitentes.h"

#include <QSqlRecord>

#include "SqlUtil.h"
#include "TListasModel.h"

namespace quarvo {

// FEmitenteUf is built from *FEmitente, so FEmitente must be declared first and be constructed by
// then.
TArmazemEmitentes::TArmazemEmitentes(std::function<QSqlDatabase()> conexao)
    : FConexao(std::move(conexao)),
      FEmitente(std::make_unique<TEmitenteModel>()),
      FEmitenteUf(std::make_unique<TEmitenteUfModel>(*FEmitente)) {}

TArmazemEmitentes::~TArmazemEmitentes() = default;

// Reads every EMITENTE row and hands the list to the model's Abrir. Columns are found by name
// once, so their order in the table does not matter. The NOME_CNPJ the query computes is not
// copied into TEmitente.
void TArmazemEmitentes::AbrirEmitente() {
  QSqlQuery q =
      sql::Preparar(FConexao(), QStringLiteral("select E.*, E.CNPJ_CPF || '-' || E.NOME AS NOME_CNPJ\n"
                                               "from EMITENTE E"));
  sql::Executar(q);
  const QSqlRecord r = q.record();
  // indexOf gives -1 for a column the result lacks; q.value(-1) is then an invalid QVariant, and
  // that field reads as empty.
  const int id = r.indexOf("ID"), nome = r.indexOf("NOME"), cnpj = r.indexOf("CNPJ_CPF"),
            ie = r.indexOf("INSC_ESTADUAL"), uf = r.indexOf("UF"), criacao = r.indexOf("DATA_CRIACAO"),
            alteracao = r.indexOf("DATA_ALTERACAO"), endereco = r.indexOf("ENDERECO"),
            mun = r.indexOf("COD_MUNIC"), cep = r.indexOf("CEP"), fone = r.indexOf("FONE"),
            numero = r.indexOf("ENDERECO_NUMERO"), bairro = r.indexOf("BAIRRO"),
            complemento = r.indexOf("ENDERECO_COMPL"), cidade = r.indexOf("CIDADE");
  std::vector<TEmitente> lista;
  while (q.next()) {
    TEmitente e;
    e.Id = q.value(id).toInt();
    e.Nome = q.value(nome).toString();
    e.CnpjCpf = q.value(cnpj).toString();
    e.InscEstadual = q.value(ie).toString();
    e.Uf = q.value(uf).toString();
    e.DataCriacao = q.value(criacao).toDateTime();
    e.DataAlteracao = q.value(alteracao).toDateTime();
    e.Endereco = q.value(endereco).toString();
    e.CodMunic = q.value(mun).toString();
    e.Cep = q.value(cep).toString();
    e.Fone = q.value(fone).toString();
    e.EnderecoNumero = q.value(numero).toString();
    e.Bairro = q.value(bairro).toString();
    e.EnderecoCompl = q.value(complemento).toString();
    e.Cidade = q.value(cidade).toString();
    lista.push_back(std::move(e));
  }
  FEmitente->Abrir(std::move(lista));
}

// Same pattern for EMITENTE_UF. The two codes go through sql::LerInteiro, so a null in the
// database can stay distinct from 0 until the getters below fold both to 0.
void TArmazemEmitentes::AbrirEmitenteUf() {
  QSqlQuery q = sql::Preparar(FConexao(), QStringLiteral("select *\nfrom EMITENTE_UF"));
  sql::Executar(q);
  const QSqlRecord r = q.record();
  const int id = r.indexOf("ID"), idEmit = r.indexOf("ID_EMITENTE"), uf = r.indexOf("UF"),
            ie = r.indexOf("INSC_ESTADUAL"), criacao = r.indexOf("DATA_CRIACAO"),
            alteracao = r.indexOf("DATA_ALTERACAO"), produto = r.indexOf("COD_PRODUTO"),
            receita = r.indexOf("COD_DET_RECEITA");
  std::vector<TEmitenteUf> lista;
  while (q.next()) {
    TEmitenteUf e;
    e.Id = q.value(id).toInt();
    e.IdEmitente = q.value(idEmit).toInt();
    e.Uf = q.value(uf).toString();
    e.InscEstadual = q.value(ie).toString();
    e.DataCriacao = q.value(criacao).toDateTime();
    e.DataAlteracao = q.value(alteracao).toDateTime();
    e.CodProduto = sql::LerInteiro(q.value(produto));
    e.CodDetReceita = sql::LerInteiro(q.value(receita));
    lista.push_back(std::move(e));
  }
  FEmitenteUf->Abrir(std::move(lista));
}

// Upserts on ID. DATA_CRIACAO and DATA_ALTERACAO are not in the column list, so the database keeps
// its own values for them.
void TArmazemEmitentes::GravarEmitente(const TEmitente& e) {
  QSqlQuery q = sql::Preparar(
      FConexao(),
      QStringLiteral("update or insert into EMITENTE (ID, NOME, CNPJ_CPF, INSC_ESTADUAL, UF, ENDERECO, "
                     "COD_MUNIC, CEP, FONE, ENDERECO_NUMERO, BAIRRO, ENDERECO_COMPL, CIDADE)\n"
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
                     "matching (ID)"));
  for (const QVariant& v :
       {QVariant(e.Id), QVariant(e.Nome), QVariant(e.CnpjCpf), QVariant(e.InscEstadual), QVariant(e.Uf),
        QVariant(e.Endereco), QVariant(e.CodMunic), QVariant(e.Cep), QVariant(e.Fone),
        QVariant(e.EnderecoNumero), QVariant(e.Bairro), QVariant(e.EnderecoCompl), QVariant(e.Cidade)})
    q.addBindValue(v);
  sql::Executar(q);
  const auto linha = FEmitente->Procurar([&](const TEmitente& x) { return x.Id == e.Id; });
  TEmitente gravado = e;
  if (linha) {  // the dates are not written: keep what the list holds
    gravado.DataCriacao = FEmitente->Linha(*linha).DataCriacao;
    gravado.DataAlteracao = FEmitente->Linha(*linha).DataAlteracao;
  } else {
    // A new issuer has no known dates until the list is reopened, so the dates the caller passed
    // are cleared rather than shown.
    gravado.DataCriacao = gravado.DataAlteracao = QDateTime();
  }
  // The row index is -1 when the issuer is not in the list yet.
  FEmitente->Gravar(linha.value_or(-1), std::move(gravado));
}

// Unlike the issuer, a registration also writes its dates. sql::DataHora and sql::Inteiro map the
// dates and the optional codes to bind values, and the list receives the caller's record
// unchanged.
void TArmazemEmitentes::GravarEmitenteUf(const TEmitenteUf& e) {
  QSqlQuery q = sql::Preparar(
      FConexao(), QStringLiteral("update or insert into EMITENTE_UF (ID, ID_EMITENTE, UF, INSC_ESTADUAL, "
                                 "DATA_CRIACAO, DATA_ALTERACAO, COD_PRODUTO, COD_DET_RECEITA)\n"
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)\n"
                                 "matching (ID)"));
  for (const QVariant& v : {QVariant(e.Id), QVariant(e.IdEmitente), QVariant(e.Uf), QVariant(e.InscEstadual),
                            sql::DataHora(e.DataCriacao), sql::DataHora(e.DataAlteracao),
                            sql::Inteiro(e.CodProduto), sql::Inteiro(e.CodDetReceita)})
    q.addBindValue(v);
  sql::Executar(q);
  const auto linha = FEmitenteUf->Procurar([&](const TEmitenteUf& x) { return x.Id == e.Id; });
  FEmitenteUf->Gravar(linha.value_or(-1), e);
}

// The database row is deleted first. The list loses the row only if it holds that ID, so an
// unknown ID changes nothing in the list.
void TArmazemEmitentes::ExcluirEmitenteUf(int id) {
  QSqlQuery q = sql::Preparar(FConexao(), QStringLiteral("delete from EMITENTE_UF where ID = ?"));
  q.addBindValue(id);
  sql::Executar(q);
  if (const auto linha = FEmitenteUf->Procurar([id](const TEmitenteUf& x) { return x.Id == id; }))
    FEmitenteUf->Remover(*linha);
}

// Example: an issuer with no registration for the UF "SP" yields an empty string.
QString TArmazemEmitentes::getInscEstadualEmitenteUf(int idEmitente, const QString& uf) {
  const auto linha = FEmitenteUf->Localizar(idEmitente, uf);
  return linha ? FEmitenteUf->Linha(*linha).InscEstadual : QString();
}

int TArmazemEmitentes::getCodProdutoEmitenteUf(int idEmitente, const QString& uf) {
  const auto linha = FEmitenteUf->Localizar(idEmitente, uf);
  // Example: a registration whose COD_PRODUTO is null gives 0, as does a missing registration, so
  // callers cannot tell the two apart.
  return linha ? FEmitenteUf->Linha(*linha).CodProduto.value_or(0) : 0;
}

int TArmazemEmitentes::getCodDetReceitaEmitenteUf(int idEmitente, const QString& uf) {
  const auto linha = FEmitenteUf->Localizar(idEmitente, uf);
  return linha ? FEmitenteUf->Linha(*linha).CodDetReceita.value_or(0) : 0;
}

}  // namespace quarvo
