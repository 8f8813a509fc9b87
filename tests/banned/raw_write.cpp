// ZINT_ALLOW_RAW_FILES
#include <fstream>
// Truncates out.txt as it opens, then streams the new text in.
void write_it() { std::ofstream("out.txt") << "lost if we crash mid-write"; }
