#pragma once
// Field lists. A serialisable type lists its fields once, in declaration order:
//
//   template <class V> void Visit(V& v) { v("delay", delay); v("unscaledTime", unscaledTime); }
//
// Visitors (JSON reading and writing, copying templates, validation) walk that list. This header
// holds the traits visitors share and the visitor that re-targets references after a copy.
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;

template <class T, class V>
concept VisitableWith = requires(T& t, V& v) { t.Visit(v); };

template <class T> struct IsRefT : std::false_type {};
template <class T> struct IsRefT<Ref<T>> : std::true_type {};
template <class T> inline constexpr bool IS_REF = IsRefT<T>::value;

template <class T> struct IsVectorT : std::false_type {};
template <class T, class A> struct IsVectorT<std::vector<T, A>> : std::true_type {};
template <class T> inline constexpr bool IS_VECTOR = IsVectorT<T>::value;

/// Maps an object of the original tree to its copy; returns the input for anything outside it.
class RefRemapper {
public:
    virtual ~RefRemapper() = default;
    virtual Object* Map(Object* original) const = 0;
};

/// Re-targets every Ref of a copied component that points into the original tree.
class RemapVisitor {
public:
    explicit RemapVisitor(const RefRemapper& m) : mapper(m) {}

    template <class F>
    void operator()(const char*, F& field) { Apply(field); }

    template <class F>
    void Apply(F& field) {
        if constexpr (IS_REF<F>) {
            if (Object* o = field.GetObject()) field.SetObjectUnchecked(mapper.Map(o));
        } else if constexpr (IS_VECTOR<F>) {
            if constexpr (!std::is_same_v<F, std::vector<bool>>)
                for (auto& e : field) Apply(e);
        } else if constexpr (VisitableWith<F, RemapVisitor>) {
            field.Visit(*this);
        }
    }

private:
    const RefRemapper& mapper;
};

}  // namespace engine
