#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zint::io {

namespace fs = std::filesystem;

// ---- Packaged files: read-only, laid out by the build beside the executable.

// The package folder: $ZINT_PACKAGE_DIR, else a "package" folder beside the
// running executable, else "package" in the working folder.
fs::path package_dir();
void set_package_dir(fs::path dir);  // hosts and tests

enum class ReadStatus { Ok, Missing, Unreadable, Refused };
struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;
  bool ok() const { return status == ReadStatus::Ok; }
};

// A package-relative path such as "data/heroes.json". Absolute paths and ".."
// are refused: names from data never leave the package.
bool safe_relative(std::string_view rel);
ReadResult read_package(std::string_view rel);
bool package_exists(std::string_view rel);
fs::path package_path(std::string_view rel);  // for log lines

// ---- The user folder: $ZINT_USER_DIR, else $XDG_DATA_HOME/zintwold, else
// ~/.local/share/zintwold. Created on first use.
fs::path user_dir();
ReadResult read_user(std::string_view name);
bool write_user(std::string_view name, std::string_view bytes);  // atomic, see below

// ---- Any file.
ReadResult read_file(const fs::path& path);
bool make_dirs(const fs::path& dir);

// Writes `bytes` to `path` so that a crash at any moment leaves either the old
// file or the new one whole: a temporary file in the same folder, flushed and
// synced, then renamed over the old one. False (and a log line) on failure; the
// old file is then untouched.
bool write_atomic(const fs::path& path, std::string_view bytes);

// Tests: called after the temporary file is complete and before the rename.
// Returning false simulates a crash at that point (the rename never happens).
void set_before_rename_hook(std::function<bool(const fs::path& temp, const fs::path& target)> hook);

}  // namespace zint::io
