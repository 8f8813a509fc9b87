#pragma once
#include <string>
#include <string_view>

#include "engine/core/json_read.h"

// Texts that come from outside (answers, the page) on their way to the log or
// the screen.
namespace zint::account_text {

// At most `max_points` code points of `s`, never cutting one in two.
std::string cut(std::string_view s, std::size_t max_points);
// Cut, then control characters escaped (\n, \r, \t, \xNN), so a text cannot
// forge log lines.
std::string for_log(std::string_view s, std::size_t max_points);
// An answer for the log: nothing from the sign-in routes, and elsewhere the
// values of "token", "server_auth_code", "code" and "google_email" masked,
// and `held` (the bearer the request carried) wherever the text repeats it.
std::string answer_for_log(std::string_view path, std::string_view text, std::string_view held = {},
                           std::size_t max_points = 120);
// An answer's "error" for the player: control characters dropped, cut to
// about 120 code points; `fallback` when it holds no text.
std::string shown_error(const Json& answer, std::string_view fallback);
// Not empty, at most `max_bytes`, no control characters.
bool printable(std::string_view s, std::size_t max_bytes);

}  // namespace zint::account_text
