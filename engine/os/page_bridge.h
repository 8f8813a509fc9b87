#pragma once
#include <functional>

namespace zint::os {

// Tells the hosting web page whether music is muted, through the page's
// zintAudioMode function when the page defines one. The value is passed as a
// literal true or false; no page code is ever built from text. Outside the
// browser this does nothing but report to the hook below.
void page_audio_mode(bool music_muted);

// Tests: sees every call (on every platform); empty removes it.
void set_page_audio_mode_hook(std::function<void(bool music_muted)> hook);

}  // namespace zint::os
