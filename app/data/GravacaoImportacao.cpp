/*
 * Prepares five statements once on one connection and reruns them for each imported note. They are
 * a savepoint before the note, a rollback to it when the note fails, an address update for notes
 * already stored, an upsert of the issuer by id, and the insert of the note under a generator id.
 * Values are bound by position, so each bind list must follow the placeholder order of its
 * statement. Savepoints exist only inside a transaction, so one must already be open when these
 * statements run.
 */
#include "GravacaoImportacao.h"

#include <QVariant>

#include "data/SqlUtil.h"
#include "data/TdmPrincTipos.h"

namespace quarvo {
namespace {

// Binds the arguments in call order through a fold expression, each wrapped in a QVariant, so
// every argument must be a type QVariant can hold.
template <typename... T>
void Vincular(QSqlQuery& q, const T&... valores) {
  (q.addBindValue(QVariant(valores)), ...);
}

}  // namespace

// Each Preparar throws on a preparation error, so a constructed object always holds all five
// statements ready to run.
TGravacaoImportacao::TGravacaoImportacao(QSqlDatabase db)
    // A savepoint of the same name replaces the previous one, which is thereby
    // released: one name serves every note.
    : FPontoNota(sql::Preparar(db, QStringLiteral("savepoint NOTA"))),
      FDesfazer(sql::Preparar(db, QStringLiteral("rollback to savepoint NOTA"))),
      FEndereco(sql::Preparar(
          db,
          QStringLiteral("update NOTAS set DEST_ENDERECO = ? where CHAVE_NFE = ? and ID_NOTAS_TIPO = 1"))),
      FEmitente(sql::Preparar(
          db,
          QStringLiteral("update or insert into EMITENTE (ID, NOME, CNPJ_CPF, INSC_ESTADUAL, UF, ENDERECO, "
                         "COD_MUNIC, CEP, FONE, ENDERECO_NUMERO, BAIRRO, ENDERECO_COMPL, CIDADE)\n"
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
                         "matching (ID)"))),
      FNota(sql::Preparar(
          db,
          QStringLiteral("insert into NOTAS (ID, CHAVE_NFE, DATA_EMISSAO, EMITENTE_CNPJ_CPF, VALOR_NOTA, "
                         "IMPORTADO_EM, DEST_CNPJ_CPF, DEST_INSC_ESTADUAL, DEST_NOME, DEST_COD_MUNIC, "
                         "VALOR_ICMS_UF_DEST, VALOR_FCP, ID_NOTAS_TIPO, ID_EMITENTE, NUMERO_NF, SERIE_NF, "
                         "DEST_UF, DEST_ENDERECO)\n"
                         "values (gen_id(ID_NOTAS, 1), ?, ?, ?, cast(? as varchar(24)), ?, ?, ?, ?, ?, "
                         "cast(? as varchar(24)), "
                         "cast(? as varchar(24)), ?, ?, ?, ?, ?, ?)"))) {}

void TGravacaoImportacao::IniciarNota() { sql::Executar(FPontoNota); }
void TGravacaoImportacao::DesfazerNota() { sql::Executar(FDesfazer); }

bool TGravacaoImportacao::AtualizarEndereco(const QString& chave, const QString& endereco) {
  // The address comes first and the key second, matching the placeholders; only rows with
  // ID_NOTAS_TIPO 1 can change.
  Vincular(FEndereco, endereco, chave);
  sql::Executar(FEndereco);
  // The affected-row count serves as the look-up: zero means no note of type 1 has this key.
  return FEndereco.numRowsAffected() > 0;
}

void TGravacaoImportacao::GravarEmitente(const TEmitente& e) {
  // Thirteen values in the column order of the insert list; ID is the matching column, so an
  // existing issuer row with this id is overwritten by these values.
  Vincular(FEmitente, e.Id, e.Nome, e.CnpjCpf, e.InscEstadual, e.Uf, e.Endereco, e.CodMunic, e.Cep, e.Fone,
           e.EnderecoNumero, e.Bairro, e.EnderecoCompl, e.Cidade);
  sql::Executar(FEmitente);
}

void TGravacaoImportacao::InserirNota(const TNota& n) {
  // Seventeen values for the seventeen placeholders after the generator. Money is sent as text and
  // cast to varchar(24), and a null date goes as a typed null.
  for (const QVariant& v : {QVariant(n.ChaveNfe), sql::DataHora(n.DataEmissao), QVariant(n.EmitenteCnpjCpf),
                            sql::Dinheiro(n.ValorNota), sql::DataHora(n.ImportadoEm), QVariant(n.DestCnpjCpf),
                            QVariant(n.DestInscEstadual), QVariant(n.DestNome), QVariant(n.DestCodMunic),
                            sql::Dinheiro(n.ValorIcmsUfDest), sql::Dinheiro(n.ValorFcp),
                            QVariant(n.IdNotasTipo), QVariant(n.IdEmitente), QVariant(n.NumeroNf),
                            QVariant(n.SerieNf), QVariant(n.DestUf), QVariant(n.DestEndereco)})
    FNota.addBindValue(v);
  sql::Executar(FNota);
}

}  // namespace quarvo
