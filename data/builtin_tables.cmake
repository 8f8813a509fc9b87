# Writes OUT, a C++ file holding the packaged tables of SRC/data as texts:
# the fallback for a table that is missing or cannot be read.
#   cmake -DSRC=<source dir> -DOUT=<file> "-DNAMES=heroes;weapons;..." -P data/builtin_tables.cmake
set(body "// Generated from data/*.json by data/builtin_tables.cmake: do not edit.\n")
string(APPEND body "#include <string_view>\n\nnamespace zint {\n\nstd::string_view builtin_table_text(std::string_view name) {\n")
foreach(n ${NAMES})
  file(READ ${SRC}/data/${n}.json text)
  string(APPEND body "  if (name == \"${n}\")\n    return R\"zint_table(${text})zint_table\";\n")
endforeach()
string(APPEND body "  return \"{}\";\n}\n\n}  // namespace zint\n")
file(WRITE ${OUT}.part "${body}")
file(RENAME ${OUT}.part ${OUT})
