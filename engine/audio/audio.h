#pragma once
// The game-thread face of the audio engine. A Player is a handle owned by the
// game; the mixer (on the device thread on the desktop, in-line for the
// offline renderer) reads its state through a small lock-protected command
// list and never allocates or blocks for long while mixing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zint::audio {

class Clip;  // immutable sound data: a decoded WAV sample or an OGG stream source
using ClipPtr = std::shared_ptr<const Clip>;

// Decoders. Corrupt or truncated data gives null and one log line per name.
// WAV: PCM 8/16/24/32-bit or 32-bit float, mono or stereo, any rate (fully decoded).
// OGG Vorbis: kept compressed and decoded while it plays.
ClipPtr load_wav(std::string bytes, std::string_view name);
ClipPtr load_ogg(std::string bytes, std::string_view name);
// A packaged file by its package-relative path (".wav" or ".ogg"); null when
// missing or corrupt.
ClipPtr load_package(std::string_view rel);
double clip_length_seconds(const Clip& clip);

class Mixer;

class Player {
  class Key {  // only the mixer makes players
    friend class Mixer;
    Key() = default;
  };

 public:
  Player(Key, Mixer& mixer, ClipPtr clip, int slot) : Player(mixer, std::move(clip), slot) {}
  ~Player();  // the voice is freed
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void play();  // from the start (restarts when already playing)
  void stop();
  // True from play() until stop() or the end of a clip that does not loop.
  // A paused player is still playing.
  bool is_playing() const;
  void set_loop(bool loop);
  bool loop() const;
  // Gain in dB, smoothed per mixed buffer; -60 dB or below is silence.
  void set_volume_db(double db);
  double volume_db() const;
  // Playback rate, held within 1/16 to 16; pitch follows (resampled). A rate
  // that is not a positive number is ignored with a log line.
  void set_pitch(double pitch);
  double pitch() const;
  // Pause in place; resume continues from the same sample.
  void set_paused(bool paused);
  bool paused() const;
  double length_seconds() const;
  double position_seconds() const;  // as last reported by the mixer
  const ClipPtr& clip() const { return _clip; }

 private:
  friend class Mixer;
  Player(Mixer& mixer, ClipPtr clip, int slot);
  Mixer* _mixer;
  ClipPtr _clip;
  int _slot;  // the mixer voice while one is held, else -1
  bool _loop = false;
  double _db = 0.0;
  double _pitch = 1.0;
  bool _paused = false;
  // Kept on the game thread from the mixer's reports.
  std::uint32_t _serial = 0;  // which start of the voice the reports belong to
  bool _playing = false;
  double _pos_frames = 0.0;
};

// What the master limiter did since it was last asked (frames rendered, frames
// it cut, its deepest cut as a gain, and the loudest sample of the bus before it).
struct LimiterStats {
  std::uint64_t frames = 0, active = 0;
  float deepest = 1.0f;
  float peak = 0.0f;
};

// Mixes every live player into interleaved stereo float frames. Players hold a
// voice only while they play; there are VOICES of them, and decoded samples
// (effects) may take all but STREAM_RESERVE, so a burst of effects can never
// keep music or a stinger from starting. A mixer outlives the players it made.
// The sum passes the master bus: a fixed trim (master_db) for headroom, then
// a limiter that holds the peak at full scale.
class Mixer {
 public:
  static constexpr int VOICES = 64;
  static constexpr int STREAM_RESERVE = 8;
  static constexpr int BLOCK = 512;  // frames a gain ramp spans
  // The game's bus trim: a crowd of effects, each mastered near full scale,
  // sums under full scale, so the limiter only takes the rare pile-up.
  static constexpr double MASTER_DB = -2.0;

  explicit Mixer(int rate = 48000, double master_db = 0.0);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int rate() const;

  // Game thread.
  std::unique_ptr<Player> create_player(ClipPtr clip);  // null for a null clip
  // Starts both from their first sample on the same mixed frame, so a track and
  // its bed stay sample-aligned through loops and pauses. The two then pause as
  // one: while either is paused, neither advances (pausing them one call after
  // the other can fall between two mixed buffers).
  void play_together(Player& a, Player& b);

  // Device thread (or a test): fills `frames` stereo frames (2 floats each).
  // Commands made before the call apply from its first frame; gain changes
  // ramp across each BLOCK.
  void render(float* out, int frames);
  // Any thread: the limiter's figures since the last call, and a fresh count.
  LimiterStats take_limiter_stats();

  // Implementation detail shared with Player.
  struct Impl;
  Impl& impl() { return *_impl; }

 private:
  std::unique_ptr<Impl> _impl;
};

// The process-wide mixer that hosts attach their audio device to and the
// game's Sound node plays through (with the MASTER_DB trim).
Mixer& main_mixer();

// An output for a mixer: the SDL device on the desktop, nothing headless.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool start(Mixer& mixer) = 0;  // false when no device could be opened
  virtual void stop() = 0;
};

// Renders a mixer into memory on the calling thread (tests read it sample by sample).
class OfflineRenderer {
 public:
  explicit OfflineRenderer(Mixer& mixer) : _mixer(mixer) {}
  // Mixes `seconds` of sound and returns interleaved stereo frames.
  std::vector<float> render_seconds(double seconds);
  std::vector<float> render_frames(int frames);

 private:
  Mixer& _mixer;
};

}  // namespace zint::audio
