// The boot against the loopback patch server with the real libcurl client:
// a signed pack is fetched and mounted, mounted again with the server gone,
// and not mounted once changed on disk; a stalled download gives up.
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/digest.h"
#include "engine/io/pack.h"
#include "engine/net/curl_http.h"
#include "screen/ota_boot.h"
#include "tests/online/service/service.h"
#include "tests/support/temp_folder.h"

namespace zint::test {
namespace {

// Each test signs with a key pair of its own, and the boot accepts the manifest because the
// matching public key sits in the packaged ota_base.json.
class OtaLoopbackTest : public UserFolderTest {
 protected:
  void SetUp() override {
    UserFolderTest::SetUp();
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);  // throwaway: this run's only
    io::set_package_dir(root() / "package");
    const std::string key = io::base64_encode(std::string(reinterpret_cast<const char*>(pk), sizeof pk));
    _folder.write("package/data/ota_base.json", Json{{"base", "1.4.0"}, {"public_key", key}}.dump());
    // The same path holds different text in the package and in the pack, so one read tells whether
    // the pack is mounted over the package.
    _folder.write("package/data/pick.json", "\"packaged\"");
    _folder.write("src/data/pick.json", "\"patched\"");
    std::string error;
    ASSERT_TRUE(io::write_pack(root() / "p.pck", root() / "src", &error)) << error;
    // The pack is read back from disk so that the hash, the size in the manifest and the served
    // bytes all come from the same string.
    pack = io::read_file(root() / "p.pck").bytes;
    hash = io::sha256_hex(pack);
  }
  void TearDown() override {
    io::unmount_pack();
    UserFolderTest::TearDown();
  }
  // The signature covers the exact bytes of `m`, and that same string is written out; dumping the
  // JSON a second time or adding a newline to it would risk a mismatch.
  void publish(const std::string& build) {
    const std::string m =
        Json{{"hash", hash}, {"base", "1.4.0"}, {"build", build}, {"size", pack.size()}}.dump();
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(m.data()), m.size(), sk);
    _folder.write("served/android.json", m);
    _folder.write("served/android.json.sig",
                  io::base64_encode(std::string(reinterpret_cast<const char*>(sig), sizeof sig)) + "\n");
    // The file is named by its hash because the service serves a pack only under 64 hex digits and
    // ".pck".
    _folder.write("served/" + hash + ".pck", pack);
  }
  void boot(const std::string& server, double stall = 30.0) {
    // Drops the pack of an earlier boot, so a pack mounted afterwards was mounted by this run.
    io::unmount_pack();
    OtaBoot::Options o;
    o.http = &curl;
    o.server = server;
    o.stall_seconds = stall;
    OtaBoot::run(o);
  }
  service::Service::Options service_options() {
    service::Service::Options so;
    so.ota_dir = root() / "served";
    return so;
  }

  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  std::string pack, hash;
  net::CurlHttp curl;
  log::Capture logs;
};

TEST_F(OtaLoopbackTest, MountsASignedPackAgainWithTheServerGoneAndNotOnceTampered) {
  publish("b2");
  std::string server;
  {
    // The inner scope ends the service; only its address outlives it, for the boots below.
    service::Service s(service_options());
    ASSERT_TRUE(s.ok());
    server = s.base();
    boot(server);
    EXPECT_EQ(s.count("GET", "/ota/android.json"), 1);
    EXPECT_EQ(s.count("GET", "/ota/" + hash + ".pck"), 1);
  }
  EXPECT_EQ(logs.count("ota: loaded patch b2"), 1);
  EXPECT_EQ(io::read_package("data/pick.json").bytes, "\"patched\"");

  boot(server);  // nobody listens there now
  // The capture adds up over the whole test, so 2 means that this boot loaded the pack too.
  EXPECT_EQ(logs.count("ota: loaded patch b2"), 2);
  EXPECT_EQ(io::read_package("data/pick.json").bytes, "\"patched\"");

  std::string bad = pack;
  // Flips one bit and keeps the length, so the size alone cannot give the change away.
  bad[bad.size() - 2] ^= 0x20;
  put_user(OtaBoot::pack_name(hash), bad);
  boot(server);
  EXPECT_EQ(logs.count("ota: loaded patch b2"), 2);
  EXPECT_FALSE(io::pack_mounted());
  EXPECT_EQ(io::read_package("data/pick.json").bytes, "\"packaged\"");
}

TEST_F(OtaLoopbackTest, AStalledDownloadGivesUp) {
  publish("b2");
  service::Service s(service_options());
  ASSERT_TRUE(s.ok());
  // Only the pack is throttled; the manifest and its signature are answered as usual, so the boot
  // gets as far as the download.
  s.queue_fault("GET", "/ota/" + hash + ".pck", service::Fault::Throttled);
  boot(s.base(), 1.0);
  EXPECT_FALSE(io::pack_mounted());
  // Neither the partial file nor a finished one may stay behind.
  EXPECT_FALSE(user_file(OtaBoot::pack_name(hash) + ".part"));
  EXPECT_FALSE(user_file(OtaBoot::pack_name(hash)));
  EXPECT_TRUE(logs.contains("ota: the patch download failed"));
}

}  // namespace
}  // namespace zint::test
