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

// Refused: an unsafe name. Unreadable also covers what is not read on
// purpose (a folder, a pipe; for user files a link or one over the cap).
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
// User files are small; a larger one is hostile or damaged and is not read
// (parsing it would stall start-up).
constexpr std::size_t MAX_USER_FILE = std::size_t{1} << 20;
// Reads a plain file of the user folder without following a symbolic link:
// a link (wherever it points) is Unreadable, and its target is never opened.
ReadResult read_user(std::string_view name);
bool write_user(std::string_view name, std::string_view bytes);  // atomic, see below
// Moves the user file `name` (a file, a folder or a link, itself) aside as
// `name.bad`, first shifting the copies kept earlier to `name.bad.1` ...
// (BAD_COPIES in all, the oldest dropped), so an old copy never blocks a new
// one. When it cannot be moved and `bytes` holds what it read, those are
// written as `name.bad` instead. False when it is still in place.
constexpr int BAD_COPIES = 3;
bool keep_aside_user(std::string_view name, const ReadResult& read);
// The temporary files that killed writes left in the user folder (our own
// pattern only, plain files only, no link followed); start-up calls it.
// Returns how many were removed.
int remove_stale_user_temps();

// ---- Any file.
ReadResult read_file(const fs::path& path);
bool make_dirs(const fs::path& dir);

// Writes `bytes` to `path` so that a crash at any moment leaves either the old
// file or the new one whole: a temporary file in the same folder, flushed and
// synced, then renamed over the old one. False (and a log line) on failure; the
// old file is then untouched.
bool write_atomic(const fs::path& path, std::string_view bytes);

// The temporary file write_atomic uses for `target` matches this.
bool is_temp_name(std::string_view file_name);

// Tests: called after the temporary file is complete and before the rename.
// Returning false simulates a crash at that point (the rename never happens).
void set_before_rename_hook(std::function<bool(const fs::path& temp, const fs::path& target)> hook);

}  // namespace zint::io
