/*
 * Parses INI text into an ordered list of sections, each holding an ordered list of key/value
 * entries, and writes it back out. SetText splits raw text into lines and SetStrings builds the
 * sections from them. Text, with ForFile, writes them so that a value read back through Unquoted
 * matches what was stored. Every read and write goes through FindSection and FindEntry, which
 * compare names with SameText, so the first case-insensitive match always answers. The file-name
 * constructor and LoadFromFile go through SetText, and SaveToFile goes through Text.
 */
#include "IniFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace zelt {
namespace {

// Only ASCII letters are folded. Other bytes, including each byte of a multi-byte UTF-8 letter,
// must match exactly, so "Ç" and "ç" are different names.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Strips CR and LF as well as spaces and tabs, so names and values split from CR LF text compare
// cleanly.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Quoting looks only at spaces and tabs, the blanks that Trim would strip from a value on its own
// line.
bool Blank(char c) { return c == ' ' || c == '\t'; }

bool Quoted(std::string_view v) { return v.size() >= 2 && v.front() == '"' && v.back() == '"'; }

// Values are trimmed when read, so one that starts or ends with a blank (or
// is itself quoted) is written inside double quotes to come back unchanged.
std::string ForFile(const std::string& v) {
  // Example: "  a" is written as "\"  a\"", which SetStrings trims and unquotes back to "  a". A
  // value that is already quoted, "\"x\"", gains a second pair, so only the outer pair is removed
  // on reading.
  if (!v.empty() && (Blank(v.front()) || Blank(v.back()) || Quoted(v))) return '"' + v + '"';
  return v;
}

std::string_view Unquoted(std::string_view v) { return Quoted(v) ? v.substr(1, v.size() - 2) : v; }

}  // namespace

IniFile::IniFile(std::string fileName) : FFileName(std::move(fileName)) {
  if (!FFileName.empty()) LoadFromFile(FFileName);
}

IniFile IniFile::FromText(std::string_view text) {
  IniFile ini;
  ini.SetText(text);
  return ini;
}

void IniFile::SetText(std::string_view text) {
  std::vector<std::string> lines;
  // A leading UTF-8 byte order mark is dropped so it does not stick to the first header or key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF counts as one break, and a lone CR or LF as one each: "a\r\nb\rc" gives "a", "b", "c".
    // The loop also runs when start equals the size, so text ending in a break yields a final
    // empty line, which SetStrings skips.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  SetStrings(lines);
}

void IniFile::SetStrings(const std::vector<std::string>& lines) {
  FSections.clear();
  Section* current = nullptr;
  for (const std::string& raw : lines) {
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      const std::string_view name =
          Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
      // A repeated header reopens the earlier section, so its keys merge into it instead of
      // forming a second section with the same name.
      current = FindSection(name);
      if (!current) current = &FSections.emplace_back(Section{std::string(name), {}});
      continue;
    }
    const size_t eq = line.find('=');
    // Lines before the first header, and lines without '=', are dropped.
    if (!current || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    // The first of duplicated keys wins, as readers look it up first.
    const bool known = std::any_of(current->Entries.begin(), current->Entries.end(),
                                   [&](const Entry& e) { return SameText(e.Key, key); });
    // Only the first '=' splits the line, so the value may contain '='. The value is trimmed and
    // then loses one pair of enclosing quotes.
    if (!known) current->Entries.push_back(Entry{std::string(key), std::string(Unquoted(Trim(line.substr(eq + 1))))});
  }
}

std::string IniFile::Text() const {
  std::string out;
  for (size_t i = 0; i < FSections.size(); ++i) {
    if (i > 0) out += "\n";
    out += "[" + FSections[i].Name + "]\n";
    // An empty store gives empty text. Keys are written as stored, and values go through ForFile.
    for (const Entry& e : FSections[i].Entries) out += e.Key + "=" + ForFile(e.Value) + "\n";
  }
  return out;
}

bool IniFile::LoadFromFile(const std::string& path) {
  FSections.clear();
  // Binary mode keeps CR bytes, so SetText alone decides how line ends split.
  std::ifstream in(path, std::ios::binary);
  // The store was cleared just above, so a file that cannot be opened leaves it empty.
  if (!in) return false;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  SetText(text);
  return true;
}

void IniFile::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string text = Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The stream state is checked after the write, so a failure to open and a failure to write both
  // throw.
  if (!out) throw std::runtime_error("Não foi possível gravar o arquivo " + path);
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  auto it = std::find_if(FSections.begin(), FSections.end(),
                         [&](const Section& s) { return SameText(s.Name, name); });
  return it == FSections.end() ? nullptr : &*it;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  // Reuses the const lookup. The cast only gives back the non-const access that the caller already
  // holds.
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const IniFile::Entry* IniFile::FindEntry(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  auto it = std::find_if(s->Entries.begin(), s->Entries.end(),
                         [&](const Entry& e) { return SameText(e.Key, key); });
  // The first matching key wins, which agrees with SetStrings keeping only the first of duplicated
  // keys.
  return it == s->Entries.end() ? nullptr : &*it;
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindEntry(section, key) != nullptr;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& s : FSections) names.push_back(s.Name);
  return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->Entries) keys.push_back(e.Key);
  return keys;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const Entry* e = FindEntry(section, key);
  // The default is used only when the key is absent. A key that is present with an empty value
  // gives "".
  return std::string(e ? std::string_view(e->Value) : def);
}

int64_t IniFile::ReadInt64(std::string_view section, std::string_view key, int64_t def) const {
  const Entry* e = FindEntry(section, key);
  if (!e) return def;
  std::string_view v = e->Value;
  // std::from_chars accepts a leading '-' but not '+', so '+' is removed first.
  if (v.starts_with('+')) v.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The whole value must parse. "12a", "" and a number beyond the int64 range all give def.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return def;
  return value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const int64_t v = ReadInt64(section, key, int64_t{def});
  // Example: "3000000000" reads as an int64 but exceeds INT32_MAX, so def is returned.
  return (v < INT32_MIN || v > INT32_MAX) ? def : static_cast<int>(v);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const Entry* e = FindEntry(section, key);
  if (!e) return def;
  if (SameText(e->Value, "true")) return true;
  if (SameText(e->Value, "false")) return false;
  // INT64_MIN marks "not a number" here, so any other text that does not parse, such as "yes",
  // falls back to def.
  const int64_t sentinel = INT64_MIN;
  const int64_t v = ReadInt64(section, key, sentinel);
  return v == sentinel ? def : v != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = FindSection(section);
  // A new section or key is stored trimmed and appended at the end, so the existing order is kept.
  if (!s) s = &FSections.emplace_back(Section{std::string(Trim(section)), {}});
  auto it = std::find_if(s->Entries.begin(), s->Entries.end(),
                         [&](const Entry& e) { return SameText(e.Key, key); });
  // An existing key keeps its original spelling and position; only its value changes. Values are
  // stored untrimmed, and ForFile quotes them on saving when blanks surround them.
  if (it == s->Entries.end())
    s->Entries.push_back(Entry{std::string(Trim(key)), std::string(value)});
  else
    it->Value = std::string(value);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  // "1" and "0" read back through the integer path of ReadBool.
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::EraseSection(std::string_view section) {
  // Removes every section whose name matches, ignoring case.
  std::erase_if(FSections, [&](const Section& s) { return SameText(s.Name, section); });
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  if (Section* s = FindSection(section))
    std::erase_if(s->Entries, [&](const Entry& e) { return SameText(e.Key, key); });
}

}  // namespace zelt
