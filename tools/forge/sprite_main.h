#pragma once

namespace zint::forge {

// forge sprite <palette> <in.sprite> <out.png>
// forge sheet  <palette> <out.png> <in.sprite>...
// forge points <palette> <out.json> <in.sprite>...  (a folder's light points as one table)
// Returns the exit status; faults are reported as file:line on stderr.
int sprite_main(int argc, char** argv);

}  // namespace zint::forge
