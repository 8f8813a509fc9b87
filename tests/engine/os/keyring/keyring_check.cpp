// The libsecret store against a real Secret Service: run by keyring_session.sh
// inside a D-Bus session of its own with gnome-keyring started (never the
// player's own keyring). Not a *_test.cpp: a plain run outside that session
// would only meet the memory fallback.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/os/secret_store.h"

namespace zint::test {
namespace {

constexpr const char* SECRET = "keyring-secret-5150";

TEST(Keyring, TheSecretServiceKeepsReadsAndClears) {
  log::Capture logs;
  std::unique_ptr<os::SecretStore> store = os::make_desktop_secret_store();
  ASSERT_TRUE(store->lasting()) << "no Secret Service answered:\n" << logs.text();
  EXPECT_FALSE(store->get("zint.check").has_value());
  ASSERT_TRUE(store->set("zint.check", SECRET));
  EXPECT_EQ(store->get("zint.check").value_or(""), SECRET);
  // Another store (a later start) finds it, and a second key stays apart.
  std::unique_ptr<os::SecretStore> later = os::make_desktop_secret_store();
  EXPECT_EQ(later->get("zint.check").value_or(""), SECRET);
  ASSERT_TRUE(later->set("zint.other", "x"));
  ASSERT_TRUE(later->set("zint.check", "replaced"));
  EXPECT_EQ(store->get("zint.check").value_or(""), "replaced");
  ASSERT_TRUE(store->clear("zint.check"));
  EXPECT_FALSE(later->get("zint.check").has_value());
  EXPECT_EQ(later->get("zint.other").value_or(""), "x");
  EXPECT_TRUE(store->clear("zint.never-set"));
  EXPECT_FALSE(logs.contains(SECRET));
}

}  // namespace
}  // namespace zint::test
