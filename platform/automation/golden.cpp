#include "platform/automation/golden.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fm::automation {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool regenerating() {
  const char* flag = std::getenv("FISHMAP_REGEN_GOLDEN");
  return flag && std::strcmp(flag, "1") == 0;
}

}  // namespace

std::string lineDiff(const std::string& expected, const std::string& actual, int context) {
  auto a = splitLines(expected), b = splitLines(actual);
  const std::size_t n = a.size(), m = b.size();
  // Longest common subsequence table; dumps are a few hundred lines at most.
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);

  struct Row {
    char mark;
    std::string text;
  };
  std::vector<Row> rows;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      rows.push_back({' ', a[i]});
      ++i, ++j;
    } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
      rows.push_back({'-', a[i++]});
    } else {
      rows.push_back({'+', b[j++]});
    }
  }
  std::string out;
  bool elided = false;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    bool near = false;
    for (std::size_t d = (k >= static_cast<std::size_t>(context) ? k - context : 0);
         d < std::min(rows.size(), k + context + 1); ++d)
      if (rows[d].mark != ' ') near = true;
    if (rows[k].mark == ' ' && !near) {
      if (!elided) out += "  ...\n";
      elided = true;
      continue;
    }
    elided = false;
    out += rows[k].mark;
    out += ' ';
    out += rows[k].text;
    out += '\n';
  }
  return out;
}

Status checkGoldenText(const std::string& actual, const std::string& goldenPath) {
  if (regenerating()) {
    std::error_code ec;
    std::filesystem::path p(goldenPath);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(goldenPath, std::ios::binary | std::ios::trunc);
    out << actual;
    if (!out) return Error{"golden", 3, "cannot write " + goldenPath};
    return Ok{};
  }
  std::ifstream in(goldenPath, std::ios::binary);
  if (!in)
    return Error{"golden", 1,
                 "no golden file " + goldenPath + " (run with FISHMAP_REGEN_GOLDEN=1 to write it)"};
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (buffer.str() == actual) return Ok{};
  return Error{"golden", 2,
               goldenPath + " differs (- expected, + actual; FISHMAP_REGEN_GOLDEN=1 rewrites it):\n" +
                   lineDiff(buffer.str(), actual)};
}

}  // namespace fm::automation
