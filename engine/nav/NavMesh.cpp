/*
 * Keeps one list of meshes for the whole process and answers queries by walking it from back to
 * front, newest first. Add appends a mesh and Remove drops it; both queries pass over entries that
 * Usable refuses. The list holds raw pointers, so a mesh must leave it before it is destroyed.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

namespace {

struct Entry {
    NavMeshData* data = nullptr;
    Ref<Component> owner;
    // Tells a mesh registered without an owner, which stays usable, from one whose owner is gone,
    // which does not.
    bool hasOwner = false;
};

std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}

bool Usable(const Entry& e) {
    if (e.data->IsEmpty()) return false;
    if (!e.hasOwner) return true;
    const Component* owner = e.owner.Get();
    return owner && owner->IsEnabledInScene();
}

}  // namespace

void NavMesh::Add(NavMeshData& data, const Component* owner) {
    auto& entries = Registry();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.data == &data; });
    // A rebuilt mesh moves to the back: it is the newest.
    if (it != entries.end()) entries.erase(it);
    Entry e;
    e.data = &data;
    e.owner = owner;
    e.hasOwner = owner != nullptr;
    entries.push_back(e);
}

void NavMesh::Remove(const NavMeshData& data) {
    auto& entries = Registry();
    std::erase_if(entries, [&](const Entry& e) { return e.data == &data; });
}

size_t NavMesh::RegisteredCount() { return Registry().size(); }

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, std::uint32_t areaMask, NavMeshPath& path) {
    auto& entries = Registry();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!Usable(*it) || !it->data->IsOnMesh(from, areaMask)) continue;
        // The first mesh holding the start decides, even if its path fails; older meshes are not
        // tried.
        return it->data->CalculatePath(from, to, areaMask, path);
    }
    path.Clear();
    return false;
}

bool NavMesh::SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit, std::uint32_t areaMask) {
    hit = NavMeshHit{};
    NavMeshHit candidate;
    for (auto it = Registry().rbegin(); it != Registry().rend(); ++it) {
        if (!Usable(*it) || !it->data->SamplePosition(point, maxDistance, candidate, areaMask)) continue;
        // The strict comparison lets the newer mesh win when distances are equal.
        if (!hit.hit || candidate.distance < hit.distance) hit = candidate;
    }
    return hit.hit;
}

}  // namespace engine
