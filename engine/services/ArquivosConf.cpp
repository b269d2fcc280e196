/*
 * Holds the save settings of a configuration and turns them into folder paths. The path getters
 * fill an empty value with a default beside the executable, only when there is an owner component,
 * and store the result back; later reads, Assign and GravarIni therefore all see the filled value.
 * GetPath starts from a base folder and appends CNPJ, IE, model, date and literal parts in the
 * order of OrdenacaoPath, which it builds from the flags on first use, and then creates the
 * folder. GravarIni and LerIni use the configuration's INI section, and the GNRE subclass handles
 * its own fields after the base ones.
 */
#include "services/ArquivosConf.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "common/Clock.h"
#include "common/ConfUtil.h"
#include "common/PastaExecutavel.h"
#include "common/Win1252.h"
#include "services/Configuracoes.h"
#include "services/IConfiguracoesOwner.h"
#include "validators/DocumentoCNPJ.h"

namespace zelt {
namespace {

// Zero-padded to at least largura digits: Digitos(5, 4) gives "0005", and Digitos(12, 2) gives
// "12".
std::string Digitos(int valor, int largura) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", largura, valor);
  return buf;
}

// True when the last folder of the path (a trailing '/' aside) is the literal.
bool TerminaComLiteral(std::string path, const std::string& literal) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path == literal || path.ends_with("/" + literal);
}

bool EhLetraOuDigito(char32_t cp) {
  // Only ASCII letters and digits pass, so spaces, '-', '_' and '.' are dropped.
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
  // Latin-1: the accented letters and the ordinal indicators; not the no-break
  // space, the signs and symbols, "×" or "÷".
  if (cp < 0x100) return cp == 0xAA || cp == 0xB5 || cp == 0xBA || (cp >= 0xC0 && cp != 0xD7 && cp != 0xF7);
  // Beyond Latin-1 only the punctuation, symbol and special blocks are left
  // out; letters of other scripts and combining accents stay.
  constexpr std::pair<char32_t, char32_t> kFora[] = {
      {0x2000, 0x2BFF}, {0x3000, 0x303F}, {0xE000, 0xF8FF}, {0xFE00, 0xFE6F}, {0xFF00, 0xFF0F}, {0xFFF0, 0xFFFF},
      {0x1F000, 0x10FFFF}};
  for (auto [de, ate] : kFora)
    if (cp >= de && cp <= ate) return false;
  return true;
}

// The letters and digits of a name, accented ones included. Text that is not
// UTF-8 is taken as Windows-1252.
std::string LetrasENumeros(const std::string& texto) {
  // The UTF-8 check covers the whole text, so a single invalid byte makes every byte be read as
  // Windows-1252.
  const std::string utf8 = IsValidUtf8(texto) ? texto : Win1252ToUtf8(texto);
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The sequence length comes from the lead byte alone, and the mask keeps its payload bits: "é"
    // is C3 A9, giving (0xC3 & 0x1F) << 6 | 0x29 = 0xE9.
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    // The loop stops at the end of the text when a sequence is cut short.
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    // The original bytes are copied, not re-encoded, so the output stays UTF-8.
    if (EhLetraOuDigito(cp)) out.append(utf8, i, n);
    i += n;
  }
  return out;
}

}  // namespace

TArquivosConf::TArquivosConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

void TArquivosConf::PreencherPadrao(std::string& AValor, const std::string& APadrao) const {
  // Without an owner, an empty value stays empty.
  if (AValor.empty() && fpConfiguracoes.Owner()) AValor = APadrao;
}

std::string TArquivosConf::PathSalvar() const {
  // The trimmed value, ending in the separator, is written back, so from then on the mutable field
  // holds the normalised path.
  PreencherPadrao(FPathSalvar, PastaDoExecutavel() + "Docs");
  FPathSalvar = conf::ComSeparador(conf::Trim(FPathSalvar));
  return FPathSalvar;
}

std::string TArquivosConf::PathSchemas() const {
  PreencherPadrao(FPathSchemas, PastaDoExecutavel() + "Schemas");
  FPathSchemas = conf::ComSeparador(conf::Trim(FPathSchemas));
  return FPathSchemas;
}

std::string TArquivosConf::IniServicos() const {
  // The default file name follows the WebServices resource name.
  PreencherPadrao(FIniServicos, PastaDoExecutavel() + fpConfiguracoes.WebServices().NomeRecurso() + ".ini");
  return FIniServicos;
}

void TArquivosConf::SetSepararPorMes(bool AValue) {
  FSepararPorMes = AValue;
  if (!AValue) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool AValue) {
  FSepararPorDia = AValue;
  if (AValue) FSepararPorMes = true;
}

std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral,
                                   const std::string& CNPJ, const std::string& IE, TDateTime Data,
                                   const std::string& ModeloDescr) {
  using enum TTagOrdenacaoPath;
  // An empty APath starts from PathSalvar, which is already default-filled and ends in the
  // separator.
  std::string dir = APath.empty() ? PathSalvar() : APath;

  // The order is built once from the flags, in the fixed sequence CNPJ, IE, model, date, literal.
  // Flags changed later alter only what the date part contains, not which parts are present or
  // their order.
  if (FOrdenacaoPath.empty()) {
    const auto incluir = [&](bool flag, TTagOrdenacaoPath item) {
      if (flag) FOrdenacaoPath.push_back(TOrdenacaoPathItem{item});
    };
    incluir(FSepararPorCNPJ, opCNPJ);
    incluir(FSepararPorIE, opIE);
    incluir(FSepararPorModelo, opModelo);
    incluir(FSepararPorAno || FSepararPorMes || FSepararPorDia, opData);
    incluir(FAdicionarLiteral, opLiteral);
  }

  IConfiguracoesOwner* owner = fpConfiguracoes.Owner();
  const auto acrescentar = [&](const std::string& parte) { dir = conf::ComSeparador(dir) + parte; };
  for (const TOrdenacaoPathItem& item : FOrdenacaoPath) {
    switch (item.Item) {
      case opCNPJ: {
        // A CNPJ keeps its letters: "12.ABC.345/01DE-35" names the folder 12ABC34501DE35.
        std::string doc = LimparCNPJ(CNPJ);
        // With no CNPJ given, the owner's certificate CNPJ is used; when both are empty, no folder
        // is added.
        if (doc.empty() && owner) doc = LimparCNPJ(owner->CertCNPJ());
        if (!doc.empty()) acrescentar(doc);
        break;
      }
      case opModelo:
        // The owner's model name is used only when ModeloDescr is empty and an owner exists.
        acrescentar((!ModeloDescr.empty() || !owner) ? ModeloDescr : owner->GetNomeModeloDFe());
        break;
      case opData: {
        // A zero Data means none was given, so the current time is used.
        const TDateTime quando = Data.Value == 0.0 ? Clock::Now() : Data;
        int ano = 0, mes = 0, dia = 0;
        quando.DecodeDate(ano, mes, dia);
        // With the year, month and day flags set, the parts become separate folders of 4, 2 and 2
        // digits. With month but no year, year and month join into one six-digit folder. The day
        // is added only inside the month.
        if (FSepararPorAno) acrescentar(Digitos(ano, 4));
        if (FSepararPorMes) {
          acrescentar(FSepararPorAno ? Digitos(mes, 2) : Digitos(ano, 4) + Digitos(mes, 2));
          if (FSepararPorDia) acrescentar(Digitos(dia, 2));
        }
        break;
      }
      case opLiteral:
        // The literal is skipped when the folder already ends with it, so a base that is itself
        // ".../Down" does not become ".../Down/Down".
        if (!ALiteral.empty() && !TerminaComLiteral(dir, ALiteral)) acrescentar(ALiteral);
        break;
      case opIE:
        // Only the digits of the IE are kept; an IE with none adds no folder.
        if (const std::string ie = conf::SoNumeros(IE); !ie.empty()) acrescentar(ie);
        break;
      case opNenhum:
        break;
    }
  }

  // A folder that cannot be created shows up when the file is written.
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  return dir;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ,
                                           const std::string& IE, TDateTime Data) {
  // The download folder is taken from PathSalvar once and then kept, so a later change to
  // PathSalvar does not move it, and GravarIni writes the filled value.
  if (FDownloadDFe.PathDownload.empty()) FDownloadDFe.PathDownload = PathSalvar();
  std::string base = FDownloadDFe.PathDownload;
  // Example: the xNome "José & Cia." adds the folder "JoséCia"; a name with no letters or digits
  // adds only the separator.
  if (FDownloadDFe.SepararPorNome && !xNome.empty()) base = conf::ComSeparador(base) + LetrasENumeros(xNome);
  return GetPath(base, "Down", CNPJ, IE, Data, "");
}

void TArquivosConf::Assign(const TArquivosConf& Source) {
  // Reading through Source's getters also fills Source's own empty folders with their defaults.
  SetPathSalvar(Source.PathSalvar());
  SetPathSchemas(Source.PathSchemas());
  SetIniServicos(Source.IniServicos());
  SetSalvar(Source.Salvar());
  SetAdicionarLiteral(Source.AdicionarLiteral());
  SetSepararPorCNPJ(Source.SepararPorCNPJ());
  SetSepararPorIE(Source.SepararPorIE());
  SetSepararPorModelo(Source.SepararPorModelo());
  SetSepararPorAno(Source.SepararPorAno());
  // The flags go through the setters, so the rule that a day folder implies a month folder is
  // applied to the copied values.
  SetSepararPorMes(Source.SepararPorMes());
  SetSepararPorDia(Source.SepararPorDia());
  // The order is replaced, not merged; an empty source order is rebuilt from the flags by the next
  // GetPath.
  FOrdenacaoPath.clear();
  for (const TOrdenacaoPathItem& item : Source.OrdenacaoPath()) FOrdenacaoPath.push_back(item);
  FDownloadDFe = Source.DownloadDFe();
}

void TArquivosConf::GravarIni(IniFile& AIni) const {
  const std::string& sessao = fpConfiguracoes.SessaoIni();
  // With no INI section, nothing is written.
  if (sessao.empty()) return;
  // The getters are used, so the written paths are the default-filled, normalised ones.
  AIni.WriteString(sessao, "PathSalvar", PathSalvar());
  AIni.WriteString(sessao, "PathSchemas", PathSchemas());
  AIni.WriteString(sessao, "IniServicos", IniServicos());
  AIni.WriteBool(sessao, "SalvarArq", FSalvar);
  AIni.WriteBool(sessao, "AdicionarLiteral", FAdicionarLiteral);
  AIni.WriteBool(sessao, "SepararPorCNPJ", FSepararPorCNPJ);
  AIni.WriteBool(sessao, "SepararPorIE", FSepararPorIE);
  AIni.WriteBool(sessao, "SepararPorModelo", FSepararPorModelo);
  AIni.WriteBool(sessao, "SepararPorAno", FSepararPorAno);
  AIni.WriteBool(sessao, "SepararPorMes", FSepararPorMes);
  AIni.WriteBool(sessao, "SepararPorDia", FSepararPorDia);
  AIni.WriteString(sessao, "Download.PathDownload", FDownloadDFe.PathDownload);
  AIni.WriteBool(sessao, "Download.SepararPorNome", FDownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const IniFile& AIni) {
  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (sessao.empty()) return;
  // Each key's default is the current value, so keys missing from the file leave the setting
  // unchanged; the path getters also fill their defaults here.
  SetPathSalvar(AIni.ReadString(sessao, "PathSalvar", PathSalvar()));
  SetPathSchemas(AIni.ReadString(sessao, "PathSchemas", PathSchemas()));
  SetIniServicos(AIni.ReadString(sessao, "IniServicos", IniServicos()));
  SetSalvar(AIni.ReadBool(sessao, "SalvarArq", FSalvar));
  SetAdicionarLiteral(AIni.ReadBool(sessao, "AdicionarLiteral", FAdicionarLiteral));
  SetSepararPorCNPJ(AIni.ReadBool(sessao, "SepararPorCNPJ", FSepararPorCNPJ));
  SetSepararPorIE(AIni.ReadBool(sessao, "SepararPorIE", FSepararPorIE));
  SetSepararPorModelo(AIni.ReadBool(sessao, "SepararPorModelo", FSepararPorModelo));
  SetSepararPorAno(AIni.ReadBool(sessao, "SepararPorAno", FSepararPorAno));
  SetSepararPorMes(AIni.ReadBool(sessao, "SepararPorMes", FSepararPorMes));
  // The day flag is read after the month flag, so a true day flag forces the month flag on even
  // when the file says otherwise.
  SetSepararPorDia(AIni.ReadBool(sessao, "SepararPorDia", FSepararPorDia));
  // The download settings are assigned directly, with no default filling.
  FDownloadDFe.PathDownload = AIni.ReadString(sessao, "Download.PathDownload", FDownloadDFe.PathDownload);
  FDownloadDFe.SepararPorNome = AIni.ReadBool(sessao, "Download.SepararPorNome", FDownloadDFe.SepararPorNome);
}

std::string TArquivosConfGNRE::GetPathGNRE(TDateTime Data, const std::string& CNPJ, const std::string& AIE) {
  // An empty PathGNRE makes GetPath start from PathSalvar.
  return GetPath(FPathGNRE, "GNRE", CNPJ, AIE, Data, "");
}

void TArquivosConfGNRE::Assign(const TArquivosConf& Source) {
  TArquivosConf::Assign(Source);
  // A plain TArquivosConf source copies only the base settings; the GNRE settings stay as they
  // were.
  const auto* gnre = dynamic_cast<const TArquivosConfGNRE*>(&Source);
  if (!gnre) return;
  SetEmissaoPathGNRE(gnre->EmissaoPathGNRE());
  SetSalvarApenasGNREProcessadas(gnre->SalvarApenasGNREProcessadas());
  SetPathGNRE(gnre->PathGNRE());
  SetPathArqTXT(gnre->PathArqTXT());
  SetSalvarTXT(gnre->SalvarTXT());
}

void TArquivosConfGNRE::GravarIni(IniFile& AIni) const {
  // The GNRE keys go into the same section, after the base keys.
  TArquivosConf::GravarIni(AIni);
  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (sessao.empty()) return;
  AIni.WriteBool(sessao, "SalvarApenasGNREProcessadas", FSalvarApenasGNREProcessadas);
  AIni.WriteBool(sessao, "EmissaoPathGNRE", FEmissaoPathGNRE);
  AIni.WriteString(sessao, "PathGNRE", FPathGNRE);
  AIni.WriteString(sessao, "PathArqTXT", FPathArqTXT);
  AIni.WriteBool(sessao, "SalvarTXT", FSalvarTXT);
}

void TArquivosConfGNRE::LerIni(const IniFile& AIni) {
  TArquivosConf::LerIni(AIni);
  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (sessao.empty()) return;
  SetSalvarApenasGNREProcessadas(
      AIni.ReadBool(sessao, "SalvarApenasGNREProcessadas", FSalvarApenasGNREProcessadas));
  SetEmissaoPathGNRE(AIni.ReadBool(sessao, "EmissaoPathGNRE", FEmissaoPathGNRE));
  SetPathGNRE(AIni.ReadString(sessao, "PathGNRE", FPathGNRE));
  SetPathArqTXT(AIni.ReadString(sessao, "PathArqTXT", FPathArqTXT));
  SetSalvarTXT(AIni.ReadBool(sessao, "SalvarTXT", FSalvarTXT));
}

}  // namespace zelt
