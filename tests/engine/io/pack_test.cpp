/*
 * Checks the index reader against hand-made indexes, then packs built by write_pack and laid over
 * a package folder. The index tests need no files: they pass bytes and a pretended file size to
 * read_index. The overlay tests write a "package" and a "src" tree, pack the second, mount it and
 * see which copy is read. The mounted pack is shared state, so the fixture unmounts it after each
 * test.
 */
#include "engine/io/pack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "tests/support/temp_folder.h"

namespace zint::test {
namespace {

// One index record; offset and size are free to be nonsense, as no file contents stand behind
// them.
struct Entry {
  std::string path;
  std::uint64_t offset, size;
};

// Appends the low bytes of v, lowest first: 1000 in 4 bytes becomes E8 03 00 00.
void le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A pack index written by hand, so that every kind of bad entry can be made.
std::string index_of(const std::vector<Entry>& entries, std::uint32_t count) {
  // Layout: the magic, a 4-byte count, then per entry a 2-byte path length, the path, an 8-byte
  // offset and an 8-byte size. The count is a separate argument so that it can disagree with the
  // entries.
  std::string out(io::Pack::MAGIC);
  le(out, count, 4);
  for (const Entry& e : entries) {
    le(out, e.path.size(), 2);
    // The path has a length in front and no terminator, so a NUL inside it reaches the reader.
    out += e.path;
    le(out, e.offset, 8);
    le(out, e.size, 8);
  }
  return out;
}

TEST(PackIndex, RefusesWhatCouldLeaveThePackageOrTheFile) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::uint64_t file_size;
    bool ok;
  };
  // The pretended file size. 995 + 10 runs past it, and offset 2000 is refused even with size 0.
  // In the wrapping case 200 + (UINT64_MAX - 100) overflows to 99, so a plain check of the sum
  // against 1000 would let it pass. Offset 4 falls among the index's own bytes.
  const std::uint64_t big = 1000;
  const Case cases[] = {
      {"a sound entry", {{"data/a.json", 200, 10}}, big, true},
      {"an empty file", {{"data/a.json", 200, 0}}, big, true},
      {"absolute", {{"/etc/passwd", 200, 10}}, big, false},
      {"climbs out", {{"data/../../x", 200, 10}}, big, false},
      {"backslash", {{"data\\a.json", 200, 10}}, big, false},
      {"NUL", {{std::string("data/a\0b", 8), 200, 10}}, big, false},
      {"empty part", {{"data//a.json", 200, 10}}, big, false},
      {"twice", {{"data/a.json", 200, 10}, {"data/a.json", 210, 10}}, big, false},
      {"past the end", {{"data/a.json", 995, 10}}, big, false},
      {"offset past the end", {{"data/a.json", 2000, 0}}, big, false},
      {"size wrapping around", {{"data/a.json", 200, UINT64_MAX - 100}}, big, false},
      {"inside the index", {{"data/a.json", 4, 10}}, big, false},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto idx = io::Pack::read_index(index_of(c.entries, static_cast<std::uint32_t>(c.entries.size())),
                                          c.file_size, &why);
    EXPECT_EQ(idx.has_value(), c.ok) << c.name << ": " << why;
  }
  std::string why;
  // The count promises two entries, but the bytes end after one.
  EXPECT_FALSE(io::Pack::read_index(index_of({{"data/a.json", 200, 1}}, 2), big, &why)) << "count past the entries";
  // Too short to hold a count.
  EXPECT_FALSE(io::Pack::read_index("ZPCK", big, &why));
  // No entries follow, and the count is one above the limit.
  EXPECT_FALSE(io::Pack::read_index(index_of({}, io::Pack::MAX_ENTRIES + 1), big, &why));
}

// "package" and "src" share a.json and ota_base.json with different text, so the bytes read tell
// which side answered; new.json exists in "src" alone.
class PackOverlayTest : public UserFolderTest {
 protected:
  void SetUp() override {
    UserFolderTest::SetUp();
    io::set_package_dir(root() / "package");
    _folder.write("package/data/a.json", "packaged a");
    _folder.write("package/data/ota_base.json", "packaged marker");
    _folder.write("src/data/a.json", "patched a");
    _folder.write("src/data/new.json", "patched new");
    // The length of 6 keeps the NUL, so a reader that treats contents as text would be caught.
    _folder.write("src/assets/sprites/x.png", std::string("\x89PNG\0\1", 6));
    _folder.write("src/data/ota_base.json", "patched marker");
  }
  void TearDown() override {
    // Done before the base class takes its turn, so no pack from this test's folder stays mounted.
    io::unmount_pack();
    UserFolderTest::TearDown();
  }
};

TEST_F(PackOverlayTest, APackAnswersBeforeThePackagedFiles) {
  std::string error;
  ASSERT_TRUE(io::write_pack(root() / "p.pck", root() / "src", &error)) << error;
  ASSERT_TRUE(io::mount_pack(root() / "p.pck"));
  EXPECT_EQ(io::read_package("data/a.json").bytes, "patched a");
  EXPECT_EQ(io::read_package("data/new.json").bytes, "patched new");
  EXPECT_TRUE(io::package_exists("data/new.json"));
  EXPECT_EQ(io::read_package("assets/sprites/x.png").bytes, std::string("\x89PNG\0\1", 6));
  // The patch base marker is read from the packaged files only.
  EXPECT_EQ(io::read_package_only("data/ota_base.json").bytes, "packaged marker");
  io::unmount_pack();
  // Mounting changed nothing on disk: without the pack the packaged copy answers again.
  EXPECT_EQ(io::read_package("data/a.json").bytes, "packaged a");
  EXPECT_FALSE(io::package_exists("data/new.json"));
}

TEST_F(PackOverlayTest, OnlyDataAndAssetsAreEverServed) {
  _folder.write("src2/data/a.json", "patched a");
  _folder.write("src2/bin/zintwold", "code");
  std::string error;
  ASSERT_TRUE(io::write_pack(root() / "p.pck", root() / "src2", &error)) << error;
  ASSERT_TRUE(io::mount_pack(root() / "p.pck"));
  EXPECT_FALSE(io::package_exists("bin/zintwold"));
  // The package folder has no such file either, so Missing shows that the pack did not supply it.
  EXPECT_EQ(io::read_package("bin/zintwold").status, io::ReadStatus::Missing);
}

TEST_F(PackOverlayTest, ABrokenOrLinkedPackIsNotMounted) {
  _folder.write("junk.pck", "not a pack at all");
  EXPECT_FALSE(io::mount_pack(root() / "junk.pck"));
  std::string error;
  ASSERT_TRUE(io::write_pack(root() / "p.pck", root() / "src", &error));
  std::error_code ec;
  fs::create_symlink(root() / "p.pck", root() / "link.pck", ec);
  // The link points to a pack written without error, so being a link is what counts against it.
  EXPECT_FALSE(io::mount_pack(root() / "link.pck"));
  const std::string whole = io::read_file(root() / "p.pck").bytes;
  _folder.write("cut.pck", whole.substr(0, whole.size() - 3));  // the last entry ends past the file
  EXPECT_FALSE(io::mount_pack(root() / "cut.pck"));
  // None of the three refused mounts may leave something half mounted.
  EXPECT_FALSE(io::pack_mounted());
}

}  // namespace
}  // namespace zint::test
