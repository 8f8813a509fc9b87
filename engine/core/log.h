#pragma once
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace zint::log {

enum class Level { Debug, Info, Warn, Error };

// Every fault goes here, never to the player. Lines go to stderr unless a sink
// is set (tests capture them).
void write(Level level, std::string_view message);

using Sink = std::function<void(Level, std::string_view)>;
void set_sink(Sink sink);  // an empty sink restores stderr
void set_min_level(Level level);

// True the first time `key` is seen in this process: for faults that would
// otherwise repeat every frame.
bool first_time(std::string_view key);
void forget_once_keys();  // tests only

template <class... A>
void debug(fmt::format_string<A...> f, A&&... a) {
  write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void info(fmt::format_string<A...> f, A&&... a) {
  write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) {
  write(Level::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void error(fmt::format_string<A...> f, A&&... a) {
  write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

template <class... A>
void warn_once(std::string_view key, fmt::format_string<A...> f, A&&... a) {
  if (first_time(key)) write(Level::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void error_once(std::string_view key, fmt::format_string<A...> f, A&&... a) {
  if (first_time(key)) write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

// Collects log lines for the life of the object (tests).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::string& text() const { return _text; }
  bool contains(std::string_view s) const { return _text.find(s) != std::string::npos; }
  int count(std::string_view s) const;

 private:
  std::string _text;
};

}  // namespace zint::log
