#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/forge/voice.h"

namespace zint::forge {

// One sounding part of an effect: a voice played at a time, maybe repeated.
struct SfxLayer {
  VoiceSpec voice;
  double freq = 0.0, freq_end = -1.0;
  bool exp_sweep = true;
  double start = 0.0;
  double hold = -1.0;  // gate; < 0: attack + decay
  double pitch = 0.0;  // semitones
  int repeat = 1;
  double repeat_every = 0.0, repeat_semis = 0.0, repeat_db = 0.0;
};

struct SfxRecipe {
  std::vector<SfxLayer> layers;
  uint64_t seed = 1;
  double echo_delay = 0.0, echo_feedback = 0.0, echo_mix = 0.0;
};

// Effect peaks stay at or under this.
constexpr double SFX_CEILING_DB = -1.0;

// Throws SourceError ("file:line: what") on a bad recipe.
SfxRecipe parse_sfx(std::string_view text, std::string_view file);
// Mono samples at RATE, free of DC, at target_lufs as heard on two speakers
// (the loudest 400 ms, K-weighted) with peaks under the ceiling.
std::vector<float> render_sfx(const SfxRecipe& recipe, double target_lufs);

}  // namespace zint::forge
