/*
 * Builds the game's screens as one control tree and moves them each frame. ready makes the tree
 * once, and the order in which build adds children decides what covers what. The show functions
 * switch screens through _show_only, which leaves at most one exclusive overlay up and starts its
 * entrance, while process advances the clocks for tabs, entrances, level-up cards, chest, briefing
 * and boss bar. A level-up runs from play_level_up through the level row, the chooser and the
 * card's flight to choice_picked. Starting from home and leaving for the menu send their signals
 * from the wipe's callback, so the screens change during the wipe.
 */
#include "hud/hud.h"

#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "catacombs/ending.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/os/features.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/tween.h"
#include "game/boss_fight.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "hud/arrows.h"
#include "hud/briefing.h"
#include "hud/chest_reveal.h"
#include "hud/hud_widgets.h"
#include "hud/level_up_flow.h"
#include "hud/over_panel.h"
#include "hud/pixel_wipe.h"
#include "hud/run_intro.h"
#include "hud/run_reads.h"
#include "menus/home_screen.h"
#include "menus/menu_backdrop.h"
#include "menus/menu_bar.h"
#include "menus/menu_hall.h"
#include "online/account_panel.h"
#include "online/dev_panel.h"

namespace zint {

namespace {

constexpr Color MAIN_TEXT{0x2a, 0x1a, 0x05};
constexpr Color BACK_TEXT{0xc9, 0xbc, 0xd8};
constexpr double OVER_DIM = 0.6, CONFIRM_DIM = 0.7;
constexpr int LOGO_FRAMES = 4;  // the hero logo strip's frames


std::unique_ptr<ColorRect> make_dim(double alpha) {
  auto d = std::make_unique<ColorRect>(Hud::DIM_FILL.alpha(alpha));
  d->set_full_rect();
  d->set_visible(false);
  return d;
}

}  // namespace

Hud::Hud(Game& g) : Node("Hud"), game(g) {}
Hud::~Hud() = default;

// ---------------------------------------------------------------- the kit

void Hud::_load_fonts() {
  // The theme, labels and buttons keep pointers to these two members, so both fonts must stay in
  // place for as long as the widgets live.
  font = BitmapFont::load_package("assets/fonts/zint_font.fnt");
  _small = BitmapFont::load_package("assets/fonts/zint_small.fnt");
  if (font.empty()) log::error("hud: the main font did not load; texts will not show");
}

void Hud::_make_theme() {
  _theme.font = &font;
  _theme.font_size = TEXT;
  _theme.font_color = BONE;
}

std::unique_ptr<Label> Hud::_label(std::string_view text, int size, const BitmapFont* f, Color colour) const {
  auto l = std::make_unique<Label>(std::string(text));
  l->font = f;
  l->font_size = size;
  l->color = colour;
  l->h_align = Align::Center;
  l->line_spacing = 1;
  return l;
}

std::unique_ptr<Label> Hud::_sub(std::string_view text) const {
  auto l = _label(text, TEXT, &font, DIM);
  l->wrap = true;
  l->custom_min_size.x = 200;
  return l;
}

std::unique_ptr<Control> Hud::_gap(double h) {
  auto g = std::make_unique<Control>("Gap");
  g->custom_min_size = {0, h};
  g->mouse_filter = MouseFilter::Ignore;
  return g;
}

std::unique_ptr<Button> Hud::_main_button(std::string_view text, std::function<void()> on_press) const {
  auto b = std::make_unique<Button>(std::string(text));
  b->font = &font;
  b->font_size = TEXT;
  b->font_color = b->font_color_hover = b->font_color_pressed = MAIN_TEXT;
  StyleBox face;
  face.fill = CANDLE;
  face.lip_fill = kit::GOLD_DEEP;
  face.lip = 3;
  face.radius = 3;
  face.margin_left = face.margin_right = 22;
  face.margin_top = face.margin_bottom = 6;
  b->normal = b->hover = b->disabled = face;
  StyleBox down = face;
  down.lip = 1;
  // The lip gives up 2 px and the top margin gains 2, so the caption sinks while padding and lip
  // together still add up to 15 px.
  down.margin_top = 8;
  b->pressed = down;
  b->focusable = true;
  b->focus_color = ECTO;
  b->focus_width = 2;
  b->focus_radius = 4;
  b->focus_expand = 4;
  b->on_pressed = [fn = std::move(on_press)] {
    Sound::play("ui_confirm");
    if (fn) fn();
  };
  return b;
}

std::unique_ptr<Button> Hud::_secondary_button(std::string_view text, std::function<void()> on_press) const {
  auto b = std::make_unique<Button>(std::string(text));
  b->font = &font;
  b->font_size = TEXT;
  b->font_color = b->font_color_hover = b->font_color_pressed = BACK_TEXT;
  StyleBox face;
  face.fill = Color{0x24, 0x1d, 0x2e};
  face.border = Color{0x4a, 0x40, 0x5a};
  face.border_width = 1;
  face.lip_fill = Color{0x16, 0x11, 0x1d};
  face.lip = 3;
  face.radius = 3;
  face.margin_left = face.margin_right = 22;
  face.margin_top = face.margin_bottom = 6;
  b->normal = b->disabled = face;
  StyleBox hover = face;
  hover.fill = Color{0x2d, 0x25, 0x39};
  b->hover = hover;
  StyleBox down = face;
  down.lip = 1;
  down.margin_top = 8;
  b->pressed = down;
  b->focusable = false;
  b->on_pressed = [fn = std::move(on_press)] {
    Sound::play("ui_back");
    if (fn) fn();
  };
  return b;
}

// The first row sets the width: longer rows are cut and shorter ones leave their right end
// unpainted. Each '#' becomes a 2 x 2 block, so one at column 3 of row 1 fills x 6 to 7 and y 2 to
// 3. No rows give an empty image.
Texture Hud::_glyph(GlyphRows rows, Color colour) {
  const int w = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  Image img(2 * w, 2 * static_cast<int>(rows.size()));
  for (int j = 0; j < static_cast<int>(rows.size()); ++j)
    for (int i = 0; i < static_cast<int>(rows[j].size()) && i < w; ++i)
      if (rows[j][i] == '#')
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) img.set_color(2 * i + dx, 2 * j + dy, colour);
  return Texture(std::move(img));
}

int Hud::safe_top_for(std::string_view os_name, double safe_top, double view_h, double screen_h) {
  if (os_name != "Android" && os_name != "iOS") return 0;
  // Written as !(x > 0) so that NaN is turned away too, along with a zero screen height that would
  // divide by zero.
  if (!(view_h > 0) || !(screen_h > 0) || !std::isfinite(safe_top) || safe_top <= 0) return 0;
  // Screen pixels become view units, rounded up so the content clears the band: 100 px on a 1920
  // px screen with a 640 px view is 33.3, so 34. The 1e-9 keeps an exact 30 that floating point
  // made a hair larger from becoming 31.
  return static_cast<int>(std::ceil(safe_top * view_h / screen_h - 1e-9));
}

// Desktop and browser builds have no status band over the view.
int Hud::_safe_top() const { return safe_top_for("desktop", 0, game.view_size.y, game.view_size.y); }

// ------------------------------------------------------------------ build

void Hud::ready() {
  if (_built) return;
  _built = true;
  _load_fonts();
  _make_theme();
  build();
  render_slots();
}

void Hud::build() {
  _root = add_child(std::make_unique<UiRoot>());
  _root->theme = &_theme;
  // First child of the root, so it darkens the world but not the HUD or any screen added after it.
  _dim = _root->add_child(make_dim(0.0));
  _dim->mouse_filter = MouseFilter::Ignore;
  build_hud();
  auto alerts = std::make_unique<MissionHud::Alerts>(game);
  alerts->font = &font;
  alerts->bold = _bold;
  _alerts = _root->add_child(std::move(alerts));
  _arrows = _root->add_child(std::make_unique<Arrows>(game));
  auto chest = std::make_unique<ChestReveal>(game.art.get());
  chest->font = &font;
  chest->small = &_small;
  chest->set_full_rect();
  _chest = _root->add_child(std::move(chest));
  auto host = std::make_unique<Control>("Overlays");
  host->set_full_rect();
  host->mouse_filter = MouseFilter::Ignore;
  // register_overlay refuses an overlay while its host is null, so this comes before the first
  // overlay is added.
  _overlay_host = _root->add_child(std::move(host));
  // The level-up plays on the HUD's level row, over the world's dim, and
  // its cards fly to the slots; its chooser is the "level" overlay.
  _level = std::make_unique<LevelUpFlow>(game, LevelUpFlow::HudParts{.cap_now = _cap_now,
                                                                     .xp_bar = _xp_bar,
                                                                     .cap_next = _cap_next,
                                                                     .dim = _dim,
                                                                     .weapons = &_eq_slots,
                                                                     .passives = &_pv_slots});
  _level->build_chooser(*add_overlay("level", LEVEL_LAYER, make_dim(0.0)), &font, &_small);
  _over_overlay = add_overlay("over", OVER_LAYER, make_dim(OVER_DIM));
  auto over = std::make_unique<OverPanel>(*this);
  over->set_full_rect();
  _over = _over_overlay->add_child(std::move(over));
  // Not a registered overlay, so _show_only never touches it and the pause panel can stay up
  // underneath. In return show_title, show_play and _go_menu have to hide it themselves.
  auto confirm = make_dim(CONFIRM_DIM);
  _confirm = _root->add_child(std::move(confirm));
  auto cp = std::make_unique<ConfirmPanel>(*this);
  cp->set_full_rect();
  _confirm_panel = _confirm->add_child(std::move(cp));
  auto brief = std::make_unique<Briefing>(game);
  brief->font = &font;
  brief->small = &_small;
  brief->bold = _bold;
  brief->set_full_rect();
  _brief = _root->add_child(std::move(brief));
  // START only begins rolling the scroll up; briefing_start runs when the briefing sends
  // start_pressed, connected below. _brief is set before the buttons are made, and the callbacks
  // read it at press time.
  _brief->set_buttons(_main_button("START", [this] { _brief->press_start(); }),
                      _secondary_button("BACK", [this] {
                        // Once the scroll is closing the run is on its way, so BACK is ignored
                        // rather than racing it to the menu.
                        if (!_brief->closing()) _go_menu();
                      }));
  _brief->start_pressed.connect([this] { briefing_start(); });
  auto intro = std::make_unique<RunIntro>(game);
  intro->go_tex = Texture::load_package("assets/sprites/titles/go.png");
  intro->bell = game.art ? game.art->find_icon("bell") : nullptr;
  _intro = _root->add_child(std::move(intro));
  // The menu hall: backdrop, store, home and skills screens, tab bar, top bar, settings.
  _menu = std::make_unique<MenuHall>(game);
  _menu->build(*_root, &font, &_small, _safe_top());
  _store = _menu->store;
  _menu->home->start_pressed.connect([this] { home_start(); });
  _menu->tabs->tab_chosen.connect([this](const std::string& id) { choose_tab(id); });
  auto panels = std::make_unique<Control>("Panels");
  panels->set_full_rect();
  panels->mouse_filter = MouseFilter::Ignore;
  _panel_host = _root->add_child(std::move(panels));
  build_account();
  // The developer panel lies above every screen (its tab on each one);
  // only the wipe and the card's flight cover it.
  auto dev = std::make_unique<DevPanel>(game);
  dev->fonts = {&font, &_small};
  // With exclusive off, register_overlay does not hide the panel and _show_only passes over it: it
  // looks after its own visibility.
  _dev_panel = add_overlay("dev", DEV_LAYER, std::move(dev), {.shown = {}, .hidden = {}, .exclusive = false});
  auto wipe = std::make_unique<PixelWipe>();
  if (game.art) wipe->setup(game.art->pip_logo, LOGO_FRAMES);
  _wipe = _root->add_child(std::move(wipe));
  // The picked card flies over every screen, the wipe included.
  _level->build_flyer(*_root);
  // Last: the words of an icon-only button draw over every screen.
  auto tip = std::make_unique<Tooltip>();
  tip->box.fill = kit::MORTAR;
  tip->box.border = kit::STONE_EDGE;
  tip->font_color = BONE;
  _tooltip = _root->add_child(std::move(tip));
}

void Hud::build_account() {
  // The account panel and the account client's glue: the top bar's button,
  // the toasts, the sign-in dot and the locked stages follow the account.
  Account* acc = game.account;
  _menu->signed_in = [acc] { return acc && acc->signed_in(); };
  // Without an account the top bar's button stays unconnected and no account overlay is
  // registered; the menu still gets a signed_in that answers false.
  if (!acc) return;
  auto panel = std::make_unique<AccountPanel>();
  panel->fonts = {&font, &_small};
  panel->web = os::has_feature("web");
  panel->contact = acc->config().contact;
  panel->rules_url = acc->config().rules_url();
  const std::string& api = acc->config().api;
  // Drops the scheme from the address: with "://" found at index 5 the host starts at 8, and
  // without one the text is kept whole.
  panel->service_host = api.substr(api.find("://") == std::string::npos ? 0 : api.find("://") + 3);
  AccountPanel* ap = _account_panel = add_overlay("account", ACCOUNT_LAYER, std::move(panel), {.shown = {}, .hidden = {}, .exclusive = false});
  if (!ap) return;
  // An answer that comes after the panel was closed does nothing.
  auto open_now = [ap] { return ap->visible() && !ap->closing(); };
  MenuTop* top = _menu->top;
  top->account_pressed.connect([acc] { acc->open_sheet(); });
  acc->unavailable.connect([top] {
    Sound::play("ui_confirm");
    top->show_toast("SIGN-IN SOON", "Coming to the app soon");
  });
  acc->notice.connect([top](std::string title, std::string text) {
    top->show_toast(panel::shown(title, 40), panel::shown(text, 80));
  });
  acc->panel_requested.connect([acc, ap, open_now] {
    // Opens at once with the state already known, then asks for a newer one. An answer without a
    // state leaves the panel as it was opened.
    ap->open(acc->panel_state());
    acc->refresh_me([ap, open_now](std::optional<AccountState> s) {
      if (s && open_now()) ap->update(*s);
    });
  });
  ap->sign_in_pressed.connect([acc, ap] {
    // Closed first, since signing in, signing out and adding Google report nothing back to the
    // panel here. Deleting, renaming and requesting a name keep it open, because their answer or
    // error is shown in it.
    ap->close();
    acc->play_sign_in();
  });
  ap->sign_out_pressed.connect([acc, ap] {
    ap->close();
    acc->sign_out();
  });
  ap->add_google_pressed.connect([acc, ap] {
    ap->close();
    acc->add_google();
  });
  ap->delete_confirmed.connect([acc, ap, open_now] {
    acc->delete_account([ap, open_now](std::string error) {
      if (!open_now()) return;
      if (error.empty())
        ap->close();
      else
        ap->delete_failed(error);
    });
  });
  ap->rename_requested.connect([acc, ap, open_now](std::string adjective, std::string noun, int number) {
    acc->rename(adjective, noun, number, [ap, open_now](Json answer) {
      if (!open_now()) return;
      if (jr::has(answer, "error"))
        ap->failed(jr::str(answer, "error", ""));
      else
        ap->rename_done(jr::str(answer, "name", ""), jr::str(answer, "next_rename", ""));
    });
  });
  ap->request_requested.connect([acc, ap, open_now](std::string name) {
    acc->request_name(name, [ap, open_now](Json answer) {
      if (!open_now()) return;
      if (jr::has(answer, "error"))
        ap->failed(jr::str(answer, "error", ""));
      else
        ap->request_done(jr::get(answer, "name_request"));
    });
  });
}

void Hud::build_hud() {
  auto column = std::make_unique<MarginContainer>();
  column->anchor_right = 1;
  column->top = 9 + _safe_top();
  column->left = column->right = 6;
  // process sets the column's offset to this rest plus the intro's drop each frame, so the drop
  // never adds up.
  _hud_rest_top = 0;
  _hud = _root->add_child(std::move(column));
  _hud->set_visible(false);
  auto* v = _hud->add_child(std::make_unique<VBox>());
  v->separation = 3;

  // Top row: counts | plaque | pause, the sides sharing the spare width.
  auto* top = v->add_child(std::make_unique<HBox>());
  top->fill_across = false;
  top->across = Align::Begin;
  auto* left = top->add_child(std::make_unique<VBox>());
  left->expand = 1;
  left->custom_min_size.x = SIDE_W;
  left->separation = 1;
  left->fill_across = false;
  left->across = Align::Begin;
  const Texture* kills_icon = game.art ? game.art->find_icon("kills") : nullptr;
  const Texture* paw_icon = game.art ? game.art->find_icon("paw") : nullptr;
  _kills = left->add_child(std::make_unique<KillCount>(&font, kills_icon));
  _paws = left->add_child(std::make_unique<KillCount>(&font, paw_icon));
  _plaque = top->add_child(std::make_unique<TimerFrame>(&font, &_small));
  auto* right = top->add_child(std::make_unique<Control>("Right"));
  right->expand = 1;
  right->custom_min_size = {SIDE_W, 16};
  right->mouse_filter = MouseFilter::Ignore;
  auto pause = std::make_unique<PauseButton>();
  pause->anchor_left = pause->anchor_right = 1;
  pause->offset_left = -16;
  pause->offset_bottom = 16;
  pause->on_pressed = [this] {
    Sound::play("ui_tap");
    pause_pressed.emit();
  };
  _pause = right->add_child(std::move(pause));

  // The level row.
  auto* row = v->add_child(std::make_unique<HBox>());
  row->separation = 1;
  _cap_now = row->add_child(std::make_unique<LevelCap>(&_small, -1));
  _xp_bar = row->add_child(std::make_unique<Bar>(&_small));
  _xp_bar->expand = 1;
  _cap_next = row->add_child(std::make_unique<LevelCap>(&_small, 1));
  _cap_next->text = "LV. 2";
  _cap_next->lit = false;
  _cap_next->refit();

  auto bar = std::make_unique<MissionHud::BossBar>(game);
  bar->bold = _bold;
  bar->set_visible(false);
  _boss_bar = v->add_child(std::move(bar));

  // The count comes from loaded data, so it is held to 0 to 12; 0 leaves no slots, which step_swap
  // and render_slots both allow for.
  const int n = std::clamp(jr::integer(*game.progression, "slots", 6), 0, 12);
  for (int line = 0; line < 2; ++line) {
    auto* h = v->add_child(std::make_unique<HBox>());
    h->separation = 3;
    h->align = Align::Center;
    for (int i = 0; i < n; ++i) {
      Slot* s = h->add_child(std::make_unique<Slot>());
      s->weapon = line == 0;
      (line == 0 ? _eq_slots : _pv_slots).push_back(s);
    }
    _slot_lines.push_back(h);
    // The gap is listed with its line so that step_swap hides both; a gap left showing would push
    // the tracker down under the boss bar.
    _slot_lines.push_back(v->add_child(_gap(1)));
  }
  auto tracker = std::make_unique<MissionHud::Tracker>(game);
  tracker->font = &font;
  _tracker = v->add_child(std::move(tracker));
}

Control* Hud::overlay(std::string_view id) const {
  for (const Overlay& o : _overlays)
    if (o.id == id) return o.dim;
  return nullptr;
}

std::vector<std::string> Hud::overlay_ids() const {
  std::vector<std::string> ids;
  for (const Overlay& o : _overlays) ids.push_back(o.id);
  return ids;
}

// A refused overlay is destroyed with the dim argument on return, so a caller must not keep a
// pointer to it.
bool Hud::register_overlay(std::string id, int layer, std::unique_ptr<Control> dim, OverlayHooks hooks) {
  Control* host = layer >= PANEL_LAYER ? _panel_host : _overlay_host;
  if (!dim || !host || id.empty() || overlay(id)) {
    log::warn("hud: overlay \"{}\" refused (no panel, not built yet, or the id is taken)", id);
    return false;
  }
  if (hooks.exclusive) dim->set_visible(false);
  // After every overlay of its layer or lower: a later one of a layer covers an earlier one.
  const auto at = std::upper_bound(_overlays.begin(), _overlays.end(), layer,
                                   [](int l, const Overlay& o) { return l < o.layer; });
  // _overlays mixes both hosts but a child index counts one host alone. With two lower overlays
  // and one panel ahead of the new panel, its place in the list is 3 and its child index 1. This
  // holds while the hosts have no children but overlays.
  const auto index = static_cast<std::size_t>(
      std::count_if(_overlays.begin(), at, [host](const Overlay& o) { return o.host == host; }));
  Control* raw = host->add_child(std::move(dim));
  host->move_child(raw, index);
  _overlays.insert(at, Overlay{std::move(id), layer, raw, std::move(hooks), host});
  return true;
}

// ------------------------------------------------------------- screen sets

void Hud::refresh_home_stage() {
  if (_menu) _menu->home->stage_name = game.stage.name.empty() ? "Level 1" : game.stage.name;
}

void Hud::show_title() {
  refresh_home_stage();
  Sound::bed(false);
  Sound::music("bgm_menu");
  _brief->set_visible(false);
  _hud->set_visible(false);
  _show_only("");
  // Nothing of the run may outlive it over the title: the level-up, the chest.
  _dim->set_visible(false);
  _level->cancel();
  _chest->cancel();
  _confirm->set_visible(false);
  // Starting over with only home seen makes the first visit to each other tab count as new again
  // in choose_tab.
  _seen = {"home"};
  _swipe_t = -1;
  _menu->show();
  place_screens(0);
  _menu->home->grab_focus();
  // Deferred: the run must not begin inside the call showing the title, and
  // the host may ask for it after start-up.
  call_deferred([this] {
    // Checked when the deferred call runs, as the state may have changed by then. briefing_start
    // acts only if the start_pressed handlers have brought the game to BRIEF.
    if (!autostart || game.state != Game::State::TITLE) return;
    start_pressed.emit();
    briefing_start();
  });
}

void Hud::show_brief() {
  Sound::music("bgm_menu");
  Sound::bed(true);
  show_play();
  _hud->set_visible(false);
  // Under a running wipe the scroll waits PixelWipe::OUT, so its opening does not play unseen.
  _brief->play(_wipe->busy() ? PixelWipe::OUT : 0.0);
}

void Hud::show_play() {
  _brief->set_visible(false);
  _confirm->set_visible(false);
  _menu->hide();
  _dim->set_visible(false);
  _hud->set_visible(true);
  // Forces the next update_hud to write every cached text, even if time, level and kills match the
  // last run's.
  _hud_cache.clear();
  _show_only("");
}

void Hud::show_pause() {
  _over->show_pause();
  _show_only("over");
  _over->main_button->grab_focus();
}

void Hud::show_over(bool won, const Json& result) {
  _over->show_results(won, result);
  _show_only("over");
  _over->main_button->grab_focus();
}

void Hud::play_level_up(int level, std::vector<LevelUpCard> cards) {
  _level->play(level, std::move(cards));
  // A step of 0 tells whether the row has nothing left to play; then the chooser opens in this
  // call. Otherwise process opens it when the row ends.
  if (_level->step_row(0)) show_level();
}

void Hud::show_level() {
  _level->fill_chooser();
  ColorRect* dim = _level->overlay();
  const bool was = dim->visible();
  _show_only("level");
  // _show_only has just started a pop, whose first step already moved the content 30 px down at
  // alpha 0. The pop is dropped here and rest_chooser is called to take over from there.
  if (!was && _pop == dim) {
    // The chooser plays its own entrance.
    _pop = nullptr;
    _level->rest_chooser();
  }
}

void Hud::pick_card(int i) { _level->pick(i); }

bool Hud::is_level_animating() const { return _level && _level->animating(); }

void Hud::play_chest(const ChestItem& item, bool rare, double seconds) { _chest->play(item, rare, seconds); }

void Hud::skip_chest() {
  // With no reveal on screen there is nothing to wait for.
  if (!_chest->busy()) {
    game.finish_chest();
    return;
  }
  // Only winds the reveal's clock on; process calls finish_chest when the reveal's step reports
  // its end, so the item is not given twice.
  _chest->skip();
}

// ----------------------------------------------------------- transitions

void Hud::home_start() {
  if (_wipe->busy()) return;
  Sound::play("round_wipe");
  _wipe->play([this] { start_pressed.emit(); });
}

void Hud::briefing_start() {
  if (game.state != Game::State::BRIEF) return;
  game.begin_run();
  // begin_run may leave the game in another state, and then there is no play for the intro to
  // open.
  if (game.state == Game::State::PLAY) _intro->play();
}

void Hud::_go_menu() {
  if (_wipe->busy()) return;
  // The first call from a paused run only asks. When the confirm is already up, or the game is not
  // paused, the call falls through to the wipe, so a second call is the answer that leaves.
  if (game.state == Game::State::PAUSE && !_confirm->visible()) {
    const int stars = static_cast<int>(std::count(game.stars_now.begin(), game.stars_now.end(), true));
    // Through a won catacomb's ending: the win until the card banks it, then nothing.
    const Ending* end = game.rooms() && game.cat && game.cat->ending_on() ? game.cat->ending : nullptr;
    _confirm_panel->note->set_text(end && end->stats ? std::string("This run is banked.")
                                                     : OverPanel::lose_note(game.run_paws, stars, end != nullptr));
    _confirm->set_visible(true);
    start_pop(_confirm);
    _confirm_panel->stay->grab_focus();  // so accept keeps playing
    return;
  }
  _confirm->set_visible(false);
  Sound::play("round_wipe");
  _wipe->play([this] { menu_pressed.emit(); });
}

void Hud::choose_tab(std::string_view id) {
  double to = 0;
  if (id == "store") to = -1;
  else if (id == "skills") to = 1;
  else if (id != "home") return;
  Sound::play("ui_tab");
  // Asked before the insert below, or no tab would ever count as seen for the first time.
  _menu->tab_entered(id, !_seen.count(std::string(id)));
  _seen.insert(std::string(id));
  // Starts from where the view is now, so a tap in mid-swipe turns round without a jump: at 0.4 on
  // the way to skills, choosing store runs from 0.4 to -1.
  _swipe_from = _view;
  _swipe_to = to;
  _swipe_t = 0;
}

void Hud::place_screens(double v) {
  _view = v;
  _menu->place(v, game.state == Game::State::TITLE);
}

void Hud::step_swipe(double dt) {
  if (_swipe_t < 0) return;
  // A slow frame counts as 1/30 s at most, so a hitch draws the swipe out instead of skipping it.
  _swipe_t += std::min(std::max(dt, 0.0), 1.0 / 30);
  const double k = clamp01(_swipe_t / SWIPE_TIME);
  place_screens(_swipe_from + (_swipe_to - _swipe_from) * ease::in_out_cubic(k));
  if (k >= 1) _swipe_t = -1;
}

// --------------------------------------------------------------- the pop

double Hud::pop_offset(double t) {
  const double k = clamp01(t / 0.3);
  const double u = k - 1;
  // An ease that overshoots: t = 0 gives 30 px below rest, 0.06 s gives 6.9, 0.18 s gives 4.4
  // above rest, and from 0.3 s on it is 0, all before rounding.
  const double e = 1 + 3.2 * u * u * u + 2.2 * u * u;
  return round_px((1 - e) * 30);
}

double Hud::pop_alpha(double t) { return std::min(std::max(t, 0.0) / 0.12, 1.0); }

// Hooks and the entrance run only on a change, so asking for the overlay already up does not
// restart it. A hook runs inside the loop over _overlays and must not register an overlay, which
// would change the list being walked.
void Hud::_show_only(std::string_view id) {
  for (const Overlay& o : _overlays) {
    if (!o.hooks.exclusive) continue;
    const bool want = o.id == id;
    const bool was = o.dim->visible();
    o.dim->set_visible(want);
    if (want && !was) {
      start_pop(o.dim);
      if (o.hooks.shown) o.hooks.shown();
    } else if (was && !want && o.hooks.hidden) {
      o.hooks.hidden();
    }
  }
  if (_pop && !_pop->visible()) _pop = nullptr;
  // Restarts the clock that process hands to the over panel, so its animation counts from the
  // moment it is shown.
  _anim_t = 0;
}

void Hud::start_pop(Control* dim) {
  // The first child is the part that moves; a dim with none, or one that is not a Control, gets no
  // entrance.
  auto* content = dim->children().empty() ? nullptr : dynamic_cast<Control*>(dim->children().front().get());
  if (!content) return;
  // Rest values are taken once, at the overlay's first pop, before a pop has moved it. Taken again
  // in mid-pop they would store a shifted offset as the rest.
  auto it = std::find_if(_pop_rest.begin(), _pop_rest.end(), [&](const PopRest& r) { return r.dim == dim; });
  if (it == _pop_rest.end()) {
    const auto* cr = dynamic_cast<ColorRect*>(dim);
    _pop_rest.push_back({dim, cr ? cr->color.a / 255.0 : 1.0, content->offset_top, content->offset_bottom});
    it = _pop_rest.end() - 1;
  }
  // A pop replaced before its end leaves its content at rest, not half-risen.
  if (_pop && _pop != dim) {
    auto old = std::find_if(_pop_rest.begin(), _pop_rest.end(), [&](const PopRest& r) { return r.dim == _pop; });
    if (old != _pop_rest.end()) {
      auto* oc = dynamic_cast<Control*>(_pop->children().front().get());
      oc->offset_top = old->top;
      oc->offset_bottom = old->bottom;
      oc->alpha = 1;
      if (auto* cr = dynamic_cast<ColorRect*>(_pop)) cr->color.a = static_cast<std::uint8_t>(std::lround(old->alpha * 255));
    }
  }
  _pop = dim;
  _pop_t = 0;
  // Applies the starting position now, so no frame shows the content at rest before it rises.
  step_pop(0);
}

void Hud::step_pop(double dt) {
  if (!_pop) return;
  _pop_t += std::max(0.0, dt);
  auto it = std::find_if(_pop_rest.begin(), _pop_rest.end(), [&](const PopRest& r) { return r.dim == _pop; });
  if (it == _pop_rest.end()) {
    _pop = nullptr;
    return;
  }
  auto* content = dynamic_cast<Control*>(_pop->children().front().get());
  if (auto* cr = dynamic_cast<ColorRect*>(_pop))
    cr->color.a = static_cast<std::uint8_t>(std::lround(255 * it->alpha * std::min(_pop_t / 0.15, 1.0)));
  if (_pop_t >= POP_TIME) {
    content->offset_top = it->top;
    content->offset_bottom = it->bottom;
    content->alpha = 1;
    _pop = nullptr;
    return;
  }
  const double off = pop_offset(_pop_t);
  content->offset_top = it->top + off;
  content->offset_bottom = it->bottom + off;
  content->alpha = pop_alpha(_pop_t);
}

// ----------------------------------------------------------------- the HUD

void Hud::update_hud() {
  // During LEVEL the level row belongs to the level-up flow, which was given these same caps and
  // bar.
  if (!_built || game.state == Game::State::LEVEL) return;
  const int need = run_reads::need(game);
  _xp_bar->set_ratio(static_cast<double>(game.xp) / need);
  _xp_bar->set_label(cformat("%d/%d", game.xp, need));
  const std::string time = cformat("%d:%02d", static_cast<int>(game.elapsed) / 60, static_cast<int>(game.elapsed) % 60);
  // Texts are set and caps refitted only when the time, level or kills differ from the last call;
  // the XP bar is set on each call and the paws are compared on their own below.
  const std::string cache = cformat("%s|%d|%d", time, game.lv, game.kills);
  _plaque->skulls = static_cast<int>(game.legs().size());
  const int rn = game.rooms() && game.cat ? game.cat->shown(game.cat->room) : 0;
  if (rn != _plaque->room) {
    _plaque->room = rn;
    _plaque->set_text(_plaque->text());
  }
  if (game.bosses_down != _plaque->down) {
    if (game.bosses_down > _plaque->down) _plaque->filled_at = _anim_t;
    _plaque->down = game.bosses_down;
  }
  if (cache != _hud_cache) {
    _hud_cache = cache;
    _plaque->set_text(time);
    _cap_now->text = cformat("LV. %d", game.lv);
    _cap_now->refit();
    _cap_next->text = cformat("LV. %d", game.lv + 1);
    _cap_next->lit = false;
    _cap_next->refit();
    _cap_now->queue_redraw();
    _cap_next->queue_redraw();
    _kills->set_text(std::to_string(game.kills));
  }
  const std::string paws = std::to_string(game.run_paws);
  if (paws != _paws->text()) _paws->set_text(paws);
}

void Hud::render_slots() {
  if (_eq_slots.empty() && _pv_slots.empty()) return;
  auto fill = [&](const std::vector<Slot*>& slots, const Json& owned, const RowIndex& defs, bool weapon) {
    std::size_t i = 0;
    for (auto it = owned.begin(); it != owned.end() && i < slots.size(); ++it, ++i) {
      Slot* s = slots[i];
      const std::string id = it.key();
      const std::string icon = jr::str(Game::row(defs, id), "icon", id);
      s->icon = game.art ? game.art->find_icon(icon) : nullptr;
      s->level = jr::as_int(it.value(), 0);
      s->weapon = weapon;
      s->max_level = game.max_weapon_level;
      s->queue_redraw();
    }
    // The rest are emptied, or items of an earlier run would stay on show.
    for (; i < slots.size(); ++i) {
      slots[i]->icon = nullptr;
      slots[i]->level = 0;
      slots[i]->queue_redraw();
    }
  };
  // ready calls this before a run has begun, so anything that is not an object counts as owning
  // nothing.
  fill(_eq_slots, game.equip.is_object() ? game.equip : Json::object(), game.weapon_defs, true);
  fill(_pv_slots, game.passives.is_object() ? game.passives : Json::object(), game.upgrade_defs, false);
}

void Hud::reset_run() {
  if (_tracker) _tracker->reset();
  if (_arrows) _arrows->reset();
}

void Hud::star_earned(int i) {
  // An index outside the tracker's list is ignored. The stamp uses the tracker's own clock, which
  // step_swap advances only while the HUD shows.
  if (_tracker && i >= 0 && static_cast<std::size_t>(i) < _tracker->earned_at.size())
    _tracker->earned_at[static_cast<std::size_t>(i)] = _tracker->t;
}

void Hud::show_event(std::string_view text) {
  if (!_alerts) return;
  _alerts->event_text = text;
  _alerts->event_at = _alerts->t;
}

double Hud::under_xp() const {
  // Before the first layout the cap has no height to measure from, so a fixed 86 is returned.
  if (!_cap_next || _cap_next->size().y <= 0) return 86;
  return _cap_next->global_rect().y + _cap_next->size().y;
}

double Hud::slot_out(double swap, int column) {
  if (swap > 1) return 1;
  // Columns leave one after another: at swap 0.5 column 0 is 0.8 out and column 5 is 0.2. At swap
  // 1 column 6 is still at 0.88, which is why anything past 1 counts as fully out above.
  return clamp01(1.6 * swap - 0.12 * column);
}

void Hud::step_swap(double dt) {
  const bool fight = game.phase == Phase::Warn || game.phase == Phase::Boss ||
                     (game.rooms() && game.boss_fight().bar());
  const double step = std::max(0.0, dt) / 0.3;
  // _swap runs from 0 to 2 in 0.6 s: up to 1 the slots slide out, past 1 their lines are hidden
  // and the boss bar's k goes from 0 to 1. After the fight it runs back the same way, so the two
  // never share the column.
  _swap = fight ? std::min(2.0, _swap + step) : std::max(0.0, _swap - step);
  const bool bar_on = _swap > 1;
  _boss_bar->set_visible(bar_on);
  _boss_bar->k = clamp01(_swap - 1);
  _boss_bar->custom_min_size.y = game.rooms() ? 33 : 46;
  _boss_bar->dt = dt;
  for (Control* l : _slot_lines) l->set_visible(!bar_on);
  const int n = std::max<int>(1, static_cast<int>(_eq_slots.size()));
  int idx = 0;
  for (const auto* line : {&_eq_slots, &_pv_slots})
    for (Slot* s : *line) {
      // idx counts on through both lines, so idx % n is the column in either.
      const double o = slot_out(_swap, idx % n);
      if (o != s->out()) s->set_out(o);
      ++idx;
    }
  if (bar_on) _boss_bar->queue_redraw();
  _tracker->t += std::max(0.0, dt);
  _tracker->queue_redraw();
  _alerts->t = _tracker->t;
  _alerts->queue_redraw();
}

// -------------------------------------------------------------- the frame

void Hud::process(double dt) {
  if (!_built) return;
  // A NaN step would spoil the clocks below for good, so it counts as no time, as does a negative
  // one.
  dt = std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
  _anim_t += dt;                      // 1
  step_swipe(dt);                     // 2
  step_pop(dt);                       // 3
  for (Slot* s : _eq_slots)           // 6
    if (s->flash > 0) {
      s->flash = std::max(0.0, s->flash - 2.5 * dt);
      s->queue_redraw();
    }
  for (Slot* s : _pv_slots)
    if (s->flash > 0) {
      s->flash = std::max(0.0, s->flash - 2.5 * dt);
      s->queue_redraw();
    }
  if (_level->step_row(dt)) show_level();  // 4: the level-up row; the chooser opens at its end
  // step_flight gives the card's index on the frame it lands and a negative number otherwise, so
  // the game hears of the choice once the flight is over.
  if (const int i = _level->step_flight(dt); i >= 0) choice_picked.emit(i);  // 5: the picked card lands
  _level->step_chooser(dt);  // the open chooser and its copy of the row
  _brief->step(dt);
  if (_chest->step(dt)) game.finish_chest();  // 7
  const bool hud_on = _hud->visible();
  if (hud_on) {  // 8
    _plaque->t = _anim_t;
    _plaque->queue_redraw();
  }
  _alerts->set_visible(hud_on);  // 9
  _arrows->set_visible(hud_on && game.state == Game::State::PLAY);
  // 10: the HUD's drop and the pointers' top limit.
  const int drop = _intro->busy() ? _intro->hud_drop() : 0;
  // Written after hud_drop is read, so a changed HUD height counts from the next frame.
  _intro->drop_height = _hud->minimum_size().y + _safe_top() + 12;
  _hud->offset_top = _hud_rest_top + drop;
  _hud->offset_bottom = _hud_rest_bottom + drop;
  // Laid out now, so the pointers' limit follows this frame's HUD, not the last drawn one.
  _root->layout_in(tree() ? tree()->view_size() : game.view_size);
  // Taking the drop off again gives where the tracker rests: at y 60 with a drop of -40 the limit
  // is based on 100, so the pointers' edge does not slide with the HUD.
  if (_arrows->visible())
    _arrows->top_limit = _tracker->global_rect().y - drop + _tracker->size().y + 12;
  if (hud_on) step_swap(dt);  // 11
  if (_over_overlay->visible()) _over->step(_anim_t);  // 12
}

bool Hud::input(const InputEvent& e) {
  // Left, right and accept work the level-up cards before the game sees them.
  return _level && _level->input(e);
}

}  // namespace zint
