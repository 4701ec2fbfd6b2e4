#include "engine/core/Object.h"

namespace engine {

namespace {
int nextId = 1;
// The tables are never destroyed: objects held by other statics (asset caches, templates) are
// deleted during exit in an order nobody controls, and each of them still writes its slot.
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free = new std::vector<std::uint32_t>();
    return *free;
}
std::uint32_t AcquireSlot(Object* o) {
    auto& table = detail::RefTable();
    auto& free = FreeSlots();
    std::uint32_t slot;
    if (!free.empty()) {
        slot = free.back();
        free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(table.size());
        table.push_back({});
    }
    table[slot].target = o;
    return slot;
}
}  // namespace

std::vector<detail::RefSlot>& detail::RefTable() {
    static auto* table = new std::vector<RefSlot>(1);
    return *table;
}

Object::Object() : slot(AcquireSlot(this)), instanceId(nextId++) {}
Object::Object(const Object&) : Object() {}
Object& Object::operator=(const Object&) { return *this; }

Object::~Object() {
    auto& s = detail::RefTable()[slot];
    s.target = nullptr;
    ++s.generation;  // every Ref to this object reads empty from now on
    FreeSlots().push_back(slot);
}

std::uint32_t Object::RefGeneration() const { return detail::RefTable()[slot].generation; }

}  // namespace engine
