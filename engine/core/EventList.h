#pragma once
// A list of callbacks invoked in subscription order. Subscribing returns a token that
// unsubscribes; unsubscribing (or subscribing) from inside a callback is safe: removed entries
// are skipped at once and swept after the outermost invocation, added ones wait for the next.
// Invoking copies nothing and allocates nothing.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

template <class... Args>
class EventList {
public:
    using Callback = std::function<void(Args...)>;

    EventToken Subscribe(Callback cb) {
        EventToken t = ++lastToken;
        // While invoking, the list being walked must not move (a running callback lives in it).
        (depth > 0 ? added : entries).push_back({t, std::move(cb), false});
        return t;
    }
    /// Removes the subscription; false if the token is unknown or already removed.
    bool Unsubscribe(EventToken token) {
        for (auto* list : {&entries, &added}) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (it->token != token || it->removed) continue;
                if (depth > 0) { it->removed = true; needsSweep = true; }
                else list->erase(it);
                return true;
            }
        }
        return false;
    }
    /// Calls every subscriber in subscription order. Removed ones are skipped at once; the
    /// callback itself stays alive until the outermost call ends, so a callback may remove itself.
    /// A callback that throws ends the invocation (the exception goes on to the caller, e.g. the
    /// hook that abandons its callback) and leaves the list usable.
    void Invoke(Args... args) {
        InvocationScope scope(*this);
        const size_t n = entries.size();
        for (size_t i = 0; i < n; ++i)
            if (!entries[i].removed && entries[i].callback) entries[i].callback(args...);
    }
    void Clear() {
        if (depth > 0) {
            for (auto& e : entries) e.removed = true;
            for (auto& e : added) e.removed = true;
            needsSweep = true;
        } else {
            entries.clear();
            added.clear();
        }
    }
    size_t Count() const {
        size_t c = 0;
        for (auto& e : entries) c += e.removed ? 0 : 1;
        for (auto& e : added) c += e.removed ? 0 : 1;
        return c;
    }
    bool Empty() const { return Count() == 0; }

private:
    // Without it, a throwing callback would leave the list "invoking" for good: later
    // subscribers would wait in `added` forever and removals would never be swept.
    struct InvocationScope {
        EventList& list;
        explicit InvocationScope(EventList& l) : list(l) { ++list.depth; }
        ~InvocationScope() {
            if (--list.depth == 0) list.Settle();
        }
        InvocationScope(const InvocationScope&) = delete;
        InvocationScope& operator=(const InvocationScope&) = delete;
    };
    struct Entry {
        EventToken token;
        Callback callback;
        bool removed;
    };
    void Settle() {
        if (needsSweep) {
            std::erase_if(entries, [](const Entry& e) { return e.removed; });
            std::erase_if(added, [](const Entry& e) { return e.removed; });
            needsSweep = false;
        }
        for (auto& e : added) entries.push_back(std::move(e));
        added.clear();
    }
    std::vector<Entry> entries;
    std::vector<Entry> added;  // subscribed during an invocation; they join after it
    EventToken lastToken = 0;
    int depth = 0;
    bool needsSweep = false;
};

}  // namespace engine
