/*
 * Wraps libsodium's SHA-256, base64 and Ed25519 functions for callers that hold strings and paths.
 * Digests leave as hexadecimal text, while decoded base64 and signatures are raw bytes in strings.
 * Bad input and read errors are reported through an empty optional or false.
 */
#include "engine/io/digest.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>

namespace zint::io {
namespace {

bool sodium_ready() {
  // The static makes initialisation run once, even with several threads arriving together.
  // sodium_init returns 1 when the library was already initialised, so only a negative value is a
  // failure.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::string hex(const unsigned char* d, std::size_t n) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    // High half first: the byte 0x3F becomes '3' and then 'f'.
    out[2 * i] = DIGITS[d[i] >> 4];
    out[2 * i + 1] = DIGITS[d[i] & 15];
  }
  return out;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> d{};
  crypto_hash_sha256(d.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hex(d.data(), d.size());
}

std::optional<std::string> sha256_hex_file(const std::filesystem::path& path) {
  // O_NOFOLLOW applies to the last path component only; links among the parent folders are still
  // followed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  crypto_hash_sha256_state st;
  crypto_hash_sha256_init(&st);
  std::array<unsigned char, 1 << 16> buf{};
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buf.data(), buf.size());
    if (got == 0) break;
    if (got < 0) {
      ok = false;
      break;
    }
    // Only the `got` bytes just read are hashed; the rest of the buffer may hold data from an
    // earlier round.
    crypto_hash_sha256_update(&st, buf.data(), static_cast<unsigned long long>(got));
  }
  ::close(fd);
  // A read error yields no digest at all, since a hash of the part read so far would look like a
  // valid result.
  if (!ok) return std::nullopt;
  std::array<unsigned char, crypto_hash_sha256_BYTES> d{};
  crypto_hash_sha256_final(&st, d.data());
  return hex(d.data(), d.size());
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (!sodium_ready()) return std::nullopt;
  // Four characters decode to at most three bytes, so this is always enough: 8 characters reserve
  // 9 bytes and need at most 6. The string is cut to the real length afterwards.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // With an end pointer supplied, libsodium can stop at a foreign character and still report
  // success. Comparing `end` with the end of the text is what rejects trailing rubbish.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  // The library's length includes a closing NUL: 3 bytes need 4 characters plus 1, and the resize
  // below takes it off again.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

bool ed25519_verify(std::string_view message, std::string_view signature, std::string_view public_key) {
  // The library receives bare pointers and reads fixed lengths from them, so the sizes must be
  // checked before the call.
  if (!sodium_ready() || signature.size() != crypto_sign_BYTES || public_key.size() != crypto_sign_PUBLICKEYBYTES)
    return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     reinterpret_cast<const unsigned char*>(public_key.data())) == 0;
}

}  // namespace zint::io
