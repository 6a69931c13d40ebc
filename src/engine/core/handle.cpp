/*
 * Hands out slots of one process-wide table, each id pairing an index with a generation. Adding
 * reuses the most recently freed index or appends a slot; removing makes the ids given out for it
 * stale.
 */
#include "engine/core/handle.h"

namespace engine {

HandleTable& HandleTable::table() {
    static HandleTable t;
    return t;
}

ObjectId HandleTable::add(void* target) {
    auto& t = table();
    uint32_t index;
    if (!t.free_.empty()) {
        index = t.free_.back();
        t.free_.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots_.size());
        t.slots_.push_back(Slot{});
    }
    t.slots_[index].target = target;
    return ObjectId{index, t.slots_[index].generation};
}

void HandleTable::remove(ObjectId id) {
    auto& t = table();
    if (id.index == 0 || id.index >= t.slots_.size()) return;
    Slot& s = t.slots_[id.index];
    if (s.generation != id.generation) return;
    s.target = nullptr;
    ++s.generation;
    // A counter wrapping from 4294967295 skips 0, the generation of a default id.
    if (s.generation == 0) s.generation = 1;
    t.free_.push_back(id.index);
}

}  // namespace engine
