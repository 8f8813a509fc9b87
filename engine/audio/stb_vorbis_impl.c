/* stb_vorbis compiled alone: its implementation leaves macros behind that break C++ headers. */
#include <stb/stb_vorbis.h>
