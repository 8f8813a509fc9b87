#pragma once
// The boot: before the main scene opens, a build with the feature "ota" asks
// the patch server whether a signed patch pack exists for its packaged build,
// downloads and verifies a new one, and mounts the installed pack over the
// packaged files (data and assets only: nothing in a pack ever runs). Every
// failure still opens the main scene, with the installed pack when there is
// a sound one for this build.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/rect.h"

namespace zint {
namespace net {
class Http;
struct Response;
}  // namespace net

struct OtaBootOptions {
  net::Http* http = nullptr;                               // default: the installed transport
  std::function<bool(std::string_view tag)> has_feature;  // default: os::has_feature
  std::optional<std::string> server;                      // default: the service address
  double stall_seconds = 30.0;                            // a download slower than 1 KiB/s this long fails
};

class OtaBoot {
 public:
  static constexpr std::string_view BASE_FILE = "data/ota_base.json";
  static constexpr std::string_view DIR = "ota";
  static constexpr std::string_view STATE = "ota/current.json";
  static constexpr std::string_view MANIFEST = "/ota/android.json";
  static constexpr std::string_view SIGNATURE = "/ota/android.json.sig";
  static constexpr double CHECK_TIMEOUT = 4.0;
  static constexpr std::size_t MAX_MANIFEST = 16 * 1024;
  static constexpr std::int64_t MAX_PACK = std::int64_t{256} << 20;
  static constexpr std::size_t MAX_TEXT = 64;  // base and build ids

  using Options = OtaBootOptions;

  explicit OtaBoot(Options options = {});
  ~OtaBoot();
  OtaBoot(const OtaBoot&) = delete;
  OtaBoot& operator=(const OtaBoot&) = delete;

  // Starts the boot; `open_main` runs exactly once, when it has ended (at
  // once when there is nothing to ask).
  void start(std::function<void()> open_main);
  bool done() const { return _done; }
  // The download's progress 0..1, or -1 while no download shows.
  double bar() const { return _bar; }
  // The bar in a view of `size` pixels: its 2 px frame and its filled part.
  struct BarRects {
    Rect frame, track, fill;
  };
  std::optional<BarRects> bar_rects(Vec2 size) const;

  // Runs a whole boot on the installed transport, pumping it until the end
  // (hosts without a window to draw in).
  static void run(Options options = {});

  // A manifest's fields once checked: none when it is not an object of at
  // most MAX_MANIFEST bytes, its base and build not short printable texts,
  // its hash neither "" nor 64 lowercase hex characters, or its size not a
  // whole number from 0 to MAX_PACK (absent: 0).
  struct Manifest {
    std::string hash, base, build;
    std::int64_t size = 0;
  };
  static std::optional<Manifest> parse_manifest(std::string_view bytes);

  // The pack file a hash names: ota/<first 16 hex>.pck; "" for a hash that
  // is not 64 lowercase hexadecimal characters.
  static std::string pack_name(std::string_view hash);
  static bool valid_hash(std::string_view hash);

 private:
  struct State {
    std::string base, build, hash, file;
    bool empty() const { return file.empty(); }
  };
  void read_state();
  void write_state(const State& s);
  void on_checked();
  void download(const std::string& hash, const std::string& build, std::int64_t size);
  void on_downloaded(const net::Response& r, const std::string& hash, const std::string& build);
  void mount_installed();
  void finish();
  void remove_other_packs(const std::string& keep);
  net::Http& http() const;

  Options _options;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);  // answers after the boot went do nothing
  std::function<void()> _open_main;
  std::string _base, _key, _server;
  State _state;
  bool _done = false, _started = false;
  double _bar = -1.0;
  std::int64_t _size = 0;
  int _answers = 0;
  std::optional<std::string> _manifest, _signature;
};

}  // namespace zint
