/*
 * Keeps the current sync pointer, never null: installing nullptr brings g_null back.
 */
#include "engine/io/storage_sync.h"

namespace zint::io {
namespace {
NullStorageSync g_null;
StorageSync* g_sync = &g_null;
}  // namespace

StorageSync& storage_sync() { return *g_sync; }

void install_storage_sync(StorageSync* sync) { g_sync = sync ? sync : &g_null; }

}  // namespace zint::io
