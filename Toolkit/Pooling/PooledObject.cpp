#include "Toolkit/Pooling/PooledObject.h"

#include <vector>

#include "Toolkit/Pooling/PooledObjectListener.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace ORV::UvelToolkit::Pooling {

PooledObject::PooledObject(const PooledObject& other)
    : engine::Component(other), poolId(other.poolId), used(other.used) {}

template <class F>
void PooledObject::NotifyListeners(F&& call) {
    // One reusable buffer per nesting level: a listener's OnReset may hand out further objects
    // (a spawner spawning its copy), which runs this again before the outer walk is over. The
    // buffers are indexed afresh after every call because a deeper level may grow the outer list.
    static std::vector<std::vector<PooledObjectListener*>> buffers;
    static std::size_t depth = 0;
    // A listener that throws (an abandoned callback) must not leave its level taken for good.
    if (buffers.size() <= depth) buffers.resize(depth + 1);
    struct Level {
        std::size_t index = depth++;
        ~Level() {
            buffers[index].clear();
            --depth;
        }
    } level;
    GetSceneObject().FindAllInDescendants<PooledObjectListener>(buffers[level.index], false);
    for (std::size_t i = 0; i < buffers[level.index].size(); ++i) call(*buffers[level.index][i]);
}

void PooledObject::Use() {
    used = true;
    NotifyListeners([](PooledObjectListener& l) { l.OnReset(); });
}

void PooledObject::Release() {
    used = false;
    NotifyListeners([](PooledObjectListener& l) { l.OnRelease(); });
}

void PooledObject::OnDestroyed() {
    if (poolId != -1)
        engine::Log::Warning("Pooled object " + Name() +
                             "destroyed whereas not ready. You should not destroy a pooled , but use the PoolsManager");
}

}  // namespace ORV::UvelToolkit::Pooling
