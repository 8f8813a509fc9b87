/*
 * Turns recipe text into a list of layers, then renders them into one mono buffer. Parsing walks
 * the lines once, and voice and timing statements go to the latest 'layer'. Rendering sizes the
 * buffer from the layers' timing, plays every repeat into it, then applies echo, DC block, trim,
 * fades and loudness in that order, each working on the result of the one before.
 */
#include "tools/forge/sfx_recipe.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zint::forge {

SfxRecipe parse_sfx(std::string_view text, std::string_view file) {
  SfxRecipe recipe;
  SfxLayer* layer = nullptr;
  bool has_osc = false;
  int layer_line = 0;
  // Runs when the next 'layer' opens and again after the last line, so the final layer is checked
  // too. Before the first layer it does nothing.
  auto close_layer = [&]() {
    if (layer && !has_osc) throw SourceError(fmt::format("{}:{}: layer has no 'osc'", file, layer_line));
  };
  for (const SourceLine& line : split_source(text)) {
    LineCursor cur(file, line);
    const std::string& k = cur.keyword();
    if (k == "layer") {
      close_layer();
      recipe.layers.emplace_back();
      layer = &recipe.layers.back();
      has_osc = false;
      layer_line = line.number;
      if (cur.accept("at")) layer->start = cur.number("start seconds", 0.0, 30.0);
      cur.done();
      continue;
    }
    // Recipe-wide statements may stand anywhere.
    if (k == "seed" || k == "echo") {
      if (k == "seed") {
        recipe.seed = static_cast<uint64_t>(cur.integer("seed", 0, 1 << 30));
      } else {
        recipe.echo_delay = cur.number("delay seconds", 0.01, 2.0);
        recipe.echo_feedback = cur.number("feedback", 0.0, 0.95);
        recipe.echo_mix = cur.number("mix", 0.0, 1.0);
      }
      cur.done();
      continue;
    }
    if (!layer) cur.fail(fmt::format("unknown statement '{}' before the first 'layer'", k));
    if (parse_voice_option(cur, layer->voice)) continue;
    if (k == "osc") {
      layer->voice.wave = parse_wave(cur);
      has_osc = true;
      if (cur.more()) {
        layer->freq = cur.number("frequency Hz", 0.0, 20000.0);
        if (cur.accept("->")) {
          layer->freq_end = cur.number("frequency Hz", 1.0, 20000.0);
          if (cur.accept("lin"))
            layer->exp_sweep = false;
          else
            cur.accept("exp");
        }
      } else if (layer->voice.wave != Wave::Noise) {
        cur.fail("'osc' needs a frequency for a pitched wave");
      }
    } else if (k == "hold") {
      layer->hold = cur.number("seconds", 0.0, 30.0);
    } else if (k == "pitch") {
      layer->pitch = cur.number("semitones", -48.0, 48.0);
    } else if (k == "repeat") {
      layer->repeat = cur.integer("count", 1, 64);
      layer->repeat_every = cur.number("interval seconds", 0.0, 10.0);
      if (cur.more()) layer->repeat_semis = cur.number("semitones per repeat", -24.0, 24.0);
      if (cur.more()) layer->repeat_db = cur.number("dB per repeat", -24.0, 6.0);
    } else {
      cur.fail(fmt::format("unknown statement '{}'", k));
    }
    cur.done();
  }
  close_layer();
  if (recipe.layers.empty()) throw SourceError(fmt::format("{}:1: recipe has no 'layer'", file));
  return recipe;
}

std::vector<float> render_sfx(const SfxRecipe& recipe, double target_lufs) {
  double end = 0.0;
  for (const SfxLayer& l : recipe.layers) {
    double gate = l.hold >= 0.0 ? l.hold : l.voice.attack + l.voice.decay;
    // The last play begins at start + (repeat - 1) * repeat_every: start 0.5, repeat 3 and every
    // 0.2 give 0.9 s, and the note's own length is added to that.
    end = std::max(end, l.start + (l.repeat - 1) * l.repeat_every + note_length(l.voice, gate));
  }
  // Four delays hold the first four echoes in full; whatever still circulates after them ends with
  // the buffer.
  if (recipe.echo_mix > 0.0) end += recipe.echo_delay * 4.0;
  end += 0.08;  // room for the DC block's own settling, trimmed below when silent
  std::vector<float> out(static_cast<size_t>(end * RATE) + 1, 0.0f);
  uint64_t seed = recipe.seed;
  for (const SfxLayer& l : recipe.layers) {
    double gate = l.hold >= 0.0 ? l.hold : l.voice.attack + l.voice.decay;
    for (int r = 0; r < l.repeat; ++r) {
      // Steps add up from the first play: with pitch 0 and repeat_semis 12, r = 2 gives shift 4,
      // so 440 Hz becomes 1760.
      double shift = std::pow(2.0, (l.pitch + r * l.repeat_semis) / 12.0);
      NoteSpec n;
      n.freq = l.freq * shift;
      n.freq_end = l.freq_end < 0.0 ? -1.0 : l.freq_end * shift;
      n.exp_sweep = l.exp_sweep;
      n.gate = gate;
      n.velocity = db_to_gain(r * l.repeat_db);
      // Each play takes the next seed, so adding a layer or raising a repeat count changes the
      // seeds of all later plays.
      n.seed = ++seed;
      size_t at = static_cast<size_t>((l.start + r * l.repeat_every) * RATE);
      if (at < out.size()) render_note(l.voice, n, std::span<float>(out).subspan(at));
    }
  }
  if (recipe.echo_mix > 0.0) {
    const size_t d = static_cast<size_t>(recipe.echo_delay * RATE);
    std::vector<float> wet(out.size(), 0.0f);
    // Ascending order matters, as wet[i - d] must be final before it is fed back. With feedback
    // 0.5 the echoes come at 1, 0.5 and 0.25 of the sound, before the mix.
    for (size_t i = d; i < out.size(); ++i)
      wet[i] = static_cast<float>(out[i - d] + wet[i - d] * recipe.echo_feedback);
    for (size_t i = 0; i < out.size(); ++i) out[i] += static_cast<float>(wet[i] * recipe.echo_mix);
  }
  dc_block(out, 1);
  // Trim the silent tail, then fade the last few ms so the cut never clicks.
  // The floor sits low so the DC block's slow settling stays in the file.
  const double floor = db_to_gain(-70.0) * std::max(peak(out), 1e-9);
  // The 1e-9 minimum peak keeps the floor above zero, so an all-zero buffer trims down to one
  // sample.
  size_t last = out.size();
  while (last > 1 && std::fabs(out[last - 1]) < floor) --last;
  out.resize(std::max<size_t>(last, 1));
  const size_t fade = std::min<size_t>(out.size(), RATE / 250);
  for (size_t i = 0; i < fade; ++i)
    out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  const size_t fade_in = std::min<size_t>(out.size(), 24);  // a start on a non-zero sample would click
  for (size_t i = 0; i < fade_in; ++i) out[i] *= static_cast<float>(i) / static_cast<float>(fade_in);

  // Brought to the mix table's loudness; the limiter holds the odd transient
  // under the ceiling without pulling the whole sound down.
  const double ceiling = db_to_gain(SFX_CEILING_DB);
  // Limiting can lower the loudness just reached, so level and gain are worked out afresh, up to
  // four times. At a target of -20 and a level of -26 the first gain is +6 dB. The limiter comes
  // last in a pass, so the ceiling wins when both goals can't be met.
  for (int pass = 0; pass < 4; ++pass) {
    const double level = momentary_max_lufs(out, 1) + MONO_ON_TWO_DB;
    if (level < -150.0) break;
    const double g = target_lufs - level;
    if (std::fabs(g) < 0.05 && true_peak(out, 1) <= ceiling) break;
    apply_gain(out, db_to_gain(g));
    limit_true_peak(out, 1, ceiling);
  }
  return out;
}

}  // namespace zint::forge
