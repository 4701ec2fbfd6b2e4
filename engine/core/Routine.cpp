#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Free lists of coroutine frames by size class (64-byte steps up to MAX_RECYCLED bytes). A freed
// frame holds the link to the next free one, so freeing allocates nothing; larger frames go
// straight to the heap. The lock is there for safety only: routines live on the main thread.
class FrameRecycler {
public:
    static constexpr std::size_t STEP = 64;
    static constexpr std::size_t MAX_RECYCLED = 4096;

    void* Take(std::size_t size) {
        const std::size_t c = SizeClass(size);
        if (c >= CLASSES) return ::operator new(size);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (FreeFrame* f = heads[c]) {
                heads[c] = f->next;
                return f;
            }
        }
        return ::operator new((c + 1) * STEP);
    }
    void Give(void* frame, std::size_t size) noexcept {
        const std::size_t c = SizeClass(size);
        if (c >= CLASSES) {
            ::operator delete(frame);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        auto* f = static_cast<FreeFrame*>(frame);
        f->next = heads[c];
        heads[c] = f;
    }

private:
    struct FreeFrame {
        FreeFrame* next;
    };
    static constexpr std::size_t CLASSES = MAX_RECYCLED / STEP;
    static std::size_t SizeClass(std::size_t size) { return size == 0 ? 0 : (size - 1) / STEP; }
    std::mutex mutex;
    FreeFrame* heads[CLASSES] = {};
};

FrameRecycler& Recycler() {
    // Never destroyed: frames of routines that outlive static destruction still come back to it.
    static FrameRecycler& recycler = *new FrameRecycler;
    return recycler;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) { return Recycler().Take(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { Recycler().Give(frame, size); }

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle) handle.destroy();
        handle = o.handle;
        o.handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error("A timed routine failed: {}", e.what());
    } catch (...) {
        Log::Error("A timed routine failed with an unknown exception");
    }
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.failed) {
        // The whole chain ends here; the record's frames go at the next sweep, the child's
        // with its parent's (the child is a temporary of the parent's frame).
        if (p.record) p.record->stopped = true;
        return std::noop_coroutine();
    }
    if (p.continuation) {
        if (p.record) p.record->leaf = p.continuation;
        return p.continuation;
    }
    if (p.record) p.record->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& child = handle.promise();
    child.continuation = parent;
    child.record = parent.promise().record;
    if (child.record) child.record->leaf = handle;
    return handle;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    RoutineRecord* r = h.promise().record;
    if (!r) return;
    const Clock& c = r->clock ? *r->clock : Time::Current();
    r->wait = kind;
    r->frameSet = c.frameCount;
    r->predicate = std::move(predicate);
    if (kind == WaitKind::GAME_SECONDS) r->until = c.gameTime + seconds;
    else if (kind == WaitKind::REAL_SECONDS) r->until = c.realTime + seconds;
}

RoutineScheduler::~RoutineScheduler() {
    records.clear();
    spares.clear();
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return 0;
    std::unique_ptr<detail::RoutineRecord> rec;
    if (spares.empty()) {
        rec = std::make_unique<detail::RoutineRecord>();
        // Every record there is may come back to the spares at once (Sweep): room for them all
        // now, where a record is made anyway, not in the frame in which they finish.
        spares.reserve(records.size() + 1);
    } else {
        rec = std::move(spares.back());
        spares.pop_back();
    }
    rec->id = ++lastId;
    rec->owner = owner;
    rec->clock = &GetClock();
    rec->root = std::move(routine);
    rec->root.handle.promise().record = rec.get();
    rec->leaf = rec->root.handle;
    detail::RoutineRecord& r = *rec;
    records.push_back(std::move(rec));
    RoutineId id = r.id;
    Run(r);
    if (r.finished || r.stopped) {
        if (resumeDepth == 0) Sweep();
        return 0;
    }
    return id;
}

void RoutineScheduler::Run(detail::RoutineRecord& r) {
    r.wait = WaitKind::NONE;
    r.predicate = nullptr;
    r.running = true;
    ++resumeDepth;
    r.leaf.resume();
    --resumeDepth;
    r.running = false;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& r : records)
        if (r->id == id) r->stopped = true;
    if (resumeDepth == 0) Sweep();
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& r : records)
        if (r->owner.Get() == owner || !r->owner) r->stopped = true;
    if (resumeDepth == 0) Sweep();
}

namespace {
// The predicate runs outside the coroutine, where unhandled_exception cannot catch it: a throw
// here would leave the frame loop. It ends that routine the way a failure inside it would.
bool PredicateHolds(detail::RoutineRecord& r) {
    if (!r.predicate) return true;
    try {
        return r.predicate();
    } catch (const std::exception& e) {
        Log::Error("A timed routine failed: {}", e.what());
    } catch (...) {
        Log::Error("A timed routine failed with an unknown exception");
    }
    r.stopped = true;
    return false;
}
}  // namespace

void RoutineScheduler::Resume(bool endOfFrame) {
    const Clock& c = GetClock();
    const long frame = c.frameCount;
    const double game = c.gameTime;
    const double real = c.realTime;
    // Routines started while resuming wait for the next pass: only the first n are visited.
    const size_t n = records.size();
    ++resumeDepth;
    for (size_t i = 0; i < n; ++i) {
        detail::RoutineRecord& r = *records[i];
        if (r.finished || r.stopped) continue;
        if (!r.owner) { r.stopped = true; continue; }
        bool ready = false;
        switch (r.wait) {
            case WaitKind::END_OF_FRAME: ready = endOfFrame; break;
            case WaitKind::NEXT_FRAME: ready = !endOfFrame && frame > r.frameSet; break;
            case WaitKind::GAME_SECONDS: ready = !endOfFrame && frame > r.frameSet && game >= r.until; break;
            case WaitKind::REAL_SECONDS: ready = !endOfFrame && frame > r.frameSet && real >= r.until; break;
            case WaitKind::UNTIL: ready = !endOfFrame && frame > r.frameSet && PredicateHolds(r); break;
            case WaitKind::NONE: ready = false; break;
        }
        if (ready) Run(r);
    }
    --resumeDepth;
    Sweep();
}

void RoutineScheduler::Sweep() {
    // Destroying a frame may stop other routines (destructors of locals); loop until stable.
    for (;;) {
        auto it = std::find_if(records.begin(), records.end(),
                               [](const auto& r) { return (r->finished || r->stopped) && !r->running; });
        if (it == records.end()) return;
        std::unique_ptr<detail::RoutineRecord> dead = std::move(*it);
        records.erase(it);
        // Frames go first (their locals may stop other routines), then the record is cleared
        // for its next routine.
        dead->root = Routine();
        *dead = detail::RoutineRecord{};
        spares.push_back(std::move(dead));
    }
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(records.begin(), records.end(),
                                             [](const auto& r) { return !r->finished && !r->stopped; }));
}

size_t RoutineScheduler::CountFor(const Component* owner) const {
    return static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const auto& r) {
        return !r->finished && !r->stopped && r->owner.Get() == owner;
    }));
}

}  // namespace engine
