#pragma once
// Spent records are kept and handed out again, so steady play allocates
// nothing: a crowded frame makes and drops hundreds of numbers and sparks.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "game/run_records.h"

namespace zint {

// A record made fresh in place. Made again, never assigned: a record with a
// key (a paw, a drop, a chest) takes a key of its own, as a new one takes it
// (assigning keeps the old key, so a reused paw would pass for a taken one),
// and a body takes an identity of its own, once, as a new one does, so
// pooling never shifts the identities.
template <class T>
void renew(T& r) {
  r.~T();
  ::new (&r) T();
}
// A chest keeps its item, texts and their buffers, for the next item it is
// given: spawning sets the whole item (ChestItem::read) before anything reads it.
inline void renew(Chest& r) {
  ChestItem keep = std::move(r.item);
  r.~Chest();
  ::new (&r) Chest();
  r.item = std::move(keep);
}
inline void renew(Projectile& r) {
  HitSet keep = std::move(r.hit);
  keep.clear();
  r = Projectile{};
  r.hit = std::move(keep);
}
inline void renew(Boom& r) {
  HitSet keep = std::move(r.hit);
  keep.clear();
  r = Boom{};
  r.hit = std::move(keep);
}

// A stocked record's buffers, sized for its first use.
template <class T>
void prime(T& /*r*/) {}
inline void prime(Projectile& r) { r.hit.reserve(HitSet::ROOM); }
inline void prime(Boom& r) { r.hit.reserve(HitSet::ROOM); }

template <class T>
class RecordPool {
 public:
  // A record with its new-record defaults.
  std::shared_ptr<T> make() {
    if (_free.empty()) return std::make_shared<T>();
    std::shared_ptr<T> r = std::move(_free.back());
    _free.pop_back();
    renew(*r);
    return r;
  }

  // Removes the records for which `gone` holds, keeping the order of the rest.
  // A removed record that nothing else holds is kept for reuse.
  template <class Pred>
  void drop_if(RecordList<T>& list, Pred gone) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (gone(*list[i])) {
        give_back(std::move(list[i]));
      } else {
        if (w != i) list[w] = std::move(list[i]);
        ++w;
      }
    }
    list.resize(w);
  }

  // Empties a list into the pool.
  void drop_all(RecordList<T>& list) {
    for (auto& r : list) give_back(std::move(r));
    list.clear();
  }

  std::size_t spare() const { return _free.size(); }

  // Makes spare records up to `n`, so a busy frame takes records it already
  // has instead of allocating its high-water mark piece by piece.
  void stock(std::size_t n) {
    stock(n, [](T& r) { prime(r); });
  }
  // The same, each new record readied by `ready` (its buffers sized).
  template <class Ready>
  void stock(std::size_t n, Ready ready) {
    n = std::min(n, MAX_SPARE);
    _free.reserve(n);
    while (_free.size() < n) {
      auto r = std::make_shared<T>();
      ready(*r);
      _free.push_back(std::move(r));
    }
  }

 private:
  // A pool never holds more than this: a burst must not pin its memory for good.
  static constexpr std::size_t MAX_SPARE = 8192;
  void give_back(std::shared_ptr<T> r) {
    if (r && r.use_count() == 1 && _free.size() < MAX_SPARE) _free.push_back(std::move(r));
  }
  std::vector<std::shared_ptr<T>> _free;
};

struct RecordPools {
  RecordPool<Enemy> enemies;
  RecordPool<Coin> coins;
  RecordPool<Paw> paws;
  RecordPool<Drop> drops;
  RecordPool<Chest> chests;
  RecordPool<Projectile> proj;
  RecordPool<Ring> rings;
  RecordPool<Num> nums;
  RecordPool<Particle> parts;
  RecordPool<Swipe> swipes;
  RecordPool<Pouch> pouches;
  RecordPool<Cloud> clouds;
  RecordPool<Dot> dots;
  RecordPool<Boom> booms;
  RecordPool<Toy> toys;
  RecordPool<Print> prints;
  RecordPool<Zap> zaps;
};

}  // namespace zint
