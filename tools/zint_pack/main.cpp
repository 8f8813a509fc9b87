// zint_pack OUT DIR: writes the patch pack OUT holding every file under DIR
// (paths relative to DIR, as the packaged files have them: data/..., assets/...).
// Only data/ and assets/ are ever read from a pack; other paths are refused.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/io/pack.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zint_pack OUT DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1], dir = argv[2];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "zint_pack: " << dir.string() << " is not a folder\n";
    return 2;
  }
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string rel = it->path().lexically_relative(dir).generic_string();
    if (!zint::io::pack_servable(rel)) {
      std::cerr << "zint_pack: " << rel << " is outside data/ and assets/; a pack carries only those\n";
      return 1;
    }
  }
  std::string error;
  if (!zint::io::write_pack(out, dir, &error)) {
    std::cerr << "zint_pack: " << error << "\n";
    return 1;
  }
  return 0;
}
