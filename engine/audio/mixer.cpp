#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/audio/clip.h"
#include "engine/audio/vorbis.h"
#include "engine/core/log.h"

namespace zint::audio {
namespace {

constexpr std::uint64_t ONE = std::uint64_t{1} << 32;
constexpr float FRAC_SCALE = 1.0f / 4294967296.0f;

constexpr double SILENT_DB = -60.0;
constexpr double MAX_DB = 24.0;
constexpr double MIN_PITCH = 1.0 / 16.0;
constexpr double MAX_PITCH = 16.0;

float linear_gain(double db) {
  if (!(db > SILENT_DB)) return 0.0f;  // also NaN
  return static_cast<float>(std::pow(10.0, std::min(db, MAX_DB) / 20.0));
}

// What a voice reads. The game thread keeps the clip and the decoder alive
// until the mixer has let go of them.
struct Source {
  const float* samples = nullptr;
  std::int64_t frames = 0;
  int channels = 1;
  int rate = 48000;
  stb_vorbis* decoder = nullptr;
};

struct Params {
  float gain = 1.0f;
  double pitch = 1.0;
  bool loop = false;
  bool paused = false;
};

// The command list: at most one pending command per voice, the latest state
// winning, so it stays small and bounded however long nobody mixes.
struct Command {
  static constexpr std::uint32_t START = 1, KILL = 2, PARAMS = 4;  // flags
  std::uint32_t flags = 0;
  Source src;
  std::uint32_t serial = 0;
  int partner = -1;
  std::uint32_t partner_serial = 0;
  Params params;
};

struct Report {
  std::uint32_t serial = 0;
  double pos = 0.0;  // source frames
  bool ended = false;
};

// Mixer-thread state of one voice.
struct Voice {
  bool active = false;
  std::uint32_t serial = 0;
  Source src;
  float gain = 0.0f;  // reached at the end of the last block
  float target = 0.0f;
  std::uint64_t step = ONE;  // source frames per output frame, 32.32 fixed point
  bool loop = false;
  bool paused = false;
  int partner = -1;
  std::uint32_t partner_serial = 0;
  // The read position is source frame `pos` plus frac / 2^32. Samples are
  // read in place; streams interpolate between cur (frame `pos`) and nxt.
  std::uint32_t frac = 0;
  float cur[2] = {0, 0};
  float nxt[2] = {0, 0};
  bool nxt_valid = false;
  std::int64_t pos = 0;
  std::int64_t nxt_idx = 0;
  std::int64_t rd = 0;  // source index of the next frame read
  // The decoder's current packet (its own buffers: nothing is copied).
  float** chans = nullptr;
  int chan_count = 0;
  int have = 0;
  int used = 0;
  bool report = false;
  bool ended = false;
};

bool decode_more(Voice& v) {
  v.used = 0;
  v.have = stb_vorbis_get_frame_float(v.src.decoder, &v.chan_count, &v.chans);
  if (v.chan_count < 1 || !v.chans) v.have = 0;
  return v.have > 0;
}

// The source frame after the last one read; the first again after the last
// when looping.
bool read_frame(Voice& v, float* f, std::int64_t& idx) {
  if (v.src.decoder) {
    if (v.used >= v.have && !decode_more(v)) {
      if (!v.loop) return false;
      stb_vorbis_seek_start(v.src.decoder);
      v.rd = 0;
      if (!decode_more(v)) return false;  // nothing decodes even from the start: end, never spin
    }
    f[0] = v.chans[0][v.used];
    f[1] = v.chan_count > 1 ? v.chans[1][v.used] : f[0];
    ++v.used;
  } else {
    if (v.rd >= v.src.frames) {
      if (!v.loop) return false;
      v.rd = 0;
    }
    const float* s = v.src.samples + v.rd * v.src.channels;
    f[0] = s[0];
    f[1] = v.src.channels > 1 ? s[1] : s[0];
  }
  idx = v.rd++;
  return true;
}

bool advance(Voice& v) {
  if (!v.nxt_valid) return false;
  v.cur[0] = v.nxt[0];
  v.cur[1] = v.nxt[1];
  v.pos = v.nxt_idx;
  v.nxt_valid = read_frame(v, v.nxt, v.nxt_idx);
  if (!v.nxt_valid) v.nxt[0] = v.nxt[1] = 0.0f;
  return true;
}

void finish(Voice& v) {
  v.active = false;
  v.ended = true;
  v.report = true;
  v.pos = v.src.frames;
  v.frac = 0;
}

}  // namespace

struct Mixer::Impl {
  struct Rec {  // game-thread bookkeeping of a voice
    enum class State { Free, Busy, Draining };
    State state = State::Free;
    Player* owner = nullptr;
    ClipPtr clip;
    DecoderPtr decoder;
    std::uint32_t serial = 0;
    std::uint64_t drain_stamp = 0;
  };
  struct Garbage {  // released after the lock is dropped
    std::array<ClipPtr, VOICES> clips;
    std::array<DecoderPtr, VOICES> decoders;
    int n = 0;
  };

  // What every game-thread command holds. The garbage is declared before the
  // lock, so it is destroyed after the lock is released: freeing a clip or
  // closing a decoder never keeps the device thread waiting.
  class Locked {
   public:
    explicit Locked(Impl& m) : _m(m), _lock(m.mutex) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    // Takes in the mixer's reports; voices it frees are released with the guard.
    void sync() { _m.sync_locked(_garbage); }

   private:
    Impl& _m;
    Garbage _garbage;
    std::lock_guard<std::mutex> _lock;
  };

  Impl(int r, double master_db) : rate(r), master(linear_gain(master_db)) {}
  ~Impl() {
    for (Rec& r : recs) {
      if (r.owner) {
        r.owner->_slot = -1;
        r.owner->_playing = false;
      }
    }
  }

  const int rate;
  const float master;  // the bus trim
  std::mutex mutex;
  // Shared, under the mutex.
  LimiterStats limiter;
  std::array<Command, VOICES> commands;
  std::array<Report, VOICES> reports;
  std::uint64_t takes = 0;
  bool in_render = false;
  // Mixer thread.
  std::array<Command, VOICES> taken;
  std::array<Voice, VOICES> voices;
  // Game thread.
  std::array<Rec, VOICES> recs;
  std::uint32_t next_serial = 1;
  bool exhausted_logged = false;

  // ---- Game thread; every *_locked call holds the mutex.

  void drop_locked(int v, Garbage& g) {
    Rec& r = recs[v];
    g.clips[g.n] = std::move(r.clip);
    g.decoders[g.n] = std::move(r.decoder);
    ++g.n;
    r.clip.reset();
    r.decoder.reset();
    r.state = Rec::State::Free;
  }

  // The voice goes back to the pool once the mixer cannot be reading it.
  void release_locked(int v, bool kill) {
    Rec& r = recs[v];
    if (r.owner) r.owner->_slot = -1;
    r.owner = nullptr;
    r.state = Rec::State::Draining;
    r.drain_stamp = takes;
    if (kill) {
      commands[v] = Command{};
      commands[v].flags = Command::KILL;
    }
  }

  void sync_locked(Garbage& g) {
    for (int v = 0; v < VOICES; ++v) {
      Rec& r = recs[v];
      if (r.state == Rec::State::Busy) {
        const Report& rep = reports[v];
        if (rep.serial != r.serial) continue;
        r.owner->_pos_frames = rep.pos;
        if (rep.ended) {
          r.owner->_playing = false;
          release_locked(v, false);
        }
      }
      // Between two renders, or once a later render took the kill, nothing
      // on the mixer side points at this voice's clip or decoder.
      if (r.state == Rec::State::Draining && (!in_render || takes > r.drain_stamp)) drop_locked(v, g);
    }
  }

  Params params_of(const Player& p) const { return Params{linear_gain(p._db), p._pitch, p._loop, p._paused}; }

  void send_params_locked(const Player& p) {
    if (p._slot < 0) return;
    Command& c = commands[p._slot];
    c.flags |= Command::PARAMS;
    c.params = params_of(p);
  }

  // `fresh` is a decoder opened for a stream clip before taking the lock; it
  // is used when a new voice is needed and set to null when taken.
  bool start_locked(Player& p, DecoderPtr& fresh) {
    const Clip& clip = *p._clip;
    int v = p._slot;
    if (v < 0) {
      int held = 0;
      for (int i = 0; i < VOICES; ++i) {
        if (recs[i].state != Rec::State::Free)
          ++held;
        else if (v < 0)
          v = i;
      }
      const int room = clip.kind == Clip::Kind::Stream ? VOICES : VOICES - STREAM_RESERVE;
      if (held >= room) v = -1;
      if (v < 0) {
        if (!exhausted_logged) log::warn("audio: all {} voices are playing; new sounds are dropped", room);
        exhausted_logged = true;
        p._playing = false;
        p._pos_frames = 0.0;
        return false;
      }
      exhausted_logged = false;
      Rec& r = recs[v];
      if (clip.kind == Clip::Kind::Stream) {
        if (!fresh) {
          p._playing = false;
          return false;
        }
        r.decoder = std::move(fresh);
      }
      r.state = Rec::State::Busy;
      r.owner = &p;
      r.clip = p._clip;
      p._slot = v;
    }
    Rec& r = recs[v];
    r.serial = next_serial++;
    if (next_serial == 0) next_serial = 1;
    Command& c = commands[v];
    c = Command{};
    c.flags = Command::START | Command::PARAMS;
    c.src.samples = clip.samples.empty() ? nullptr : clip.samples.data();
    c.src.frames = clip.frames;
    c.src.channels = clip.channels;
    c.src.rate = clip.rate;
    c.src.decoder = r.decoder ? r.decoder->vorbis : nullptr;
    c.serial = r.serial;
    c.params = params_of(p);
    p._serial = r.serial;
    p._playing = true;
    p._pos_frames = 0.0;
    return true;
  }

  static DecoderPtr open_for(const Player& p) {
    if (p._clip->kind != Clip::Kind::Stream) return nullptr;
    DecoderPtr d = p._clip->open_decoder();
    if (!d) log::warn("audio: a stream decoder could not be opened");
    return d;
  }

  // A stream that has no voice needs a fresh decoder to start.
  static bool needs_decoder(const Player& p, const DecoderPtr& fresh) {
    return p._slot < 0 && !fresh && p._clip->kind == Clip::Kind::Stream;
  }

  // ---- Mixer thread.

  void apply(int v, const Command& c) {
    Voice& voice = voices[v];
    if (c.flags & Command::KILL) {
      voice.active = false;
      voice.report = false;
      return;
    }
    if (c.flags & Command::START) {
      voice = Voice{};
      voice.active = true;
      voice.serial = c.serial;
      voice.src = c.src;
      voice.partner = c.partner;
      voice.partner_serial = c.partner_serial;
      voice.report = true;
    }
    if (c.flags & Command::PARAMS) {
      voice.target = c.params.gain;
      const double pitch = std::clamp(c.params.pitch, MIN_PITCH, MAX_PITCH);
      voice.step =
          static_cast<std::uint64_t>(std::llround(pitch * voice.src.rate / rate * static_cast<double>(ONE)));
      voice.step = std::max<std::uint64_t>(voice.step, 1);
      voice.loop = c.params.loop;
      voice.paused = c.params.paused;
    }
    if (c.flags & Command::START) {
      voice.gain = voice.target;       // a start is not a change: no ramp up from zero
      if (!voice.src.decoder) return;  // samples are read in place
      if (!stb_vorbis_seek_start(voice.src.decoder)) {
        finish(voice);
        return;
      }
      if (!read_frame(voice, voice.cur, voice.pos)) {
        finish(voice);
        return;
      }
      voice.nxt_valid = read_frame(voice, voice.nxt, voice.nxt_idx);
    }
  }

  bool held(const Voice& v) const {
    if (v.paused) return true;
    if (v.partner < 0) return false;
    const Voice& o = voices[v.partner];
    return o.active && o.serial == v.partner_serial && o.paused;
  }

  // A decoded sample, read in place. Runs while both frames of the
  // interpolation lie inside the clip stay free of any wrap test.
  template <int CH, bool SILENT>
  static void mix_sample(Voice& v, float* out, int n, float g0, float dg) {
    const float* s = v.src.samples;
    const std::int64_t frames = v.src.frames;
    std::int64_t pos = v.pos;
    std::uint64_t frac = v.frac;
    const std::uint64_t step = v.step;
    int i = 0;
    while (i < n) {
      if (pos + 1 < frames) {
        // Output frames before the read position reaches the last frame.
        const std::uint64_t room = (static_cast<std::uint64_t>(frames - 1 - pos) << 32) - frac;
        const std::uint64_t run =
            std::min<std::uint64_t>((room + step - 1) / step, static_cast<std::uint64_t>(n - i));
        const int end = i + static_cast<int>(run);
        if (SILENT) {
          const std::uint64_t acc = frac + step * run;
          pos += static_cast<std::int64_t>(acc >> 32);
          frac = acc & (ONE - 1);
          i = end;
        } else if (dg == 0.0f) {
          for (; i < end; ++i) {
            const float f = static_cast<float>(frac) * FRAC_SCALE;
            const float* a = s + pos * CH;
            const float l = a[0] + (a[CH] - a[0]) * f;
            out[2 * i] += l * g0;
            out[2 * i + 1] += (CH == 2 ? a[1] + (a[CH + 1] - a[1]) * f : l) * g0;
            frac += step;
            pos += static_cast<std::int64_t>(frac >> 32);
            frac &= ONE - 1;
          }
        } else {
          for (; i < end; ++i) {
            const float g = g0 + dg * static_cast<float>(i + 1);
            const float f = static_cast<float>(frac) * FRAC_SCALE;
            const float* a = s + pos * CH;
            const float l = a[0] + (a[CH] - a[0]) * f;
            out[2 * i] += l * g;
            out[2 * i + 1] += (CH == 2 ? a[1] + (a[CH + 1] - a[1]) * f : l) * g;
            frac += step;
            pos += static_cast<std::int64_t>(frac >> 32);
            frac &= ONE - 1;
          }
        }
      } else if (pos < frames) {
        // The last frame leans towards the first when looping, else silence.
        if (!SILENT) {
          const float g = g0 + dg * static_cast<float>(i + 1);
          const float f = static_cast<float>(frac) * FRAC_SCALE;
          const float* a = s + pos * CH;
          const float nl = v.loop ? s[0] : 0.0f;
          const float nr = v.loop ? s[CH - 1] : 0.0f;
          const float l = a[0] + (nl - a[0]) * f;
          out[2 * i] += l * g;
          out[2 * i + 1] += (CH == 2 ? a[1] + (nr - a[1]) * f : l) * g;
        }
        ++i;
        frac += step;
        pos += static_cast<std::int64_t>(frac >> 32);
        frac &= ONE - 1;
      } else if (v.loop) {
        pos %= frames;
      } else {
        v.pos = pos;
        finish(v);
        return;
      }
    }
    if (pos >= frames) {
      if (v.loop) {
        pos %= frames;
      } else {
        v.pos = pos;
        finish(v);
        return;
      }
    }
    v.pos = pos;
    v.frac = static_cast<std::uint32_t>(frac);
  }

  static void mix_stream(Voice& v, float* out, int n, float g0, float dg, bool silent) {
    if (v.step == ONE && v.frac == 0) {
      // Pitch 1 at the mixer's rate, the usual music case: straight copies
      // out of the decoder's packet.
      for (int i = 0; i < n; ++i) {
        if (!silent) {
          const float g = g0 + dg * static_cast<float>(i + 1);
          out[2 * i] += v.cur[0] * g;
          out[2 * i + 1] += v.cur[1] * g;
        }
        if (!v.nxt_valid) {
          finish(v);
          return;
        }
        v.cur[0] = v.nxt[0];
        v.cur[1] = v.nxt[1];
        v.pos = v.nxt_idx;
        if (v.used < v.have) {
          v.nxt[0] = v.chans[0][v.used];
          v.nxt[1] = v.chan_count > 1 ? v.chans[1][v.used] : v.nxt[0];
          ++v.used;
          v.nxt_idx = v.rd++;
        } else {
          v.nxt_valid = read_frame(v, v.nxt, v.nxt_idx);
          if (!v.nxt_valid) v.nxt[0] = v.nxt[1] = 0.0f;
        }
      }
      return;
    }
    for (int i = 0; i < n; ++i) {
      if (!silent) {
        const float g = g0 + dg * static_cast<float>(i + 1);
        const float f = static_cast<float>(v.frac) * FRAC_SCALE;
        out[2 * i] += (v.cur[0] + (v.nxt[0] - v.cur[0]) * f) * g;
        out[2 * i + 1] += (v.cur[1] + (v.nxt[1] - v.cur[1]) * f) * g;
      }
      std::uint64_t acc = v.frac + v.step;
      v.frac = static_cast<std::uint32_t>(acc & (ONE - 1));
      for (acc >>= 32; acc > 0; --acc) {
        if (!advance(v)) {
          finish(v);
          return;
        }
      }
    }
  }

  void mix_block(float* out, int n) {
    for (Voice& v : voices) {
      if (!v.active || held(v)) continue;
      const float g0 = v.gain;
      const float g1 = v.target;
      const float dg = (g1 - g0) / static_cast<float>(n);
      const bool silent = g0 == 0.0f && g1 == 0.0f;
      if (v.src.decoder) {
        mix_stream(v, out, n, g0, dg, silent);
      } else if (v.src.channels == 2) {
        silent ? mix_sample<2, true>(v, out, n, g0, dg) : mix_sample<2, false>(v, out, n, g0, dg);
      } else {
        silent ? mix_sample<1, true>(v, out, n, g0, dg) : mix_sample<1, false>(v, out, n, g0, dg);
      }
      v.gain = g1;
    }
  }

  // The master bus: the trim, then the limiter. A pile-up of effects may still
  // sum past full scale: the gain drops at once to hold the peak at the
  // ceiling and recovers within half a second; at rest it is exactly 1, so a
  // mix that stays under the ceiling passes untouched.
  static constexpr float LIMIT_CEILING = 1.0f;  // full scale
  float limit_gain = 1.0f;
  LimiterStats limit(float* out, int frames) {
    const float recover = 1.0f - std::exp(-1.0f / (0.1f * static_cast<float>(rate)));
    LimiterStats s;
    s.frames = static_cast<std::uint64_t>(frames);
    float g = limit_gain;
    for (int i = 0; i < frames; ++i) {
      float& l = out[2 * i];
      float& r = out[2 * i + 1];
      if (master != 1.0f) {
        l *= master;
        r *= master;
      }
      const float peak = std::max(std::fabs(l), std::fabs(r));
      s.peak = std::max(s.peak, peak);
      if (peak * g > LIMIT_CEILING) g = LIMIT_CEILING / peak;
      if (g != 1.0f) {
        l *= g;
        r *= g;
        ++s.active;
        s.deepest = std::min(s.deepest, g);
        // Aiming a little past 1 makes the gain arrive at exactly 1.
        g = std::min(1.0f, g + (1.01f - g) * recover);
      }
    }
    limit_gain = g;
    return s;
  }

  void render(float* out, int frames) {
    {
      std::lock_guard lock(mutex);
      in_render = true;
      ++takes;
      for (int v = 0; v < VOICES; ++v) {
        taken[v].flags = 0;
        if (commands[v].flags) {
          taken[v] = commands[v];
          commands[v].flags = 0;
        }
      }
    }
    for (int v = 0; v < VOICES; ++v) {
      if (taken[v].flags) apply(v, taken[v]);
    }
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    for (int at = 0; at < frames; at += Mixer::BLOCK)
      mix_block(out + 2 * at, std::min(Mixer::BLOCK, frames - at));
    const LimiterStats bus = limit(out, frames);
    std::lock_guard lock(mutex);
    limiter.frames += bus.frames;
    limiter.active += bus.active;
    limiter.deepest = std::min(limiter.deepest, bus.deepest);
    limiter.peak = std::max(limiter.peak, bus.peak);
    for (int v = 0; v < VOICES; ++v) {
      Voice& voice = voices[v];
      if (!voice.report) continue;
      reports[v] = Report{voice.serial, static_cast<double>(voice.pos) + voice.frac * (1.0 / 4294967296.0),
                          voice.ended};
      if (!voice.active) voice.report = false;
    }
    in_render = false;
  }
};

// ---- Mixer

Mixer::Mixer(int rate, double master_db) : _impl(std::make_unique<Impl>(std::clamp(rate, 8000, 192000), master_db)) {
  if (rate < 8000 || rate > 192000) log::warn("audio: mixer rate {} Hz clamped to {} Hz", rate, _impl->rate);
}

Mixer::~Mixer() = default;

int Mixer::rate() const { return _impl->rate; }

LimiterStats Mixer::take_limiter_stats() {
  std::lock_guard lock(_impl->mutex);
  return std::exchange(_impl->limiter, LimiterStats{});
}

std::unique_ptr<Player> Mixer::create_player(ClipPtr clip) {
  if (!clip) return nullptr;
  return std::make_unique<Player>(Player::Key(), *this, std::move(clip), -1);
}

void Mixer::play_together(Player& a, Player& b) {
  Impl& m = *_impl;
  DecoderPtr fa, fb;
  // Decoders are opened outside the lock (it parses headers and allocates while
  // the device waits). A voice that ended in the meantime needs one after all:
  // a second round opens it; voices are only ever lost between rounds, not won.
  for (int round = 0;; ++round) {
    if (Impl::needs_decoder(a, fa)) fa = Impl::open_for(a);
    if (&a != &b && Impl::needs_decoder(b, fb)) fb = Impl::open_for(b);
    Impl::Locked lock(m);
    lock.sync();
    if (round == 0 && (Impl::needs_decoder(a, fa) || Impl::needs_decoder(b, fb))) continue;
    if (&a == &b) {
      m.start_locked(a, fa);
    } else {
      const bool ok_a = m.start_locked(a, fa);
      const bool ok_b = m.start_locked(b, fb);
      if (ok_a && ok_b) {
        Command& ca = m.commands[a._slot];
        Command& cb = m.commands[b._slot];
        ca.partner = b._slot;
        ca.partner_serial = b._serial;
        cb.partner = a._slot;
        cb.partner_serial = a._serial;
      }
    }
    return;
  }
}

void Mixer::render(float* out, int frames) {
  if (!out || frames <= 0) return;
  _impl->render(out, frames);
}

Mixer& main_mixer() {
  static Mixer mixer(48000, Mixer::MASTER_DB);
  return mixer;
}

// ---- Player

Player::Player(Mixer& mixer, ClipPtr clip, int slot) : _mixer(&mixer), _clip(std::move(clip)), _slot(slot) {}

Player::~Player() {
  if (!_mixer) return;
  Mixer::Impl& m = _mixer->impl();
  Mixer::Impl::Locked lock(m);
  lock.sync();
  if (_slot >= 0) m.release_locked(_slot, true);
}

void Player::play() {
  Mixer::Impl& m = _mixer->impl();
  DecoderPtr fresh;
  // As in play_together: the decoder is opened outside the lock, again if the
  // voice ended meanwhile.
  for (int round = 0;; ++round) {
    if (Mixer::Impl::needs_decoder(*this, fresh)) fresh = Mixer::Impl::open_for(*this);
    Mixer::Impl::Locked lock(m);
    lock.sync();
    if (round == 0 && Mixer::Impl::needs_decoder(*this, fresh)) continue;
    m.start_locked(*this, fresh);
    return;
  }
}

void Player::stop() {
  Mixer::Impl& m = _mixer->impl();
  Mixer::Impl::Locked lock(m);
  lock.sync();
  if (_slot >= 0) m.release_locked(_slot, true);
  _playing = false;
  _pos_frames = 0.0;
}

bool Player::is_playing() const {
  Mixer::Impl& m = _mixer->impl();
  Mixer::Impl::Locked lock(m);
  lock.sync();
  return _playing;
}

void Player::set_loop(bool loop) {
  _loop = loop;
  Mixer::Impl& m = _mixer->impl();
  Mixer::Impl::Locked lock(m);
  m.send_params_locked(*this);
}

bool Player::loop() const { return _loop; }

void Player::set_volume_db(double db) {
  if (std::isnan(db)) {
    log::warn_once("audio-nan-db", "audio: a NaN volume was taken as silence");
    db = SILENT_DB;
  }
  _db = db;
  Mixer::Impl& m = _mixer->impl();
  Mixer::Impl::Locked lock(m);
  m.send_params_locked(*this);
}

double Player::volume_db() const { return _db; }

void Player::set_pitch(double pitch) {
  if (!std::isfinite(pitch) || pitch <= 0.0) {
    log::warn_once("audio-bad-pitch", "audio: pitch {} ignored (must be a positive number)", pitch);
    return;
  }
  _pitch = std::clamp(pitch, MIN_PITCH, MAX_PITCH);
  Mixer::Impl& m = _mixer->impl();
  Mixer::Impl::Locked lock(m);
  m.send_params_locked(*this);
}

double Player::pitch() const { return _pitch; }

void Player::set_paused(bool paused) {
  _paused = paused;
  Mixer::Impl& m = _mixer->impl();
  Mixer::Impl::Locked lock(m);
  m.send_params_locked(*this);
}

bool Player::paused() const { return _paused; }

double Player::length_seconds() const { return clip_length_seconds(*_clip); }

double Player::position_seconds() const {
  Mixer::Impl& m = _mixer->impl();
  Mixer::Impl::Locked lock(m);
  lock.sync();
  return _clip->rate > 0 ? _pos_frames / _clip->rate : 0.0;
}

// ---- OfflineRenderer

std::vector<float> OfflineRenderer::render_frames(int frames) {
  if (frames <= 0) return {};
  std::vector<float> out(2 * static_cast<std::size_t>(frames));
  _mixer.render(out.data(), frames);
  return out;
}

std::vector<float> OfflineRenderer::render_seconds(double seconds) {
  if (!(seconds > 0.0)) return {};
  const double frames = std::round(seconds * _mixer.rate());
  return render_frames(static_cast<int>(std::min(frames, 2147483647.0 / 2)));
}

}  // namespace zint::audio
