#pragma once
// A lazily shuffled view of an indexable list (a Fisher-Yates walk over an index array).
//
//   for (const Pickup* p : MyExtensions::Shuffle(candidates)) { ... }
//
// Every enumeration (every begin()) starts afresh with its own clock-seeded generator, so two
// enumerations of the same view give different orders and no order follows from a level seed.
// Nothing is drawn before the first element is requested. The list must outlive the view; an
// enumeration of up to INLINE_INDEXES elements keeps its index array inline (nothing allocated,
// as a frame that respawns pickups needs), a longer one allocates it once when it starts.
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "Toolkit/RandomGenerator.h"

template <class List>
class ShuffledSequence {
public:
    static constexpr std::size_t INLINE_INDEXES = 64;

    explicit ShuffledSequence(const List& source) : list(&source) {}

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = std::remove_cvref_t<decltype(std::declval<const List&>()[0])>;
        using reference = decltype(std::declval<const List&>()[0]);

        Iterator() = default;
        explicit Iterator(const List* source)
            : list(source), random(ORV::UvelToolkit::RandomGenerator::FromClock()), done(false) {
            // The index array holds the count at this moment: elements added later are never yielded.
            count = list->size();
            if (count > INLINE_INDEXES) heapIndexes.resize(count);
            for (std::size_t k = 0; k < count; ++k) Index(k) = k;
            Advance();
        }

        reference operator*() const { return (*list)[Index(position)]; }
        Iterator& operator++() {
            // The slot just yielded takes the index not yet yielded at i, so the slots from i on
            // hold exactly the indexes still to come.
            Index(position) = Index(i);
            ++i;
            Advance();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return done; }

    private:
        // Draws the next slot among those not yet yielded. A list that grew since the start cannot
        // yield its new elements (they have no index); one that shrank ends as soon as an index
        // falls outside it.
        void Advance() {
            const std::size_t left = list->size() < count ? list->size() : count;
            if (i >= left) { done = true; return; }
            position = static_cast<std::size_t>(
                random->NextRange(static_cast<std::int32_t>(i), static_cast<std::int32_t>(left)));
            if (Index(position) >= list->size()) done = true;
        }
        // Inline or heap by the count at the start: copies of the iterator stay valid.
        std::size_t& Index(std::size_t k) { return count > INLINE_INDEXES ? heapIndexes[k] : inlineIndexes[k]; }
        const std::size_t& Index(std::size_t k) const {
            return count > INLINE_INDEXES ? heapIndexes[k] : inlineIndexes[k];
        }

        const List* list = nullptr;
        std::optional<ORV::UvelToolkit::RandomGenerator> random;
        std::array<std::size_t, INLINE_INDEXES> inlineIndexes{};
        std::vector<std::size_t> heapIndexes;
        std::size_t count = 0;  // elements of the list when the enumeration started
        std::size_t i = 0;
        std::size_t position = 0;
        bool done = true;
    };

    Iterator begin() const { return Iterator(list); }
    std::default_sentinel_t end() const { return {}; }

private:
    const List* list;
};

/// The game's small list helpers.
class MyExtensions {
public:
    /// Every element of `list` once, in random order, drawn lazily.
    template <class List>
    static ShuffledSequence<List> Shuffle(const List& list) { return ShuffledSequence<List>(list); }
};
