#pragma once
// The tests' one temporary folder. Every test that touches the disk works in
// a fresh, empty folder of its own (mkdtemp: unique without drawing random
// numbers, safe when test programs run side by side), removed with
// everything in it afterwards, even files a test made unreadable.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint::test {

namespace fs = std::filesystem;

class TempFolder {
 public:
  explicit TempFolder(std::string_view tag = "zint-test") {
    std::string templ = (fs::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
    if (::mkdtemp(templ.data()))
      _path = templ;
    else
      ADD_FAILURE() << "cannot make a temporary folder like " << templ;
  }
  ~TempFolder() {
    if (_path.empty()) return;
    std::error_code ec;
    // Give back what a test took away, so everything can be removed.
    fs::permissions(_path, fs::perms::owner_all, ec);
    for (auto it = fs::recursive_directory_iterator(_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return _path; }
  fs::path operator/(const fs::path& rel) const { return _path / rel; }

  // Writes `bytes` at `rel` as they are, making the folders on the way: a
  // fixture, not a user file, so no atomic write.
  void write(const fs::path& rel, std::string_view bytes) const {
    const fs::path p = _path / rel;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write the fixture " << p;
  }
  // The bytes at `rel`, or nothing when it cannot be read.
  std::optional<std::string> read(const fs::path& rel) const {
    io::ReadResult r = io::read_file(_path / rel);
    if (!r.ok()) return std::nullopt;
    return r.bytes;
  }

 private:
  fs::path _path;
};

// A test whose user folder (ZINT_USER_DIR) is `user/` of a fresh temporary
// folder, with room beside it for a package or anything else. The
// environment, the package folder, the rename hook and the once-only log
// keys are as the test found them afterwards.
class UserFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _old_package = io::package_dir();
    std::error_code ec;
    fs::create_directories(user_dir(), ec);
    env::set_override("ZINT_USER_DIR", user_dir().string());
    log::forget_once_keys();
  }
  void TearDown() override {
    io::set_before_rename_hook(nullptr);
    io::set_package_dir(_old_package);
    env::clear_overrides();
  }

  const fs::path& root() const { return _folder.path(); }
  fs::path user_dir() const { return _folder / "user"; }
  void put_user(const std::string& name, std::string_view bytes) { _folder.write(fs::path("user") / name, bytes); }
  std::optional<std::string> user_file(const std::string& name) const {
    return _folder.read(fs::path("user") / name);
  }

  TempFolder _folder;

 private:
  fs::path _old_package;
};

}  // namespace zint::test
