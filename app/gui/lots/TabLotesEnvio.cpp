/*
 * Builds the lots tab: a filter row that reopens the lot list by number and start date, a grid
 * bound to the data module's lot list, the action buttons, a rules warning, and a grid of returned
 * guides beside an observation box. Every button runs its handler through Protegido with the
 * dialog service and the data module. The lot grid and the lot list keep one current row between
 * them in both directions, and each change of current lot empties the returned guides. The query
 * and result actions first check that a current lot exists and then branch on its send code.
 * DARE-SP lots fill the returned guides from the DARE workflow; the other lots go to the result
 * workflow.
 */
#include "TabLotesEnvio.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include "SituacaoGuiaDelegate.h"
#include "core/DialogService.h"
#include "core/QtClock.h"
#include "data/TListasModel.h"
#include "data/TdmPrinc.h"
#include "gui/AcoesProtegidas.h"
#include "gui/OrdenacaoGrade.h"
#include "lots/DadosLoteDm.h"
#include "lots/GerarGuias.h"
#include "lots/GuiasRetModel.h"
#include "lots/ResultadoLote.h"
#include "lots/ServicoLotes.h"
#include "lots/dare/LoteDareSP.h"
#include "lots/regras/RegrasLote.h"

namespace quarvo {
namespace {

// Read-only grid that selects one whole row at a time. Rows have a fixed height of one text line
// plus 6 pixels, so a 13-pixel font height gives 19-pixel rows that the user cannot resize.
QTableView* NovaGrade(QWidget* pai) {
  auto* grade = new QTableView(pai);
  grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grade->setSelectionBehavior(QAbstractItemView::SelectRows);
  grade->setSelectionMode(QAbstractItemView::SingleSelection);
  grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
  grade->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grade->setAlternatingRowColors(false);
  return grade;
}

}  // namespace

// Keeps references to the service and to the result, returned-guides, DARE and engine objects it
// hands out, so all of them must outlive the tab.
TabLotesEnvio::TabLotesEnvio(TdmPrinc& dm, IDialogService& dialogos, TServicoLotes& servico, QWidget* parent)
    : QWidget(parent),
      FDm(dm),
      FDialogos(dialogos),
      FLotes(servico),
      FResultado(servico.Resultado()),
      FGuiasRet(servico.GuiasRet()),
      FDare(servico.Dare()),
      FMotor(servico.Motor()) {
  edNumLote = new QLineEdit(this);
  // Accepts only the empty text or up to nine digits, so the number passed on when opening is
  // blank or purely numeric.
  edNumLote->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edNumLote));
  edNumLote->setAlignment(Qt::AlignRight);
  edNumLote->setMaximumWidth(90);
  // Starts at today's date as given by QtClock.
  edDataIniLote = new QDateEdit(QtClock::Today(), this);
  edDataIniLote->setCalendarPopup(true);
  edDataIniLote->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  btAbrirLoteEnvio = new QPushButton(QStringLiteral("A&brir"), this);

  auto* filtros = new QGridLayout;
  auto* rotuloLote = new QLabel(QStringLiteral("&Lote"), this);
  rotuloLote->setBuddy(edNumLote);
  filtros->addWidget(rotuloLote, 0, 0);
  filtros->addWidget(edNumLote, 1, 0);
  auto* rotuloData = new QLabel(QStringLiteral("&Enviados a partir de"), this);
  rotuloData->setBuddy(edDataIniLote);
  filtros->addWidget(rotuloData, 0, 1);
  filtros->addWidget(edDataIniLote, 1, 1);
  filtros->addWidget(btAbrirLoteEnvio, 1, 2);
  // The empty fourth column takes the spare width, which keeps the filters and the Abrir button
  // packed on the left.
  filtros->setColumnStretch(3, 1);

  dbgLoteEnvio = NovaGrade(this);
  OrdenarPorValor(dbgLoteEnvio, FDm.Lotes().Lista());
  // Hides the protocol column and sets the first widths; it runs again on each reset of the lot
  // list.
  MostrarColunasLote();

  btConsLote = new QPushButton(QStringLiteral("&Consultar lote"), this);
  btGerarGuias = new QPushButton(QStringLiteral("&Gerar Guias"), this);
  btProcXmlRes = new QPushButton(QStringLiteral("&Resultado do processamento"), this);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(btConsLote);
  botoes->addWidget(btGerarGuias);
  botoes->addWidget(btProcXmlRes);
  EnviosSemResposta = new QPushButton(QStringLiteral("Envios &sem resposta"), this);
  EnviosSemResposta->setToolTip(QStringLiteral(
      "Envios de lote que podem ter chegado ao portal sem resposta: as notas deles ficam fora dos "
      "próximos lotes até a conferência no portal."));
  botoes->addWidget(EnviosSemResposta);
  AtualizarRegras = new QPushButton(QStringLiteral("Atualizar regras das &UFs"), this);
  AtualizarRegras->setToolTip(
      QStringLiteral("Consulta no portal o que cada UF das notas exige das guias; os lotes são conferidos "
                     "com essas regras antes do envio."));
  botoes->addWidget(AtualizarRegras);
  botoes->addStretch(1);
  AvisoRegras = new QLabel(this);
  AvisoRegras->setWordWrap(true);
  AvisoRegras->setStyleSheet(QStringLiteral("color: #9c5700;"));
  AvisoRegras->hide();

  dbgGuiaRet = NovaGrade(this);
  OrdenarPorValor(dbgGuiaRet, &FGuiasRet);
  // The situation column gets its own delegate, parented to the grid so that it is destroyed with
  // it.
  dbgGuiaRet->setItemDelegateForColumn(TGuiasRetModel::SIT_GUIA, new TSituacaoGuiaDelegate(dbgGuiaRet));
  for (const auto& [coluna, largura] : {std::pair{TGuiasRetModel::SIT_GUIA, 170},
                                        {TGuiasRetModel::UF_FAV, 55},
                                        {TGuiasRetModel::NUM_NF, 75},
                                        {TGuiasRetModel::SER_NF, 60},
                                        {TGuiasRetModel::TIPO_GNRE, 65},
                                        {TGuiasRetModel::VALOR, 80},
                                        {TGuiasRetModel::IDENTIF_GUIA, 90}})
    dbgGuiaRet->setColumnWidth(coluna, largura);
  AlargarAteOsTitulos(dbgGuiaRet);
  ObsGuiaRet = new QPlainTextEdit(this);
  ObsGuiaRet->setReadOnly(true);
  ObsGuiaRet->setLineWrapMode(QPlainTextEdit::NoWrap);
  ObsGuiaRet->setMaximumWidth(300);
  auto* guias = new QHBoxLayout;
  guias->addWidget(dbgGuiaRet, 1);
  guias->addWidget(ObsGuiaRet);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filtros);
  layout->addWidget(dbgLoteEnvio, 1);
  layout->addLayout(botoes);
  layout->addWidget(AvisoRegras);
  layout->addLayout(guias, 1);

  // Wraps a handler with the dialog service and the data module; each of the six buttons below is
  // connected through this wrapper.
  const auto protegido = [this](auto acao) { return Protegido(FDialogos, FDm, std::move(acao)); };
  connect(btAbrirLoteEnvio, &QPushButton::clicked, this, protegido([this] { btAbrirLoteEnvioClick(); }));
  connect(btConsLote, &QPushButton::clicked, this, protegido([this] { btConsLoteClick(); }));
  connect(btProcXmlRes, &QPushButton::clicked, this, protegido([this] { btProcXmlResClick(); }));
  connect(btGerarGuias, &QPushButton::clicked, this, protegido([this] { btGerarGuiasClick(); }));
  connect(EnviosSemResposta, &QPushButton::clicked, this, protegido([this] { ResolverEnviosSemResposta(); }));
  connect(AtualizarRegras, &QPushButton::clicked, this, protegido([this] { AtualizarRegrasUFs(); }));
  // Runs once for each divergent UF reported by the rules; the QPointer makes it return without
  // effect once the warning label has been destroyed.
  FLotes.Regras().AoDivergencia = [aviso = QPointer<QLabel>(AvisoRegras), this](const QString& uf,
                                                                                const QStringList&) {
    if (!aviso) return;
    // Each UF is listed once, in arrival order: reports for SP, RJ and then SP again show "SP,
    // RJ".
    if (!FUfsDivergentes.contains(uf)) FUfsDivergentes << uf;
    aviso->setText(
        QStringLiteral("As regras publicadas por %1 diferem da tabela do programa (detalhes no log): "
                       "a tabela precisa ser atualizada.")
            .arg(FUfsDivergentes.join(QStringLiteral(", "))));
    aviso->show();
  };

  TLoteEnvioModel* lotes = FDm.Lotes().Lista();
  connect(lotes, &TLoteEnvioModel::AtualMudou, this, &TabLotesEnvio::LoteAtualMudou);
  // A reset can rebuild the columns, so the protocol column is hidden again after it.
  connect(lotes, &QAbstractItemModel::modelReset, this, &TabLotesEnvio::MostrarColunasLote);
  connect(dbgLoteEnvio->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            // The grid index is converted with LinhaDoModelo before the list's current row is set;
            // an invalid index (no current row) is not passed on.
            if (atual.isValid()) FDm.Lotes().Lista()->SetAtual(LinhaDoModelo(atual));
          });
  connect(dbgGuiaRet->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TabLotesEnvio::MostrarObs);
  connect(&FGuiasRet, &QAbstractItemModel::modelReset, this, &TabLotesEnvio::MostrarObs);
  // When guides arrive and the grid has no current row, row 0 becomes current without being
  // selected (NoUpdate), so its observation shows at once. MostrarObs runs in both cases.
  connect(&FGuiasRet, &QAbstractItemModel::rowsInserted, this, [this] {
    if (!dbgGuiaRet->currentIndex().isValid())
      dbgGuiaRet->selectionModel()->setCurrentIndex(dbgGuiaRet->model()->index(0, 0),
                                                    QItemSelectionModel::NoUpdate);
    MostrarObs();
  });
}

void TabLotesEnvio::MostrarColunasLote() {
  const TLoteEnvioModel& lotes = *FDm.Lotes().Lista();
  // Coluna gives a negative value for an unknown name, and the hide is then skipped.
  const int protocolo = lotes.Coluna(QStringLiteral("NUM_PROTOCOLO"));
  if (protocolo >= 0) dbgLoteEnvio->setColumnHidden(protocolo, true);
  if (FLargurasPostas) return;  // later the user's widths stay
  FLargurasPostas = true;
  // DATA and NUM_RECIBO start 130 pixels wide; the other columns are only widened until their
  // titles fit.
  dbgLoteEnvio->setColumnWidth(lotes.Coluna(QStringLiteral("DATA")), 130);
  dbgLoteEnvio->setColumnWidth(lotes.Coluna(QStringLiteral("NUM_RECIBO")), 130);
  AlargarAteOsTitulos(dbgLoteEnvio);
}

void TabLotesEnvio::LoteAtualMudou(int linha) {
  // The returned guides only ever belong to the lot last processed or shown.
  FGuiasRet.LimparGuiasRet();
  const QModelIndex atual = dbgLoteEnvio->currentIndex();
  // The grid moves only to a real row that differs from the one it already shows, so a change that
  // started in the grid does not set the grid's index again. A negative row leaves the grid as it
  // is, although the guides are still cleared.
  if (linha >= 0 && (!atual.isValid() || LinhaDoModelo(atual) != linha))
    dbgLoteEnvio->setCurrentIndex(CelulaDaGrade(dbgLoteEnvio, linha, 0));
}

void TabLotesEnvio::MostrarObs() {
  const int linha = LinhaDoModelo(dbgGuiaRet->currentIndex());
  const auto& linhas = FGuiasRet.Linhas();
  // Any row outside the guide list, negative rows included, clears the box instead of indexing the
  // list.
  const bool valida = linha >= 0 && linha < int(linhas.size());
  ObsGuiaRet->setPlainText(valida ? linhas[static_cast<size_t>(linha)].OBS : QString());
}

bool TabLotesEnvio::ExisteLote() {
  const TLoteEnvioModel& lotes = *FDm.Lotes().Lista();
  // A non-empty list whose current row is -1 also counts as having no lot.
  if (!lotes.Vazio() && lotes.Atual() >= 0) return true;
  FDialogos.Aviso(QStringLiteral("Nenhum registro de lote encontrado na data informada."));
  return false;
}

// Reads the current row without checking it; every caller in this tab runs ExisteLote first.
bool TabLotesEnvio::LoteDareSP() const {
  const TLoteEnvioModel& lotes = *FDm.Lotes().Lista();
  // The code is trimmed first, so surrounding spaces do not prevent a match with kCodEnvioDareSP.
  return lotes.Linha(lotes.Atual()).CodEnvio.trimmed() == kCodEnvioDareSP;
}

int TabLotesEnvio::IdLoteAtual() const {
  const TLoteEnvioModel& lotes = *FDm.Lotes().Lista();
  return lotes.Linha(lotes.Atual()).Id;
}

void TabLotesEnvio::btAbrirLoteEnvioClick() {
  // Passes the start date, the configured environment code and the trimmed lot number, which may
  // be blank.
  FDm.Lotes().AbrirLoteEnvio(edDataIniLote->date(), FDm.Parametros().CodAmbiente(),
                             edNumLote->text().trimmed());
}

void TabLotesEnvio::btConsLoteClick() {
  if (!ExisteLote()) return;
  if (LoteDareSP()) {
    ExibirGuiasDareSP(IdLoteAtual());
    return;
  }
  // The stored settings reach the engine before the portal query; DARE-SP lots return earlier and
  // never reach this step.
  FLotes.Configurar();
  ConsultarLote();
}

void TabLotesEnvio::btProcXmlResClick() {
  if (!ExisteLote()) return;
  if (LoteDareSP())
    ExibirGuiasDareSP(IdLoteAtual());
  else
    FResultado.ExibirRetornoLote(IdLoteAtual());
}

// Unlike the query actions, this one shows no warning when there is no lot: idLote stays empty and
// codEnvio blank, and GerarGuiasLote decides what to do.
void TabLotesEnvio::btGerarGuiasClick() {
  const TLoteEnvioModel& lotes = *FDm.Lotes().Lista();
  std::optional<int> idLote;
  QString codEnvio;
  if (!lotes.Vazio() && lotes.Atual() >= 0) {
    idLote = lotes.Linha(lotes.Atual()).Id;
    codEnvio = lotes.Linha(lotes.Atual()).CodEnvio.trimmed();
  }
  // The XML reader captures dados by reference, so it is valid only while GerarGuiasLote runs.
  TDadosLoteDm dados(FDm);
  GerarGuiasLote(
      idLote, codEnvio, FMotor, FDialogos, [&dados](int id) { return dados.XmlRetLote(id); },
      [this](int id) { FDare.AbrirPdfsDareSP(id); });
}

void TabLotesEnvio::ConsultarLote() {
  // Does nothing when the data module reports no current lot.
  if (const auto lote = TDadosLoteDm(FDm).LoteAtual()) FResultado.ConsultarLote(*lote);
}

bool TabLotesEnvio::ConsultarLote(int idLote) {
  // An id that LocalizarLote cannot find returns false without running a query.
  const auto lote = TDadosLoteDm(FDm).LocalizarLote(idLote);
  if (!lote) return false;
  FResultado.ConsultarLote(*lote);
  return true;
}

void TabLotesEnvio::ExibirGuiasDareSP(int idLote) {
  // Clears the guides first so that each display holds one lot only. Fields the DARE guide does
  // not provide go in as empty strings, and the value is converted to double.
  FResultado.LimparGuiasRet();
  for (const TGuiaDareExibida& g : FDare.ExibirGuiasDareSP(idLote))
    FResultado.AdicionarGuiaRet(g.NumeroNf, g.SerieNf, QString(), g.Valor.ToDouble(), kCodEnvioDareSP,
                                QString(), g.DestUf, g.SituacaoGuia);
}

void TabLotesEnvio::AtualizarRegrasUFs() {
  QStringList atualizadas, falhas;
  // Each UF lands in one of two lists: consulted, or failed together with its reason.
  for (const TRegrasObtidas& r : FLotes.AtualizarRegras()) {
    if (r.Consultadas)
      atualizadas << r.Uf;
    else
      falhas << QStringLiteral("%1 (%2)").arg(r.Uf, r.Falha);
  }
  QString texto = atualizadas.isEmpty()
                      ? QString()
                      : QStringLiteral("Regras atualizadas: %1.").arg(atualizadas.join(QStringLiteral(", ")));
  // With no failures, the information box shows only the updated UFs. For example, SP consulted
  // and RJ failed gives "Regras atualizadas: SP." followed by a blank line and the failure line
  // that ends in "RJ (reason)."
  if (falhas.isEmpty()) {
    FDialogos.Informacao(texto);
    return;
  }
  if (!texto.isEmpty()) texto += QStringLiteral("\n\n");
  FDialogos.Aviso(texto + QStringLiteral("Não consultadas (vale a cópia guardada, quando há): %1.")
                              .arg(falhas.join(QStringLiteral("; "))));
}

void TabLotesEnvio::ResolverEnviosSemResposta() {
  const std::vector<TTentativa> tentativas = FLotes.TentativasSemResposta();
  if (tentativas.empty()) {
    FDialogos.Informacao(QStringLiteral("Nenhum envio de lote está sem resposta."));
    return;
  }
  // Each unanswered send gets its own question. Confirming marks it as not having reached the
  // portal; declining leaves it as it was.
  for (const TTentativa& t : tentativas) {
    QStringList notas;
    for (const TNota& n : FDm.Notas().NotasPorId(t.Notas))
      notas << QStringLiteral("%1/%2 %3").arg(n.NumeroNf, n.SerieNf, n.DestUf);
    const QString texto =
        QStringLiteral(
            "O envio de %1 (%2, %3 nota(s): %4) ficou sem resposta e o portal pode tê-lo recebido.\n\n"
            "Confira no portal. Se o lote NÃO estiver lá, as notas podem ser enviadas de novo.\n\n"
            "O lote não chegou ao portal?")
            .arg(t.DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")), t.Servico)
            .arg(t.Notas.size())
            .arg(notas.join(QStringLiteral(", ")));
    if (FDialogos.Confirmar(texto, QStringLiteral("Envio sem resposta")))
      FLotes.MarcarNaoChegouAoPortal(t.Id);
  }
}

}  // namespace quarvo
