#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zint::os {

// The web page that hosts the game. The browser host installs the real one;
// everywhere else the null twin answers, doing nothing. Every call carries
// plain values that the host hands to the page as literals: no page code is
// ever built from text.
class PageBridge {
 public:
  virtual ~PageBridge() = default;
  // Whether music is muted, for the page's zintAudioMode when it has one.
  virtual void audio_mode(bool music_muted) = 0;

  // The page's own address ("location.origin"), "" when there is none.
  virtual std::string origin() { return ""; }
  // Whether the page offers an account sheet ("!!window.zintAccount").
  virtual bool has_account_sheet() { return false; }
  // Opens the page's account sheet with `state` (JSON text). The page may
  // answer any number of times; each answer reaches the account handler with
  // this callback id.
  virtual void open_account_sheet(int /*callback_id*/, const std::string& /*state*/) {}

  // Where the sheet's answers go (one handler; empty to stop listening).
  using AccountHandler = std::function<void(int callback_id, std::string_view answer)>;
  void set_account_handler(AccountHandler handler) { _account_handler = std::move(handler); }
  // Called by the host with each answer of the page.
  void account_answer(int callback_id, std::string_view answer) {
    if (_account_handler) _account_handler(callback_id, answer);
  }

 private:
  AccountHandler _account_handler;
};

class NullPageBridge final : public PageBridge {
 public:
  void audio_mode(bool) override {}
};

// Tests: a page whose two expressions are scripted and whose sheet openings
// are recorded; answer() plays the page calling back.
class FakePageBridge final : public PageBridge {
 public:
  struct Opened {
    int callback_id;
    std::string state;
  };
  void audio_mode(bool) override {}
  std::string origin() override { return page_origin; }
  bool has_account_sheet() override { return sheet; }
  void open_account_sheet(int callback_id, const std::string& state) override {
    opened.push_back({callback_id, state});
  }
  // The page calling the callback handed over at opening `i`.
  void answer(std::size_t i, std::string_view text) {
    if (i < opened.size()) account_answer(opened[i].callback_id, text);
  }
  std::string page_origin;
  bool sheet = false;
  std::vector<Opened> opened;
};

// The installed bridge, or the null twin. The host keeps ownership and
// installs nullptr before its bridge goes away.
PageBridge& page_bridge();
void install_page_bridge(PageBridge* bridge);

// Shorthand for page_bridge().audio_mode(music_muted).
void page_audio_mode(bool music_muted);

}  // namespace zint::os
