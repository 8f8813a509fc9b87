#include "online/tuning.h"

#include "engine/core/banned.h"

namespace zint {

Tuning::Tuning(Game& g) : Node("Tuning"), game(g) {}

}  // namespace zint
