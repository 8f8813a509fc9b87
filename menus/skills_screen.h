#pragma once
// The Skills tab: the one place paw coins are spent. A draw is bought at a
// price that rises with every draw, a hand of cards is dealt from the deck
// on the altar, and the card picked raises its skill one level for good.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/gfx/texture.h"
#include "engine/ui/control.h"

namespace zint {

class Game;
class PixelArt;
class MenuTabs;

class SkillsScreen : public Control {
 public:
  static constexpr int CARD_W = 68, CARD_H = 96, DECK_W = 34, DECK_H = 48, MAX_CARDS = 5;
  static constexpr int ALTAR_TOP = 308;
  static constexpr double DEAL_START = 0.15, DEAL_STEP = 0.09, DEAL_TIME = 0.3;
  static constexpr double PICK_OPEN = DEAL_START + 4 * DEAL_STEP + DEAL_TIME;  // 0.81 s
  static constexpr double TAP_AFTER = 2.35, CLOSE_TIME = 0.25, SETTLED = 1.3, TOAST_LIFE = 1.2;
  static constexpr double GAIN_IN = 0.5, GAIN_MERGE = 1.1;
  // The save key holding a paid hand until its card is picked.
  static constexpr std::string_view PENDING = "pending_draw";

  struct Skill {
    std::string id, name, stat, label, tile_icon, icon;
    double per_level = 0, show = 1;
    int decimals = 0;
  };
  struct Spark {
    Vec2 pos, vel;
    double life;
    Color color;
  };

  SkillsScreen();

  Game* game = nullptr;
  PixelArt* art = nullptr;
  const BitmapFont* font = nullptr;
  const BitmapFont* small = nullptr;
  int safe_top = 0;
  MenuTabs* tab_bar = nullptr;
  // The hall clears this while another tab is chosen (see HomeScreen::on_tab).
  bool on_tab = false;
  // The top of the backdrop's room art on screen (the altar sits below it).
  std::function<int()> room_top;

  void setup();
  // The same from given tables: the skills table and the economy's "skill_draw" entry.
  void setup_from(const Json& skills_cfg, const Json& skill_draw);
  void play_enter();
  void settle();

  // ---- the rules, for the screen and for tests
  int price() const;
  int level(std::string_view id) const;
  std::vector<int> pool() const;  // indices into skills()
  std::string value_text(const Skill& s, int levels) const;
  static std::string first_word(std::string_view text);
  static std::string rest_words(std::string_view text);
  // "LV b→b+1" as the card face shows it.
  static std::string level_text(int before);
  const std::vector<Skill>& skills() const { return _skills; }
  int max_level() const { return _max_level; }
  int cards_per_draw() const { return _cards; }
  const std::vector<std::string>& cheers() const { return _cheers; }

  // What a release on DRAW does (when settled).
  void press_draw();

  // ---- read back
  bool draw_open() const { return _open; }
  double draw_t() const { return _d.t; }
  int picked() const { return _d.picked; }
  double pick_t() const { return _d.pick_t; }
  double close_t() const { return _d.close_t; }
  const std::vector<int>& dealt() const { return _d.cards; }
  const std::string& cheer() const { return _d.cheer; }
  const std::string& toast() const { return _toast; }
  double shake() const { return _shake; }
  bool settled() const { return _entry > SETTLED; }
  double entry() const { return _entry; }
  std::size_t sparks() const { return _sparks.size(); }
  double flash(std::string_view id) const;
  // The price the button shows now (the roll after a draw, else the live one).
  int shown_price() const;
  double price_clock() const { return _price_t; }
  Rect button_rect() const { return _button; }
  Rect slot_rect(int i) const;
  Rect deck_rect(int i) const;
  Rect tile_rect(int i) const;
  Vec2 altar() const { return _altar; }

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;

 private:
  struct Draw {
    double t = 0;
    std::vector<int> cards;
    std::string cheer;
    Json before = Json::object();
    int picked = -1;
    double pick_t = 0, close_t = -1;
  };
  void layout();
  void open_draw(std::vector<int> cards, std::string cheer, Json before);
  void resume_pending();
  void pick(int slot);
  void finish_draw();
  void burst(Vec2 at, int n, double speed);
  void step_draw(double dt);
  int level_in(const Json& upgrades, std::string_view id) const;

  void paint_sign(Canvas& c, double a);
  void paint_tile(Canvas& c, int i, double a);
  void paint_deck(Canvas& c, double a);
  void paint_button(Canvas& c, double a);
  void paint_draw(Canvas& c, double a);
  void paint_gain(Canvas& c, const Skill& s, int before, double r, Vec2 at, double a);
  const Texture& card_back();
  const Texture& card_face(int skill, int before);
  double fade() const;

  std::vector<Skill> _skills;
  int _max_level = 5, _first_cost = 750, _cost_step = 200, _cards = 5;
  std::vector<std::string> _cheers{"NICE PICK!"};

  double _t = 0, _entry = 10;
  bool _open = false;
  Draw _d;
  bool _pressed = false;
  double _shake = 0;
  std::string _toast;
  double _toast_life = 0;
  std::map<std::string, double, std::less<>> _flash;
  std::vector<Spark> _sparks;
  int _price_from = 0, _price_to = 0;
  double _price_t = -1;

  Vec2 _laid{-1, -1};
  Rect _frame, _sign, _button;
  Vec2 _altar;
  std::vector<Rect> _tiles;
  Texture _back;
  std::map<std::string, Texture> _faces;
};

}  // namespace zint
