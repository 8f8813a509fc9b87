/*
 * Finds, reads and writes the program's packaged and per-user files. Package reads check the
 * relative name, then ask the pack, then fall back to the package folder; user reads refuse a
 * final symbolic link and are capped in size. Writes go to a temporary file that is renamed over
 * the target, so a reader sees either the old content or the new. The package folder override and
 * the rename hook are process-wide state.
 */
#include "engine/io/files.h"
#include "engine/io/pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/storage_sync.h"

namespace zint::io {
namespace {

std::optional<fs::path> g_package_dir;
std::function<bool(const fs::path&, const fs::path&)> g_before_rename;

// Linux only: /proc/self/exe links to the running program. An empty path means that it could not
// be resolved.
fs::path exe_dir() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : p.parent_path();
}

}  // namespace

// The first match wins: the override, the environment variable, a "package" folder beside the
// program, then one in the working directory. It is worked out anew on each call, so a later
// override takes effect at once.
fs::path package_dir() {
  if (g_package_dir) return *g_package_dir;
  if (auto v = env::get("ZINT_PACKAGE_DIR"); v && !v->empty()) return fs::path(*v);
  std::error_code ec;
  if (fs::path beside = exe_dir() / "package"; !beside.empty() && fs::is_directory(beside, ec)) return beside;
  return fs::path("package");
}

void set_package_dir(fs::path dir) { g_package_dir = std::move(dir); }

// Judges the text alone and never touches the disk. Every part between slashes must be a real
// name, so "a/../b", "a//b" and "./a" are refused.
bool safe_relative(std::string_view rel) {
  if (rel.empty() || rel.front() == '/' || rel.front() == '\\') return false;
  if (rel.find('\0') != std::string_view::npos || rel.find('\\') != std::string_view::npos) return false;
  if (rel.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The <= lets a trailing slash be caught: for "a/" the second round starts at 2, the size, and
  // finds an empty part.
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    const std::string_view part = rel.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Joins without checking `rel`; read_package and package_exists call safe_relative themselves
// before using it.
fs::path package_path(std::string_view rel) { return package_dir() / fs::path(std::string(rel)); }

namespace {

// Reads an open file to its end: plain files only (a folder fails, and a pipe
// or device would block or never end), at most `cap` bytes when cap > 0.
ReadResult read_open(int fd, std::size_t cap, bool* too_large) {
  ReadResult r;
  // Failure is the starting assumption, so each early return below reports Unreadable with no
  // bytes; Ok is set only after the whole file is in.
  r.status = ReadStatus::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return r;
  if (cap > 0 && static_cast<std::uint64_t>(st.st_size) > cap) {
    *too_large = true;
    return r;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the call before any data arrived; nothing was lost, so the read is
      // repeated.
      if (errno == EINTR) continue;
      return r;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (cap > 0 && bytes.size() > cap) {  // grew while read
      *too_large = true;
      return r;
    }
  }
  r.bytes = std::move(bytes);
  r.status = ReadStatus::Ok;
  return r;
}

// Non-blocking open, so that a pipe in a file's place cannot hang the opener.
ReadResult read_path(const fs::path& path, bool follow_links, std::size_t cap) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow_links ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    ReadResult r;
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist and counts
    // as missing too.
    r.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
    // With O_NOFOLLOW, opening a symbolic link fails with ELOOP, which is how a link is recognised
    // here.
    if (!follow_links && errno == ELOOP) log::warn("{} is a symbolic link; not followed", path.string());
    return r;
  }
  bool too_large = false;
  ReadResult r = read_open(fd, cap, &too_large);
  ::close(fd);
  if (too_large) log::warn("{} is larger than {} bytes; not read", path.string(), cap);
  return r;
}

// Looks at the entry itself, so a link whose target is gone still counts as present.
bool lexists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Flushes the folder's entries, where a rename is recorded. It is best effort: a failure is not
// reported.
void sync_dir(const fs::path& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

// Follows links and sets no size cap, unlike read_user.
ReadResult read_file(const fs::path& path) { return read_path(path, true, 0); }

ReadResult read_package(std::string_view rel) {
  if (!safe_relative(rel)) {
    log::warn_once(std::string("pkg-refused:") + std::string(rel), "refused package path \"{}\"", rel);
    return ReadResult{ReadStatus::Refused, {}};
  }
  bool served = false;
  ReadResult from_pack = read_pack_first(rel, &served);
  // Once the pack has served the name its result is final, even if it is an error; the folder is
  // consulted only otherwise.
  if (served) return from_pack;
  return read_file(package_path(rel));
}

bool package_exists(std::string_view rel) {
  std::error_code ec;
  if (pack_has(rel)) return true;
  return safe_relative(rel) && fs::is_regular_file(package_path(rel), ec);
}

// Creates the folder as a side effect. The path is returned even if that fails, in which case
// make_dirs has logged it and later file calls fail on their own.
fs::path user_dir() {
  fs::path dir;
  if (auto v = env::get("ZINT_USER_DIR"); v && !v->empty()) {
    dir = *v;
  } else if (auto x = env::get("XDG_DATA_HOME"); x && !x->empty()) {
    dir = fs::path(*x) / "zintwold";
  } else if (auto h = env::get("HOME"); h && !h->empty()) {
    dir = fs::path(*h) / ".local" / "share" / "zintwold";
  } else {
    dir = fs::path(".zintwold");
  }
  make_dirs(dir);
  return dir;
}

static bool safe_user_name(std::string_view name) {
  // User files are named by the game itself; still, nothing may climb out.
  return safe_relative(name);
}

ReadResult read_user(std::string_view name) {
  if (!safe_user_name(name)) return ReadResult{ReadStatus::Refused, {}};
  return read_path(user_dir() / fs::path(std::string(name)), false, MAX_USER_FILE);
}

// Moves a user file to a ".bad" name, keeping up to BAD_COPIES older ones. `read` is the earlier
// result of reading that file and serves as the fallback when the rename fails. Having nothing to
// move counts as success.
bool keep_aside_user(std::string_view name, const ReadResult& read) {
  if (!safe_user_name(name)) return false;
  const fs::path dir = user_dir();
  const fs::path from = dir / fs::path(std::string(name));
  if (!lexists(from)) return true;
  auto copy = [&](int k) {
    std::string n = from.filename().string() + ".bad";
    if (k > 0) n += "." + std::to_string(k);
    return from.parent_path() / n;
  };
  // Room for the new copy: the oldest goes, the others move up one. Links
  // and folders are moved or removed themselves, never what they point to.
  std::error_code ec;
  // Runs from the highest number down so that each rename lands on a free name. With three copies,
  // ".bad.2" is deleted, ".bad.1" becomes ".bad.2" and ".bad" becomes ".bad.1".
  fs::remove_all(copy(BAD_COPIES - 1), ec);
  for (int k = BAD_COPIES - 2; k >= 0; --k) {
    if (lexists(copy(k))) fs::rename(copy(k), copy(k + 1), ec);
  }
  // Trouble while shifting old copies does not decide the outcome; only the next rename does.
  ec.clear();
  fs::rename(from, copy(0), ec);
  if (!ec) {
    sync_dir(from.parent_path());
    return true;
  }
  if (!read.ok()) {
    log::error("could not move {} aside: {}", from.string(), ec.message());
    return false;
  }
  log::warn("could not move {} aside ({}); copying it instead", from.string(), ec.message());
  // Here the original stays where it was, and the copy is made from the bytes already in memory.
  return write_atomic(copy(0), read.bytes);
}

bool is_temp_name(std::string_view n) {
  // "." + the target's name + ".tmp-" + mkstemp's six letters and digits.
  constexpr std::string_view MARK = ".tmp-";
  // The shortest match has 13 characters: the dot, one letter of a name, five for the mark and six
  // random ones, as in ".a.tmp-Ab12Cd".
  if (n.size() < 2 + MARK.size() + 6 || n.front() != '.') return false;
  if (n.substr(n.size() - 6 - MARK.size(), MARK.size()) != MARK) return false;
  for (char c : n.substr(n.size() - 6))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Call this when no write_atomic is under way in the folder, because a live temporary file has the
// same kind of name as a leftover one.
int remove_stale_user_temps() {
  const fs::path dir = user_dir();
  std::error_code ec;
  int removed = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_temp_name(it->path().filename().string())) continue;
    // A separate error code, because the loop stops on `ec`; one file that cannot be removed must
    // not end the scan.
    std::error_code sec;
    if (!fs::is_regular_file(it->symlink_status(sec))) continue;  // not ours: left alone
    if (fs::remove(it->path(), sec)) ++removed;
  }
  if (removed > 0)
    log::info("removed {} temporary file(s) left by interrupted writes in {}", removed, dir.string());
  return removed;
}

bool write_user(std::string_view name, std::string_view bytes) {
  if (!safe_user_name(name)) {
    log::error("refused user file name \"{}\"", name);
    return false;
  }
  const fs::path target = user_dir() / fs::path(std::string(name));
  // The name may contain subfolders. If they cannot be made, write_atomic fails to create its
  // temporary file and returns false.
  make_dirs(target.parent_path());
  return write_atomic(target, bytes);
}

bool make_dirs(const fs::path& dir) {
  // An empty path is what parent_path() gives for a bare file name, and it stands for the current
  // folder.
  if (dir.empty()) return true;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  if (ec) {
    log::error("could not create folder {}: {}", dir.string(), ec.message());
    return false;
  }
  return true;
}

void set_before_rename_hook(std::function<bool(const fs::path&, const fs::path&)> hook) {
  g_before_rename = std::move(hook);
}

// On failure the old target is left as it was. The temporary file sits in the target's own folder
// because a rename is atomic only within one file system.
bool write_atomic(const fs::path& path, std::string_view bytes) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = ".";
  name += path.filename().string();
  name += ".tmp-XXXXXX";
  std::string templ = (dir / name).string();
  // mkstemp replaces the six X's in `templ` in place, so the string holds the real name
  // afterwards.
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    log::error("could not write {}: {}", path.string(), std::strerror(errno));
    return false;
  }
  const fs::path temp(templ);
  auto fail = [&](const char* what) {
    // Logged first, since closing and removing may overwrite errno.
    log::error("could not write {} ({}): {}", path.string(), what, std::strerror(errno));
    ::close(fd);
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  };
  std::size_t done = 0;
  // A write may accept only part of the data, so the loop continues from `done` until everything
  // is out.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file readable by its owner alone; this gives it ordinary permissions
  // before it takes the target's name.
  if (::fchmod(fd, 0644) != 0) return fail("chmod");
  // The data must reach the disk before the rename does, or a power cut could leave the target's
  // name on an incomplete file.
  if (::fsync(fd) != 0) return fail("sync");
  // Does not go through `fail`, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    std::error_code ec;
    fs::remove(temp, ec);
    log::error("could not write {} (close): {}", path.string(), std::strerror(errno));
    return false;
  }
  if (g_before_rename && !g_before_rename(temp, path)) return false;  // simulated crash: temp stays
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    log::error("could not replace {}: {}", path.string(), std::strerror(errno));
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  sync_dir(dir);  // makes the rename itself durable
  // Announced only once the new content is in place under its final name.
  storage_sync().written(path);
  return true;
}

}  // namespace zint::io
