# The browser build's libraries: the same Debian headers as the desktop
# (fmt header-only, nlohmann-json, stb), seen through a folder of their own so
# the rest of /usr/include (glibc's headers) never mixes with Emscripten's libc.
set(ZINT_WEB_SYSINC ${CMAKE_BINARY_DIR}/sysinc)
file(MAKE_DIRECTORY ${ZINT_WEB_SYSINC})
foreach(dir fmt nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the Debian -dev package")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${ZINT_WEB_SYSINC}/${dir} SYMBOLIC)
endforeach()

add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${ZINT_WEB_SYSINC}
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZINT_WEB_SYSINC})
add_library(Threads::Threads INTERFACE IMPORTED)  # the page is single-threaded
include_directories(SYSTEM ${ZINT_WEB_SYSINC})

# Faults in outside input are caught and logged in the engine; the wasm must
# really catch what the desktop catches. With the browsers' own wasm
# exceptions rather than Emscripten's JavaScript ones, a call that may throw
# no longer goes out to a JavaScript trampoline and back: the same frame
# time, and zint.wasm about 5% smaller gzipped.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Wasm SIMD (every current browser has it), and the SSE2 paths of the pixel
# loops (blend.h, the light pass) through Emscripten's SSE2 header over it:
# the heavy drawn frame takes 2.4 ms instead of 3.8 (`./zint bench --web`).
# The vector paths give the same pixels as the scalar ones.
add_compile_options(-msimd128 -msse2)
add_link_options(-msimd128)
# Every browser with wasm SIMD also has saturating float-to-int conversions:
# without them each cast is a range check around a trapping one, and every
# drawn position pays it. (Bulk memory would need the atomics feature here:
# this linker refuses thread-local storage without it.)
add_compile_options(-mnontrapping-fptoint)
add_link_options(-mnontrapping-fptoint)
# Link-time optimisation: the canvas, the views and the game inline across
# their libraries, as one module.
add_compile_options(-flto)
add_link_options(-flto)
