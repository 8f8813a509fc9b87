# The browser host: zint.js + zint.wasm, the packaged files as zint.data (with
# its loader zint_data.js) and our own page, all in build/<preset>/site.
set(ZINT_WEB_PACKAGE_DIR "${CMAKE_SOURCE_DIR}/build/release/package" CACHE PATH
  "A package forged by a native build, preloaded into the page")
set(ZINT_SITE ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${ZINT_SITE})

file(GLOB ZINT_WEB_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
add_executable(zint_web ${ZINT_WEB_SRC})
target_link_libraries(zint_web PRIVATE zint_game)
target_compile_options(zint_web PRIVATE ${ZINT_WARNINGS})
set(ZINT_WEB_PRE ${CMAKE_SOURCE_DIR}/platform/web/pre.js)
set_target_properties(zint_web PROPERTIES
  OUTPUT_NAME zint SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${ZINT_SITE}
  LINK_DEPENDS ${ZINT_WEB_PRE})
target_link_options(zint_web PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_zint_web_audio_render,_zint_web_test_step,_zint_web_run_facts,_zint_web_account_answer,_zint_web_test_account_sheet,_zint_web_text_replace,_zint_web_text_submit,_zint_web_text_lost
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,FS_createPath,FS_createDataFile,FS_createPreloadedFile,addRunDependency,removeRunDependency
  -sFETCH=1
  -lidbfs.js
  --pre-js ${ZINT_WEB_PRE})

# The packaged files, packed apart from the code so that a changed table or
# sound repacks only zint.data.
file(GLOB_RECURSE ZINT_WEB_PACKAGE_FILES CONFIGURE_DEPENDS ${ZINT_WEB_PACKAGE_DIR}/*)
add_custom_command(OUTPUT ${ZINT_SITE}/zint.data ${ZINT_SITE}/zint_data.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
    python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${ZINT_SITE}/zint.data
    --preload ${ZINT_WEB_PACKAGE_DIR}@/package --js-output=${ZINT_SITE}/zint_data.js
  DEPENDS ${ZINT_WEB_PACKAGE_FILES}
  COMMENT "Packing the packaged files into zint.data" VERBATIM)

add_custom_command(OUTPUT ${ZINT_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/platform/web/index.html ${ZINT_SITE}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/index.html VERBATIM)
add_custom_target(zint_site ALL DEPENDS ${ZINT_SITE}/zint.data ${ZINT_SITE}/zint_data.js ${ZINT_SITE}/index.html)
add_dependencies(zint_site zint_web)

# The drawing bench in the browser (bench/web): the heavy frame of bench_draw
# timed in a page of its own, in build/<preset>/bench beside the site, whose
# packaged files it preloads. Built only on request (`./zint bench --web`).
set(ZINT_BENCH_SITE ${CMAKE_BINARY_DIR}/bench)
file(MAKE_DIRECTORY ${ZINT_BENCH_SITE})
add_executable(zint_bench_draw EXCLUDE_FROM_ALL
  ${CMAKE_SOURCE_DIR}/bench/web/bench_draw_web.cpp ${CMAKE_SOURCE_DIR}/bench/heavy_frame.cpp
  ${CMAKE_SOURCE_DIR}/bench/boss_frame.cpp)
target_link_libraries(zint_bench_draw PRIVATE zint_game)
target_compile_options(zint_bench_draw PRIVATE ${ZINT_WARNINGS})
set_target_properties(zint_bench_draw PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${ZINT_BENCH_SITE})
target_link_options(zint_bench_draw PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_FUNCTIONS=_main,_zint_bench_heavy,_zint_bench_bosses
  -sEXPORTED_RUNTIME_METHODS=FS_createPath,FS_createDataFile,FS_createPreloadedFile,addRunDependency,removeRunDependency)
add_custom_command(OUTPUT ${ZINT_BENCH_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/bench/web/index.html ${ZINT_BENCH_SITE}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/bench/web/index.html VERBATIM)
add_custom_target(zint_bench_page DEPENDS ${ZINT_BENCH_SITE}/index.html)
add_dependencies(zint_bench_page zint_bench_draw zint_site)
