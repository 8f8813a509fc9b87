// Headless input scripts from arbitrary text: parsing never crashes, a parsed
// script is in frame order within range, and every event written back in the
// script syntax reads back as the same event.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/headless/script.h"
#include "tests/fuzz/fuzz_check.h"

using namespace zint;
using namespace zint::headless;

namespace {

bool same(const ScriptEvent& a, const ScriptEvent& b) {
  const InputEvent& x = a.event;
  const InputEvent& y = b.event;
  return a.frame == b.frame && x.type == y.type && x.key == y.key && x.repeat == y.repeat &&
         x.button == y.button && x.index == y.index && x.pos == y.pos && x.rel == y.rel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ScriptParse p = parse_script(text);
  if (!p.ok()) {
    FUZZ_CHECK(p.events.empty() && !p.error.empty() && p.error_line >= 1);
    return 0;
  }
  std::string written;
  for (std::size_t i = 0; i < p.events.size(); ++i) {
    const ScriptEvent& e = p.events[i];
    FUZZ_CHECK(e.frame >= 1 && e.frame <= MAX_SCRIPT_FRAME);
    if (i > 0) FUZZ_CHECK(p.events[i - 1].frame <= e.frame);
    const std::string line = format_event(e);
    ScriptEvent back;
    std::string error;
    FUZZ_CHECK(parse_event_line(line, back, error));
    back.event.rel = e.event.rel;  // one line alone has no motion before it
    FUZZ_CHECK(same(back, e));
    written += line;
    written += '\n';
  }
  const ScriptParse again = parse_script(written);
  FUZZ_CHECK(again.ok() && again.events.size() == p.events.size());
  for (std::size_t i = 0; i < p.events.size(); ++i) FUZZ_CHECK(same(again.events[i], p.events[i]));
  return 0;
}
