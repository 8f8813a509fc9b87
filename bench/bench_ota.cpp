// The boot's patch check and the pack overlay: a whole boot with an empty
// base (what development builds ship), against a loopback patch server with
// the pack installed (server up: the check answers "same build"), and with
// nobody listening (server down); SHA-256 over 16 MiB; one read through the
// mounted overlay.
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/env.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/digest.h"
#include "engine/io/files.h"
#include "engine/io/pack.h"
#include "engine/net/curl_http.h"
#include "screen/ota_boot.h"
#include "tests/online/service/service.h"

using namespace zint;
namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next step reads it.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Lays out under one temporary directory what a boot needs: a package with its base file, a pack,
// and a served folder with the signed manifest. The cases share it and it is removed at exit.
struct Rig {
  // The process id keeps two runs at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("zint-bench-ota-" + std::to_string(::getpid()));
  std::string hash;
  Rig() {
    log::set_min_level(log::Level::Error);
    env::set_override("ZINT_USER_DIR", (dir / "user").string());
    io::set_package_dir(dir / "package");
    if (sodium_init() < 0) return;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    // A fresh key pair for each run: the public half goes into the base file and the secret half
    // signs the manifest, so the two match only within this run.
    crypto_sign_keypair(pk, sk);
    put(dir / "package/data/ota_base.json",
        Json{{"base", "1.4.0"}, {"public_key", io::base64_encode(std::string(reinterpret_cast<char*>(pk), 32))}}
            .dump());
    // About 400 KB of entries; BM_OverlayLookup reads one of them, t117.
    for (int i = 0; i < 200; ++i) put(dir / "src/data" / ("t" + std::to_string(i) + ".json"), std::string(2000, 'x'));
    io::write_pack(dir / "p.pck", dir / "src", nullptr);
    const std::string pack = io::read_file(dir / "p.pck").bytes;
    hash = io::sha256_hex(pack);
    // The signature covers these exact bytes, so the same string is signed and served; dumping the
    // JSON again could change them. `base` must stay equal to the one in ota_base.json above.
    const std::string m = Json{{"hash", hash}, {"base", "1.4.0"}, {"build", "b2"}, {"size", pack.size()}}.dump();
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(m.data()), m.size(), sk);
    put(dir / "served/android.json", m);
    put(dir / "served/android.json.sig", io::base64_encode(std::string(reinterpret_cast<char*>(sig), 64)));
    put(dir / "served" / (hash + ".pck"), pack);
  }
  ~Rig() {
    // Unmounts before the pack file is deleted. The error code keeps remove_all from throwing out
    // of a destructor.
    io::unmount_pack();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

void boot(net::Http& http, const std::string& server) {
  OtaBoot::Options o;
  o.http = &http;
  o.server = server;
  OtaBoot::run(o);
}

void BM_BootEmptyBase(benchmark::State& state) {
  rig();
  // Keeps the real base file and puts it back after the loop, because later cases boot with its
  // base and key, and the library may call this function more than once.
  const std::string marker = io::read_file(rig().dir / "package/data/ota_base.json").bytes;
  put(rig().dir / "package/data/ota_base.json", "{\"base\":\"\"}");
  net::CurlHttp http;
  for (auto _ : state) boot(http, "http://127.0.0.1:9");
  put(rig().dir / "package/data/ota_base.json", marker);
}
BENCHMARK(BM_BootEmptyBase)->Unit(benchmark::kMicrosecond);

void BM_BootServerUp(benchmark::State& state) {
  service::Service::Options so;
  so.ota_dir = rig().dir / "served";
  service::Service s(so);
  net::CurlHttp http;
  boot(http, s.base());  // installs the pack; every later boot finds the same build
  for (auto _ : state) boot(http, s.base());
}
BENCHMARK(BM_BootServerUp)->Unit(benchmark::kMillisecond);

void BM_BootServerDown(benchmark::State& state) {
  net::CurlHttp http;
  for (auto _ : state) boot(http, "http://127.0.0.1:9");  // the discard port: refused at once
}
BENCHMARK(BM_BootServerDown)->Unit(benchmark::kMillisecond);

void BM_Sha256(benchmark::State& state) {
  const std::string bytes(16 << 20, 'z');
  for (auto _ : state) benchmark::DoNotOptimize(io::sha256_hex(bytes));
  // The library wants the total over all iterations here and derives bytes per second from it.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Sha256)->Unit(benchmark::kMillisecond);

void BM_OverlayLookup(benchmark::State& state) {
  rig();
  // Mounts the pack directly, without a boot. The rig writes t117.json only into the pack's source
  // folder and not into the package, so the read has to be answered by the overlay.
  io::mount_pack(rig().dir / "p.pck");
  for (auto _ : state) benchmark::DoNotOptimize(io::read_package("data/t117.json"));
  io::unmount_pack();
}
BENCHMARK(BM_OverlayLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
