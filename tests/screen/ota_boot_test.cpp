// The boot's patch check on a fake transport: each row of the table sets up
// the packaged marker, the installed pack and the server's answers, and
// checks what was asked, what is installed and mounted afterwards, and that
// the main scene opened exactly once.
#include "screen/ota_boot.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/digest.h"
#include "engine/io/pack.h"
#include "engine/net/fake_http.h"
#include "tests/support/temp_folder.h"

namespace zint::test {
namespace {

// The base version the packaged marker names. A manifest or state with another base does not apply
// to it.
constexpr const char* BASE = "1.4.0";
constexpr const char* SERVER = "https://patch.test";

// A throwaway signing key for this program; the real one never leaves its makers.
struct Keys {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  Keys() {
    // libsodium must be started before a key is made. It returns 1 when it was already running, so
    // only a negative value is a failure. ASSERT cannot be used here, since it returns from the
    // function with a value, which a constructor may not do.
    if (sodium_init() < 0) ADD_FAILURE() << "libsodium did not start";
    crypto_sign_keypair(pk, sk);
  }
  // The size is passed along because the key is raw bytes, and a zero byte among them would
  // otherwise end the string early.
  std::string public_b64() const { return io::base64_encode(std::string(reinterpret_cast<const char*>(pk), sizeof pk)); }
  // Makes a signature apart from the message, as the server offers it: the manifest in one file,
  // its signature in base64 in another.
  std::string sign_b64(const std::string& msg) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), sk);
    return io::base64_encode(std::string(reinterpret_cast<const char*>(sig), sizeof sig));
  }
};
// Made at the first call and shared from then on, so the public key in the marker and the
// signatures of all the tests belong to one pair.
const Keys& keys() {
  static const Keys k;
  return k;
}

// Gives each test its own package folder and user folder, a fake server, and a count of how often
// the main scene opened. The helpers follow the life of a patch: marker and install set the scene,
// boot starts the check, answer_check and http play the server, and mounted_pick and state show
// what is left.
class OtaBootTest : public UserFolderTest {
 protected:
  // The base class goes first, as the package folder lies below its root.
  void SetUp() override {
    UserFolderTest::SetUp();
    io::set_package_dir(root() / "package");
    marker(BASE);
  }
  void TearDown() override {
    // The mounted pack belongs to the whole program, so it has to go before the next test, and
    // before the base class is done with the folder.
    io::unmount_pack();
    UserFolderTest::TearDown();
  }

  // Writes the marker and the packaged pick.json, which is what reads see while no pack is
  // mounted. An empty base switches the check off; an empty key means the test's own public key.
  void marker(const std::string& base, const std::string& key = "") {
    _folder.write("package/data/ota_base.json",
                  Json{{"base", base}, {"public_key", key.empty() ? keys().public_b64() : key}}.dump());
    _folder.write("package/data/pick.json", "\"packaged\"");
  }
  // A pack whose data/pick.json reads `what`.
  std::string pack(const std::string& what) {
    // Folder and output are named after the content, so packs made in one test do not mix.
    const fs::path dir = root() / ("src-" + what);
    _folder.write(fs::path("src-" + what) / "data/pick.json", "\"" + what + "\"");
    const fs::path out = root() / ("out-" + what + ".pck");
    std::string error;
    EXPECT_TRUE(io::write_pack(out, dir, &error)) << error;
    return io::read_file(out).bytes;
  }
  // Installs `bytes` as the pack of build `build` (what an earlier boot left).
  void install(const std::string& bytes, const std::string& build, const std::string& base = BASE) {
    const std::string hash = io::sha256_hex(bytes);
    // The name is derived from the hash, just as the boot does it, so the file lies where the boot
    // will look.
    const std::string name = OtaBoot::pack_name(hash);
    put_user(name, bytes);
    put_user("ota/current.json", Json{{"base", base}, {"build", build}, {"file", name}, {"hash", hash}}.dump());
  }
  // A size of 0 announces nothing: it sets no limit to the download and gives the bar no total.
  static std::string manifest(const std::string& hash, const std::string& build, std::int64_t size,
                              const std::string& base = BASE) {
    return Json{{"hash", hash}, {"base", base}, {"build", build}, {"size", size}}.dump();
  }

  // Starts the boot; the main scene's openings are counted.
  void boot(std::function<bool(std::string_view)> features = [](std::string_view t) { return t == "ota"; }) {
    OtaBoot::Options o;
    o.http = &http;
    o.has_feature = std::move(features);
    o.server = SERVER;
    // Replaces the boot of an earlier call, which lets one test start several in turn.
    ota = std::make_unique<OtaBoot>(o);
    ota->start([this] { ++opened; });
  }
  // The server answering the check with `m` signed (or with `sig` as given).
  void answer_check(const std::string& m, std::optional<std::string> sig = std::nullopt) {
    // The manifest and its signature are two requests, and both must already be on their way
    // before either is answered.
    const int a = http.find("GET", "/ota/android.json"), b = http.find("GET", "/ota/android.json.sig");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    http.answer(a, 200, m);
    // The proper signature ends with a newline, as a text file would, and has to be accepted with
    // it.
    http.answer(b, 200, sig ? *sig : keys().sign_b64(m) + "\n");
  }
  // Finds the first download that still waits for its answer. After it is answered it no longer
  // counts, so -1 means nothing is being fetched.
  int download_index() const {
    for (std::size_t i = 0; i < http.sent().size(); ++i)
      if (http.sent()[i].download && !http.sent()[i].answered) return static_cast<int>(i);
    return -1;
  }
  // Tells by content which source wins: a mounted pack's name, or "packaged" when none covers the
  // file.
  std::string mounted_pick() const { return io::read_package("data/pick.json").bytes; }
  Json state() const {
    Json j;
    jr::parse_object(user_file("ota/current.json").value_or(""), j);
    return j;
  }

  // Declared before ota, which holds a pointer to it. Members are destroyed in reverse order, so
  // the boot goes first and its transport is still there.
  net::FakeHttp http;
  std::unique_ptr<OtaBoot> ota;
  int opened = 0;
  log::Capture logs;
};

// No check does not mean no game: the scene has to open at once, and once, in both cases.
TEST_F(OtaBootTest, WithoutTheFeatureOrABaseNothingIsAsked) {
  boot([](std::string_view) { return false; });
  EXPECT_TRUE(http.sent().empty());
  EXPECT_EQ(opened, 1);
  marker("");
  opened = 0;
  boot();
  EXPECT_TRUE(http.sent().empty());
  EXPECT_EQ(opened, 1);
}

// The whole path when all goes well: check, download into a part file, compare the hash, rename,
// write the state, mount, and then open the scene.
TEST_F(OtaBootTest, ASignedPackIsDownloadedVerifiedInstalledAndMounted) {
  const std::string p = pack("patched");
  const std::string hash = io::sha256_hex(p);
  boot();
  // The scene waits for the check; opened any earlier, it would have read the packaged data.
  EXPECT_EQ(opened, 0);
  answer_check(manifest(hash, "b2", static_cast<std::int64_t>(p.size())));
  const int d = download_index();
  ASSERT_GE(d, 0);
  EXPECT_EQ(http.sent()[d].request.url, std::string(SERVER) + "/ota/" + hash + ".pck");
  EXPECT_DOUBLE_EQ(ota->bar(), 0.0);
  // -1 says that the transport does not know the total, so the bar has to use the size the
  // manifest announced.
  http.progress(d, static_cast<std::int64_t>(p.size() / 2), -1);
  EXPECT_NEAR(ota->bar(), 0.5, 0.01);
  // The address holds the full hash, the local file just its first 16 characters. The part ending
  // keeps an unfinished download apart from an installed pack.
  EXPECT_EQ(http.sent()[d].to.filename().string(), hash.substr(0, 16) + ".pck.part");
  http.answer(d, 200, p);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(mounted_pick(), "\"patched\"");
  EXPECT_TRUE(logs.contains("ota: loaded patch b2"));
  EXPECT_EQ(state()["build"], "b2");
  EXPECT_EQ(state()["hash"], hash);
  EXPECT_FALSE(user_file(OtaBoot::pack_name(hash) + ".part"));
  // -1 means there is no download to show.
  EXPECT_DOUBLE_EQ(ota->bar(), -1.0);
}

// Rows where the check ends without a download: the installed pack (b1)
// is mounted all the same.
TEST_F(OtaBootTest, ManifestsThatAreNotTakenLeaveTheInstalledPack) {
  const std::string good = pack("fresh");
  const std::string h = io::sha256_hex(good);
  struct Case {
    const char* name;
    std::string manifest;
    std::optional<std::string> sig;  // none: signed properly
  };
  // Every row but the first two is signed properly, so it is refused for its content. The hash
  // that climbs out is filled up to 64 characters, so its length alone would let it pass. A build
  // id gets into the log, where a line break would fake a line of its own.
  const Case cases[] = {
      {"bad signature", manifest(h, "b2", 0), keys().sign_b64("something else")},
      {"signature not base64", manifest(h, "b2", 0), std::string("!!not base64!!")},
      {"another base", manifest(h, "b2", 0, "0.9.0"), std::nullopt},
      {"no hash", manifest("", "b2", 0), std::nullopt},
      {"the installed build", manifest(h, "b1", 0), std::nullopt},
      {"a hash in capitals", manifest(std::string(64, 'A'), "b2", 0), std::nullopt},
      {"a hash that climbs out", manifest("../../../../etc/passwd" + std::string(42, 'a'), "b2", 0), std::nullopt},
      {"a negative size", manifest(h, "b2", -5), std::nullopt},
      {"a size over the cap", manifest(h, "b2", OtaBoot::MAX_PACK + 1), std::nullopt},
      {"a build with a line break", manifest(h, "b2\nota: loaded patch evil", 0), std::nullopt},
      {"not an object", "[1,2]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row before has left its pack mounted; without this, the check at the end could pass on
    // that leftover.
    io::unmount_pack();
    install(pack("installed"), "b1");
    opened = 0;
    // Assigned in place, so the address that the previous boot still holds stays valid until boot
    // replaces it.
    http = net::FakeHttp();
    boot();
    answer_check(c.manifest, c.sig);
    EXPECT_EQ(download_index(), -1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(mounted_pick(), "\"installed\"");
    EXPECT_EQ(state()["build"], "b1");
  }
}

// The check ends when both requests have ended, whatever their result, and the installed pack is
// then mounted.
TEST_F(OtaBootTest, NoAnswerMountsTheInstalledPack) {
  install(pack("installed"), "b1");
  boot();
  http.fail(http.find("GET", "/ota/android.json"), net::Result::TimedOut);
  EXPECT_EQ(opened, 0);  // the signature is still on its way
  http.answer(http.find("GET", "/ota/android.json.sig"), 200, "x");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(mounted_pick(), "\"installed\"");
}

// Rows where a download goes wrong: the part is deleted, the old state kept.
TEST_F(OtaBootTest, AFailedDownloadKeepsTheInstalledPack) {
  const std::string good = pack("fresh");
  const std::string h = io::sha256_hex(good);
  struct Case {
    const char* name;
    std::int64_t size;  // announced
    std::function<void(net::FakeHttp&, int)> answer;
  };
  // Each row can fail for one reason alone. The cut pack announces no size, so the hash has to
  // find it; the pack past its size has the right bytes, so its hash would match and the size has
  // to stop it.
  const Case cases[] = {
      {"cut short", 0, [&](net::FakeHttp& t, int d) { t.answer(d, 200, good.substr(0, good.size() / 2)); }},
      {"past the announced size", static_cast<std::int64_t>(good.size()) - 1,
       [&](net::FakeHttp& t, int d) { t.answer(d, 200, good); }},
      {"stalled", 0, [](net::FakeHttp& t, int d) { t.fail(d, net::Result::TimedOut); }},
      {"a 404", 0, [](net::FakeHttp& t, int d) { t.answer(d, 404, "{}"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io::unmount_pack();
    install(pack("installed"), "b1");
    opened = 0;
    http = net::FakeHttp();
    boot();
    answer_check(manifest(h, "b2", c.size));
    const int d = download_index();
    ASSERT_GE(d, 0);
    c.answer(http, d);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(user_file(OtaBoot::pack_name(h) + ".part"));
    // Nothing under the final name either, or a later boot could take the bad bytes for an
    // installed pack.
    EXPECT_FALSE(user_file(OtaBoot::pack_name(h)));
    EXPECT_EQ(state()["build"], "b1");
    EXPECT_EQ(mounted_pick(), "\"installed\"");
  }
}

// The pack keeps its name while its last bit is flipped, so the name alone proves nothing: the
// boot has to hash the bytes again before it mounts them.
TEST_F(OtaBootTest, ATamperedInstalledPackIsNotMountedAndTheStateEmpties) {
  const std::string p = pack("installed");
  install(p, "b1");
  std::string bad = p;
  bad.back() ^= 1;
  put_user(OtaBoot::pack_name(io::sha256_hex(p)), bad);
  boot();
  http.fail(http.find("GET", "/ota/android.json"));
  http.fail(http.find("GET", "/ota/android.json.sig"));
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(io::pack_mounted());
  EXPECT_EQ(mounted_pick(), "\"packaged\"");
  EXPECT_TRUE(logs.contains("does not match its hash; not loaded"));
  // With the state emptied the same build no longer counts as installed, and a later check can
  // fetch it again.
  EXPECT_TRUE(state().empty());
}

TEST_F(OtaBootTest, TheStatesFileIsNeverTrusted) {
  const std::string p = pack("installed");
  const std::string hash = io::sha256_hex(p);
  // The real pack lies under the name made from its hash, whatever the state's "file" says.
  put_user(OtaBoot::pack_name(hash), p);
  _folder.write("victim.pck", pack("victim"));
  // The state points elsewhere; the pack is found by its hash all the same.
  put_user("ota/current.json",
           Json{{"base", BASE}, {"build", "b1"}, {"file", "../../victim.pck"}, {"hash", hash}}.dump());
  boot();
  const std::string p2 = pack("fresh");
  answer_check(manifest(io::sha256_hex(p2), "b2", 0));
  http.answer(download_index(), 200, p2);
  EXPECT_EQ(mounted_pick(), "\"fresh\"");
  EXPECT_TRUE(_folder.read("victim.pck"));              // never deleted
  EXPECT_FALSE(user_file(OtaBoot::pack_name(hash)));  // the old pack of our own is
}

TEST_F(OtaBootTest, AStateOfAnotherBaseIsNeitherLoadedNorDeleted) {
  // Build b9 is installed, but for base 0.9.0. The build id on its own would match the manifest's
  // and stop the download, so the base has to be compared as well.
  const std::string old = pack("old-base");
  install(old, "b9", "0.9.0");
  boot();
  const std::string p = pack("fresh");
  answer_check(manifest(io::sha256_hex(p), "b9", 0));  // same build id, new base: downloads again
  ASSERT_GE(download_index(), 0);
  http.answer(download_index(), 200, p);
  EXPECT_EQ(mounted_pick(), "\"fresh\"");
  EXPECT_EQ(state()["base"], BASE);
}

TEST_F(OtaBootTest, AStateNamingAMissingPackCountsAsEmpty) {
  const std::string p = pack("installed");
  install(p, "b1");
  std::error_code ec;
  // With an error code the call does not throw, so a failure would show in the checks below.
  fs::remove(user_dir() / OtaBoot::pack_name(io::sha256_hex(p)), ec);
  boot();
  answer_check(manifest(io::sha256_hex(p), "b1", 0));  // the same build downloads again
  ASSERT_GE(download_index(), 0);
  http.answer(download_index(), 200, p);
  EXPECT_EQ(mounted_pick(), "\"installed\"");
}

TEST_F(OtaBootTest, ThePackSharingTheInstalledPrefixReplacesItInPlace) {
  // Two hashes cannot be made to share 16 characters here, so the state is
  // planted with a hash of the same prefix as the new pack's.
  const std::string p = pack("fresh");
  const std::string h = io::sha256_hex(p);
  std::string other = h;
  // Changes the last character alone and keeps it a hex digit. The hash stays well formed and its
  // first 16 characters, which make the file name, stay the same.
  other.back() = other.back() == '0' ? '1' : '0';
  put_user(OtaBoot::pack_name(h), "an older pack under the same name");
  put_user("ota/current.json",
           Json{{"base", BASE}, {"build", "b1"}, {"file", OtaBoot::pack_name(h)}, {"hash", other}}.dump());
  boot();
  answer_check(manifest(h, "b2", 0));
  ASSERT_GE(download_index(), 0);
  http.answer(download_index(), 200, p);
  // Old and new pack share one name here, so clearing away the old one after the install would
  // delete the new one.
  EXPECT_EQ(user_file(OtaBoot::pack_name(h)), p);
  EXPECT_EQ(mounted_pick(), "\"fresh\"");
  EXPECT_EQ(opened, 1);
}

TEST_F(OtaBootTest, TheBarFollowsTheAnnouncedOrReportedSize) {
  const std::string p = pack("fresh");
  boot();
  answer_check(manifest(io::sha256_hex(p), "b2", 0));
  const int d = download_index();
  http.progress(d, 100, -1);  // no size anywhere: the bar shows, empty
  EXPECT_DOUBLE_EQ(ota->bar(), 0.0);
  // A total reported by the transport is used when the manifest gave none: 100 of 400 is a
  // quarter.
  http.progress(d, 100, 400);
  EXPECT_DOUBLE_EQ(ota->bar(), 0.25);
  const auto r = ota->bar_rects({270, 585});
  ASSERT_TRUE(r);
  // The track is three fifths of the 270 width, 162, and starts at 54 to sit in the middle; 585 /
  // 2 is cut to 292. A quarter of 162 is 40.5, so the fill is 40.
  EXPECT_EQ(r->track, (Rect{54, 292, 162, 8}));
  EXPECT_EQ(r->fill.w, 40);
  http.answer(d, 200, p);
  EXPECT_FALSE(ota->bar_rects({270, 585}));
}

// A sound hash is 64 lowercase hex digits, of which the first 16 make the name. The row ending in
// "/" has its fault far past those 16, so the whole hash has to be looked at. Anything else gives
// an empty name.
TEST(OtaBootNames, APackNameComesOnlyFromASoundHash) {
  EXPECT_EQ(OtaBoot::pack_name(std::string(64, 'a')), "ota/aaaaaaaaaaaaaaaa.pck");
  for (const std::string& bad : {std::string(63, 'a'), std::string(64, 'A'), std::string(65, 'a'),
                                "../" + std::string(61, 'a'), std::string(63, 'a') + "/"})
    EXPECT_EQ(OtaBoot::pack_name(bad), "") << bad;
}

}  // namespace
}  // namespace zint::test
