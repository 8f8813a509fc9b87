#pragma once
// Comparing a drawn picture with its reviewed golden PNG, pixel for pixel.
// With ZINT_UPDATE_GOLDEN=1 the picture is written as the new golden and the
// test is skipped, to be looked at before committing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/env.h"
#include "engine/gfx/image.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"

namespace zint::test {

// `rel` is the golden's path from the source root; a failing picture is saved
// as `actual_name` in the working folder.
inline void expect_golden(const Image& actual, const std::string& rel, const std::string& actual_name) {
  const std::filesystem::path golden = std::filesystem::path(ZINT_SOURCE_DIR) / rel;
  if (env::get("ZINT_UPDATE_GOLDEN") == "1") {
    std::filesystem::create_directories(golden.parent_path());
    ASSERT_TRUE(save_png(actual, golden));
    GTEST_SKIP() << "wrote " << golden << ": look at it before committing";
  }
  io::ReadResult r = io::read_file(golden);
  ASSERT_TRUE(r.ok()) << "no golden at " << golden << " (make it with ZINT_UPDATE_GOLDEN=1)";
  const std::optional<Image> want = decode_png(r.bytes, golden.string());
  ASSERT_TRUE(want);
  int differ = 0, fx = -1, fy = -1;
  if (want->width() == actual.width() && want->height() == actual.height()) {
    for (int y = 0; y < actual.height(); ++y)
      for (int x = 0; x < actual.width(); ++x)
        if (want->at(x, y) != actual.at(x, y) && differ++ == 0) fx = x, fy = y;
  } else {
    differ = -1;
  }
  if (differ != 0) {
    const std::filesystem::path out = std::filesystem::absolute(actual_name);
    save_png(actual, out);
    FAIL() << (differ < 0 ? std::string("size differs")
                          : std::to_string(differ) + " pixels differ, first at (" + std::to_string(fx) + ", " +
                                std::to_string(fy) + ")")
           << "; the actual image is at " << out.string();
  }
}

}  // namespace zint::test
