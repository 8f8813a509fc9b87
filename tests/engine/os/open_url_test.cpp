/*
 * Checks which addresses open_url passes on, using a fake opener that records them instead of
 * starting a browser.
 */
#include "engine/os/open_url.h"

#include <gtest/gtest.h>

namespace zint::os {
namespace {

TEST(OpenUrl, OnlyPlainHttpsAddressesReachTheOpener) {
  FakeUrlOpener fake;
  install_url_opener(&fake);
  const std::pair<const char*, bool> cases[] = {
      {"https://zintwold.example/rules", true},
      {"http://zintwold.example/rules", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://a.example/ --help", false},  // no blanks: one argument, one address
      {"https://a.example/\n", false},
      {"-https://a.example/", false},  // never an option for xdg-open
  };
  for (auto [url, ok] : cases) EXPECT_EQ(open_url(url), ok) << url;
  // The return values alone would not show that refused addresses stayed away from the opener;
  // this list does.
  EXPECT_EQ(fake.opened, (std::vector<std::string>{"https://zintwold.example/rules"}));
  // The fake is a local, so it must be uninstalled before it goes out of scope.
  install_url_opener(nullptr);
}

}  // namespace
}  // namespace zint::os
