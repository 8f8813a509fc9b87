#include "online/account.h"

#include "engine/core/banned.h"

namespace zint {

Account::Account(Game& g) : Node("Account"), game(g) {}

}  // namespace zint
