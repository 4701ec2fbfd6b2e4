#pragma once
// Fixed-width integer arithmetic that wraps around in two's complement, as the game's counts and
// totals are defined to, instead of the undefined behaviour of signed overflow in C++; and the
// saturating forms for the places where a wrapped value would mean nothing.
#include <concepts>
#include <limits>
#include <type_traits>

namespace engine {

template <std::signed_integral T>
constexpr T WrappingAdd(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}
template <std::signed_integral T>
constexpr T WrappingSub(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}
template <std::signed_integral T>
constexpr T WrappingMul(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) * static_cast<U>(b)));
}

/// a + b, held at the type's limits instead of passing them.
template <std::signed_integral T>
constexpr T SaturatingAdd(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
}

}  // namespace engine
