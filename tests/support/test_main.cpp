// The main of every test program. Before any test runs, the user folder and
// the XDG data folder point into a fresh temporary folder of the program's
// own, so no test (and no program a test starts, which inherits the
// environment) can read or write a player's save, whatever it forgets to set.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string templ = (fs::temp_directory_path(ec) / "zint-tests-XXXXXX").string();
  if (!::mkdtemp(templ.data())) {
    std::fprintf(stderr, "test main: cannot make a temporary folder like %s\n", templ.c_str());
    return 1;
  }
  const fs::path root = templ;
  fs::create_directories(root / "user", ec);
  fs::create_directories(root / "xdg", ec);
  ::setenv("ZINT_USER_DIR", (root / "user").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  // Give back what a test took away, so everything can be removed.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
  return rc;
}
