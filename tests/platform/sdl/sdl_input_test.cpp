/*
 * Feeds hand-made SDL events to SdlInput::translate and checks the game event that comes out, or
 * that none does; no window is opened. Small builders fill in the SDL fields that the tests need.
 * Each call also passes the pixel size and the window size, from which mouse positions are scaled
 * up, while finger positions are fractions of the pixel size. SdlInput remembers the held fingers
 * between calls, so the order of events within a test matters and each test makes its own.
 */
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include "screen/pixel_screen.h"

namespace zint {
namespace {

// A HiDPI window: 360 x 780 units, twice as many pixels.
constexpr Vec2 PIXELS{720, 1560}, WINDOW{360, 780};

// Sets the scancode and leaves the keycode out, so a match has to come from the key's physical
// position and not from the layout.
SDL_Event key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The position is in window units. `which` names the mouse: SDL_TOUCH_MOUSEID marks an event that
// SDL derived from a finger.
SDL_Event button(Uint32 type, Uint8 b, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = b;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event motion(int x, int y, int dx, int dy, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  e.motion.which = which;
  return e;
}

// x and y run from 0 to 1 across the window. A finger is known by device and id together, so the
// same id on another device is another finger.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x = 0.5f, float y = 0.5f, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event window_event(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // SDL stores the window event's id in a single byte, hence the cast.
  e.window.event = static_cast<Uint8>(id);
  return e;
}

// Gives -99, which is no finger's index, when the event is dropped, so one comparison covers both
// outcomes. It is not a mere query: the call presses or lifts the finger in `in`.
int index_of(SdlInput& in, const SDL_Event& e) {
  const auto out = in.translate(e, PIXELS, WINDOW);
  return out ? out->index : -99;
}

// A key the game has no name for, such as F1, still gives an event, with Key::Unknown. Both enter
// keys give the same Key::Enter.
TEST(SdlInput, KeysByPhysicalPositionWithTheRepeatFlag) {
  struct Case {
    SDL_Scancode sc;
    Key key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, Key::A},           {SDL_SCANCODE_Z, Key::Z},
      {SDL_SCANCODE_P, Key::P},           {SDL_SCANCODE_1, Key::Num1},
      {SDL_SCANCODE_9, Key::Num9},        {SDL_SCANCODE_0, Key::Num0},
      {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_KP_ENTER, Key::Enter},
      {SDL_SCANCODE_DOWN, Key::Down},     {SDL_SCANCODE_F1, Key::Unknown},
  };
  SdlInput in;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sc));
    for (const bool repeat : {false, true}) {
      const auto down = in.translate(key(SDL_KEYDOWN, c.sc, repeat), PIXELS, WINDOW);
      ASSERT_TRUE(down);
      EXPECT_EQ(down->type, EventType::KeyDown);
      EXPECT_EQ(down->key, c.key);
      EXPECT_EQ(down->repeat, repeat);
    }
    const auto up = in.translate(key(SDL_KEYUP, c.sc), PIXELS, WINDOW);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->type, EventType::KeyUp);
    EXPECT_EQ(up->key, c.key);
  }
}

TEST(SdlInput, MouseInRendererPixelsAndNothingMadeUpFromTouch) {
  SdlInput in;
  const auto down = in.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20), PIXELS, WINDOW);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, EventType::MouseDown);
  EXPECT_EQ(down->button, MouseButton::Right);
  // The window is 360 units and 720 pixels wide, so positions double, and so do the deltas below.
  EXPECT_EQ(down->pos, Vec2(20, 40));
  const auto move = in.translate(motion(30, 40, 3, -4), PIXELS, WINDOW);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->pos, Vec2(60, 80));
  EXPECT_EQ(move->rel, Vec2(6, -8));

  // SDL's mouse copies of a finger, a touch copy of the mouse, and buttons the
  // game has no name for give nothing.
  const SDL_Event ignored[] = {
      button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
      button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
      motion(1, 1, 1, 1, SDL_TOUCH_MOUSEID),
      finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
      button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1),
  };
  for (const SDL_Event& e : ignored) EXPECT_FALSE(in.translate(e, PIXELS, WINDOW)) << e.type;
  // The finger copied from the mouse must not take up an index either.
  EXPECT_EQ(in.fingers_held(), 0);
}

TEST(SdlInput, FingersGetSmallStableIndicesReusedAfterRelease) {
  SdlInput in;
  EXPECT_EQ(index_of(in, finger(SDL_FINGERDOWN, 900)), 0);
  EXPECT_EQ(index_of(in, finger(SDL_FINGERDOWN, 901)), 1);
  EXPECT_EQ(index_of(in, finger(SDL_FINGERDOWN, 900, 0.5f, 0.5f, 2)), 2);  // same id, other device
  EXPECT_EQ(index_of(in, finger(SDL_FINGERMOTION, 901)), 1);
  EXPECT_EQ(index_of(in, finger(SDL_FINGERUP, 900)), 0);  // the up still names its index
  // Once lifted, the finger is unknown: its late moves and a second lift are dropped and do not
  // claim a new index.
  EXPECT_EQ(index_of(in, finger(SDL_FINGERMOTION, 900)), -99);
  EXPECT_EQ(index_of(in, finger(SDL_FINGERUP, 900)), -99);
  EXPECT_EQ(index_of(in, finger(SDL_FINGERDOWN, 902)), 0);  // the freed index
  EXPECT_EQ(index_of(in, finger(SDL_FINGERMOTION, 901)), 1);

  // Three fingers are still held here (902, 901 and 900 of the other device), so the last three
  // presses of this loop find no room and the count stops at the maximum.
  for (int i = 0; i < SdlInput::MAX_FINGERS; ++i)
    in.translate(finger(SDL_FINGERDOWN, 1000 + i), PIXELS, WINDOW);
  EXPECT_EQ(in.fingers_held(), SdlInput::MAX_FINGERS);
  EXPECT_EQ(index_of(in, finger(SDL_FINGERDOWN, 5000)), -99);  // no room: ignored
}

TEST(SdlInput, FingerPositionsAreFractionsOfThePixelSize) {
  SdlInput in;
  // The press has to come first, since a move of a finger that is not held gives nothing.
  in.translate(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), PIXELS, WINDOW);
  SDL_Event drag = finger(SDL_FINGERMOTION, 7, 0.5f, 0.75f);
  drag.tfinger.dx = 0.25f;
  drag.tfinger.dy = 0.25f;
  const auto e = in.translate(drag, PIXELS, WINDOW);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, EventType::TouchDrag);
  // 0.5 * 720 is 360 and 0.75 * 1560 is 1170; the delta of 0.25 is scaled likewise. These
  // fractions are exact in a float, so plain equality works.
  EXPECT_EQ(e->pos, Vec2(360, 1170));
  EXPECT_EQ(e->rel, Vec2(180, 390));
}

// Focus can go in two ways, by the window's own event or by the app moving to the background. Both
// have to give the same events and drop the fingers.
TEST(SdlInput, LosingFocusForgetsTheFingersHeld) {
  struct Case {
    SDL_Event lost, gained;
  };
  SDL_Event bg{}, fg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  fg.type = SDL_APP_DIDENTERFOREGROUND;
  const Case cases[] = {
      {window_event(SDL_WINDOWEVENT_FOCUS_LOST), window_event(SDL_WINDOWEVENT_FOCUS_GAINED)},
      {bg, fg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lost.type);
    SdlInput in;
    // Takes every index, so one finger left behind would show in the count.
    for (int i = 0; i < SdlInput::MAX_FINGERS; ++i) in.translate(finger(SDL_FINGERDOWN, i), PIXELS, WINDOW);
    const auto lost = in.translate(c.lost, PIXELS, WINDOW);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->type, EventType::FocusLost);
    EXPECT_EQ(in.fingers_held(), 0);
    const auto gained = in.translate(c.gained, PIXELS, WINDOW);
    ASSERT_TRUE(gained);
    EXPECT_EQ(gained->type, EventType::FocusGained);
    // Their lifts, if they ever come, are not taken for a new finger's.
    EXPECT_EQ(index_of(in, finger(SDL_FINGERUP, 0)), -99);
    EXPECT_EQ(index_of(in, finger(SDL_FINGERDOWN, 50)), 0);
  }
}

TEST(SdlInput, MouseAndFingerAtOnePlaceMeetInTheView) {
  // The screen host is fitted to the pixel size; both pointers must land on
  // the same view pixel for the same spot of the window.
  PixelScreen screen(PIXELS, 1);
  screen.fit(PIXELS);
  SdlInput in;
  // (180, 390) is the middle of the window in units, (360, 780) in pixels, and so is the finger's
  // (0.5, 0.5). The view is a third of the pixel size here, which puts both at (120, 260).
  const auto mouse = in.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 180, 390), PIXELS, WINDOW);
  const auto touch = in.translate(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), PIXELS, WINDOW);
  ASSERT_TRUE(mouse && touch);
  EXPECT_EQ(screen.forward(*mouse).pos, Vec2(120, 260));
  EXPECT_EQ(screen.forward(*touch).pos, Vec2(120, 260));
}

}  // namespace
}  // namespace zint
