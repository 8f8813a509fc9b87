/*
 * Sends each log line, under one mutex, either to an installed sink or to stderr, and remembers
 * the keys already reported. Sink, threshold and keys are process-wide, so a Capture redirects
 * every thread's lines while it lives.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace zint::log {
namespace {
std::mutex g_mutex;
Sink g_sink;
Level g_min = Level::Info;
std::set<std::string, std::less<>> g_once;

const char* tag(Level l) {
  switch (l) {
    case Level::Debug:
      return "debug";
    case Level::Info:
      return "info";
    case Level::Warn:
      return "warn";
    case Level::Error:
      return "error";
  }
  return "?";
}
}  // namespace

void write(Level level, std::string_view message) {
  std::lock_guard lock(g_mutex);
  if (g_sink) {
    // Called with g_mutex held, so a sink must not log or change the sink itself. It gets every
    // level: g_min filters stderr alone.
    g_sink(level, message);
    return;
  }
  if (level < g_min) return;
  std::fprintf(stderr, "[%s] %.*s\n", tag(level), static_cast<int>(message.size()), message.data());
}

void set_sink(Sink sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

void set_min_level(Level level) {
  std::lock_guard lock(g_mutex);
  g_min = level;
}

bool first_time(std::string_view key) {
  std::lock_guard lock(g_mutex);
  return g_once.emplace(key).second;
}

void forget_once_keys() {
  std::lock_guard lock(g_mutex);
  g_once.clear();
}

Capture::Capture() {
  forget_once_keys();
  set_sink([this](Level, std::string_view m) {
    _text.append(m);
    _text.push_back('\n');
  });
}

Capture::~Capture() { set_sink({}); }

int Capture::count(std::string_view s) const {
  int n = 0;
  // Stepping by one counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t at = _text.find(s); at != std::string::npos; at = _text.find(s, at + 1)) ++n;
  return n;
}

}  // namespace zint::log
