#include "engine/os/secret_store.h"

namespace zint::os {

// The browser has no protected store: the token lives while the page is open.
std::unique_ptr<SecretStore> make_desktop_secret_store() { return std::make_unique<MemorySecretStore>(); }

}  // namespace zint::os
