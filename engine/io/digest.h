#pragma once
// Hashes and signatures of downloaded files, through libsodium (native
// builds only: the browser build takes no patches).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zint::io {

// SHA-256 as 64 lowercase hexadecimal characters.
std::string sha256_hex(std::string_view bytes);
// Of a file, streamed; none when it cannot be read (a link is not followed).
std::optional<std::string> sha256_hex_file(const std::filesystem::path& path);
// Standard base64 (with padding, no blanks); none when malformed.
std::optional<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);
// Whether `signature` (64 bytes) is an Ed25519 signature of `message` by
// `public_key` (32 bytes). Wrong sizes never verify.
bool ed25519_verify(std::string_view message, std::string_view signature, std::string_view public_key);

}  // namespace zint::io
