#include "engine/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/storage_sync.h"

namespace zint::io {
namespace {

std::optional<fs::path> g_package_dir;
std::function<bool(const fs::path&, const fs::path&)> g_before_rename;

fs::path exe_dir() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : p.parent_path();
}

}  // namespace

fs::path package_dir() {
  if (g_package_dir) return *g_package_dir;
  if (auto v = env::get("ZINT_PACKAGE_DIR"); v && !v->empty()) return fs::path(*v);
  std::error_code ec;
  if (fs::path beside = exe_dir() / "package"; !beside.empty() && fs::is_directory(beside, ec)) return beside;
  return fs::path("package");
}

void set_package_dir(fs::path dir) { g_package_dir = std::move(dir); }

bool safe_relative(std::string_view rel) {
  if (rel.empty() || rel.front() == '/' || rel.front() == '\\') return false;
  if (rel.find('\0') != std::string_view::npos || rel.find('\\') != std::string_view::npos) return false;
  if (rel.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    const std::string_view part = rel.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

fs::path package_path(std::string_view rel) { return package_dir() / fs::path(std::string(rel)); }

ReadResult read_file(const fs::path& path) {
  ReadResult r;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    r.status = ReadStatus::Missing;
    return r;
  }
  // Only plain files: a folder fails, and a pipe or device would block or
  // never end.
  if (!fs::is_regular_file(path, ec)) {
    r.status = ReadStatus::Unreadable;
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.status = ReadStatus::Unreadable;
    return r;
  }
  r.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  r.status = in.bad() ? ReadStatus::Unreadable : ReadStatus::Ok;
  if (!r.ok()) r.bytes.clear();
  return r;
}

ReadResult read_package(std::string_view rel) {
  if (!safe_relative(rel)) {
    log::warn_once(std::string("pkg-refused:") + std::string(rel), "refused package path \"{}\"", rel);
    return ReadResult{ReadStatus::Refused, {}};
  }
  return read_file(package_path(rel));
}

bool package_exists(std::string_view rel) {
  std::error_code ec;
  return safe_relative(rel) && fs::is_regular_file(package_path(rel), ec);
}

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
  return read_file(user_dir() / fs::path(std::string(name)));
}

bool write_user(std::string_view name, std::string_view bytes) {
  if (!safe_user_name(name)) {
    log::error("refused user file name \"{}\"", name);
    return false;
  }
  const fs::path target = user_dir() / fs::path(std::string(name));
  make_dirs(target.parent_path());
  return write_atomic(target, bytes);
}

bool make_dirs(const fs::path& dir) {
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

bool write_atomic(const fs::path& path, std::string_view bytes) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = ".";
  name += path.filename().string();
  name += ".tmp-XXXXXX";
  std::string templ = (dir / name).string();
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    log::error("could not write {}: {}", path.string(), std::strerror(errno));
    return false;
  }
  const fs::path temp(templ);
  auto fail = [&](const char* what) {
    log::error("could not write {} ({}): {}", path.string(), what, std::strerror(errno));
    ::close(fd);
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0644) != 0) return fail("chmod");
  if (::fsync(fd) != 0) return fail("sync");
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
  // Make the rename itself durable.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  storage_sync().written(path);
  return true;
}

}  // namespace zint::io
