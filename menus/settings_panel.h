#pragma once
// The settings panel the top bar's gear opens, and the pair of sound toggles
// it holds (a second pair sits on the pause and results sheet). The mutes
// belong to Sound; the toggles read them every frame and flip them.
#include <string>

#include "engine/ui/control.h"

namespace zint {

class SoundToggles : public Control {
 public:
  static constexpr int H = 24;
  SoundToggles();
  const BitmapFont* font = nullptr;

  Rect half(std::string_view kind) const;  // "sfx" left, "music" right
  std::string kind_at(Vec2 local) const;
  const std::string& hovered() const { return _hover; }
  const std::string& pressed() const { return _pressed; }

 protected:
  void paint(Canvas& c, double alpha) override;
  Vec2 content_min_size() const override { return {0, 26}; }
  bool gui_input(const InputEvent& e, Vec2 local) override;
  void gui_motion(Vec2 local, bool inside) override;

 private:
  void paint_half(Canvas& c, std::string_view kind, double a);
  std::string _hover, _pressed;
};

class SettingsPanel : public Control {
 public:
  static constexpr int PW = 208, H = 104, PAD = 14, BAR_H = 64;
  static constexpr double RISE = 0.25, VEIL_IN = 0.15, FADE = 0.18;

  SettingsPanel();

  const BitmapFont* font = nullptr;
  const BitmapFont* small = nullptr;

  void open();
  void close();
  bool closing() const { return _closing >= 0; }
  Rect panel_rect() const;
  Rect close_rect() const;
  SoundToggles* toggles() const { return _toggles; }

  void enter_tree() override;
  void process(double dt) override;
  bool unhandled_input(const InputEvent& e) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;
  void gui_motion(Vec2 local, bool inside) override;
  void place_children() override;

 private:
  double _clock = 0, _opened = -10, _closing = -1;
  bool _over_close = false;
  SoundToggles* _toggles = nullptr;
};

}  // namespace zint
