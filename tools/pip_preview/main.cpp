// zint_pip_preview: the 3D hero as a PNG, for looking at the model.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/png.h"
#include "tools/pip_preview/pip_preview.h"

// Exits with 0 after help or a written picture, 1 when the PNG can't be saved and 2 for bad
// arguments.
int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Help is looked for only in first place; further on, parse_args would take it as an option like
  // the others and reject it.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    zint::log::info("{}", zint::preview::usage());
    return args.empty() ? 2 : 0;
  }
  std::string error;
  const auto req = zint::preview::parse_args(args, error);
  if (!req) {
    zint::log::error("zint_pip_preview: {}\n{}", error, zint::preview::usage());
    return 2;
  }
  const zint::Image img = zint::preview::render(*req);
  if (!zint::save_png(img, req->out)) return 1;
  zint::log::info("zint_pip_preview: wrote {} ({} x {})", req->out, img.width(), img.height());
  return 0;
}
