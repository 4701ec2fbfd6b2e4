#pragma once
// A list of callbacks invoked in subscription order. Subscribing returns a token that
// unsubscribes; unsubscribing (or subscribing) from inside a callback is safe: removed entries
// are skipped at once and swept after the outermost invocation, added ones wait for the next.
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
        entries.push_back({t, std::move(cb)});
        return t;
    }
    /// Removes the subscription; false if the token is unknown or already removed.
    bool Unsubscribe(EventToken token) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->token == token && it->callback) {
                if (depth > 0) { it->callback = nullptr; needsSweep = true; }
                else entries.erase(it);
                return true;
            }
        }
        return false;
    }
    void Invoke(Args... args) {
        ++depth;
        const size_t n = entries.size();  // subscribers added during this call wait for the next
        for (size_t i = 0; i < n; ++i) {
            if (entries[i].callback) {
                Callback cb = entries[i].callback;  // survives the entry being removed meanwhile
                cb(args...);
            }
        }
        if (--depth == 0 && needsSweep) Sweep();
    }
    void Clear() {
        if (depth > 0) { for (auto& e : entries) e.callback = nullptr; needsSweep = true; }
        else entries.clear();
    }
    size_t Count() const {
        size_t c = 0;
        for (auto& e : entries) c += e.callback ? 1 : 0;
        return c;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        EventToken token;
        Callback callback;
    };
    void Sweep() {
        std::erase_if(entries, [](const Entry& e) { return !e.callback; });
        needsSweep = false;
    }
    std::vector<Entry> entries;
    EventToken lastToken = 0;
    int depth = 0;
    bool needsSweep = false;
};

}  // namespace engine
