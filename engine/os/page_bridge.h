#pragma once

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
};

class NullPageBridge final : public PageBridge {
 public:
  void audio_mode(bool) override {}
};

// The installed bridge, or the null twin. The host keeps ownership and
// installs nullptr before its bridge goes away.
PageBridge& page_bridge();
void install_page_bridge(PageBridge* bridge);

// Shorthand for page_bridge().audio_mode(music_muted).
void page_audio_mode(bool music_muted);

}  // namespace zint::os
