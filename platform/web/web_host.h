#pragma once
// The browser host: our page's canvas, Web Audio, page input, the user
// folder kept in IndexedDB. Every browser call of the game lives in
// platform/web (the JavaScript half is pre.js).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/io/storage_sync.h"
#include "engine/net/fetch_http.h"
#include "engine/os/page_bridge.h"
#include "engine/os/window.h"
#include "engine/scene/scene_tree.h"
#include "platform/web/web_input.h"
#include "platform/web/web_text_input.h"
#include "platform/web/web_options.h"

namespace zint {
class PixelScreen;
}

namespace zint::web {

// Pulls the mixer from Web Audio's callback (on the page's one thread).
class WebAudioBackend : public audio::Backend {
 public:
  static constexpr int MAX_FRAMES = 4096;
  bool start(audio::Mixer& mixer) override;
  void stop() override;
  // `frames` stereo frames, interleaved; null when stopped.
  const float* render(int frames);

 private:
  audio::Mixer* _mixer = nullptr;
  std::array<float, 2 * MAX_FRAMES> _buffer{};
};

class WebPage final : public os::PageBridge {
 public:
  void audio_mode(bool music_muted) override;
  std::string origin() override;
  bool has_account_sheet() override;
  void open_account_sheet(int callback_id, const std::string& state) override;
};

class WebTitle final : public os::Window {
 public:
  void set_title(std::string_view title) override;
};

// Saves the user folder to IndexedDB after each write into it.
class WebStorage final : public io::StorageSync {
 public:
  explicit WebStorage(std::filesystem::path user_dir) : _user(std::move(user_dir)) {}
  void written(const std::filesystem::path& path) override;

 private:
  std::filesystem::path _user;
};

class WebHost {
 public:
  static constexpr const char* USER_DIR = "/user";
  static constexpr const char* PACKAGE_DIR = "/package";

  WebHost();
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void open(const WebOptions& options);
  // One animation frame: refit, step by the time since the last one, show.
  void tick();
  // Tests: `n` frames of exactly 1/60 s each, then one show.
  void step_fixed(int n);
  std::string facts() const;  // the run as JSON, for tests
  void open_account_sheet();  // tests: what the account button does
  WebAudioBackend& audio() { return _audio; }
  bool manual() const { return _options.manual_steps; }

 private:
  void listen();
  void refit();
  void present();
  void push(const InputEvent& e);
  Vec2 canvas_size() const;

  WebOptions _options;
  WebAudioBackend _audio;
  WebPage _page;
  net::FetchHttp _http;
  WebTitle _title;
  WebTextInput _text;
  WebStorage _storage{USER_DIR};
  SceneTree _tree;
  PixelScreen* _screen = nullptr;
  WebInput _input;
  double _last_ms = -1.0;
  std::uint64_t _frames = 0;

  friend struct Listeners;
};

}  // namespace zint::web
