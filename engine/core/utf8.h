#pragma once
#include <string>
#include <string_view>
#include <vector>

// UTF-8 read and written by code point. Malformed bytes (stray continuation
// bytes, overlong forms, surrogates, values past U+10FFFF) read as nothing:
// outside text can never leave half a character behind.
namespace zint::utf8 {

std::vector<char32_t> decode(std::string_view s);
std::string encode(const std::vector<char32_t>& points);
void append(std::string& out, char32_t cp);
std::size_t count(std::string_view s);

}  // namespace zint::utf8
