#include "engine/rope/RopeWide.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define LUMO_ROPE_WIDE 1
#include <immintrin.h>
#endif

namespace lumo {

namespace {
// The tip only breaks the symmetry (a standing fold falls on its own once it leans): a share of
// the push apart, but never more than a hair, so a cable unfolding fast is not swung aside.
constexpr float BEND_TIP = 0.05f;
constexpr float BEND_MAX_TIP = 0.002f;  // world units per substep

// Pair j, one at a time. The wide pass below does the same operations lane by lane.
inline void BendPair(const BendRun& run, size_t j) {
    float* __restrict px = run.px;
    float* __restrict py = run.py;
    float* __restrict pz = run.pz;
    const float dx = px[j + 1] - px[j], dy = py[j + 1] - py[j], dz = pz[j + 1] - pz[j];
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (!(d2 < run.least2[j])) return;
    const float* iw = run.iw;
    const float wsum = iw[j] + iw[j + 1];
    if (wsum <= 0.f) return;
    const float d = std::sqrt(d2);
    // The bend's axis: the cross product of its two segments; folded flat back along
    // itself it has none, and the horizontal one across the segment stands in.
    const float ax = run.mx[j] - px[j], ay = run.my[j] - py[j], az = run.mz[j] - pz[j];
    const float bx = px[j + 1] - run.mx[j], by = py[j + 1] - run.my[j], bz = pz[j + 1] - run.mz[j];
    float cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    if (cx * cx + cy * cy + cz * cz < 1e-12f) cx = -az, cy = 0.f, cz = ax;
    const float cl = std::sqrt(cx * cx + cy * cy + cz * cz);
    float nx, ny, nz;
    if (d > 1e-4f) {
        nx = dx / d, ny = dy / d, nz = dz / d;
    } else {
        const float hl = std::sqrt(cx * cx + cz * cz);
        nx = hl > 1e-6f ? cz / hl : 1.f, ny = 0.f, nz = hl > 1e-6f ? -cx / hl : 0.f;
    }
    const float push = std::min((run.least[j] - d) * run.stiffness, run.maxPush);
    const float k = push / wsum;
    px[j] -= nx * k * iw[j];
    py[j] -= ny * k * iw[j];
    pz[j] -= nz * k * iw[j];
    px[j + 1] += nx * k * iw[j + 1];
    py[j + 1] += ny * k * iw[j + 1];
    pz[j + 1] += nz * k * iw[j + 1];
    if (cl > 1e-6f && run.mtouch[j] == 0.f) {
        const float tip = std::min(push * BEND_TIP, BEND_MAX_TIP) / cl;
        run.mx[j] += cx * tip;
        run.mz[j] += cz * tip;
    }
}

// Particle s: whether its sphere reaches the box. The wide pass below does the same comparisons.
inline bool Near(const NearRun& run, const float lo[3], const float hi[3], size_t s) {
    const float rr = run.r[s];
    const bool away = (run.loose[s] <= 0.f) | (run.px[s] + rr < lo[0]) | (run.px[s] - rr > hi[0]) |
                      (run.py[s] + rr < lo[1]) | (run.py[s] - rr > hi[1]) | (run.pz[s] + rr < lo[2]) |
                      (run.pz[s] - rr > hi[2]);
    return !away;
}

#ifdef LUMO_ROPE_WIDE
#define LUMO_AVX2 __attribute__((target("avx2"))) inline
// The even and odd places of the sixteen floats from p, in the same lane order for every array;
// Join puts them back.
LUMO_AVX2 void Split(const float* p, __m256& even, __m256& odd) {
    const __m256 lo = _mm256_loadu_ps(p), hi = _mm256_loadu_ps(p + 8);
    even = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    odd = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
}
LUMO_AVX2 __m256 Evens(const float* p) {
    return _mm256_shuffle_ps(_mm256_loadu_ps(p), _mm256_loadu_ps(p + 8), _MM_SHUFFLE(2, 0, 2, 0));
}
LUMO_AVX2 void Join(float* p, __m256 even, __m256 odd) {
    _mm256_storeu_ps(p, _mm256_unpacklo_ps(even, odd));
    _mm256_storeu_ps(p + 8, _mm256_unpackhi_ps(even, odd));
}
LUMO_AVX2 __m256 Less(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
LUMO_AVX2 __m256 Greater(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
LUMO_AVX2 __m256 Dot(__m256 x, __m256 y, __m256 z) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)), _mm256_mul_ps(z, z));
}

// Eight pairs at a time: a window of sixteen particles holds the pairs' first ends in its even
// places and their second ends in its odd ones. Many pairs of a cable lying in coils are bent
// past the limit, so every pair is worked out and the bent ones keep the result (blends: an
// untouched particle keeps its bits). The pairs left over go one at a time.
__attribute__((target("avx2"))) void SolveBendWide(const BendRun& run, size_t first, size_t count) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f), sign = _mm256_set1_ps(-0.f);
    const __m256 stiffness = _mm256_set1_ps(run.stiffness), maxPush = _mm256_set1_ps(run.maxPush);
    size_t j = first;
    for (; j + 16 <= count; j += 16) {
        __m256 x0, x1, y0, y1, z0, z1, w0, w1, xmOdd, zmOdd;
        Split(run.px + j, x0, x1);
        Split(run.py + j, y0, y1);
        Split(run.pz + j, z0, z1);
        Split(run.iw + j, w0, w1);
        __m256 xm, zm;
        Split(run.mx + j, xm, xmOdd);
        Split(run.mz + j, zm, zmOdd);
        const __m256 ym = Evens(run.my + j);
        const __m256 dx = _mm256_sub_ps(x1, x0), dy = _mm256_sub_ps(y1, y0), dz = _mm256_sub_ps(z1, z0);
        const __m256 d2 = Dot(dx, dy, dz);
        const __m256 wsum = _mm256_add_ps(w0, w1);
        const __m256 bent = _mm256_and_ps(Less(d2, Evens(run.least2 + j)), Greater(wsum, zero));
        if (_mm256_movemask_ps(bent) == 0) continue;
        const __m256 d = _mm256_sqrt_ps(d2);
        const __m256 ax = _mm256_sub_ps(xm, x0), ay = _mm256_sub_ps(ym, y0), az = _mm256_sub_ps(zm, z0);
        const __m256 bx = _mm256_sub_ps(x1, xm), by = _mm256_sub_ps(y1, ym), bz = _mm256_sub_ps(z1, zm);
        const __m256 ux = _mm256_sub_ps(_mm256_mul_ps(ay, bz), _mm256_mul_ps(az, by));
        const __m256 uy = _mm256_sub_ps(_mm256_mul_ps(az, bx), _mm256_mul_ps(ax, bz));
        const __m256 uz = _mm256_sub_ps(_mm256_mul_ps(ax, by), _mm256_mul_ps(ay, bx));
        const __m256 flat = Less(Dot(ux, uy, uz), _mm256_set1_ps(1e-12f));
        const __m256 cx = _mm256_blendv_ps(ux, _mm256_xor_ps(az, sign), flat);
        const __m256 cy = _mm256_blendv_ps(uy, zero, flat);
        const __m256 cz = _mm256_blendv_ps(uz, ax, flat);
        const __m256 cl = _mm256_sqrt_ps(Dot(cx, cy, cz));
        const __m256 hl = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(cx, cx), _mm256_mul_ps(cz, cz)));
        const __m256 apart = Greater(d, _mm256_set1_ps(1e-4f)), across = Greater(hl, _mm256_set1_ps(1e-6f));
        const __m256 nx = _mm256_blendv_ps(_mm256_blendv_ps(one, _mm256_div_ps(cz, hl), across), _mm256_div_ps(dx, d), apart);
        const __m256 ny = _mm256_blendv_ps(zero, _mm256_div_ps(dy, d), apart);
        const __m256 nz = _mm256_blendv_ps(_mm256_blendv_ps(zero, _mm256_div_ps(_mm256_xor_ps(cx, sign), hl), across),
                                           _mm256_div_ps(dz, d), apart);
        const __m256 push =
            _mm256_min_ps(maxPush, _mm256_mul_ps(_mm256_sub_ps(Evens(run.least + j), d), stiffness));
        const __m256 k = _mm256_div_ps(push, wsum);
        const __m256 kx = _mm256_mul_ps(nx, k), ky = _mm256_mul_ps(ny, k), kz = _mm256_mul_ps(nz, k);
        x0 = _mm256_blendv_ps(x0, _mm256_sub_ps(x0, _mm256_mul_ps(kx, w0)), bent);
        y0 = _mm256_blendv_ps(y0, _mm256_sub_ps(y0, _mm256_mul_ps(ky, w0)), bent);
        z0 = _mm256_blendv_ps(z0, _mm256_sub_ps(z0, _mm256_mul_ps(kz, w0)), bent);
        x1 = _mm256_blendv_ps(x1, _mm256_add_ps(x1, _mm256_mul_ps(kx, w1)), bent);
        y1 = _mm256_blendv_ps(y1, _mm256_add_ps(y1, _mm256_mul_ps(ky, w1)), bent);
        z1 = _mm256_blendv_ps(z1, _mm256_add_ps(z1, _mm256_mul_ps(kz, w1)), bent);
        Join(run.px + j, x0, x1);
        Join(run.py + j, y0, y1);
        Join(run.pz + j, z0, z1);
        const __m256 tips = _mm256_and_ps(_mm256_and_ps(bent, Greater(cl, _mm256_set1_ps(1e-6f))),
                                          _mm256_cmp_ps(Evens(run.mtouch + j), zero, _CMP_EQ_OQ));
        const __m256 tip = _mm256_div_ps(
            _mm256_min_ps(_mm256_set1_ps(BEND_MAX_TIP), _mm256_mul_ps(push, _mm256_set1_ps(BEND_TIP))), cl);
        xm = _mm256_blendv_ps(xm, _mm256_add_ps(xm, _mm256_mul_ps(cx, tip)), tips);
        zm = _mm256_blendv_ps(zm, _mm256_add_ps(zm, _mm256_mul_ps(cz, tip)), tips);
        Join(run.mx + j, xm, xmOdd);
        Join(run.mz + j, zm, zmOdd);
    }
    for (; j < count; j += 2) BendPair(run, j);
}

// The marks of eight particles from `s` on (bit k for particle s + k), of those `in` lets load.
// A full group (all eight there) loads plainly.
template <bool FULL> LUMO_AVX2 __m256 Load(const float* p, __m256i in) {
    return FULL ? _mm256_loadu_ps(p) : _mm256_maskload_ps(p, in);
}
template <bool FULL>
LUMO_AVX2 std::uint32_t NearBits(const NearRun& run, const __m256 lo[3], const __m256 hi[3], size_t s, __m256i in) {
    const __m256 rr = Load<FULL>(run.r + s, in);
    const __m256 x = Load<FULL>(run.px + s, in), y = Load<FULL>(run.py + s, in), z = Load<FULL>(run.pz + s, in);
    __m256 away = _mm256_cmp_ps(Load<FULL>(run.loose + s, in), _mm256_setzero_ps(), _CMP_LE_OQ);
    away = _mm256_or_ps(away, Less(_mm256_add_ps(x, rr), lo[0]));
    away = _mm256_or_ps(away, Greater(_mm256_sub_ps(x, rr), hi[0]));
    away = _mm256_or_ps(away, Less(_mm256_add_ps(y, rr), lo[1]));
    away = _mm256_or_ps(away, Greater(_mm256_sub_ps(y, rr), hi[1]));
    away = _mm256_or_ps(away, Less(_mm256_add_ps(z, rr), lo[2]));
    away = _mm256_or_ps(away, Greater(_mm256_sub_ps(z, rr), hi[2]));
    return ~static_cast<std::uint32_t>(_mm256_movemask_ps(away)) & 0xFFu;
}

// Eight particles a comparison, a word of marks (four groups) at a time; the last word loads
// only the particles there are (the others are neither read nor marked).
__attribute__((target("avx2"))) bool MarkNearWide(const NearRun& run, const float lo[3], const float hi[3],
                                                  std::uint32_t* near, size_t n) {
    const __m256 l[3] = {_mm256_set1_ps(lo[0]), _mm256_set1_ps(lo[1]), _mm256_set1_ps(lo[2])};
    const __m256 h[3] = {_mm256_set1_ps(hi[0]), _mm256_set1_ps(hi[1]), _mm256_set1_ps(hi[2])};
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i all = _mm256_set1_epi32(-1);
    std::uint32_t any = 0;
    size_t s = 0;
    for (; s + 32 <= n; s += 32) {
        const std::uint32_t word = NearBits<true>(run, l, h, s, all) | NearBits<true>(run, l, h, s + 8, all) << 8 |
                                   NearBits<true>(run, l, h, s + 16, all) << 16 |
                                   NearBits<true>(run, l, h, s + 24, all) << 24;
        near[s / 32] = word;
        any |= word;
    }
    if (s < n) {
        std::uint32_t word = 0;
        for (size_t g = s; g < n; g += 8) {
            const __m256i in = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n - g)), lanes);
            word |= NearBits<false>(run, l, h, g, in) << (g - s);
        }
        near[s / 32] = word;
        any |= word;
    }
    return any != 0;
}
#endif

struct Passes {
    void (*bend)(const BendRun&, size_t, size_t) = &SolveBendPairwise;
    bool (*markNear)(const NearRun&, const float*, const float*, std::uint32_t*, size_t) = &MarkNearOneByOne;
    bool wide = false;
};

Passes PickPasses() {
    Passes p;
#ifdef LUMO_ROPE_WIDE
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) p = {&SolveBendWide, &MarkNearWide, true};
#endif
    return p;
}

// Picked on first use, not by a static initialiser, which another file's might precede.
const Passes& Pick() {
    static const Passes passes = PickPasses();
    return passes;
}

}  // namespace

void SolveBendPairwise(const BendRun& run, size_t first, size_t count) {
    for (size_t j = first; j < count; j += 2) BendPair(run, j);
}

void SolveBend(const BendRun& run, size_t first, size_t count) { Pick().bend(run, first, count); }

bool MarkNearOneByOne(const NearRun& run, const float lo[3], const float hi[3], std::uint32_t* near, size_t n) {
    std::uint32_t any = 0;
    std::fill(near, near + (n + 31) / 32, 0u);
    for (size_t s = 0; s < n; ++s) {
        const std::uint32_t bit = Near(run, lo, hi, s) ? 1u : 0u;
        near[s / 32] |= bit << (s % 32);
        any |= bit;
    }
    return any != 0;
}

bool MarkNear(const NearRun& run, const float lo[3], const float hi[3], std::uint32_t* near, size_t n) {
    return Pick().markNear(run, lo, hi, near, n);
}

bool RopePassesAreWide() { return Pick().wide; }

}  // namespace lumo
