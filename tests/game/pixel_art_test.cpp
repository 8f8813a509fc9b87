// The texture store: pictures by name with their flash copies, and the
// generated crypt art where its recipe fixes the pixels.
#include "game/pixel_art.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/gfx/image.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"
#include "tests/engine/gfx/gfx_test_util.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

namespace fs = std::filesystem;

Color hex(const char* h) { return Color::hex(h); }

// A package folder of the test's own: a few sprites, the rest missing.
class PixelArtPackage : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(_dir / "assets/sprites/zintwold");
    fs::create_directories(_dir / "assets/icons");
    io::set_package_dir(_dir);
  }
  void TearDown() override {
    io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  }
  void sprite(const std::string& name, const Image& img) {
    ASSERT_TRUE(save_png(img, _dir / "assets/sprites/zintwold" / (name + ".png")));
  }
  void raw_sprite(const std::string& name, std::string_view bytes) {
    ASSERT_TRUE(io::write_atomic(_dir / "assets/sprites/zintwold" / (name + ".png"), bytes));
  }

 private:
  test::TempFolder _folder{"zint-art"};
  fs::path _dir = _folder.path();
};

TEST_F(PixelArtPackage, FlashCopiesTurnEveryVisiblePixelOpaqueWhite) {
  Image mouse(3, 1);
  mouse.set_color(0, 0, Color{200, 40, 40, 255});
  mouse.set_color(1, 0, Color{10, 200, 10, 1});  // faint, still visible
  // (2, 0) stays clear
  sprite("mouse", mouse);
  sprite("fish", mouse);
  PixelArt art;
  const Image& w = art.white.at("mouse").image();
  EXPECT_EQ(w.at(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(w.at(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(w.at(2, 0), 0u);
  // The sprite itself is untouched, and only the three crypt foes get copies.
  EXPECT_EQ(art.sprite("mouse").image().color_at(0, 0), (Color{200, 40, 40, 255}));
  EXPECT_EQ(art.white.size(), 3u);
  EXPECT_EQ(art.white.count("fish"), 0u);
}

TEST_F(PixelArtPackage, MissingAndMalformedPicturesDrawAsNothing) {
  raw_sprite("brute", "not a png at all");
  raw_sprite("gem", std::string("\x89PNG\r\n\x1a\n", 8) + "truncated");
  PixelArt art;
  for (const char* name : {"mouse", "brute", "gem", "needle"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(art.spr.count(name));
    EXPECT_TRUE(art.sprite(name).empty());
  }
  EXPECT_TRUE(art.white.at("brute").empty());
  EXPECT_TRUE(art.pip_walk.empty());
  // Every listed name has an entry, so lookups by list name never miss.
  EXPECT_EQ(art.spr.size(), PixelArt::SPRITES.size());
  EXPECT_EQ(art.icon.size(), PixelArt::ICONS.size());
  // Names outside the lists find nothing.
  EXPECT_TRUE(art.sprite("dragon").empty());
  EXPECT_EQ(art.find_icon("dragon"), nullptr);
  ASSERT_NE(art.find_icon("paw"), nullptr);
  EXPECT_TRUE(art.find_icon("paw")->empty());
  // The generated art does not depend on any file.
  EXPECT_EQ(art.floor_tile.width(), 128);
  EXPECT_EQ(art.glow.width(), 64);
}

TEST_F(PixelArtPackage, TheLanternIsOptional) {
  {
    PixelArt art;
    EXPECT_FALSE(art.lantern.has_value());
  }
  sprite("lantern", test::image_from({"WW", "WW"}));
  PixelArt art;
  ASSERT_TRUE(art.lantern.has_value());
  EXPECT_EQ(art.lantern->width(), 2);
}

// The floor follows its recipe draw for draw: the golden image was made by a
// separate reading of the recipe, not by this code.
TEST(PixelArtFloor, MatchesTheRecipePixelForPixel) {
  PixelArt art;
  const fs::path golden = fs::path(ZINT_SOURCE_DIR) / "tests/game/golden/floor_tile.png";
  io::ReadResult r = io::read_file(golden);
  ASSERT_TRUE(r.ok()) << golden;
  const std::optional<Image> want = decode_png(r.bytes, golden.string());
  ASSERT_TRUE(want);
  const Image& got = art.floor_tile.image();
  ASSERT_EQ(got.width(), 128);
  ASSERT_EQ(got.height(), 128);
  int differ = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (got.at(x, y) != want->at(x, y) && differ++ < 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got.color_at(x, y).to_hex() << ", want "
                      << want->color_at(x, y).to_hex();
  EXPECT_EQ(differ, 0);
  // The first draw is (11 * 16807) / (2^31 - 1) = 0.0000861: the first stone
  // takes the first shade, and the mortar and lips frame every stone.
  EXPECT_EQ(got.color_at(0, 0), hex("#17121e"));
  EXPECT_EQ(got.color_at(1, 1), hex("#3a3246"));
  EXPECT_EQ(got.color_at(16, 5), hex("#17121e"));
  EXPECT_EQ(got.color_at(17, 1), hex("#3a3246"));
}

TEST(PixelArtTiles, AreTheSameInEveryStoreAndKeepTheirRecipesShape) {
  PixelArt a, b;
  EXPECT_EQ(a.floor_tile.image(), b.floor_tile.image());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.soil[i].image(), b.soil[i].image());
    EXPECT_EQ(a.puddles[i].image(), b.puddles[i].image());
    EXPECT_EQ(a.rubble[i].image(), b.rubble[i].image());
  }
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(a.cracks[i].image(), b.cracks[i].image());
  // Each tile depends on its own seed: the three soil patches differ.
  EXPECT_NE(a.soil[0].image(), a.soil[1].image());
  EXPECT_NE(a.soil[1].image(), a.soil[2].image());

  const int sizes[3][2] = {{14, 8}, {20, 10}, {28, 13}};
  for (std::size_t i = 0; i < 3; ++i) {
    const Image& p = a.puddles[i].image();
    EXPECT_EQ(p.width(), sizes[i][0]);
    EXPECT_EQ(p.height(), sizes[i][1]);
    EXPECT_EQ(p.get(0, 0), 0u) << "puddle corners are clear";
    // Only the puddle's own blues, and its middle is water.
    const std::set<std::string> blues = {"#262c45", "#181c2e", "#3e4a72", "#5a6a9a"};
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        if (p.at(x, y)) {
          EXPECT_TRUE(blues.count(p.color_at(x, y).to_hex())) << p.color_at(x, y).to_hex();
        }
    EXPECT_NE(p.get(p.width() / 2, p.height() / 2 + 1), 0u);
  }
  for (const Texture& s : a.soil) {
    const Image& img = s.image();
    ASSERT_EQ(img.width(), 15);
    // The dark top and left lips (the far ends may be repainted by the lit edge).
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(img.color_at(i, 0), hex("#120c10"));
      EXPECT_EQ(img.color_at(0, i), hex("#120c10"));
    }
  }
  const Image& corner = a.cracks[3].image();
  for (auto [x, y] : {std::pair{14, 14}, {11, 14}, {14, 11}, {13, 13}}) EXPECT_EQ(corner.color_at(x, y), hex("#17121e"));
  EXPECT_EQ(a.cracks[0].image().get(14, 11), 0u) << "only the last crack has the mortar corner";
  for (const Texture& r : a.rubble) {
    EXPECT_EQ(r.width(), 9);
    EXPECT_EQ(r.height(), 6);
    int stones = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 9; ++x) stones += r.image().color_at(x, y) == hex("#5d5468");
    EXPECT_GE(stones, 1);
  }
}

TEST(PixelArtGlow, FadesLinearlyFromTheCentreToClearAt32Px) {
  PixelArt art;
  const Image& g = art.glow.image();
  struct Case {
    int x, y, alpha;
  };
  // alpha = 255 * (1 - min(1, d / 32)), d from the centre (32, 32) to the pixel's centre
  const Case cases[] = {
      {31, 31, 249}, {32, 32, 249}, {0, 31, 4}, {63, 32, 4}, {16, 32, 131}, {0, 0, 0}, {63, 63, 0}, {8, 8, 0},
  };
  for (const Case& c : cases) {
    const Color col = g.color_at(c.x, c.y);
    EXPECT_EQ(col.a, c.alpha) << c.x << "," << c.y;
    if (col.a) {
      EXPECT_EQ(col, (Color{255, 255, 255, static_cast<std::uint8_t>(c.alpha)}));
    }
  }
}

TEST(PixelArtDither, TwoPhasesCoverTheDiscOnceAndAreCached) {
  PixelArt art;
  const Texture& a = art.dither(3, 0);
  const Texture& b = art.dither(3, 1);
  ASSERT_EQ(a.width(), 7);
  ASSERT_EQ(b.height(), 7);
  for (int y = -3; y <= 3; ++y)
    for (int x = -3; x <= 3; ++x) {
      const bool in = x * x + y * y <= 9;
      const int on = (a.image().at(x + 3, y + 3) != 0u) + (b.image().at(x + 3, y + 3) != 0u);
      EXPECT_EQ(on, in ? 1 : 0) << x << "," << y;
      if (in) {
        EXPECT_EQ(a.image().at(x + 3, y + 3) != 0u, (x + y) % 2 == 0) << "a chess board";
      }
    }
  EXPECT_EQ(a.image().at(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(&art.dither(3, 0), &a);
  EXPECT_EQ(&art.dither(3, 1), &b);
  // A radius from tuning that makes no disc, or a huge one, stays small.
  EXPECT_EQ(art.dither(-4, 0).width(), 1);
  EXPECT_LE(art.dither(1 << 30, 1).width(), 2 * 256 + 1);
}

}  // namespace
}  // namespace zint
