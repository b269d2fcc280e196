/*
 * Holds the command-line help texts in one table, one entry per command with its name, synopsis
 * and description. The list of commands, the general usage and each command's usage are all built
 * from that table, so adding an entry updates all three. The general usage indents each synopsis
 * and each description line and adds a block of options and exit codes shared by all commands. The
 * command's usage is looked up by the first word of its argument.
 */
#include "AjudaCli.h"

namespace quarvo::cli {
namespace {

// The synopsis and description are decoded as UTF-8 because they contain accented text. The
// command name is read as Latin-1 and is a plain word.
struct TAjuda {
  const char* comando;
  const char* sinopse;
  const char* descricao;
};

// One entry per command: its synopsis and what it does.
const TAjuda kAjudas[] = {
    {"importar", "importar PASTA [--mascara M] [--desde AAAA-MM-DD] [--json]",
     "Procura os arquivos XML de PASTA e subpastas (máscara padrão *.XML; com --desde, só os gravados\n"
     "a partir dessa data) e importa todas as notas encontradas, como a aba \"Importar XML\" com todas\n"
     "as linhas marcadas. Mostra as contagens de notas encontradas, inseridas e alteradas. Um arquivo\n"
     "que não pode ser lido é ignorado: aparece com o motivo na saída de erros (e em --json) e a\n"
     "importação segue com os demais."},
    {"notas",
     "notas --emitente CNPJ --de DATA --ate DATA [--ufs RJ,MG] [--incluir-processadas]\n"
     "        [--incluir-mesma-uf] [--json]",
     "Lista as notas do emitente emitidas no período, como a aba \"Geração da Guia de Recolhimento\"\n"
     "com os mesmos filtros. Sem --ufs, todas as UFs das notas importadas exceto SP (SP vai sempre\n"
     "sozinha: --ufs SP). --json escreve a lista em JSON."},
    {"enviar",
     "enviar --emitente CNPJ --de DATA --ate DATA [--ufs RJ,MG] [--incluir-processadas]\n"
     "        [--incluir-mesma-uf] [--reenviar-sem-resposta] [--json]",
     "Envia as notas que \"notas\" listaria (exceto as de guia já processada), em lotes de no máximo\n"
     "50, como o botão \"Enviar Lote\": GNRE para as UFs escolhidas, DARE-SP quando --ufs é SP.\n"
     "Mostra o recibo e o resultado de cada lote. Uma nota de um envio anterior que ficou sem\n"
     "resposta (o portal pode tê-lo recebido) fica fora e o código de saída é 1; confira no portal e\n"
     "use --reenviar-sem-resposta para enviá-la assim mesmo."},
    {"tentativas", "tentativas [--nao-chegou ID] [--json]",
     "Lista os envios de lote sem resposta, cujas notas ficam fora dos próximos lotes. Depois de\n"
     "conferir no portal que o envio ID não chegou lá, \"tentativas --nao-chegou ID\" libera as notas."},
    {"consultar", "consultar LOTE [--json]",
     "Consulta o resultado do lote de número LOTE no serviço e o registra, como \"Consultar lote\".\n"
     "Para um lote DARE-SP, mostra as guias registradas."},
    {"guias", "guias LOTE --pdf ARQUIVO",
     "Grava em ARQUIVO as guias do lote: as guias GNRE processadas com sucesso, num só PDF, ou os\n"
     "PDFs do lote DARE-SP (com mais de um, ARQUIVO_1.pdf, ARQUIVO_2.pdf, ...)."},
    {"banco", "banco [--servidor HOST[/PORTA] --banco CAMINHO --usuario U [--senha-arquivo F]] [--testar]",
     "Mostra ou grava onde está o banco de dados (quarvo.conf, seção [BancoDados]): sem --servidor\n"
     "(ou com --servidor \"\"), o banco embutido na pasta de dados; com ele, o banco CAMINHO (ou alias)\n"
     "no servidor Firebird. A senha vem do arquivo F (primeira linha) ou da variável\n"
     "QUARVO_SENHA_BANCO e nunca é mostrada. --testar conecta ao servidor e diz o que conferir."},
    {"regras", "regras [--atualizar] [--ufs RJ,MG] [--json]",
     "Mostra as regras que cada UF publica no portal (consulta da configuração da UF) guardadas no\n"
     "banco, com a data da consulta, e onde diferem da tabela do programa. Com --atualizar, consulta\n"
     "o portal de novo antes (as UFs de --ufs ou as das notas importadas); uma consulta que falha\n"
     "mantém a cópia guardada e dá o código de saída 3. --json escreve, por UF e receita, as listas\n"
     "da UF e as da tabela do programa."},
    {"certificados",
     "certificados importar ARQUIVO.pfx [--senha-arquivo F]\n"
     "       certificados listar [--json]\n"
     "       certificados usar SERIE",
     "importar: guarda o certificado A1 no repositório do usuário, cifrado; a senha do PFX vem do\n"
     "arquivo F (primeira linha), da variável QUARVO_SENHA_PFX ou, com --interativo, do terminal.\n"
     "listar: os certificados do repositório e dos tokens (titular, CNPJ, validade, A1/A3, série).\n"
     "usar: passa a assinar e enviar com o certificado de número de série SERIE."},
    {"parametros",
     "parametros mostrar [GRUPO] [--json]\n"
     "       parametros definir GRUPO NOME VALOR",
     "mostrar: os parâmetros gravados (de GRUPO, ou todos); senhas aparecem só como \"(guardada)\".\n"
     "definir: grava um parâmetro conhecido, recusando nomes desconhecidos e valores do tipo errado;\n"
     "senhas vão para o chaveiro do usuário (ou o arquivo cifrado na pasta de configuração)."},
    {"versao", "versao [--pastas]",
     "Mostra a versão do programa; com --pastas, também as pastas em uso: a do programa, a de dados\n"
     "(banco de dados, log, arquivos GNRE e DARE-SP, autoridades certificadoras) e a trava do Firebird."},
};

// This block ends both the general usage and each command's usage.
const char* kComuns =
    "Opções de todos os comandos:\n"
    "  --help                 esta ajuda (também \"Quarvo_GNRE COMANDO --help\")\n"
    "  --sim                  responde \"sim\" a toda confirmação\n"
    "  --pin PIN              PIN do certificado em token ou cartão (ou a variável QUARVO_PIN)\n"
    "  --senha-suporte SENHA  senha de suporte, quando pedida\n"
    "  --interativo           pergunta no terminal o que as opções não responderem; sem ela, o\n"
    "                         programa nunca espera por uma resposta: a pergunta é recusada\n"
    "\n"
    "Datas: AAAA-MM-DD (ou DD/MM/AAAA). O progresso sai na saída de erros; os resultados, na saída\n"
    "padrão. Usa o banco de dados, os parâmetros, o log e a pasta de instalação da janela; só um\n"
    "processo (janela ou comando) usa o banco de cada vez.\n"
    "\n"
    "Códigos de saída:\n"
    "  0  concluído\n"
    "  1  recusa de negócio (nota acima do limite, lote rejeitado, guia não processada)\n"
    "  2  uso incorreto (comando, opção ou valor inválido, pergunta sem resposta)\n"
    "  3  falha de ambiente (banco de dados, certificado, rede, arquivos)\n";

}  // namespace

// The list is built on the first call only, in table order. A function-local static is initialised
// once, even with concurrent first calls.
const QStringList& Comandos() {
  static const QStringList l = [] {
    QStringList r;
    for (const TAjuda& a : kAjudas) r << QString::fromLatin1(a.comando);
    return r;
  }();
  return l;
}

QString TextoAjuda() {
  QString t = QStringLiteral(
      "Gerador de GNRE - Quarvo Sistemas\n"
      "\n"
      "Uso: Quarvo_GNRE                     abre a janela\n"
      "     Quarvo_GNRE COMANDO [OPÇÕES]     executa sem janela\n"
      "\n"
      "Comandos:\n");
  // Each synopsis gets two spaces of indent and each description line six, with a blank line after
  // each entry. For "tentativas" this gives "  tentativas [--nao-chegou ID] [--json]", then its
  // two description lines each behind six spaces, then an empty line. Continuation lines inside a
  // synopsis keep the spaces written in the table.
  for (const TAjuda& a : kAjudas) {
    t += QStringLiteral("  ") + QString::fromUtf8(a.sinopse) + QLatin1Char('\n');
    for (const QString& linha : QString::fromUtf8(a.descricao).split(QLatin1Char('\n')))
      t += QStringLiteral("      ") + linha + QLatin1Char('\n');
    t += QLatin1Char('\n');
  }
  return t + QString::fromUtf8(kComuns);
}

QString TextoAjudaComando(const QString& comando) {
  for (const TAjuda& a : kAjudas)
    if (comando.section(QLatin1Char(' '), 0, 0) == QLatin1String(a.comando))
      return QStringLiteral("Uso: Quarvo_GNRE ") + QString::fromUtf8(a.sinopse) + QStringLiteral("\n\n") +
             QString::fromUtf8(a.descricao) + QStringLiteral("\n\n") + QString::fromUtf8(kComuns);
  return {};
}

QString TextoVersao() {
  // QStringLiteral needs a string literal, so QUARVO_VERSION must expand to one at build time.
  return QStringLiteral("Quarvo_GNRE ") + QStringLiteral(QUARVO_VERSION);
}

}  // namespace quarvo::cli
