/*
 * Fetches, caches and applies the guide rules that each UF publishes on the GNRE portal before a
 * lot is sent. Obter takes the stored copy while it is within the configured validity; otherwise
 * it consults the portal through the motor and stores the answer, falling back to the stored copy
 * on failure. Every rule set obtained is compared with the program's table, with a warning at most
 * once a day. VerificarLote applies the rules to each guide of a lot, warns or asks the user about
 * the guides that break them, and removes those guides.
 */
#include "RegrasLote.h"

#include <algorithm>
#include <map>

#include "VerificacaoRegras.h"
#include "core/DialogService.h"
#include "core/QtClock.h"
#include "data/ArmazemRegrasUF.h"
#include "document/Guias.h"
#include "lots/DadosLote.h"
#include "lots/ExecucaoMotor.h"
#include "services/GNREWebServices.h"
#include "services/ZeltGNRE.h"

namespace quarvo {
namespace {

// Carriage returns and line feeds become spaces and runs of white space collapse, so a portal
// message fits on one log line.
QString UmaLinha(QString texto) { return texto.replace(u'\r', u' ').replace(u'\n', u' ').simplified(); }

QString DataHoraTexto(const QDateTime& dt) { return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

}  // namespace

// Built once, on the first call: 26 codes split on '-'. SP is not among them.
const QStringList& UfsGNRE() {
  static const QStringList ufs =
      QStringLiteral("AC-AL-AM-AP-BA-CE-DF-ES-GO-MA-MG-MS-MT-PA-PB-PE-PI-PR-RJ-RN-RO-RR-RS-SC-SE-TO")
          .split(u'-');
  return ufs;
}

// Counts whole hours, truncated: 50 hours gives "há 2 dias", 30 gives "há 1 dia", 5 gives "há 5
// horas" and 90 minutes gives "há 1 hora". A negative span, as with a future `desde`, falls to "há
// menos de uma hora".
QString TextoIdade(const QDateTime& desde, const QDateTime& agora) {
  const qint64 horas = desde.secsTo(agora) / 3600;
  if (horas >= 48) return QStringLiteral("há %1 dias").arg(horas / 24);
  if (horas >= 24) return QStringLiteral("há 1 dia");
  if (horas >= 2) return QStringLiteral("há %1 horas").arg(horas);
  if (horas == 1) return QStringLiteral("há 1 hora");
  return QStringLiteral("há menos de uma hora");
}

TRegrasLote::TRegrasLote(TArmazemRegrasUF& armazem, IDadosLote& dados, zelt::TZeltGNRE& motor,
                         TExecucaoMotor& execucao, IDialogService& dialogos,
                         std::function<TConfigRegrasUF()> config, std::function<void(const QString&)> aoLog)
    : FArmazem(armazem),
      FDados(dados),
      FMotor(motor),
      FExecucao(execucao),
      FDialogos(dialogos),
      FConfig(std::move(config)),
      FAoLog(std::move(aoLog)) {}

// Each line goes to the optional callback and always to the data layer's log.
void TRegrasLote::Log(const QString& linha) {
  if (FAoLog) FAoLog(linha);
  FDados.GravarLog(linha);
}

// The revenue code comes from the composition with an empty issuer, so it does not depend on any
// issuer's data.
int TRegrasLote::Receita() const {
  TDadosEmitente emitente;
  return TComposicaoGuia(FDados, emitente).getCodReceitaEnvLote();
}

QString TRegrasLote::Ambiente() const { return FDados.getCodAmbiente(); }

// Fills the motor's shared consultation object and runs it through FExecucao. An exception or an
// unanswered consultation returns false with a one-line reason in `falha`; only a success fills
// `xml`.
bool TRegrasLote::Consultar(const QString& uf, int receita, std::string& xml, QString& falha) {
  zelt::TGNREConsultaUF& consulta = FMotor.WebServices().ConsultaUF();
  consulta.Uf = uf.toStdString();
  consulta.receita = receita;
  bool respondida = false;
  try {
    FExecucao.Executar([&] { respondida = consulta.Executar(); });
  } catch (const std::exception& e) {
    falha = UmaLinha(QString::fromUtf8(e.what()));
    return false;
  }
  if (!respondida) {
    falha = QStringLiteral("o portal respondeu %1 - %2")
                .arg(consulta.codigo)
                .arg(UmaLinha(QString::fromStdString(consulta.descricao)));
    return false;
  }
  xml = consulta.GNRERetorno().Leitor.Arquivo;
  return true;
}

TRegrasObtidas TRegrasLote::Obter(const QString& uf, int receita, bool forcar) {
  TRegrasObtidas obtidas;
  obtidas.Uf = uf;
  obtidas.Receita = receita;
  const QString ambiente = Ambiente();
  const QDateTime agora = QtClock::Now();
  const std::optional<TRegrasGuardadas> guardada = FArmazem.Ler(uf, ambiente, receita);
  const auto usarGuardada = [&] {
    obtidas.Regras = LerRegrasUF(guardada->Xml.toStdString());
    obtidas.DataConsulta = guardada->DataConsulta;
  };
  // The cached copy is used when the call is not forced and its age in seconds is below
  // ValidadeHoras × 3600. With 24 hours, a copy consulted 23 hours ago is used and one consulted
  // 25 hours ago is refreshed.
  if (!forcar && guardada && guardada->DataConsulta.secsTo(agora) < qint64(FConfig().ValidadeHoras) * 3600) {
    usarGuardada();
  } else {
    std::string xml;
    QString falha;
    std::optional<TRegrasUF> lidas;
    if (Consultar(uf, receita, xml, falha)) {
      lidas = LerRegrasUF(xml);
      // A reply that LerRegrasUF cannot read counts as a failure, so it is neither stored nor
      // used.
      if (!lidas) falha = QStringLiteral("a resposta do portal não pôde ser lida");
    }
    if (lidas) {
      FArmazem.Gravar(uf, ambiente, receita, agora, QString::fromStdString(xml));
      obtidas.Regras = std::move(lidas);
      obtidas.DataConsulta = agora;
      obtidas.Consultadas = true;
      Log(QStringLiteral("Regras da UF %1 (receita %2) atualizadas pelo portal.").arg(uf).arg(receita));
    } else {
      obtidas.Falha = falha;
      // On failure, the stored copy is used whatever its age, and Falha still records why the
      // portal failed. With no copy, Regras stays empty.
      if (guardada) {
        usarGuardada();
        Log(QStringLiteral(
                "Não foi possível consultar as regras da UF %1 (%2); usada a cópia guardada de %3 (%4).")
                .arg(uf, falha, DataHoraTexto(guardada->DataConsulta),
                     TextoIdade(guardada->DataConsulta, agora)));
      } else {
        Log(QStringLiteral("Regras da UF %1 não verificadas: a consulta ao portal falhou (%2) e não há cópia "
                           "guardada.")
                .arg(uf, falha));
      }
    }
  }
  // The comparison runs for cached, fresh and fallback rules alike.
  if (obtidas.Regras) AvisarDivergencia(uf, receita, *obtidas.Regras);
  return obtidas;
}

void TRegrasLote::AvisarDivergencia(const QString& uf, int receita, const TRegrasUF& regras) {
  const QStringList divergencias = Divergencias(regras, receita, TabelaPrograma(FDados, uf));
  if (divergencias.isEmpty()) return;
  const QString ambiente = Ambiente();
  // The stored row is read again for its DataAviso. A warning is given at most once per day per
  // UF, environment and revenue, and never when nothing is stored to mark.
  const std::optional<TRegrasGuardadas> guardada = FArmazem.Ler(uf, ambiente, receita);
  const QDate hoje = QtClock::Today();
  if (!guardada || guardada->DataAviso == hoje) return;
  FArmazem.MarcarAviso(uf, ambiente, receita, hoje);
  Log(QStringLiteral(
          "Atenção: as regras publicadas pela UF %1 (receita %2) diferem da tabela do programa: %3. "
          "A tabela do programa precisa ser atualizada.")
          .arg(uf)
          .arg(receita)
          .arg(divergencias.join(QStringLiteral("; "))));
  // AoDivergencia is an optional hook, called after the log line.
  if (AoDivergencia) AoDivergencia(uf, divergencias);
}

std::vector<TRegrasObtidas> TRegrasLote::Atualizar(const QStringList& ufs) {
  const int receita = Receita();
  std::vector<TRegrasObtidas> lista;
  // Every UF is consulted again with forcar set, using the program's own revenue.
  for (const QString& uf : ufs) lista.push_back(Obter(uf, receita, true));
  return lista;
}

std::optional<std::vector<std::size_t>> TRegrasLote::VerificarLote(zelt::TGuias& guias,
                                                                   const std::vector<TNotaGuia>& notas,
                                                                   zelt::TVersaoGNRE versao) {
  std::vector<std::size_t> retidas;
  // With verification off, the empty list means nothing is held back and the lot goes as it is.
  if (!FConfig().Verificar) return retidas;
  const QString textoVersao = QString::fromStdString(zelt::VersaoGNREToStr(versao));
  std::map<std::pair<QString, int>, std::optional<TRegrasUF>> regrasPorUf;
  std::map<QString, int> guiasPorUf;
  QStringList linhas;
  for (std::size_t i = 0; i < guias.Count(); ++i) {
    const zelt::TGNRE& g = guias.Items(i).GNRE();
    const QString uf = QString::fromStdString(g.c01_UfFavorecida).trimmed();
    const auto chave = std::make_pair(uf, g.c02_receita);
    // Rules are obtained once per UF and revenue pair within a lot, so the portal is consulted at
    // most once for each pair.
    if (!regrasPorUf.count(chave)) regrasPorUf[chave] = Obter(uf, g.c02_receita, false).Regras;
    const std::optional<TRegrasUF>& regras = regrasPorUf[chave];
    // A guide whose UF has no rules available is sent unchecked.
    if (!regras) continue;
    std::vector<TQuebraRegra> quebras = VerificarGuia(g, *regras);
    if (!regras->Versoes.isEmpty() && !regras->Versoes.contains(textoVersao))
      quebras.push_back({QStringLiteral("versão do leiaute"), textoVersao,
                         QStringLiteral("uma das versões que a UF aceita: %1")
                             .arg(regras->Versoes.join(QStringLiteral(", ")))});
    // Because of the short-circuit, the per-UF counter grows only for guides with no other break.
    // With a limit of 2 and three clean guides of one UF, the third is held back.
    if (quebras.empty() && regras->GuiasPorLote > 0 && ++guiasPorUf[uf] > regras->GuiasPorLote)
      quebras.push_back({QStringLiteral("guias por lote"),
                         QStringLiteral("%1 guias da UF no lote").arg(guiasPorUf[uf]),
                         QStringLiteral("no máximo %1 guias da UF por lote").arg(regras->GuiasPorLote)});
    if (quebras.empty()) continue;
    retidas.push_back(i);
    // Notes are matched to guides by index; a guide beyond the notes gets an empty note in its
    // messages.
    const TNotaGuia nota = i < notas.size() ? notas[i] : TNotaGuia{};
    for (const TQuebraRegra& q : quebras) linhas << MensagemQuebra(nota.NumeroNf, nota.SerieNf, uf, q);
  }
  if (retidas.empty()) return retidas;

  for (const QString& l : linhas) Log(l);
  // Counted before any deletion, so restantes is the number that would remain once the held-back
  // guides are removed.
  const std::size_t restantes = guias.Count() - retidas.size();
  if (restantes == 0) {
    // This line goes only to the data layer's log; the user sees the warning with every reason.
    FDados.GravarLog(QStringLiteral("Lote não enviado: todas as guias quebram regras publicadas pelas UFs."));
    FDialogos.Aviso(
        QStringLiteral("Nenhuma guia foi enviada: todas quebram regras publicadas pelas UFs.\n\n") +
        linhas.join(u'\n'));
    return std::nullopt;
  }
  const QString pergunta =
      QStringLiteral(
          "Estas guias quebram regras publicadas pelas UFs e não serão enviadas; as notas continuam "
          "livres para um próximo lote:\n\n%1\n\nEnviar as demais %2 guia(s) do lote?")
          .arg(linhas.join(u'\n'))
          .arg(restantes);
  // A refusal returns nullopt with the guides untouched.
  if (!FDialogos.Confirmar(pergunta)) {
    FDados.GravarLog(QStringLiteral("Lote não enviado: guias fora das regras publicadas pelas UFs."));
    return std::nullopt;
  }
  // Deleting from the highest index down keeps the lower indices valid while the list shrinks.
  for (auto it = retidas.rbegin(); it != retidas.rend(); ++it) guias.Delete(*it);
  Log(QStringLiteral("%1 guia(s) fora das regras das UFs deixada(s) fora do lote.").arg(retidas.size()));
  return retidas;
}

std::vector<TComparacaoRegras> TRegrasLote::Comparar(const QStringList& ufs) {
  std::vector<TComparacaoRegras> lista;
  // Only stored rules of the current environment are compared, and an empty `ufs` keeps every UF.
  // A stored XML that cannot be read gives no rules and no divergences.
  for (const TRegrasGuardadas& g : FArmazem.Todas(Ambiente())) {
    if (!ufs.isEmpty() && !ufs.contains(g.Uf)) continue;
    TComparacaoRegras c;
    c.Uf = g.Uf;
    c.Receita = g.Receita;
    c.DataConsulta = g.DataConsulta;
    c.Regras = LerRegrasUF(g.Xml.toStdString());
    c.Programa = TabelaPrograma(FDados, g.Uf);
    if (c.Regras) c.Divergencias = Divergencias(*c.Regras, g.Receita, c.Programa);
    lista.push_back(std::move(c));
  }
  return lista;
}

}  // namespace quarvo
