/*
 * Takes one level-up through three stages: a timed show on the HUD's level row, the open card
 * chooser, and the flight of the picked picture. Two clocks drive it: _anim for the row and _fly_t
 * for the flight, each negative while idle and each reporting its end on a single frame. After
 * step_row returns true the caller fills and shows the chooser, then taps and keys meet in pick(),
 * which starts the flight that step_flight carries to the landing. _picking locks the choice from
 * the pick until fill_chooser runs again, so a landed card can't be followed by a second one from
 * the same offer.
 */
#include "hud/level_up_flow.h"

#include <cmath>
#include <utility>

#include "engine/core/banned.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "hud/hud_widgets.h"
#include "hud/level_screen.h"
#include "hud/run_reads.h"

namespace zint {

namespace {

// The picked card's picture on its way to its slot, drawn to its rectangle.
class Flyer : public Control {
 public:
  Flyer() : Control("Flyer") {
    mouse_filter = MouseFilter::Ignore;
    set_visible(false);
  }
  const Texture* tex = nullptr;

 protected:
  void paint(Canvas& c, double a) override {
    // Without a picture the flight still runs its full time and simply draws nothing, so a missing
    // icon never blocks the choice.
    if (tex && !tex->empty())
      c.texture_rect(*tex, {0, 0, size().x, size().y}, {.modulate = Color{255, 255, 255}.alpha(a)});
  }
};

}  // namespace

void LevelUpFlow::build_chooser(ColorRect& overlay, const BitmapFont* font, const BitmapFont* small) {
  _overlay = &overlay;
  auto chooser = std::make_unique<LevelScreen>(_game.art.get());
  chooser->font = font;
  chooser->small = small;
  chooser->max_level = _game.max_weapon_level;
  chooser->set_full_rect();
  // The overlay owns the chooser, and the chooser owns the row copies; the pointers kept here only
  // borrow them.
  _chooser = overlay.add_child(std::move(chooser));
  _chooser->row_now = _chooser->add_child(std::make_unique<Hud::LevelCap>(small, -1));
  _chooser->row_bar = _chooser->add_child(std::make_unique<Hud::Bar>(small));
  _chooser->row_next = _chooser->add_child(std::make_unique<Hud::LevelCap>(small, 1));
  _chooser->tapped.connect([this](int i) {
    // pick() doesn't look at the row's clock, so the tap handler has to. The selection moves
    // before pick() asks the game, so a refused card still ends up selected.
    if (_picking || _anim >= 0) return;
    _chooser->select(i);
    pick(i);
  });
}

void LevelUpFlow::build_flyer(Control& parent) { _flyer = parent.add_child(std::make_unique<Flyer>()); }

// ------------------------------------------------------------- the row

void LevelUpFlow::play(int reached, std::vector<LevelUpCard> cards) {
  _reached = reached;
  _cards = std::move(cards);
  _anim = 0;
  Sound::play("level_up");
  Hud::LevelCap& now = *_hud.cap_now;
  Hud::LevelCap& next = *_hud.cap_next;
  // For reached = 5 the left cap reads "LV. 4" and is lit, while "LV. 5" stays dark until step_row
  // lights it at 0.75 s.
  now.text = cformat("LV. %d", reached - 1);
  now.lit = true;
  // on_t counts seconds since the cap lit up, as step_row sets it for the next cap; 9 stands for
  // one that has long been on.
  now.on_t = 9;
  now.refit();
  next.text = cformat("LV. %d", reached);
  next.lit = false;
  next.refit();
  // The bar shows the finished level as full, so both halves of its label are the amount that
  // level needed.
  const int need = run_reads::need_for(_game, reached - 1);
  _hud.xp_bar->set_ratio(1);
  _hud.xp_bar->set_label(cformat("%d/%d", need, need));
  _hud.dim->color = Hud::DIM_FILL.alpha(0.0);
  _hud.dim->set_visible(true);
}

bool LevelUpFlow::step_row(double dt) {
  if (_anim < 0) return false;
  _anim += dt;
  const double a = _anim;
  // The dim climbs to 0.4 over 0.3 s: 0.15 s in it stands at 0.2.
  _hud.dim->color = Hud::DIM_FILL.alpha(std::min(a / 0.3, 1.0) * 0.4);
  _hud.xp_bar->energy = clamp01(a / 0.2);
  _hud.xp_bar->t = a;
  if (a >= 0.75) {
    _hud.cap_next->lit = true;
    _hud.cap_next->on_t = a - 0.75;
  }
  _hud.cap_now->queue_redraw();
  _hud.cap_next->queue_redraw();
  if (a < ROW_TIME) return false;
  // Going idle before returning true makes the end fire once; the next call leaves at the first
  // test.
  _anim = -1;
  _hud.xp_bar->energy = 0;
  _hud.dim->set_visible(false);
  return true;
}

// ---------------------------------------------------------- the chooser

void LevelUpFlow::fill_chooser() {
  _picking = false;
  // The last flight left the chooser at alpha 0, so it must be made opaque again before it is
  // shown.
  _chooser->alpha = 1;
  _chooser->slots = static_cast<int>(_hud.weapons->size());
  // Pairs each owned item's picture with its level. An item without an "icon" entry is looked up
  // by its own key, and one without a picture stays in the list as null, so the count of owned
  // items holds.
  auto owned = [&](const Json& list, const RowIndex& defs) {
    std::vector<std::pair<const Texture*, int>> out;
    if (!list.is_object()) return out;
    for (auto it = list.begin(); it != list.end(); ++it) {
      const std::string icon = jr::str(Game::row(defs, it.key()), "icon", it.key());
      out.emplace_back(_game.art ? _game.art->find_icon(icon) : nullptr, jr::as_int(it.value(), 0));
    }
    return out;
  };
  _chooser->owned_w = owned(_game.equip, _game.weapon_defs);
  _chooser->owned_p = owned(_game.passives, _game.upgrade_defs);
  _chooser->open(_cards);
}

void LevelUpFlow::rest_chooser() {
  _chooser->offset_top = _chooser->offset_bottom = 0;
  _chooser->alpha = 1;
  // Only the overlay's fill turns clear; the overlay stays visible, which step_chooser, input and
  // pick all test.
  _overlay->color.a = 0;
}

void LevelUpFlow::step_chooser(double dt) {
  if (!_overlay->visible()) return;
  _chooser->step(dt);
  copy_row(dt);
}

void LevelUpFlow::copy_row(double dt) {
  // The HUD's row and the chooser may have different parents, so positions pass through global
  // coordinates and lose the chooser's origin.
  const Vec2 o{_chooser->global_rect().x, _chooser->global_rect().y};
  auto place = [&](Control* copy, const Control* of) {
    const Rect r = of->global_rect();
    copy->set_rect({std::round(r.x - o.x), std::round(r.y - o.y), r.w, r.h});
  };
  Hud::LevelCap* cap_now = _hud.cap_now;
  Hud::LevelCap* cap_next = _hud.cap_next;
  place(_chooser->row_now, cap_now);
  place(_chooser->row_bar, _hud.xp_bar);
  place(_chooser->row_next, cap_next);
  _chooser->row_bar->set_ratio(1);
  _chooser->row_bar->set_label(_hud.xp_bar->label());
  _chooser->row_bar->energy = 1;
  _chooser->row_bar->t += dt;
  for (auto [copy, of] : {std::pair{_chooser->row_now, cap_now}, std::pair{_chooser->row_next, cap_next}}) {
    // Refitting is needed only when the words change, though this runs on each frame.
    if (copy->text != of->text) {
      copy->text = of->text;
      copy->refit();
    }
    copy->lit = true;
    copy->on_t = 9;
  }
  // The bottom edge of the copied row in the chooser's own coordinates.
  _chooser->row_end = std::round(cap_now->global_rect().y - o.y) + cap_now->size().y;
}

bool LevelUpFlow::input(const InputEvent& e) {
  // The count test also keeps the wrap below from dividing by zero.
  if (!_overlay->visible() || _picking || _anim >= 0 || _chooser->count() <= 0) return false;
  const UiAction a = ui_action(e);
  const int n = _chooser->count();
  if (a == UiAction::Left || a == UiAction::Right) {
    // The selection wraps at both ends: with three cards, right from 2 gives 0 and left from 0
    // gives 2.
    const int step = a == UiAction::Right ? 1 : -1;
    // From no selection (-1) right takes the first card and left the second of three.
    _chooser->select(((_chooser->sel + step) % n + n) % n);
    Sound::play("card_select");
    return true;
  }
  if (a == UiAction::Accept && _chooser->sel >= 0) {
    pick(_chooser->sel);
    return true;
  }
  return false;
}

// ----------------------------------------------------------- the flight

// The shown slot a card flies to: a weapon's or a passive's. Evolutions and
// the snack go to the hero, and so does any card while the boss bar has the
// slot lines' place.
Hud::Slot* LevelUpFlow::card_slot(const LevelUpCard& card) const {
  const std::vector<Hud::Slot*>* line = card.kind == CardKind::Weapon    ? _hud.weapons
                                        : card.kind == CardKind::Passive ? _hud.passives
                                                                         : nullptr;
  if (!line || card.slot < 0 || static_cast<std::size_t>(card.slot) >= line->size()) return nullptr;
  Hud::Slot* s = (*line)[static_cast<std::size_t>(card.slot)];
  // A hidden slot counts as none, so the card then flies to the hero and no slot flashes.
  return s->visible_in_tree() ? s : nullptr;
}

Vec2 LevelUpFlow::fly_target(const LevelUpCard& card) const {
  if (const Hud::Slot* s = card_slot(card)) return {s->global_rect().x + 1, s->global_rect().y + 1};
  // World position less the camera gives the screen place; 9 and 18 put the bottom centre of the
  // 18 px picture on the hero. A hero at (100, 200) with the camera at (20, 50) gives (71, 132).
  const Vec2 at = _game.p.pos - _game.cam - Vec2{9, 18};
  return {std::round(at.x), std::round(at.y)};
}

void LevelUpFlow::pick(int i) {
  // The game says which picks are allowed; only a shown card flies, one at a time.
  if (_picking || !_overlay->visible() || i >= _chooser->count() || !_game.can_pick(i)) return;
  _picking = true;
  Sound::play("card_pick");
  _chooser->pick(i);
  const LevelUpCard& card = _chooser->cards[static_cast<std::size_t>(i)];
  // Target and slot are settled once, at the pick, and the flight keeps to them even if the HUD
  // changes on the way.
  _fly_to = fly_target(card);
  _fly_slot = card_slot(card);
  auto* f = static_cast<Flyer*>(_flyer);
  f->tex = _chooser->art_of(i);
  if (!f->tex && _game.art) f->tex = _game.art->find_icon(card.icon);
  const Rect r = _chooser->art_rect(i);
  // Both ends of the flight are in global coordinates, so the flyer's parent has to start at the
  // global origin for them to match.
  _fly_from = {r.x + _chooser->global_rect().x, r.y + _chooser->global_rect().y, r.w, r.h};
  f->set_rect(_fly_from);
  f->set_visible(false);
  _fly_i = i;
  _fly_t = 0;
}

int LevelUpFlow::step_flight(double dt) {
  if (_fly_t < 0) return -1;
  _fly_t += dt;
  const double s = _fly_t;
  if (s >= FLY_AT) {
    // Halfway, at 0.29 s, k is 0.5 and the size ease 0.25, so a 36 px wide picture has shrunk to
    // 31.5 and is drawn 32 wide. Position uses a different ease that first pulls back a little.
    const double k = clamp01((s - FLY_AT) / FLY_TIME);
    const double pk = ease::back_in(k), sk = ease::in_quad(k);
    const double w = _fly_from.w + (18 - _fly_from.w) * sk, h = _fly_from.h + (18 - _fly_from.h) * sk;
    // The centre travels so the end rectangle sits on the slot's icon place.
    const Vec2 from{_fly_from.x, _fly_from.y};
    const Vec2 at = from + (_fly_to - from) * pk;
    _flyer->set_rect({std::round(at.x), std::round(at.y), std::round(w), std::round(h)});
    _flyer->set_visible(true);
    _chooser->alpha = 1 - clamp01((s - FLY_AT) / 0.3);
  }
  // FLY_AT plus FLY_TIME equals PICKED_AT, so the picture reaches its slot just as the choice is
  // reported; the chooser has already faded out at 0.4 s.
  if (s < PICKED_AT) return -1;
  _fly_t = -1;
  _flyer->set_visible(false);
  _chooser->alpha = 0;
  if (_fly_slot) _fly_slot->flash = 1;
  _fly_slot = nullptr;
  return _fly_i;
}

void LevelUpFlow::cancel() {
  _anim = -1;
  _picking = false;
  _fly_t = -1;
  _fly_slot = nullptr;
  // The null tests let a run be cancelled before the flyer is built or when no bar was lent.
  if (_flyer) _flyer->set_visible(false);
  if (_hud.xp_bar) _hud.xp_bar->energy = 0;
}

}  // namespace zint
