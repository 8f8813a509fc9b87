#pragma once
// Patch packs: one file holding replacements for packaged files, read in
// place (never extracted). The layout, all numbers little-endian:
//   "ZPCK" "\x01\0\0\0"          magic and version
//   u32 count                    entries
//   count x { u16 length, the path's bytes, u64 offset, u64 size }
//   the files' bytes             each at its offset from the file's start
// Paths are package-relative ("data/heroes.json"): no leading "/", no "."
// or ".." part, no empty part, no backslash, colon or NUL, each at most 255
// bytes, each once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/io/files.h"

namespace zint::io {

class Pack {
 public:
  static constexpr std::string_view MAGIC = std::string_view("ZPCK\x01\0\0\0", 8);
  static constexpr std::uint32_t MAX_ENTRIES = 65536;

  struct Entry {
    std::uint64_t offset = 0, size = 0;
  };

  // Reads the index; null (and a log line saying why) when the file is not a
  // sound pack. The file stays open, read only, without following a link.
  static std::unique_ptr<Pack> open(const std::filesystem::path& path);
  // Reads a pack index from its bytes (the fuzzer's way in); error says why.
  static std::optional<std::unordered_map<std::string, Entry>> read_index(std::string_view head,
                                                                          std::uint64_t file_size,
                                                                          std::string* error);
  ~Pack();
  Pack(const Pack&) = delete;
  Pack& operator=(const Pack&) = delete;

  bool has(std::string_view rel) const { return _index.find(std::string(rel)) != _index.end(); }
  ReadResult read(std::string_view rel) const;
  std::size_t size() const { return _index.size(); }

 private:
  Pack() = default;
  int _fd = -1;
  std::unordered_map<std::string, Entry> _index;
};

// Writes a pack of every file under `dir` (relative paths as above, sorted);
// false and `error` when a name cannot go into a pack or a file is unreadable.
bool write_pack(const std::filesystem::path& out, const std::filesystem::path& dir, std::string* error);

// ---- The overlay: a mounted pack answers read_package and package_exists
// before the packaged files, for data/ and assets/ only (nothing else is
// ever taken from a pack).
bool mount_pack(const std::filesystem::path& path);
void unmount_pack();
bool pack_mounted();
// Whether a path may be served from a pack.
bool pack_servable(std::string_view rel);
// The packaged file itself, never the pack's (the patch base marker).
ReadResult read_package_only(std::string_view rel);

// read_package's and package_exists's look into the mounted pack.
ReadResult read_pack_first(std::string_view rel, bool* served);
bool pack_has(std::string_view rel);

}  // namespace zint::io
