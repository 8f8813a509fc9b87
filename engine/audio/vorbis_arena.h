#pragma once
/* Every block stb_vorbis allocates while opening or closing a decoder is
   recorded in that decoder's arena, so a decoder that fails half-way through a
   corrupt header (stb_vorbis then leaks its scratch blocks) is still freed
   whole. C and C++ both include this. */
#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZintVorbisArena {
  void* head;
} ZintVorbisArena;

/* Allocations on this thread go to `arena` until zint_vorbis_arena_end. */
void zint_vorbis_arena_begin(ZintVorbisArena* arena);
void zint_vorbis_arena_end(void);
/* Frees whatever is still recorded. */
void zint_vorbis_arena_release(ZintVorbisArena* arena);

#ifdef __cplusplus
}
#endif
