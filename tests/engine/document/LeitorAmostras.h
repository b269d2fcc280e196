#pragma once
// Sample service replies from the reference folder; tests skip when absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestPaths.h"

namespace amostras {

inline std::filesystem::path Pasta() {
  return std::filesystem::path(QUARVO_REFERENCE_DIR) / "gnre" / "samples";
}

// The file's text, or empty when the reference folder is absent.
inline std::string Ler(const std::string& nome) {
  std::ifstream f(Pasta() / nome, std::ios::binary);
  if (!f) return {};
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace amostras

// Loads a sample into `var`, skipping the test when the reference folder is absent.
#define CARREGAR_AMOSTRA(var, nome)                                                           \
  const std::string var = amostras::Ler(nome);                                                \
  if (var.empty()) GTEST_SKIP() << "reference samples absent: " << (amostras::Pasta() / (nome)).string()
