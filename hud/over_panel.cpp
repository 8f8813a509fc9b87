/*
 * Builds and draws the framed panel shown when a run ends or is paused, plus the small panel that
 * asks before leaving a run. Both stack their contents in one column; place_children centres that
 * column and paint draws the frame around wherever it landed. show_results and show_pause fill the
 * same widgets: both first call fill_common, which puts shared state back to a baseline, and then
 * override what differs. step then passes in the time that drives the art and the staged reveal of
 * the results. The main button runs whichever main_action the last show call stored.
 */
#include "hud/over_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "hud/run_reads.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr Color PANEL_FILL{0x17, 0x12, 0x1e};
constexpr Color PANEL_STONE{0x23, 0x1d, 0x2a};
constexpr Color NIGHT{0x18, 0x1c, 0x2e};
constexpr Color NIGHT_M{0x26, 0x2c, 0x45};
constexpr Color MOUND{0x11, 0x0d, 0x17};
constexpr Color WARN_RED{0xef, 0x8a, 0x7f};
constexpr Color TEAL{0x3f, 0x7d, 0x80};
constexpr Color PALE{0xff, 0xf6, 0xdd};

// A missing font measures as zero width, so the layout sums below still work when there is nothing
// to draw with.
double tw(const BitmapFont* f, std::string_view s, int size) { return f ? f->line_width(s, size) : 0; }

// The shadow takes its opacity from the text colour, so text and shadow fade together: an alpha of
// 128 gives a shadow at about 0.5. Sizes of 18 and up get a two-pixel offset, smaller ones one
// pixel.
void shadowed(Canvas& c, const BitmapFont* f, std::string_view s, Vec2 at, int size, Color col) {
  if (f) kit::text(c, *f, s, at, size, col, kit::DARK.alpha(col.a / 255.0), size >= 18 ? 2 : 1);
}

void fit_icon(Canvas& c, const Texture* icon, Rect r, double a) {
  if (icon && !icon->empty()) c.texture_rect(*icon, r, {.modulate = Color{255, 255, 255}.alpha(a)});
}

// Gives the 1-based place of the current stage in the config list, so the second entry yields 2. A
// stage whose id is not in the list counts as 1.
int stage_number(const Game& g) {
  const Json& list = jr::array(*g.stages_cfg, "stages");
  for (std::size_t i = 0; i < list.size(); ++i)
    if (jr::str(list[i], "id", "") == g.stage.id) return static_cast<int>(i) + 1;
  return 1;
}

}  // namespace

// ------------------------------------------------------------------ widgets

StatColumn::StatColumn(const BitmapFont* f, const BitmapFont* s, const Texture* i, std::string cap)
    : Control("StatColumn"), font(f), small(s), icon(i), caption(std::move(cap)) {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {40, 32};
  expand = 1;
}

// Icon (9), gap (3) and caption are centred as one group, and the value is centred on its own
// below. With a width of 70 and a caption of 20, cw is 21, the group is 33 wide and x is
// floor(18.5) = 18. Flooring keeps the text on whole pixels.
void StatColumn::paint(Canvas& c, double a) {
  const double W = size().x;
  const double cw = tw(small, caption, 5) + 1;
  const double x = std::floor((W - (9 + 3 + cw)) / 2);
  fit_icon(c, icon, {x, 0, 9, 9}, a);
  if (small) kit::text(c, *small, caption, {x + 12, 7}, 5, kit::DIM.alpha(a), kit::DARK.alpha(a));
  shadowed(c, font, value, {std::floor((W - tw(font, value, 18)) / 2), 28}, 18, kit::BONE.alpha(a));
}

DawnTitle::DawnTitle(const BitmapFont* f) : Control("DawnTitle"), font(f) {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {120, 22};
}

void DawnTitle::paint(Canvas& c, double a) {
  const std::string_view s = "STAGE CLEAR!";
  const double w = tw(font, s, 18);
  const double x = std::floor((size().x - w) / 2);
  shadowed(c, font, s, {x, 17}, 18, kit::GOLD_LIGHT.alpha(a));
  for (int side = 0; side < 2; ++side) {
    // The 1.7 phase offset keeps the two sparkles from pulsing together. k runs from 0 to 1, so
    // the arms vary between 0.4 and full opacity while the centre pixel stays lit.
    const double k = 0.5 + 0.5 * std::sin(3 * t + side * 1.7);
    const double sx = side == 0 ? x - 9 : x + w + 6, sy = 8;
    c.fill_rect({sx, sy - 2, 1, 5}, kit::GOLD_LIGHT.alpha((0.4 + 0.6 * k) * a));
    c.fill_rect({sx - 2, sy, 5, 1}, kit::GOLD_LIGHT.alpha((0.4 + 0.6 * k) * a));
    c.fill_rect({sx, sy, 1, 1}, PALE.alpha(a));
  }
}

PawDivider::PawDivider() : Control("PawDivider") {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {60, 7};
}

void PawDivider::paint(Canvas& c, double a) {
  const double W = size().x, mid = std::floor(W / 2);
  const double gw = sun ? 7 : 5, gap = gw + 8;
  // The rules shrink with the control but stop at 70. With the sun the gap is 15, so a width of
  // 100 gives floor(42.5) - 4 = 38 on both sides.
  const double line_w = std::min(70.0, std::floor((W - gap) / 2) - 4);
  c.fill_rect({mid - gap / 2 - line_w, 3, line_w, 1}, TEAL.alpha(a));
  c.fill_rect({mid + gap / 2, 3, line_w, 1}, TEAL.alpha(a));
  if (sun)
    kit::shadowed_glyph(c, kit::glyphs::SUN, {mid - 3, 0}, kit::GOLD_LIGHT.alpha(a));
  else
    kit::shadowed_glyph(c, kit::glyphs::PAW, {mid - 2, 1}, Hud::ECTO.alpha(a));
}

ReachedLevel::ReachedLevel(const BitmapFont* f, const BitmapFont* s, const Texture* i)
    : Control("ReachedLevel"), font(f), small(s), icon(i) {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {100, 20};
}

void ReachedLevel::paint(Canvas& c, double a) {
  const std::string lv = std::to_string(level);
  const std::string_view cap = "REACHED LEVEL";
  const double w = 9 + 4 + tw(small, cap, 5) + 5 + tw(font, lv, 18);
  // The group is centred by its full width, then x walks along it. The steps below (13 for icon
  // and gap, then caption plus 5) must match the terms summed in w, or the line drifts off centre.
  double x = std::floor((size().x - w) / 2);
  fit_icon(c, icon, {x, 6, 9, 9}, a);
  x += 13;
  if (small) kit::text(c, *small, cap, {x, 13}, 5, kit::DIM.alpha(a), kit::DARK.alpha(a));
  x += tw(small, cap, 5) + 5;
  shadowed(c, font, lv, {x, 17}, 18, kit::CANDLE.alpha(a));
}

OverArt::OverArt(const BitmapFont* f) : Control("OverArt"), font(f) {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {100, 110};
}

void OverArt::paint(Canvas& c, double a) {
  const double W = size().x, H = size().y, mid = std::floor(W / 2);
  const Color white = Color{255, 255, 255}.alpha(a);
  // A set pip sprite takes over the whole picture and returns early; the night scene is drawn only
  // without one. A source rect of zero width means the whole texture.
  if (pip && !pip->empty()) {
    const IRect src = pip_src.w > 0 ? pip_src : IRect{0, 0, pip->width(), pip->height()};
    // The hop is rounded before doubling, so it moves in steps of two pixels, from 0 to 8, in line
    // with the sprite's 2x scale.
    const double up = hop ? 2 * std::round(std::fabs(std::sin(5 * t)) * 4) : 0;
    // At 2x the sprite is 2 * src.w wide, so subtracting src.w centres it. A 32 by 32 source in a
    // height of 110 stands with its top at 110 - 8 - 64 = 38 when not hopping.
    const Vec2 at{mid - src.w, H - 8 - 2.0 * src.h - up};
    c.texture_region(*pip, src, at, {.modulate = white, .scale = 2});
    return;
  }
  // The night over the sleeping hero: a mound, puffs and five twinkles.
  static constexpr double TX[5] = {-0.38, -0.2, 0.04, 0.24, 0.4};
  static constexpr double TY[5] = {16, 34, 10, 28, 18};
  for (int i = 0; i < 5; ++i) {
    const double k = 0.5 + 0.5 * std::sin(2.4 * t + 1.7 * i);
    const double x = std::round(mid + TX[i] * W), y = TY[i];
    c.fill_rect({x, y, 1, 1}, PALE.alpha(k * a));
    // Side pixels appear only near the peak of a twinkle. Their opacity starts from zero at the
    // threshold and reaches 0.9 at k = 1, so they don't pop in.
    if (k > 0.7) {
      c.fill_rect({x - 1, y, 1, 1}, kit::GOLD_LIGHT.alpha((k - 0.7) * 3 * a));
      c.fill_rect({x + 1, y, 1, 1}, kit::GOLD_LIGHT.alpha((k - 0.7) * 3 * a));
    }
  }
  kit::octo(c, {mid - 46, H - 16, 92, 12}, 5, MOUND.alpha(a));
  kit::octo(c, {mid - 30, H - 20, 60, 10}, 4, MOUND.alpha(a));
  for (int i = 0; i < 3; ++i)
    kit::disc(c, {mid - 40 + 40.0 * i, H - 12 - (i % 2) * 2}, 3, NIGHT_M.alpha(0.5 * a));
  // Without a sleeping sprite, top stays at the ground line, which still gives the drifting
  // letters below a place to start from.
  double top = H - 8;
  if (sleep && !sleep->empty()) {
    top = H - 8 - 2.0 * sleep->height();
    c.texture(*sleep, {mid - sleep->width(), top}, {.modulate = white, .scale = 2});
  }
  if (!font) return;
  for (int i = 0; i < 3; ++i) {
    // The three letters start 0.8 apart in a 2.4 cycle, so they stay a third of a cycle from one
    // another. A letter whose start has not come yet is skipped.
    const double s = t - 0.8 * i;
    if (s < 0) continue;
    const double k = std::fmod(s, 2.4) / 2.4;
    // Opacity rises over the first quarter of the cycle and falls over the rest. At t = 1.4 the
    // second letter has s = 0.6 and k = 0.25, so it is at full strength, while the first has k of
    // about 0.58 and is down to about 0.56.
    const double za = k < 0.25 ? k / 0.25 : 1 - (k - 0.25) / 0.75;
    const Vec2 rest{mid + 14 + 5.0 * i, top + 4 - 7.0 * i};
    const Vec2 at{std::round(rest.x + 4 * k), std::round(rest.y - 13 * k + 6)};
    kit::text(c, *font, "z", at, 9, kit::BONE.alpha(za * a), kit::DARK.alpha(za * a));
  }
}

// -------------------------------------------------------------------- panel

OverPanel::OverPanel(Hud& h) : Control("OverPanel"), hud(h) {
  mouse_filter = MouseFilter::Ignore;
  const PixelArt* pa = hud.game.art.get();
  // Yields null when the art is not loaded; fit_icon skips a null icon, so the columns then show
  // text only.
  auto icon = [&](const char* n) { return pa ? pa->find_icon(n) : nullptr; };
  // Children stack in the order they are added here, so moving an add_child call moves the row on
  // screen. The pointers kept from these calls let the show methods change the rows later without
  // rebuilding them.
  _column = add_child(std::make_unique<VBox>());
  _column->separation = 4;
  _column->fill_across = true;
  art = _column->add_child(std::make_unique<OverArt>(&hud.font));
  title = _column->add_child(hud._label("PIP GOT TIRED", Hud::HEADING, &hud.font, kit::BONE));
  title->wrap = true;
  dawn = _column->add_child(std::make_unique<DawnTitle>(&hud.font));
  divider = _column->add_child(std::make_unique<PawDivider>());
  auto row = std::make_unique<MissionHud::StarRow>();
  row->small = &hud._small;
  stars = _column->add_child(std::move(row));
  note = _column->add_child(hud._label("Clear the stage to keep new stars", Hud::TEXT, &hud.font, WARN_RED));
  note->wrap = true;
  auto ribbon = std::make_unique<MissionHud::Unlocked>();
  ribbon->bold = hud._bold;
  unlocked = _column->add_child(std::move(ribbon));
  auto* stats = _column->add_child(std::make_unique<HBox>());
  stats->separation = 2;
  time = stats->add_child(std::make_unique<StatColumn>(&hud.font, &hud._small, icon("stopwatch"), "TIME"));
  kills = stats->add_child(std::make_unique<StatColumn>(&hud.font, &hud._small, icon("kills"), "KILLS"));
  const Texture* skull = pa && !pa->sprite("skull").empty() ? &pa->sprite("skull") : nullptr;
  bosses = stats->add_child(std::make_unique<StatColumn>(&hud.font, &hud._small, skull, "BOSSES"));
  reached = _column->add_child(std::make_unique<ReachedLevel>(&hud.font, &hud._small, icon("bars")));
  auto* paws = _column->add_child(std::make_unique<HBox>());
  paws->align = Align::Center;
  paws->fill_across = false;
  paws->separation = 4;
  auto paw_icon = std::make_unique<TextureRect>();
  paw_icon->texture = icon("paw");
  paw_icon->custom_min_size = {9, 9};
  paws->add_child(std::move(paw_icon));
  paw_label = paws->add_child(hud._label("+0 PAW COINS", Hud::TEXT, &hud.font, kit::GOLD_LIGHT));
  paw_row = paws;
  bonus = _column->add_child(hud._label("+0 CLEAR BONUS", Hud::TEXT, &hud.font, kit::GOLD_LIGHT));
  // The sound toggles of the settings panel; they redraw from Sound every frame.
  auto sound = std::make_unique<SoundToggles>();
  sound->font = &hud.font;
  toggles = _column->add_child(std::move(sound));
  toggles_gap = _column->add_child(Hud::_gap(2));
  // main_action is looked up at the moment of the press, which lets the show methods swap what the
  // button does. The check covers a press before any of them has set it.
  main_button = _column->add_child(hud._main_button("TRY AGAIN", [this] {
    if (main_action) main_action();
  }));
  _column->add_child(Hud::_gap(2));  // room for the main button's focus ring
  back_button = _column->add_child(hud._secondary_button("GO BACK TO MAIN MENU", [this] { hud._go_menu(); }));
}

// The panel is at most 240 wide and otherwise leaves 12 on both sides. The column sits 10 inside
// that: for a width of 300, w is 240 and the column starts at 40 and is 220 wide. paint adds the
// same 10 back, so the two must change together.
void OverPanel::place_children() {
  const double w = std::min(240.0, size().x - 24);
  const Vec2 need = _column->minimum_size();
  const double h = need.y;
  fit_child(*_column, {std::floor((size().x - w) / 2) + 10, std::floor((size().y - h) / 2), w - 20, h});
}

void OverPanel::paint(Canvas& c, double a) {
  const Rect col = _column->rect();
  const Rect box{col.x - 10, col.y - 10, col.w + 20, col.h + 20};
  // The dark backing reaches one pixel past the box at the top and sides but two at the bottom,
  // which gives the frame a slight drop shadow.
  kit::octo(c, {box.x - 1, box.y - 1, box.w + 2, box.h + 3}, 4, kit::DARK.alpha(a));
  kit::octo(c, box, 3, kit::GOLD_DEEP.alpha(a));
  const Rect inner{box.x + 1, box.y + 1, box.w - 2, box.h - 2};
  kit::octo(c, inner, 3, (won ? NIGHT : PANEL_FILL).alpha(a));
  if (won && hud.game.art && !hud.game.art->win_bg.empty()) {
    const Texture& bg = hud.game.art->win_bg;
    // The clip rect is built by adding the canvas translation to the local position, whereas the
    // texture below is placed in local coordinates. The picture is drawn at 2x, centred across and
    // aligned to the top, so it can overrun the panel; the pop must follow or later drawing stays
    // clipped.
    c.push_clip({round_px(c.transform().tx + inner.x), round_px(c.transform().ty + inner.y), round_px(inner.w),
                 round_px(inner.h)});
    c.texture(bg, {std::floor(inner.x + (inner.w - 2.0 * bg.width()) / 2), inner.y},
              {.modulate = Color{255, 255, 255}.alpha(a), .scale = 2});
    c.pop_clip();
  } else if (!won) {
    // Courses of stone behind the art, fading into the panel.
    for (int r = 0; r < 6; ++r) {
      const double y = inner.y + 2 + 13.0 * r;
      c.fill_rect({inner.x + 3, y + 12, inner.w - 6, 1}, kit::DARK.alpha(0.25 * a));
      // Odd courses start 14 further right, half of the 28 spacing, so the upright joints are
      // staggered like brickwork.
      for (double x = inner.x + 3 + (r % 2) * 14; x < inner.x + inner.w - 6; x += 28)
        c.fill_rect({x, y, 1, 12}, kit::DARK.alpha(0.2 * a));
      // The stone tint weakens course by course, from 0.35 in the first to about 0.06 in the
      // sixth.
      c.fill_rect({inner.x + 3, y, inner.w - 6, 12}, PANEL_STONE.alpha(0.35 * (1 - r / 6.0) * a));
    }
  }
  c.fill_rect({box.x + 4, box.y + 1, box.w - 8, 1}, kit::GOLD.alpha(0.6 * a));
}

// Joins whatever would be lost with " and ". A win, 3 coins and 1 star give "You'll lose the win
// and 3 paw coins and 1 star." Counts of zero or less are left out, and with nothing to list the
// text says so instead.
std::string OverPanel::lose_note(int paws, int stars, bool win) {
  std::vector<std::string> lose;
  if (win) lose.push_back("the win");
  if (paws > 0) lose.push_back(cformat("%d paw coin%s", paws, paws == 1 ? "" : "s"));
  if (stars > 0) lose.push_back(cformat("%d star%s", stars, stars == 1 ? "" : "s"));
  if (lose.empty()) return "Nothing found yet.";
  std::string s = "You'll lose ";
  for (std::size_t i = 0; i < lose.size(); ++i) s += (i ? " and " : "") + lose[i];
  return s + ".";
}

// Must run before the callers set anything of their own, since it overwrites the title, button
// text, stats and row visibility. Missing stats fall back to defaults such as "0:00" and level 1.
void OverPanel::fill_common(bool w, const Json& stats) {
  won = w;
  queue_redraw();
  toggles->set_visible(false);
  toggles_gap->set_visible(false);
  title->set_text("PIP GOT TIRED");
  title->set_visible(!won);
  dawn->set_visible(won);
  divider->sun = won;
  main_button->text = won ? "PLAY AGAIN" : "TRY AGAIN";
  time->value = jr::str(stats, "time", "0:00");
  kills->value = std::to_string(jr::integer(stats, "kills", 0));
  bosses->value = jr::str(stats, "bosses", "0/5");
  // Off by default, so step leaves the reveal alone; show_results turns it back on after this
  // call.
  results = false;
  stars->set_visible(false);
  unlocked->set_visible(false);
  note->set_visible(false);
  bonus->set_visible(false);
  reached->set_visible(true);
  reached->level = jr::integer(stats, "level", 1);
  // Kept as a number because step counts the label up to it. A negative amount becomes 0, and the
  // row is then hidden unless show_results brings it back.
  _paws = std::max(0, jr::integer(stats, "paws", 0));
  paw_label->set_text(cformat("+%d PAW COINS", _paws));
  paw_row->set_visible(_paws > 0);
}

void OverPanel::show_results(bool w, const Json& res) {
  fill_common(w, res);
  result = res;
  results = true;
  Game& g = hud.game;
  stars->states.clear();
  bool crack = false;
  for (const Json& s : jr::array(res, "stars")) {
    MissionHud::StarShow st;
    st.kind = jr::str(s, "kind", "empty");
    st.anim = jr::str(s, "anim", "");
    st.cap = jr::str(s, "cap", "");
    crack = crack || st.anim == "crack";
    stars->states.push_back(st);
    // The row takes at most three stars; further entries are ignored, including any crack they
    // carry.
    if (stars->states.size() >= 3) break;
  }
  stars->t = 0;
  stars->set_visible(true);
  reached->set_visible(false);
  const bool unl = jr::boolean(res, "unlocked", false);
  unlocked->set_visible(unl);
  unlocked->t = 0;
  // stage_number is already 1-based, so the extra 1 names the stage after this one: clearing the
  // second stage announces level 3.
  unlocked->label = cformat("LEVEL %d UNLOCKED!", stage_number(g) + 1);
  note->set_visible(!won && crack);
  // The note and the bonus start fully transparent, and step fades them in at their times.
  note->alpha = 0;
  bonus->set_text(cformat("+%d CLEAR BONUS", std::max(0, jr::integer(res, "bonus", 0))));
  bonus->set_visible(won);
  bonus->alpha = 0;
  // Undoes the hiding in fill_common, so a run with no coins still shows its row. The label also
  // goes back to zero, because fill_common has already written the final total that step is about
  // to count up to.
  paw_row->set_visible(true);
  paw_label->set_text("+0 PAW COINS");
  const int room = jr::integer(g.checkpoint, "room", 0);
  // Only a lost run in a stage with rooms and a non-empty checkpoint resumes from that room.
  // Otherwise the button keeps the text from fill_common and asks for a fresh start.
  if (!won && g.rooms() && g.checkpoint.is_object() && !g.checkpoint.empty()) {
    main_button->text = cformat("FROM ROOM %d", room);
    main_action = [this] { hud.game.restart_checkpoint(); };
  } else {
    main_action = [this] { hud.start_pressed.emit(); };
  }
  // At most one of pip and sleep is set: the win shows the hero, the loss leaves pip null so that
  // OverArt draws the night scene. The zero source rect selects the whole sprite and clears the
  // crop left by an earlier pause.
  art->pip = won && g.art ? &g.art->pip_happy : nullptr;
  art->pip_src = {0, 0, 0, 0};
  art->sleep = !won && g.art ? &g.art->pip_sleep : nullptr;
  art->hop = won;
  art->t = 0;
}

void OverPanel::show_pause() {
  Game& g = hud.game;
  // The boss total comes from the stage's boss list when it has rooms, and from the number of legs
  // otherwise.
  const int boss_total = static_cast<int>(g.rooms() ? g.stage.bosses.size() : g.legs().size());
  // Seconds are cut to whole numbers and padded to two digits, so 125.7 reads "2:05".
  const Json stats{{"time", cformat("%d:%02d", static_cast<int>(g.elapsed) / 60, static_cast<int>(g.elapsed) % 60)},
                   {"kills", g.kills},
                   {"level", g.lv},
                   {"paws", g.run_paws},
                   {"bosses", cformat("%d/%d", g.bosses_down, boss_total)}};
  fill_common(false, stats);
  result = Json::object();
  // Pausing goes through the not-won layout, so the title set by fill_common has to be replaced
  // here.
  title->set_text("PAUSED");
  toggles->set_visible(true);
  toggles_gap->set_visible(true);
  stars->states.clear();
  for (std::size_t i = 0; i < g.stage.stars.size() && i < 3; ++i) {
    const StarDef& d = g.stage.stars[i];
    const bool bank = run_reads::banked(g, static_cast<int>(i));
    MissionHud::StarShow st;
    st.cap = d.short_text;
    // Progress is added only to stars that are not banked and not of the "level" kind. The goal is
    // raised to at least 1 and the value is capped at it, so 12 out of 10 reads "10/10".
    if (d.kind != "level" && !bank) {
      const int goal = std::max(1, d.goal);
      st.cap += cformat(" %d/%d", std::min(run_reads::star_value(g, static_cast<int>(i)), goal), goal);
    }
    st.kind = bank || g.stars_now[i] ? "gold" : "empty";
    stars->states.push_back(st);
  }
  // step does not touch the stars' clock while results is off, so it stays at this value for the
  // whole pause.
  stars->t = 9;
  stars->set_visible(!stars->states.empty());
  main_button->text = "RESUME";
  main_action = [this] { hud.resume_pressed.emit(); };
  art->pip = g.art ? &g.art->pip_idle : nullptr;
  // Shows just the top-left 32 by 32 region of the idle texture.
  art->pip_src = {0, 0, 32, 32};
  art->sleep = nullptr;
  art->hop = false;
}

// Here t is the time since the panel was shown, not a frame's step. On results the note fades in
// from 1.3 to 1.6, the coins count up from 1.6 to 2.2 and the bonus fades in from 2.3 to 2.6. With
// 50 coins, t = 1.9 is halfway and shows +25.
void OverPanel::step(double t) {
  art->t = t;
  dawn->t = t;
  if (!results) return;
  stars->t = t;
  stars->queue_redraw();
  unlocked->t = t;
  note->alpha = clamp01((t - 1.3) / 0.3);
  paw_label->set_text(cformat("+%d PAW COINS", static_cast<int>(std::lround(_paws * clamp01((t - 1.6) / 0.6)))));
  bonus->alpha = clamp01((t - 2.3) / 0.3);
}

// ------------------------------------------------------------------ confirm

ConfirmPanel::ConfirmPanel(Hud& h) : Control("ConfirmPanel"), hud(h) {
  mouse_filter = MouseFilter::Ignore;
  // The buttons below hold pointers to these two glyphs, so they are members of the panel and not
  // locals of this constructor.
  _cross = Hud::_glyph(kit::glyphs::CROSS, Color{0xc9, 0xbc, 0xd8});
  _check = Hud::_glyph(kit::glyphs::CHECK, Color{0x2a, 0x1a, 0x05});
  _column = add_child(std::make_unique<VBox>());
  _column->separation = 8;
  _column->add_child(hud._label("LEAVE THIS RUN?", Hud::TEXT, &hud.font, kit::BONE));
  note = _column->add_child(hud._sub("Nothing found yet."));
  note->custom_min_size.x = 0;  // the panel is narrower than a sub-label's usual width
  auto* row = _column->add_child(std::make_unique<HBox>());
  row->separation = 8;
  // Staying only hides this panel and leaves the run as it is; the other button goes to the menu
  // by the same call as the back button of OverPanel.
  auto stay_b = hud._secondary_button("", [this] { hud.confirm()->set_visible(false); });
  stay_b->focusable = true;
  stay_b->focus_color = Hud::ECTO;
  stay_b->icon = &_cross;
  stay_b->tooltip = "Keep playing";
  stay_b->expand = 1;
  stay = row->add_child(std::move(stay_b));
  auto leave_b = hud._main_button("", [this] { hud._go_menu(); });
  leave_b->icon = &_check;
  leave_b->tooltip = "Leave";
  leave_b->expand = 1;
  leave = row->add_child(std::move(leave_b));
}

// Same scheme as the larger panel with a cap of 200 and 20 left on both sides: a width of 300 puts
// the column at 60, 180 wide. The inset of 10 again has to match the one in paint.
void ConfirmPanel::place_children() {
  const double w = std::min(200.0, size().x - 40);
  const double h = _column->minimum_size().y;
  fit_child(*_column, {std::floor((size().x - w) / 2) + 10, std::floor((size().y - h) / 2), w - 20, h});
}

void ConfirmPanel::paint(Canvas& c, double a) {
  const Rect col = _column->rect();
  const Rect box{col.x - 10, col.y - 10, col.w + 20, col.h + 20};
  kit::octo(c, {box.x - 1, box.y - 1, box.w + 2, box.h + 3}, 4, kit::DARK.alpha(a));
  kit::octo(c, box, 3, kit::GOLD_DEEP.alpha(a));
  kit::octo(c, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, 3, PANEL_FILL.alpha(a));
  c.fill_rect({box.x + 4, box.y + 1, box.w - 8, 1}, kit::GOLD.alpha(0.6 * a));
}

}  // namespace zint
