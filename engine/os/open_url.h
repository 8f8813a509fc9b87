#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zint::os {

// Opens a web page in the player's browser: xdg-open on the desktop (spawned
// with an argument list, never through a shell), a new tab without an opener
// in the browser. Only https:// addresses without blanks or control
// characters are opened; false when refused or not started.
bool open_url(std::string_view url);
bool openable_url(std::string_view url);

// What opens a checked address; hosts keep the platform's, tests install a fake.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool open(const std::string& url) = 0;
};

class FakeUrlOpener final : public UrlOpener {
 public:
  bool open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

// nullptr puts the platform's back.
void install_url_opener(UrlOpener* opener);

}  // namespace zint::os
