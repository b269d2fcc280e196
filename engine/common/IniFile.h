#pragma once
// In-memory INI store: "[section]" headers followed by "key=value" lines.
// Section and key names match without regard to ASCII letter case; sections
// and keys keep the order in which they first appeared. Lines starting with
// ';' or '#' are comments; names and values are trimmed of spaces and tabs,
// then a value enclosed in double quotes loses them (values that start or end
// with a blank are written that way).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

class IniFile {
 public:
  IniFile() = default;
  // Remembers the file name and loads the file when it exists.
  explicit IniFile(std::string fileName);

  static IniFile FromText(std::string_view text);

  const std::string& FileName() const { return FFileName; }

  // Replaces every section with those of the text (or of the lines).
  void SetText(std::string_view text);
  void SetStrings(const std::vector<std::string>& lines);
  // The whole store as text, one "key=value" per line, a blank line between sections.
  std::string Text() const;

  // Loads a file; false (and the store left empty) when it cannot be read.
  bool LoadFromFile(const std::string& path);
  // Writes the store to a file; throws std::runtime_error on failure.
  void SaveToFile(const std::string& path) const;
  // Writes the store to the file named at construction.
  void UpdateFile() const { SaveToFile(FFileName); }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal integers with an optional sign; anything else (or out of range) gives def.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  int64_t ReadInt64(std::string_view section, std::string_view key, int64_t def) const;
  // "0" is false and any other integer true; "true"/"false" in any case too.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"

  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

 private:
  struct Entry {
    std::string Key;
    std::string Value;
  };
  struct Section {
    std::string Name;
    std::vector<Entry> Entries;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  const Entry* FindEntry(std::string_view section, std::string_view key) const;

  std::string FFileName;
  std::vector<Section> FSections;
};

}  // namespace zelt
