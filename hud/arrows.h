#pragma once
// Edge pointers: small discs at the screen's edge toward the boss, chests,
// unlit candles (while the candle star is open) and paw coins off screen.
// At most three, by priority then distance; they pop in, bob when near and
// fade out when no longer wanted.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/control.h"

namespace zint {

class Game;

// A few values by key, sorted by key in a vector that keeps its capacity:
// pointers come and go every few seconds, and a steady frame must not
// allocate (a map would, for each one that appears or fades).
template <class V>
class FewByKey {
 public:
  using Item = std::pair<std::string, V>;
  explicit FewByKey(std::size_t room) { _items.reserve(room); }
  const V* find(std::string_view key) const {
    auto it = at(key);
    return it != _items.end() && it->first == key ? &it->second : nullptr;
  }
  std::size_t count(std::string_view key) const { return find(key) ? 1 : 0; }
  // The value of `key`, made (in key order) when absent.
  V& operator[](std::string_view key) {
    auto it = at(key);
    if (it == _items.end() || it->first != key) it = _items.emplace(it, std::string(key), V{});
    return it->second;
  }
  void erase(std::string_view key) {
    auto it = at(key);
    if (it != _items.end() && it->first == key) _items.erase(it);
  }
  template <class Pred>
  void erase_if(Pred gone) {
    std::erase_if(_items, [&](const Item& i) { return gone(i.first, i.second); });
  }
  void clear() { _items.clear(); }
  std::size_t size() const { return _items.size(); }
  auto begin() const { return _items.cbegin(); }
  auto end() const { return _items.cend(); }

 private:
  typename std::vector<Item>::const_iterator at(std::string_view key) const {
    return std::lower_bound(_items.begin(), _items.end(), key,
                            [](const Item& i, std::string_view k) { return i.first < k; });
  }
  typename std::vector<Item>::iterator at(std::string_view key) {
    return std::lower_bound(_items.begin(), _items.end(), key,
                            [](const Item& i, std::string_view k) { return i.first < k; });
  }
  std::vector<Item> _items;
};

class Arrows : public Control {
 public:
  static constexpr double RANGE = 750, NEAR = 170, FADE = 0.25;
  static constexpr int MOST = 3;
  static constexpr Color PANEL{0x12, 0x0d, 0x17};

  explicit Arrows(Game& game);
  Game& game;
  double top_limit = 168;
  double t = 0;

  struct Target {
    std::string key;
    std::string kind;  // "boss", "chest", "chest_rare", "candle", "coins"
    Vec2 pos;
    int pri = 0;
  };
  struct Shown {
    Vec2 at, dir;
    std::string kind;
    double near = 0;
    double since = 0;  // when it was dropped (fading pointers only)
  };

  void reset();
  // The targets of this frame, in the order they are gathered.
  std::vector<Target> targets() const;
  // The chosen pointers' keys, in the order they are taken.
  std::vector<std::string> choose(const std::vector<Target>& all) const;
  // The same into kept lists, so a steady frame allocates nothing.
  void targets_into(std::vector<Target>& out) const;
  void choose_into(const std::vector<Target>& all, std::vector<std::string>& keys) const;
  // Chooses and places this frame's pointers and updates the memory.
  void update_pointers();

  const FewByKey<Shown>& on_show() const { return _show; }
  const FewByKey<Shown>& fading() const { return _fading; }
  // Where a pointer from centre `c` toward screen point `s` meets the box.
  Vec2 place(Vec2 c, Vec2 dir) const;

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  void draw_pointer(Canvas& c, Vec2 at, Vec2 dir, const std::string& kind, double near, double fade, double a);
  bool candle_star_open() const;
  // Room for more than a busy screen holds; past it they still work, allocating.
  static constexpr std::size_t ROOM = 32;
  FewByKey<double> _first{ROOM};  // key -> first-seen time
  FewByKey<Shown> _show{ROOM};
  FewByKey<Shown> _fading{ROOM};
  struct Draw {
    std::string key;
    Vec2 at, dir;
    std::string kind;
    double near = 0, pop = 9;
    bool boss = false;
  };
  std::vector<Draw> _draw;
  // This frame's scratch, kept for its capacity.
  struct Cand {
    const Target* t;
    double d;
    std::size_t order;
  };
  std::vector<Target> _all;
  std::vector<std::string> _keys;
  mutable std::vector<Cand> _cands;
  mutable std::vector<Vec2> _coins;
};

}  // namespace zint
