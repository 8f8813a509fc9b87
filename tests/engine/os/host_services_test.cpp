#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/os/features.h"
#include "engine/os/page_bridge.h"
#include "engine/os/window.h"

namespace zint::os {
namespace {

struct TitleLog : Window {
  std::vector<std::string> titles;
  // Builds a string of its own, as the view may not outlive the call.
  void set_title(std::string_view t) override { titles.emplace_back(t); }
};

struct PageLog : PageBridge {
  std::vector<bool> modes;
  void audio_mode(bool muted) override { modes.push_back(muted); }
};

TEST(HostWindow, TitleIsRememberedAndGivenToEachWindowInstalled) {
  set_window_title("before any window");
  TitleLog a;
  install_window(&a);  // installed late: it gets the title at once
  set_window_title("Zintwold");
  EXPECT_EQ(a.titles, (std::vector<std::string>{"before any window", "Zintwold"}));

  install_window(nullptr);  // back to the null twin: nothing reaches `a`
  set_window_title("after");
  EXPECT_EQ(a.titles.size(), 2u);
  // The title is still remembered with no window to show it.
  EXPECT_EQ(window_title(), "after");
}

TEST(HostPage, AudioModeReachesOnlyTheInstalledBridge) {
  page_audio_mode(true);  // the null twin: no page, nothing happens
  PageLog page;
  install_page_bridge(&page);
  page_audio_mode(false);
  page_bridge().audio_mode(true);
  install_page_bridge(nullptr);
  page_audio_mode(false);
  // The first true came before the bridge was installed and is not replayed, unlike a window
  // title.
  EXPECT_EQ(page.modes, (std::vector<bool>{false, true}));
}

TEST(BuildFeatures, ANativeBuildIsTheDesktopAndNotTheWeb) {
  EXPECT_TRUE(has_feature("desktop"));
  EXPECT_FALSE(has_feature("web"));
  EXPECT_FALSE(has_feature(""));
  // Names are matched with regard to case.
  EXPECT_FALSE(has_feature("Desktop"));
}

}  // namespace
}  // namespace zint::os
