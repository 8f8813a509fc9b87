#pragma once
// The stb_vorbis declarations only; the implementation lives in stb_vorbis_impl.c.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
#undef STB_VORBIS_HEADER_ONLY
