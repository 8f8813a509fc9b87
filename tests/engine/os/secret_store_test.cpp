#include "engine/os/secret_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "engine/core/env.h"
#include "engine/core/log.h"

namespace zint::test {
namespace {

constexpr const char* SECRET = "store-secret-4242";

// Where no Secret Service answers: memory for this run, and one log line
// that names no secret. (ctest runs each test in a process of its own, so
// GLib has no session bus cached from another.)
TEST(SecretStore, NoServiceFallsBackToMemoryWithOneLine) {
  const std::string saved = env::get("DBUS_SESSION_BUS_ADDRESS").value_or("");
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zint-test-bus", 1);
  log::Capture logs;
  std::unique_ptr<os::SecretStore> store = os::make_desktop_secret_store();
  if (saved.empty())
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  else
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  EXPECT_FALSE(store->lasting());
  EXPECT_TRUE(store->set("k", SECRET));
  EXPECT_EQ(store->get("k").value_or(""), SECRET);
  EXPECT_TRUE(store->clear("k"));
  EXPECT_FALSE(store->get("k").has_value());
  EXPECT_EQ(logs.count("secrets:"), 1) << logs.text();
  EXPECT_FALSE(logs.contains(SECRET));
}

TEST(SecretStore, TheFakePlaysUnavailable) {
  os::FakeSecretStore fake;
  EXPECT_TRUE(fake.set("k", SECRET));
  fake.unavailable = true;
  EXPECT_FALSE(fake.lasting());
  EXPECT_FALSE(fake.get("k").has_value());
  EXPECT_FALSE(fake.set("k", "other"));
  EXPECT_FALSE(fake.clear("k"));
  fake.unavailable = false;
  EXPECT_EQ(fake.get("k").value_or(""), SECRET);
  EXPECT_EQ(fake.sets, 2);
  EXPECT_EQ(fake.clears, 1);
}

TEST(SecretStore, TheInstalledStoreFallsBackToMemory) {
  os::FakeSecretStore fake;
  os::install_secret_store(&fake);
  os::secret_store().set("k", SECRET);
  EXPECT_EQ(fake.all().count("k"), 1u);
  os::install_secret_store(nullptr);
  EXPECT_FALSE(os::secret_store().lasting());
  EXPECT_FALSE(os::secret_store().get("k").has_value());
}

}  // namespace
}  // namespace zint::test
