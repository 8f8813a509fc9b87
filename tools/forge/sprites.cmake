# Pictures: every assets/sprites/**/*.sprite and assets/icons/*.sprite becomes
# the PNG of the same path in the package, painted from assets/palette.txt.
add_library(zint_forge_sprite STATIC
  contact_sheet.cpp palette.cpp sprite.cpp sprite_canvas.cpp sprite_main.cpp sprite_png.cpp sprite_stb.c)
target_include_directories(zint_forge_sprite PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zint_forge_sprite PUBLIC zint_forge fmt::fmt)
target_compile_options(zint_forge_sprite PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${ZINT_WARNINGS}> -O2)

set(ZINT_PALETTE ${CMAKE_SOURCE_DIR}/assets/palette.txt)
file(GLOB_RECURSE ZINT_SPRITE_SRC CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/sprites/*.sprite ${CMAKE_SOURCE_DIR}/assets/icons/*.sprite)
set(ZINT_SPRITE_OUT)
foreach(f ${ZINT_SPRITE_SRC})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
  string(REGEX REPLACE "\\.sprite$" ".png" rel ${rel})
  set(out ${ZINT_PACKAGE_DIR}/${rel})
  # A sheet that marks light points also gets x.points.json beside its PNG.
  set(points)
  file(STRINGS ${f} marks REGEX "^point ")
  if(marks)
    string(REGEX REPLACE "\\.png$" ".points.json" points ${out})
    get_filename_component(dir ${rel} DIRECTORY)
    string(MAKE_C_IDENTIFIER ${dir} key)
    list(APPEND ZINT_POINT_DIRS ${dir})
    list(APPEND ZINT_POINT_SRC_${key} ${f})
  endif()
  add_custom_command(OUTPUT ${out} ${points}
    COMMAND forge sprite ${ZINT_PALETTE} ${f} ${out}
    DEPENDS ${f} ${ZINT_PALETTE} forge
    COMMENT "Forging ${rel}" VERBATIM)
  list(APPEND ZINT_SPRITE_OUT ${out})
endforeach()

# Each folder of sheets with light points also gets one table of them by
# point name, light_points.json, which the game reads.
if(ZINT_POINT_DIRS)
  list(REMOVE_DUPLICATES ZINT_POINT_DIRS)
  foreach(dir ${ZINT_POINT_DIRS})
    string(MAKE_C_IDENTIFIER ${dir} key)
    set(out ${ZINT_PACKAGE_DIR}/${dir}/light_points.json)
    add_custom_command(OUTPUT ${out}
      COMMAND forge points ${ZINT_PALETTE} ${out} ${ZINT_POINT_SRC_${key}}
      DEPENDS ${ZINT_POINT_SRC_${key}} ${ZINT_PALETTE} forge
      COMMENT "Gathering the light points of ${dir}" VERBATIM)
    list(APPEND ZINT_SPRITE_OUT ${out})
  endforeach()
endif()

# The whole set on one board, to judge it as one: build/<preset>/contact_sheet.png.
if(ZINT_SPRITE_SRC)
  set(ZINT_CONTACT_SHEET ${CMAKE_BINARY_DIR}/contact_sheet.png)
  add_custom_command(OUTPUT ${ZINT_CONTACT_SHEET}
    COMMAND forge sheet ${ZINT_PALETTE} ${ZINT_CONTACT_SHEET} ${ZINT_SPRITE_SRC}
    DEPENDS ${ZINT_SPRITE_SRC} ${ZINT_PALETTE} forge
    COMMENT "Laying out the contact sheet" VERBATIM)
  list(APPEND ZINT_SPRITE_OUT ${ZINT_CONTACT_SHEET})
endif()

if(ZINT_TESTS)
  add_executable(test_forge_sprite tests/sprite_test.cpp)
  target_link_libraries(test_forge_sprite PRIVATE zint_forge_sprite GTest::gtest GTest::gtest_main)
  target_compile_options(test_forge_sprite PRIVATE ${ZINT_WARNINGS})
  target_compile_definitions(test_forge_sprite PRIVATE
    ZINT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZINT_TEST_PACKAGE_DIR="${ZINT_PACKAGE_DIR}")
  add_dependencies(test_forge_sprite forge_assets)
  add_test(NAME forge_sprite COMMAND test_forge_sprite)
endif()
