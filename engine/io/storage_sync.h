#pragma once
#include <filesystem>

namespace zint::io {

// Where files live in memory until the host saves them (the browser keeps
// the user folder in IndexedDB), the host installs a sync that is told after
// every completed atomic write, so a reload finds what was written. The null
// twin, installed everywhere else, does nothing: the disk already has it.
class StorageSync {
 public:
  virtual ~StorageSync() = default;
  virtual void written(const std::filesystem::path& path) = 0;
};

class NullStorageSync final : public StorageSync {
 public:
  void written(const std::filesystem::path&) override {}
};

StorageSync& storage_sync();
// The host keeps ownership and installs nullptr before its sync goes away.
void install_storage_sync(StorageSync* sync);

}  // namespace zint::io
