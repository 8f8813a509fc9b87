#pragma once
// What the maintainer's tools that drive zint_headless share: the folder
// they sit in, a path quoted for the shell, and a command's output.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace zint::tools {

// The folder of the running program (zint_headless is built beside it).
inline std::string self_dir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

inline std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs `cmd` in the shell and returns what it printed; `rc` is its exit
// status, -1 when it could not start.
inline std::string run_output(const std::string& cmd, int& rc) {
  std::string out;
  rc = -1;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
    rc = pclose(f);
  }
  return out;
}

}  // namespace zint::tools
