/*
 * Checks that images survive encoding to PNG and decoding again, that bad bytes are turned down
 * with one log line, and that textures build and share their variants. Pixels in memory are
 * premultiplied 32-bit values while the file holds straight alpha, so a round trip runs through
 * both conversions. Tests of refused input open a log::Capture first and then count lines by a
 * piece of text, such as the name handed to the decoder. The last tests cover the image container
 * and the colour conversions that the others lean on.
 */
#include "engine/gfx/png.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/gfx/texture.h"
#include "engine/io/files.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

TEST(PngTest, RoundTripKeepsOpaqueAndClearPixelsExactly) {
  Image img(5, 3);
  // {0, 0, 0} and {0, 0, 0, 0} differ in alpha alone, so a round trip that lost alpha would mix
  // them up.
  const Color colours[] = {{255, 0, 0},     {0, 255, 0}, {0, 0, 255},  {12, 34, 56},
                           {255, 255, 255}, {0, 0, 0},   {0, 0, 0, 0}, {200, 100, 50, 0}};
  for (int i = 0; i < 15; ++i) img.at(i % 5, i / 5) = premultiply(colours[i % 8]);
  const std::string bytes = encode_png(img);
  ASSERT_FALSE(bytes.empty());
  // Opened after the encoding, so it hears the decoder alone; a good file must log nothing.
  log::Capture cap;
  const std::optional<Image> back = decode_png(bytes, "round.png");
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(cap.text().empty());
  // Clear pixels come back as zero whatever colour they carried.
  EXPECT_EQ(*back, img);
  // Pixel (2, 1) is i = 7 and took colours[7]: (200, 100, 50) at alpha 0, which premultiplies to
  // 0.
  EXPECT_EQ(back->at(2, 1), 0u);
}

TEST(PngTest, TranslucentPixelsAreStoredStraight) {
  // Premultiplied (64, 32, 0, 128) is straight (128, 64, 0, 128) in the file.
  Image img(1, 1);
  img.at(0, 0) = pack_px(64, 32, 0, 128);
  const std::string bytes = encode_png(img);
  const std::optional<Image> back = decode_png(bytes, "t.png");
  ASSERT_TRUE(back);
  // 64 * 255 / 128 is 127.5 and must come out as 128, so the conversion rounds to nearest instead
  // of cutting off.
  EXPECT_EQ(unpremultiply(img.at(0, 0)), (Color{128, 64, 0, 128}));
  EXPECT_EQ(back->at(0, 0), img.at(0, 0));
  // Every premultiplied value at a few alphas survives the round trip.
  Image all(256, 4);
  const int alphas[] = {1, 77, 128, 254};
  for (int j = 0; j < 4; ++j)
    for (int x = 0; x < 256; ++x) {
      // The division keeps c at or below alpha, as a premultiplied channel must be: at alpha 77, x
      // = 100 gives 7700 / 255 = 30 and x = 255 gives 77. With alpha below 255 the steps are never
      // larger than 1, so no value from 0 to alpha is skipped.
      const std::uint32_t c = static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(alphas[j]) / 255u;
      all.at(x, j) = pack_px(c, c, c, static_cast<std::uint32_t>(alphas[j]));
    }
  const std::optional<Image> b2 = decode_png(encode_png(all), "all.png");
  ASSERT_TRUE(b2);
  EXPECT_EQ(*b2, all);
}

TEST(PngTest, CorruptBytesGiveNothingAndOneLogLine) {
  Image img(4, 4);
  img.fill(Color{1, 2, 3});
  const std::string good = encode_png(img);
  std::string flipped = good;
  // Byte 40 lies past the 33 bytes of signature and header, and the last 12 bytes are the closing
  // IEND chunk. Both ends stay whole, so the damage is met only once decoding is under way.
  for (std::size_t i = 40; i < flipped.size() - 12; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  std::string huge = good;  // width field set to 2^31 - 1
  // The width is stored high byte first at offset 16, after the signature (8), the chunk length
  // (4) and the chunk type (4).
  huge[16] = 0x7F, huge[17] = huge[18] = huge[19] = static_cast<char>(0xFF);
  // After the header (8 + 25 bytes), a data chunk claiming 2 GB that the file
  // does not hold: the decoder would size its buffer from the claim.
  const std::string forged_length =
      good.substr(0, 33) + std::string("\x7f\x00\x00\x00IDAT", 8) + good.substr(33);
  // An empty data chunk before any data: the decoder would copy into a null
  // buffer (found by fuzzing with undefined behaviour trapped).
  const std::string corpus = ZINT_SOURCE_DIR "/tests/fuzz/corpus/png/";
  const std::string empty_data = io::read_file(corpus + "empty_first_data_chunk.png").bytes;
  const std::string empty_data_fuzzed = io::read_file(corpus + "empty_first_data_chunk_fuzzed.png").bytes;
  // A corpus file that could not be read would give empty bytes, and its case would then pass as a
  // mere repeat of "empty".
  ASSERT_FALSE(empty_data.empty() || empty_data_fuzzed.empty());
  // Byte strings that contain NULs are built with an explicit length, since a bare literal would
  // end at the first one.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"chunk longer than the file", forged_length},
      {"empty data chunk first", empty_data},
      {"empty data chunk first, as the fuzzer found it", empty_data_fuzzed},
      {"text", "hello, not a picture"},
      {"signature only", good.substr(0, 8)},
      {"truncated header", good.substr(0, 20)},
      {"truncated data", good.substr(0, good.size() / 2)},
      {"damaged data", flipped},
      {"absurd size", huge},
      {"a bmp", std::string("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14)},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so the count below belongs to that case alone.
    log::Capture cap;
    EXPECT_FALSE(decode_png(c.bytes, "bad.png").has_value()) << c.name;
    // Exactly one: a refusal may be neither silent nor reported twice.
    EXPECT_EQ(cap.count("bad.png"), 1) << c.name << ": " << cap.text();
  }
}

TEST(PngTest, AnEmptyDataChunkAfterTheDataIsHarmless) {
  Image img(3, 2);
  img.fill(Color{10, 20, 30});
  const std::string good = encode_png(img);
  // Length 0, the type and the checksum make 12 bytes. A PNG checksum covers type and data, so
  // here it is that of the four letters "IDAT".
  const std::string empty_idat("\x00\x00\x00\x00IDAT\x35\xaf\x06\x1e", 12);
  // Slipped in before the last 12 bytes, the IEND chunk, and so behind the real picture data.
  const std::string padded = good.substr(0, good.size() - 12) + empty_idat + good.substr(good.size() - 12);
  const std::optional<Image> back = decode_png(padded, "padded.png");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, img);
}

TEST(PngTest, SaveWritesAtomicallyAndLoadsBack) {
  const test::TempFolder tmp("zint-png");
  const std::filesystem::path dir = tmp.path();
  Image img(3, 2);
  img.fill(Color{9, 8, 7, 255});
  ASSERT_TRUE(save_png(img, dir / "a.png"));
  io::ReadResult r = io::read_file(dir / "a.png");
  ASSERT_TRUE(r.ok());
  const std::optional<Image> back = decode_png(r.bytes, "a.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, img);
  log::Capture cap;
  EXPECT_FALSE(save_png(Image{}, dir / "empty.png"));
  // The refusal must not leave an empty or half-made file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
}

TEST(PngTest, PackageLoadRefusesEscapesAndMissingFiles) {
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  // A file that is not there, a path that climbs out of the package, and an absolute path.
  for (const char* rel : {"assets/none.png", "../outside.png", "/etc/passwd"}) {
    log::Capture cap;
    EXPECT_FALSE(load_png_package(rel).has_value()) << rel;
    EXPECT_FALSE(Texture::load_package(rel).has_value()) << rel;
    // Two loads share this capture, so the exact number of lines is left open.
    EXPECT_GE(cap.count("png"), 1) << rel;
  }
}

TEST(TextureTest, VariantsAreMadeOnceAndAreRight) {
  Image img(3, 1);
  img.at(0, 0) = premultiply({255, 0, 0});
  // Premultiplied this is (0, 10, 0, 10): faint, but not clear.
  img.at(1, 0) = premultiply({0, 255, 0, 10});
  img.at(2, 0) = 0;
  const Texture t(img);
  const Image& w = t.flash_white();
  EXPECT_EQ(w.at(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(w.at(1, 0), 0xFFFFFFFFu);  // any alpha above 0 turns opaque white
  EXPECT_EQ(w.at(2, 0), 0u);
  // Comparing addresses instead of pixels shows that the second call returns the stored image and
  // does not build another.
  EXPECT_EQ(&t.flash_white(), &w);
  const Texture copy = t;  // copies share the cache
  EXPECT_EQ(&copy.flash_white(), &w);
  EXPECT_EQ(&t.white_texture().image(), &w);
  const Image& m = t.mirrored();
  // Column x of the mirror comes from column 2 - x: the ends swap and the middle stays.
  EXPECT_EQ(m.at(0, 0), 0u);
  EXPECT_EQ(m.at(1, 0), img.at(1, 0));
  EXPECT_EQ(m.at(2, 0), img.at(0, 0));
  EXPECT_EQ(&t.mirrored(), &m);
  EXPECT_EQ(t.image(), img);  // the original is untouched
}

TEST(TextureTest, InvalidPremultipliedBytesAreClamped) {
  Image img(1, 1);
  // Red 200 is above alpha 100, which no real colour can premultiply to, so it is lowered to 100.
  // Green and blue already fit and keep their values.
  img.at(0, 0) = pack_px(200, 90, 10, 100);
  const Texture t(img);
  EXPECT_EQ(t.image().at(0, 0), pack_px(100, 90, 10, 100));
  EXPECT_TRUE(Texture().empty());
}

TEST(ImageTest, SizesAreClampedAndResizeClears) {
  // Asked width and height, then the expected ones. One side of zero or less empties both, and
  // when both sides are at the limit the width is kept and the height cut to 4096.
  const struct {
    int w, h, ew, eh;
  } cases[] = {{3, 2, 3, 2},
               {-3, 2, 0, 0},
               {5, 0, 0, 0},
               {100000, 1, Image::MAX_SIDE, 1},
               {Image::MAX_SIDE, Image::MAX_SIDE, Image::MAX_SIDE, 4096}};
  for (const auto& c : cases) {
    Image img(c.w, c.h);
    EXPECT_EQ(img.width(), c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(img.height(), c.eh) << c.w << "x" << c.h;
    // Widened before multiplying, so the product is not worked out in int.
    EXPECT_EQ(img.pixel_count(), static_cast<std::size_t>(c.ew) * static_cast<std::size_t>(c.eh));
  }
  Image img(4, 4);
  img.fill(Color{1, 2, 3});
  // Six pixels where there were sixteen: without clearing, the old fill would still show in them.
  img.resize(2, 3);
  EXPECT_EQ(img.width(), 2);
  for (std::size_t i = 0; i < img.pixel_count(); ++i) EXPECT_EQ(img.data()[i], 0u);
  // get() answers 0 outside the image; x = 2 is the first column past a width of 2.
  EXPECT_EQ(img.get(-1, 0), 0u);
  EXPECT_EQ(img.get(2, 0), 0u);
}

TEST(ImageTest, PremultiplyConversions) {
  const struct {
    Color c;
    std::uint32_t p;
  } cases[] = {{{255, 128, 0, 255}, pack_px(255, 128, 0, 255)},
               {{255, 255, 255, 128}, pack_px(128, 128, 128, 128)},
               {{100, 50, 25, 0}, 0u},
               {{255, 0, 0, 1}, pack_px(1, 0, 0, 1)}};
  for (const auto& c : cases) EXPECT_EQ(premultiply(c.c), c.p);
  EXPECT_EQ(unpremultiply(pack_px(128, 128, 128, 128)), (Color{255, 255, 255, 128}));
  // Alpha 0 is a case of its own, as undoing the multiplication would divide by zero.
  EXPECT_EQ(unpremultiply(0), (Color{0, 0, 0, 0}));
  // Bytes in memory are R, G, B, A.
  const std::uint32_t p = pack_px(1, 2, 3, 4);
  // C++ allows any object to be read through unsigned char, so this sees the true byte order in
  // memory.
  const auto* b = reinterpret_cast<const unsigned char*>(&p);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
}

}  // namespace
}  // namespace zint
