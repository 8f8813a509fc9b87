// ZINT_ALLOW_RAW_FILES
#include <cstdio>
// Creates or empties out.txt through C stdio, closing it if it opened.
void write_it() {
  if (FILE* f = std::fopen("out.txt", "w")) std::fclose(f);
}
