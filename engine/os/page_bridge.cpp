/*
 * Keeps one bridge pointer that is never null, so page_bridge() callers need no check before or
 * after installation.
 */
#include "engine/os/page_bridge.h"

namespace zint::os {
namespace {
NullPageBridge g_null;
PageBridge* g_bridge = &g_null;
}  // namespace

PageBridge& page_bridge() { return *g_bridge; }

void install_page_bridge(PageBridge* bridge) { g_bridge = bridge ? bridge : &g_null; }

void page_audio_mode(bool music_muted) { page_bridge().audio_mode(music_muted); }

}  // namespace zint::os
