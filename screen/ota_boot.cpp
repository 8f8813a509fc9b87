/*
 * Runs the patch check as a chain of callbacks that ends in finish(), which opens the main scene.
 * start() reads the packaged marker and the saved state, then requests the manifest and its
 * signature together; the second answer leads to on_checked(), which may start a download. Success
 * and failure after that meet in mount_installed(), which mounts whatever pack `_state` names. The
 * transport has to be pumped for the answers to arrive, as run() does. In browser builds start()
 * finishes at once.
 */
#include "screen/ota_boot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <regex>
#include <thread>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/pack.h"
#include "engine/net/http.h"
#include "engine/os/features.h"
#include "online/account_text.h"
#include "online/online_config.h"
#ifndef __EMSCRIPTEN__
#include "engine/io/digest.h"
#endif

namespace zint {
namespace {

namespace fs = std::filesystem;

bool id_text(const Json& j) {
  return j.is_string() && account_text::printable(j.get_ref<const std::string&>(), OtaBoot::MAX_TEXT);
}

// Strips the end only, such as the newline after a base64 text. Its one caller is compiled out of
// browser builds, hence the attribute.
[[maybe_unused]] std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// A pack name of our own: 16 lowercase hex characters and ".pck" (".part"
// while it downloads). Nothing else in the folder is ever deleted.
bool own_pack_file(const std::string& name) {
  static const std::regex OWN("[0-9a-f]{16}\\.pck(\\.part)?");
  return std::regex_match(name, OWN);
}

}  // namespace

bool OtaBoot::valid_hash(std::string_view hash) {
  return hash.size() == 64 &&
         std::all_of(hash.begin(), hash.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string OtaBoot::pack_name(std::string_view hash) {
  // Checking the whole hash first keeps separators and dots out of the path built from it.
  if (!valid_hash(hash)) return "";
  return std::string(DIR) + "/" + std::string(hash.substr(0, 16)) + ".pck";
}

OtaBoot::OtaBoot(Options options) : _options(std::move(options)) {}
OtaBoot::~OtaBoot() = default;

net::Http& OtaBoot::http() const { return _options.http ? *_options.http : net::http(); }

std::optional<OtaBoot::BarRects> OtaBoot::bar_rects(Vec2 size) const {
  if (_bar < 0) return std::nullopt;
  // Whole pixels keep the edges sharp: a 360 x 780 view gives a track 216 wide at (72, 390), and
  // at half progress a fill 108 wide.
  const double w = std::floor(size.x * 0.6), x = std::floor((size.x - w) / 2), y = std::floor(size.y / 2);
  const Rect track{x, y, w, 8};
  return BarRects{{x - 2, y - 2, w + 4, 12}, track, {x, y, std::floor(w * std::clamp(_bar, 0.0, 1.0)), 8}};
}

void OtaBoot::finish() {
  if (_done) return;
  // Set before the callback runs, so a nested call to finish() returns at once and the scene opens
  // a single time.
  _done = true;
  _bar = -1.0;
  if (_open_main) _open_main();
}

void OtaBoot::start(std::function<void()> open_main) {
  if (_started) return;
  _started = true;
  _open_main = std::move(open_main);
  const bool ota = _options.has_feature ? _options.has_feature("ota") : os::has_feature("ota");
#ifdef __EMSCRIPTEN__
  (void)ota;
  finish();
#else
  if (!ota) return finish();
  // The marker comes from the packaged files only: a pack cannot re-base itself.
  Json marker;
  const io::ReadResult file = io::read_package_only(BASE_FILE);
  if (!file.ok() || !jr::parse_object(file.bytes, marker)) return finish();
  const Json& base = jr::get(marker, "base");
  if (!id_text(base)) return finish();  // "" (development builds): no patches
  _base = base.get<std::string>();
  const Json& key = jr::get(marker, "public_key");
  // An Ed25519 public key is 32 bytes long. Anything else leaves `_key` empty, which rules out
  // fetching but still lets the installed pack mount.
  if (key.is_string())
    if (auto raw = io::base64_decode(key.get_ref<const std::string&>()); raw && raw->size() == 32) _key = *raw;
  // Needs `_base` to be set already, because a state saved for another base is ignored.
  read_state();
  if (_key.empty()) {
    log::warn("ota: {} has no usable public_key; no patch is fetched", BASE_FILE);
    return mount_installed();
  }
  _server = _options.server ? *_options.server : OnlineConfig::load().api;
  // Sends one of the two requests. A failed or non-200 answer leaves its optional empty but still
  // counts, so on_checked() runs whatever the outcome. A request that cannot start is counted
  // here, as no callback will do it.
  auto ask = [this](std::string_view path, std::size_t cap, std::optional<std::string>* into) {
    net::Request req;
    req.url = _server + std::string(path);
    req.timeout = CHECK_TIMEOUT;
    req.max_answer = cap;
    // The weak pointer expires with the boot, so the callback can tell that `this` is gone before
    // touching a member.
    const std::weak_ptr<int> alive = _alive;
    const auto e = http().start(std::move(req), [this, into, alive](const net::Response& r) {
      if (alive.expired()) return;
      if (r.ok() && r.status == 200) *into = r.body;
      if (++_answers == 2) on_checked();
    });
    if (e != net::StartError::Started) ++_answers;
  };
  ask(MANIFEST, MAX_MANIFEST, &_manifest);
  ask(SIGNATURE, 512, &_signature);
  if (_answers == 2) on_checked();  // neither could start
#endif
}

void OtaBoot::read_state() {
  // Cleared first, so each early return below means that no pack is installed.
  _state = {};
  const io::ReadResult r = io::read_user(STATE);
  Json s;
  if (!r.ok() || !jr::parse_object(r.bytes, s)) return;
  // Another base's pack is neither loaded nor deleted.
  if (!id_text(jr::get(s, "base")) || jr::get(s, "base").get<std::string>() != _base) return;
  const Json& hash = jr::get(s, "hash");
  // The file named in the state is never used: it is rebuilt from the hash.
  const std::string file = hash.is_string() ? pack_name(hash.get_ref<const std::string&>()) : "";
  if (file.empty() || !id_text(jr::get(s, "build"))) {
    log::warn("ota: {} is not usable; no pack installed", STATE);
    return;
  }
  std::error_code ec;
  // symlink_status does not follow links, so a link in the pack's place counts as missing.
  if (!fs::is_regular_file(fs::symlink_status(io::user_dir() / file, ec))) {
    log::info("ota: the installed pack {} is missing", file);  // downloaded again
    return;
  }
  _state = {_base, jr::get(s, "build").get<std::string>(), hash.get<std::string>(), file};
}

void OtaBoot::write_state(const State& s) {
  Json j = Json::object();
  // An empty state is written as {}, which read_state() turns away for its missing base.
  if (!s.empty()) j = Json{{"base", s.base}, {"build", s.build}, {"file", s.file}, {"hash", s.hash}};
  io::make_dirs(io::user_dir() / DIR);
  io::write_atomic(io::user_dir() / STATE, j.dump());
}

std::optional<OtaBoot::Manifest> OtaBoot::parse_manifest(std::string_view bytes) {
  Json m;
  if (bytes.size() > MAX_MANIFEST || !jr::parse_object(bytes, m)) return std::nullopt;
  const Json &hash = jr::get(m, "hash"), &base = jr::get(m, "base"), &build = jr::get(m, "build"),
             &size = jr::get(m, "size");
  Manifest out;
  if (size.is_number_unsigned()) {
    // Compared while still unsigned: a value above the signed range would turn negative in the
    // cast and slip under the limit.
    if (size.get<std::uint64_t>() > static_cast<std::uint64_t>(MAX_PACK)) return std::nullopt;
    out.size = static_cast<std::int64_t>(size.get<std::uint64_t>());
  } else if (size.is_number_integer()) {
    out.size = size.get<std::int64_t>();
    if (out.size < 0 || out.size > MAX_PACK) return std::nullopt;
  } else if (!size.is_null()) {
    return std::nullopt;  // a real or a text: not a byte count
  }
  if (!id_text(base) || !id_text(build) || !hash.is_string()) return std::nullopt;
  out.hash = hash.get<std::string>();
  // The hash forms a path and an address: nothing but 64 lowercase hex characters.
  if (!out.hash.empty() && !valid_hash(out.hash)) return std::nullopt;
  out.base = base.get<std::string>();
  out.build = build.get<std::string>();
  return out;
}

void OtaBoot::on_checked() {
#ifndef __EMSCRIPTEN__
  if (!_manifest || !_signature) return mount_installed();
  // The signature is checked over the manifest's exact bytes before any of it is read.
  const auto sig = io::base64_decode(trim(*_signature));
  if (!sig || !io::ed25519_verify(*_manifest, *sig, _key)) {
    log::warn("ota: the patch manifest's signature does not verify; ignored");
    return mount_installed();
  }
  const auto m = parse_manifest(*_manifest);
  if (!m) {
    log::warn("ota: the patch manifest is malformed; ignored");
    return mount_installed();
  }
  // Nothing to fetch when the patch is for another base, names no hash, or has the build already
  // installed. Builds are compared here, not hashes.
  if (m->base != _base || m->hash.empty() || m->build == _state.build) return mount_installed();
  download(m->hash, m->build, m->size);
#endif
}

void OtaBoot::download(const std::string& hash, const std::string& build, std::int64_t size) {
  const fs::path dir = io::user_dir() / DIR;
  if (!io::make_dirs(dir)) return mount_installed();
  const fs::path part = io::user_dir() / (pack_name(hash) + ".part");
  std::error_code ec;
  // Clears what an interrupted download left under this name.
  fs::remove(part, ec);
  _size = size;
  net::DownloadRequest req;
  req.url = _server + "/ota/" + hash + ".pck";
  req.to = part;
  // A size of 0 means that none was announced, so the general limit applies.
  req.max_bytes = size > 0 ? size : MAX_PACK;  // never past the announced size
  req.stall_seconds = _options.stall_seconds;
  _bar = 0.0;
  const std::weak_ptr<int> alive = _alive;
  const auto e = http().download(
      std::move(req),
      [this, alive](const net::Progress& p) {
        if (alive.expired()) return;
        // The announced size wins over the transport's total; 64 of 256 bytes gives 0.25. With
        // neither known, the bar stays at 0.
        const std::int64_t total = _size > 0 ? _size : p.total;
        if (total > 0) _bar = std::clamp(static_cast<double>(p.received) / static_cast<double>(total), 0.0, 1.0);
      },
      [this, alive, hash, build](const net::Response& r) {
        if (!alive.expired()) on_downloaded(r, hash, build);
      });
  if (e != net::StartError::Started) {
    _bar = -1.0;
    log::warn("ota: the patch download could not start");
    mount_installed();
  }
}

void OtaBoot::on_downloaded(const net::Response& r, const std::string& hash, const std::string& build) {
#ifndef __EMSCRIPTEN__
  _bar = -1.0;
  const std::string name = pack_name(hash);
  const fs::path part = io::user_dir() / (name + ".part"), final_path = io::user_dir() / name;
  std::error_code ec;
  // The file is hashed only after a complete 200 answer, so an empty `got` covers both a failed
  // transfer and an unreadable file.
  const auto got = r.ok() && r.status == 200 ? io::sha256_hex_file(part) : std::nullopt;
  if (!got || *got != hash) {
    if (got)
      log::warn("ota: the downloaded patch does not match its hash; deleted");
    else
      log::warn("ota: the patch download failed; the installed pack stays");
    fs::remove(part, ec);
    return mount_installed();
  }
  // In place only once whole and verified; then the state; then the old pack.
  fs::rename(part, final_path, ec);
  if (ec) {
    log::warn("ota: cannot install the patch");
    fs::remove(part, ec);
    return mount_installed();
  }
  // With this order, a run that stops between two steps leaves a state on disk whose pack has not
  // been deleted: the old pack goes only after the new state is written.
  _state = {_base, build, hash, name};
  write_state(_state);
  remove_other_packs(name);
  mount_installed();
#else
  (void)r, (void)hash, (void)build;
#endif
}

void OtaBoot::remove_other_packs(const std::string& keep) {
  const fs::path dir = io::user_dir() / DIR;
  // `keep` is relative to the user folder, while the loop compares bare file names.
  const std::string keep_file = fs::path(keep).filename().string();
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string n = it->path().filename().string();
    // Links and files with foreign names are left alone.
    if (n != keep_file && own_pack_file(n) && it->is_regular_file(ec) && !it->is_symlink(ec))
      fs::remove(it->path(), ec);
  }
}

void OtaBoot::mount_installed() {
#ifndef __EMSCRIPTEN__
  if (!_state.empty()) {
    const fs::path path = io::user_dir() / _state.file;
    // Hashed again before every mount: a pack changed on disk is not loaded.
    const auto got = io::sha256_hex_file(path);
    if (!got || *got != _state.hash) {
      log::warn("ota: the installed pack {} does not match its hash; not loaded", _state.file);
      // Forgetting the pack on disk too means the next boot no longer sees its build as installed
      // and can download it again. A pack that matches its hash but fails to mount keeps its
      // state.
      _state = {};
      write_state(_state);
    } else if (io::mount_pack(path)) {
      log::info("ota: loaded patch {}", _state.build);
    } else {
      log::warn("ota: could not load {}", _state.file);
    }
  }
#endif
  // Reached with or without a mounted pack, so a failed patch never holds up the main scene.
  finish();
}

void OtaBoot::run(Options options) {
  OtaBoot boot(std::move(options));
  // Without a callback, finish() only marks the boot as done, which ends the loop below.
  boot.start(nullptr);
  net::Http& transport = boot.http();
  while (!boot.done()) {
    // Pumping lets the transport deliver the answers that move the boot on. The second done() test
    // skips a useless sleep after the last one.
    transport.pump();
    if (!boot.done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace zint
