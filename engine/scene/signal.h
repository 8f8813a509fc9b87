#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace zint {

// A list of callbacks, emitted synchronously in connection order.
template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  int connect(Slot slot) {
    _slots.push_back({++_next_id, std::move(slot)});
    return _next_id;
  }
  void disconnect(int id) {
    for (auto& s : _slots)
      if (s.first == id) s.second = nullptr;
  }
  void disconnect_all() { _slots.clear(); }
  bool connected() const {
    for (const auto& s : _slots)
      if (s.second) return true;
    return false;
  }
  void emit(Args... args) const {
    // Index loop: a slot may connect more slots while we run.
    for (std::size_t i = 0; i < _slots.size(); ++i)
      if (_slots[i].second) {
        Slot copy = _slots[i].second;
        copy(args...);
      }
  }

 private:
  std::vector<std::pair<int, Slot>> _slots;
  int _next_id = 0;
};

}  // namespace zint
