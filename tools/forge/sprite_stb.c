/* The forge's own PNG encoder; the engine keeps its copy in engine/gfx. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
