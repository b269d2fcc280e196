#pragma once
// The sub-commands. Each returns its exit code or throws EFimComando.
#include <QDate>
#include <QString>

#include "ArgumentosCli.h"

namespace quarvo {
class TSelecaoNotas;
}

namespace quarvo::cli {

class TSessaoCli;

// What each command accepts; empty name for an unknown command.
TDefinicaoComando DefinicaoComando(const QString& nome);

int ComandoImportar(const TArgumentos& a, TSessaoCli& s);
int ComandoNotas(const TArgumentos& a, TSessaoCli& s);
int ComandoEnviar(const TArgumentos& a, TSessaoCli& s);
int ComandoConsultar(const TArgumentos& a, TSessaoCli& s);
// "tentativas": the send attempts in doubt, and marking one as never having reached the portal.
int ComandoTentativas(const TArgumentos& a, TSessaoCli& s);
int ComandoGuias(const TArgumentos& a, TSessaoCli& s);
// "regras": the rules the UFs publish, fetched again with --atualizar, set beside the program's table.
int ComandoRegras(const TArgumentos& a, TSessaoCli& s);
int ComandoCertificadosImportar(const TArgumentos& a, TSessaoCli& s);
int ComandoCertificadosListar(const TArgumentos& a, TSessaoCli& s);
int ComandoCertificadosUsar(const TArgumentos& a, TSessaoCli& s);
int ComandoParametrosMostrar(const TArgumentos& a, TSessaoCli& s);
int ComandoParametrosDefinir(const TArgumentos& a, TSessaoCli& s);
// "banco": shows, writes (--servidor, --banco, --usuario, --senha-arquivo) and tests (--testar) quarvo.conf.
int ComandoBanco(const TArgumentos& a, TSessaoCli& s);

// The filters of the selection tab, as "notas" and "enviar" take them.
struct TFiltroNotas {
  QString Emitente;  // CNPJ or CPF as typed
  QDate De, Ate;
  QString Ufs;       // as given (empty: every UF of the stored notes except SP)
  bool IncluirProcessadas = false;
  bool IncluirMesmaUf = false;
};
TFiltroNotas LerFiltroNotas(const TArgumentos& a);

// Loads the issuer and opens its notes as "Abrir" does; returns how many
// were found; `ufsUsadas` receives the UF text the tab would show. Unknown
// issuer: csRecusa; bad UF list: csUso.
int AbrirNotasFiltro(TSessaoCli& s, TSelecaoNotas& selecao, const TFiltroNotas& f, QString* ufsUsadas = nullptr);

// "1.234,56".
QString FormatarValor(double valor);

}  // namespace quarvo::cli
