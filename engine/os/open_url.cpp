/*
 * Checks an address, then hands it to the installed opener or, without one, to the platform's.
 * open_url() is the gate: an opener's own open() checks nothing, so callers should come through
 * here.
 */
#include "engine/os/open_url.h"

#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace zint::os {
namespace {

#ifdef __EMSCRIPTEN__
// The address is handed over as a value, never as page code.
EM_JS(int, zint_open_url, (const char* url), {
  const w = window.open(UTF8ToString(url), "_blank", "noopener");
  return 1;
});
#endif

class PlatformOpener final : public UrlOpener {
 public:
  bool open(const std::string& url) override {
#ifdef __EMSCRIPTEN__
    return zint_open_url(url.c_str()) != 0;
#else
    // Ended children are collected only here, at the next opening, so the last one waits until
    // then.
    reap();
    // argv needs writable char pointers, hence the local strings.
    std::string program = "xdg-open", arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Zero means the process was started, not that a page was shown.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
      log::warn("could not start xdg-open");
      return false;
    }
    _children.push_back(pid);
    return true;
#endif
  }

 private:
#ifndef __EMSCRIPTEN__
  // Children that ended are collected, so none stays a zombie for long.
  void reap() {
    _children.erase(std::remove_if(_children.begin(), _children.end(),
                                   [](pid_t p) {
                                     int status = 0;
                                     // With WNOHANG, 0 means still running, so that child stays
                                     // listed; a collected pid or an error drops it.
                                     return ::waitpid(p, &status, WNOHANG) != 0;
                                   }),
                    _children.end());
  }
  std::vector<pid_t> _children;
#endif
};

PlatformOpener platform_opener;
UrlOpener* installed = nullptr;

}  // namespace

bool openable_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size() || url.size() > 2048 || url.substr(0, scheme.size()) != scheme) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Unsigned, or bytes from 0x80 up could turn negative and pass for control characters.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

bool open_url(std::string_view url) {
  if (!openable_url(url)) {
    log::warn("refused to open an address that is not https");
    return false;
  }
  return (installed ? *installed : static_cast<UrlOpener&>(platform_opener)).open(std::string(url));
}

void install_url_opener(UrlOpener* opener) { installed = opener; }

}  // namespace zint::os
