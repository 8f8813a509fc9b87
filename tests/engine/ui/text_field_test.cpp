#include "engine/ui/text_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/os/text_input.h"

namespace zint {
namespace {

// The platform's side, scripted: what the field asked of it.
struct FakeTextInput final : os::TextInput {
  void start(os::TextMode m, Rect area, std::string_view text, int caret) override {
    calls.push_back("start " + std::string(text) + " " + std::to_string(caret));
    mode = m;
    last_area = area;
  }
  void set_area(Rect area) override { last_area = area; }
  void set_text(std::string_view text, int caret) override {
    calls.push_back("text " + std::string(text) + " " + std::to_string(caret));
  }
  void stop() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
  os::TextMode mode = os::TextMode::Text;
  Rect last_area;
};

class TextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { os::install_text_input(&input); }
  void TearDown() override { os::install_text_input(nullptr); }
  FakeTextInput input;
};

TEST_F(TextFieldTest, FocusHandsTypingToTheFieldAndBlurTakesItBack) {
  TextField f;
  f.mode = os::TextMode::Numeric;
  f.set_area({10, 20, 30, 12});
  f.focus();
  EXPECT_EQ(os::text_sink(), &f);
  EXPECT_EQ(input.mode, os::TextMode::Numeric);
  EXPECT_EQ(input.last_area, (Rect{10, 20, 30, 12}));
  os::text_sink()->commit("42");
  EXPECT_EQ(f.text(), "42");
  f.blur();
  EXPECT_EQ(os::text_sink(), nullptr);
  EXPECT_EQ(input.calls.back(), "stop");
  f.commit("x");  // typing after the blur reaches nothing
  EXPECT_EQ(f.text(), "42");
}

TEST_F(TextFieldTest, ACompositionIsShownButNeverCommitted) {
  TextField f;
  std::vector<std::string> changes;
  f.on_changed = [&](const std::string& t) { changes.push_back(t); };
  f.focus();
  f.commit("ab");
  f.compose("\xE3\x81\x8B");  // an input method building "ka"
  EXPECT_EQ(f.text(), "ab");
  EXPECT_EQ(f.composition(), "\xE3\x81\x8B");
  // Keys belong to the input method while it composes.
  EXPECT_TRUE(f.key(InputEvent::key_down(Key::Backspace)));
  EXPECT_EQ(f.text(), "ab");
  f.blur();  // leaving mid-composition drops it
  EXPECT_EQ(f.text(), "ab");
  EXPECT_EQ(f.composition(), "");
  f.focus();
  f.compose("\xE3\x81\x8B");
  f.commit("\xE3\x81\x8C");  // the input method commits its final character
  EXPECT_EQ(f.text(), "ab\xE3\x81\x8C");
  EXPECT_EQ(f.length(), 3u);
  EXPECT_EQ(f.composition(), "");
  EXPECT_EQ(changes, (std::vector<std::string>{"ab", "ab\xE3\x81\x8C"}));
}

TEST_F(TextFieldTest, CaretAndSelectionCountCodePointsNotBytes) {
  TextField f;
  f.focus();
  f.commit("a\xC3\xA9\xF0\x9F\x90\xB1z");  // a, e-acute (2 bytes), a cat (4 bytes), z
  ASSERT_EQ(f.length(), 4u);
  EXPECT_EQ(f.caret(), 4u);
  f.move_caret(-1, false);
  f.move_caret(-2, true);  // select the e-acute and the cat
  EXPECT_EQ(f.selection_from(), 1u);
  EXPECT_EQ(f.selection_to(), 3u);
  EXPECT_EQ(f.selected_text(), "\xC3\xA9\xF0\x9F\x90\xB1");
  f.commit("o");  // typing over a selection replaces it whole
  EXPECT_EQ(f.text(), "aoz");
  EXPECT_EQ(f.caret(), 2u);
  f.backspace();
  EXPECT_EQ(f.text(), "az");
  f.move_caret(-10, false);
  EXPECT_EQ(f.caret(), 0u);
  f.backspace();  // at the start: nothing
  EXPECT_EQ(f.text(), "az");
}

TEST_F(TextFieldTest, APasteOverTheCapKeepsItsStartAndOneLine) {
  struct Case {
    const char* before;
    const char* paste;
    std::size_t cap;
    const char* after;
  };
  const Case cases[] = {
      {"", "abcdefghijklmnopqrst", 16, "abcdefghijklmnop"},
      {"abc", "\xC3\xA9\xC3\xA9\xC3\xA9", 4, "abc\xC3\xA9"},  // cut between characters, never inside one
      {"", "two\nlines\there", 0, "twolineshere"},
      {"abcd", "xyz", 4, "abcd"},  // full: nothing goes in
      {"", "\xFF\xC3(bad\xE2\x82", 0, "(bad"},  // malformed bytes read as nothing
  };
  for (const Case& c : cases) {
    TextField f;
    f.max_length = c.cap;
    f.focus();
    f.set_text(c.before);
    f.commit(c.paste);
    EXPECT_EQ(f.text(), c.after) << c.paste;
  }
}

TEST_F(TextFieldTest, KeysAndThePageValue) {
  TextField f;
  int submits = 0, lost = 0;
  f.on_submit = [&] { ++submits; };
  f.on_focus_lost = [&] { ++lost; };
  EXPECT_FALSE(f.key(InputEvent::key_down(Key::Enter)));  // not focused: not the field's
  f.focus();
  f.set_text("abc");
  f.select_all();
  EXPECT_EQ(f.selected_text(), "abc");
  EXPECT_TRUE(f.key(InputEvent::key_down(Key::Backspace)));
  EXPECT_EQ(f.text(), "");
  EXPECT_TRUE(f.key(InputEvent::key_down(Key::Enter)));
  EXPECT_EQ(submits, 1);
  EXPECT_FALSE(f.key(InputEvent::key_down(Key::A)));  // letters come as text, not keys
  // The browser's hidden input hands its whole value over; it is not echoed back.
  input.calls.clear();
  f.replace("hello", 5);
  EXPECT_EQ(f.text(), "hello");
  EXPECT_TRUE(input.calls.empty());
  EXPECT_TRUE(f.key(InputEvent::key_down(Key::Escape)));
  EXPECT_FALSE(f.focused());
  EXPECT_EQ(lost, 1);
}

TEST_F(TextFieldTest, FocusMovesFromOneFieldToAnother) {
  TextField a, b;
  int a_lost = 0;
  a.on_focus_lost = [&] { ++a_lost; };
  a.focus();
  b.focus();
  EXPECT_FALSE(a.focused());
  EXPECT_EQ(a_lost, 1);
  EXPECT_EQ(os::text_sink(), &b);
}

TEST(TextFieldCaret, BlinksOnTheOwnersClock) {
  // A fake clock: the caret shows for the first half of every second.
  const std::pair<double, bool> cases[] = {{0.0, true}, {0.49, true}, {0.5, false}, {0.99, false}, {1.0, true}, {7.6, false}};
  for (auto [t, on] : cases) EXPECT_EQ(TextField::caret_on(t), on) << t;
}

}  // namespace
}  // namespace zint
