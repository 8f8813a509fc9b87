#pragma once
#include <string_view>

// The web service's paths. Requests to them go through Account::_call only,
// and none of them takes text from the player or an answer.
namespace zint::service_paths {

constexpr std::string_view ME = "/v1/me";
constexpr std::string_view NAME = "/v1/account/name";
constexpr std::string_view NAME_REQUEST = "/v1/account/name-request";
constexpr std::string_view ACCOUNT = "/v1/account";
constexpr std::string_view AUTH_PLAYGAMES = "/v1/auth/playgames";
constexpr std::string_view AUTH_PREFIX = "/v1/auth/";  // answers never logged
constexpr std::string_view SAVE = "/v1/save";
constexpr std::string_view TUNING = "/v1/tuning";
constexpr std::string_view OTA_MANIFEST = "/ota/android.json";
constexpr std::string_view OTA_PACK_FORMAT = "/ota/{}.pck";  // the manifest's checked hash
constexpr std::string_view RULES = "/rules";

}  // namespace zint::service_paths
