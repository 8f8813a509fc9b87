// The headless host: runs the game with no window, scripted input, PNG frames
// and replays. See platform/headless/options.cpp for the command line.
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const zint::headless::OptionsParse parsed = zint::headless::parse_options(args);
  if (!parsed.ok()) {
    std::cerr << "zint_headless: " << parsed.error << "\n" << zint::headless::usage();
    return 2;
  }
  try {
    return zint::headless::run_command(parsed.options, std::cout, std::cerr);
  } catch (const std::exception& e) {
    zint::log::error("headless run stopped: {}", e.what());
    return 1;
  }
}
