/* stb_vorbis compiled alone: its implementation leaves macros behind that break
   C++ headers. Its malloc and free go through the decoder arenas. */
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/audio/vorbis_arena.h"

typedef struct Block {
  struct Block* prev;
  struct Block* next;
  ZintVorbisArena* arena;
  size_t size;
} Block; /* 32 bytes: keeps the block after it aligned for any type */

static _Thread_local ZintVorbisArena* current_arena;

void zint_vorbis_arena_begin(ZintVorbisArena* arena) { current_arena = arena; }
void zint_vorbis_arena_end(void) { current_arena = NULL; }

/* No real header needs a block this large; corrupt counts in one ask for
   gigabytes (or wrap around to "negative" sizes). */
#define MAX_BLOCK ((size_t)32 * 1024 * 1024)

static void* arena_malloc(size_t size) {
  if (size > MAX_BLOCK) return NULL;
  /* Zeroed: stb_vorbis frees pointers of half-built tables on a failed open. */
  Block* b = (Block*)calloc(1, sizeof(Block) + size);
  if (!b) return NULL;
  b->prev = NULL;
  b->next = NULL;
  b->size = size;
  b->arena = current_arena;
  if (b->arena) {
    b->next = (Block*)b->arena->head;
    if (b->next) b->next->prev = b;
    b->arena->head = b;
  }
  return b + 1;
}

static void arena_free(void* p) {
  if (!p) return;
  Block* b = (Block*)p - 1;
  if (b->arena) {
    if (b->prev) b->prev->next = b->next;
    else b->arena->head = b->next;
    if (b->next) b->next->prev = b->prev;
  }
  free(b);
}

static void* arena_realloc(void* p, size_t size) {
  if (!p) return arena_malloc(size);
  void* q = arena_malloc(size);
  if (!q) return NULL;
  const size_t old = ((Block*)p - 1)->size;
  memcpy(q, p, old < size ? old : size);
  arena_free(p);
  return q;
}

void zint_vorbis_arena_release(ZintVorbisArena* arena) {
  while (arena->head) arena_free((Block*)arena->head + 1);
}

#define malloc(n) arena_malloc(n)
#define free(p) arena_free(p)
#define realloc(p, n) arena_realloc(p, n)
#include <stb/stb_vorbis.h>
