/*
 * Builds pack files and serves packaged paths out of one mounted pack. write_pack assembles the
 * index and the data in memory and hands both to write_atomic. Pack::open loads the front of such
 * a file, has read_index check it and keeps the descriptor, so that read can fetch one entry at a
 * time by its offset. The mounted pack lives in a single file-wide pointer, shared without a lock
 * by mount_pack, unmount_pack and the lookups.
 */
#include "engine/io/pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace zint::io {
namespace {

constexpr std::size_t MAX_PATH_BYTES = 255;
// The bytes of an index entry besides its path: length, offset and size. "data/heroes.json" (16
// bytes) thus takes 34.
constexpr std::size_t ENTRY_FIXED = 2 + 8 + 8;

// Goes from the highest byte down, so the bytes 02 01 give 258. The caller must have checked that
// `at` + `bytes` lies inside `b`. The unsigned cast keeps bytes from 0x80 up from being
// sign-extended.
std::uint64_t get_le(std::string_view b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

void put_le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// pread may deliver less than asked, hence the loop. End of file counts as failure, so a buffer is
// either filled whole or refused; n = 0 succeeds without reading.
bool pread_all(int fd, char* to, std::size_t n, std::uint64_t at) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, to, n, static_cast<off_t>(at));
    if (got <= 0) return false;
    to += got;
    n -= static_cast<std::size_t>(got);
    at += static_cast<std::uint64_t>(got);
  }
  return true;
}

std::unique_ptr<Pack> mounted;

}  // namespace

// `head` is only the front of the file, so entries are checked against `file_size` instead. The
// first bad entry refuses the whole pack.
std::optional<std::unordered_map<std::string, Pack::Entry>> Pack::read_index(std::string_view head,
                                                                               std::uint64_t file_size,
                                                                               std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return std::nullopt;
  };
  if (head.size() < MAGIC.size() + 4 || head.substr(0, MAGIC.size()) != MAGIC) return fail("not a pack");
  const auto count = static_cast<std::uint32_t>(get_le(head, MAGIC.size(), 4));
  if (count > MAX_ENTRIES) return fail("too many entries");
  std::unordered_map<std::string, Entry> index;
  std::size_t at = MAGIC.size() + 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The subtraction cannot wrap: `at` starts at 12, which the first check covers, and grows only
    // by amounts already found to fit.
    if (head.size() - at < 2) return fail("the index is cut short");
    const auto len = static_cast<std::size_t>(get_le(head, at, 2));
    if (len == 0 || len > MAX_PATH_BYTES) return fail("a path of no or too many bytes");
    if (head.size() - at < ENTRY_FIXED + len) return fail("the index is cut short");
    std::string path(head.substr(at + 2, len));
    if (!safe_relative(path)) return fail("a path that leaves the package");
    Entry e{get_le(head, at + 2 + len, 8), get_le(head, at + 2 + len + 8, 8)};
    at += ENTRY_FIXED + len;
    // Compared by subtraction because offset + size could wrap round. In a 100-byte file, offset
    // 90 with size 20 is refused, as 20 > 10.
    if (e.offset > file_size || e.size > file_size - e.offset) return fail("an entry outside the file");
    if (!index.emplace(std::move(path), e).second) return fail("a path listed twice");
  }
  // No entry may overlap the index itself.
  for (const auto& [path, e] : index)
    if (e.size > 0 && e.offset < at) return fail("an entry inside the index");
  return index;
}

std::unique_ptr<Pack> Pack::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    log::warn("pack {}: cannot open it", path.string());
    return nullptr;
  }
  // Asks the open descriptor, not the path, so the file checked is the one that is read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    log::warn("pack {}: not a plain file", path.string());
    return nullptr;
  }
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  // The index is at most MAX_ENTRIES entries of the longest path.
  const std::uint64_t most = MAGIC.size() + 4 + std::uint64_t{MAX_ENTRIES} * (ENTRY_FIXED + MAX_PATH_BYTES);
  // A small pack is read whole; a larger one only as far as the longest possible index reaches.
  std::string head(static_cast<std::size_t>(std::min(file_size, most)), '\0');
  if (!pread_all(fd, head.data(), head.size(), 0)) {
    ::close(fd);
    log::warn("pack {}: cannot read it", path.string());
    return nullptr;
  }
  std::string why;
  auto index = read_index(head, file_size, &why);
  if (!index) {
    ::close(fd);
    log::warn("pack {}: {}", path.string(), why);
    return nullptr;
  }
  // The constructor is private, which make_unique cannot reach. Once _fd is set, the destructor
  // closes the descriptor; the returns above close it by hand.
  std::unique_ptr<Pack> p(new Pack());
  p->_fd = fd;
  p->_index = std::move(*index);
  return p;
}

Pack::~Pack() {
  if (_fd >= 0) ::close(_fd);
}

ReadResult Pack::read(std::string_view rel) const {
  const auto it = _index.find(std::string(rel));
  if (it == _index.end()) return ReadResult{ReadStatus::Missing, {}};
  ReadResult r;
  // read_index held the size within the file's length at opening, which bounds this allocation.
  r.bytes.resize(static_cast<std::size_t>(it->second.size));
  if (!pread_all(_fd, r.bytes.data(), r.bytes.size(), it->second.offset)) {
    log::warn("pack: cannot read {}", rel);
    return ReadResult{ReadStatus::Unreadable, {}};
  }
  r.status = ReadStatus::Ok;
  return r;
}

bool write_pack(const std::filesystem::path& out, const std::filesystem::path& dir, std::string* error) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Relative to `dir` and with forward slashes, the form that lookups use.
    const std::string rel = it->path().lexically_relative(dir).generic_string();
    if (!safe_relative(rel) || rel.size() > MAX_PATH_BYTES) {
      if (error) *error = "a name that cannot go into a pack: " + rel;
      return false;
    }
    paths.push_back(rel);
  }
  if (ec) {
    if (error) *error = "cannot list " + dir.string();
    return false;
  }
  // Directory order is unspecified; sorting gives the same pack for the same files.
  std::sort(paths.begin(), paths.end());
  std::string index(Pack::MAGIC);
  put_le(index, paths.size(), 4);
  std::size_t index_size = index.size();
  // The full index length must be known before the first offset is written. A lone "data/a" gives
  // 12 + 18 + 6 = 36, so its bytes start at 36.
  for (const auto& p : paths) index_size += ENTRY_FIXED + p.size();
  std::string data;
  for (const auto& p : paths) {
    const ReadResult r = read_file(dir / p);
    if (!r.ok()) {
      if (error) *error = "cannot read " + p;
      return false;
    }
    put_le(index, p.size(), 2);
    index += p;
    put_le(index, index_size + data.size(), 8);
    put_le(index, r.bytes.size(), 8);
    data += r.bytes;
  }
  if (!write_atomic(out, index + data)) {
    if (error) *error = "cannot write " + out.string();
    return false;
  }
  return true;
}

bool pack_servable(std::string_view rel) {
  // The slash is part of the prefix, so "database/x" does not match.
  return safe_relative(rel) && (rel.substr(0, 5) == "data/" || rel.substr(0, 7) == "assets/");
}

bool mount_pack(const std::filesystem::path& path) {
  auto p = Pack::open(path);
  if (!p) return false;
  // Reached only after a successful open, so a bad pack leaves the former one mounted; a good one
  // closes it.
  mounted = std::move(p);
  return true;
}

void unmount_pack() { mounted.reset(); }
bool pack_mounted() { return mounted != nullptr; }

ReadResult read_package_only(std::string_view rel) {
  if (!safe_relative(rel)) return ReadResult{ReadStatus::Refused, {}};
  return read_file(package_path(rel));
}

// The overlay's side of read_package and package_exists (files.cpp).
ReadResult read_pack_first(std::string_view rel, bool* served) {
  *served = false;
  // The empty result reads as Missing; `served` is what tells "not in the pack" from a failed
  // read.
  if (!mounted || !pack_servable(rel) || !mounted->has(rel)) return {};
  *served = true;
  // `served` is already true, so an entry that turns out Unreadable is still reported as the
  // pack's answer.
  return mounted->read(rel);
}

bool pack_has(std::string_view rel) { return mounted && pack_servable(rel) && mounted->has(rel); }

}  // namespace zint::io
