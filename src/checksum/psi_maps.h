#pragma once

// The mixing of GOST R 34.11-94 as fixed linear maps over 16-bit words. ψ only xors words, so
// ψ^n sends word i of its input into word j of its result or not: row j of the map has bit i
// set when it does. The step's mixing ψ^61(H ⊕ ψ(X ⊕ ψ^12(S))) is then
// ψ^61(H) ⊕ ψ^62(X) ⊕ ψ^74(S), three maps worked out here at compile time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kestrin {

using WordMap = std::array<uint16_t, 16>;

// ψ^n by the same extension the reference step uses, on sets of input words instead of values:
// each new word is w0 ⊕ w1 ⊕ w2 ⊕ w3 ⊕ w12 ⊕ w15 of the current window.
constexpr WordMap PsiPower(std::size_t n) {
    std::array<uint16_t, 16 + 80> area{};
    for (std::size_t i = 0; i < 16; ++i)
        area[i] = static_cast<uint16_t>(1u << i);
    for (std::size_t top = 16; top < 16 + n; ++top)
        area[top] = static_cast<uint16_t>(area[top - 16] ^ area[top - 15] ^ area[top - 14] ^
                                          area[top - 13] ^ area[top - 4] ^ area[top - 1]);
    WordMap map{};
    for (std::size_t j = 0; j < 16; ++j)
        map[j] = area[n + j];
    return map;
}

inline constexpr WordMap kPsi61 = PsiPower(61);
inline constexpr WordMap kPsi62 = PsiPower(62);
inline constexpr WordMap kPsi74 = PsiPower(74);
// ψ itself: words shift down by one and the new word 15 is w0 ⊕ w1 ⊕ w2 ⊕ w3 ⊕ w12 ⊕ w15.
static_assert(PsiPower(1)[0] == 1 << 1 && PsiPower(1)[14] == 1 << 15 &&
              PsiPower(1)[15] == (1 << 0 | 1 << 1 | 1 << 2 | 1 << 3 | 1 << 12 | 1 << 15));

namespace psi_detail {

template <const WordMap& M, std::size_t J, std::size_t... I>
inline uint16_t Row(const uint16_t in[16], std::index_sequence<I...>) {
    return static_cast<uint16_t>(((M[J] >> I & 1u ? unsigned{in[I]} : 0u) ^ ...));
}

template <const WordMap& M, std::size_t... J>
inline void XorRows(const uint16_t in[16], uint16_t out[16], std::index_sequence<J...>) {
    ((out[J] = static_cast<uint16_t>(out[J] ^ Row<M, J>(in, std::make_index_sequence<16>{}))), ...);
}

}  // namespace psi_detail

// out ⊕= M(in), as straight-line xors of the words each row names.
template <const WordMap& M>
inline void XorMapped(const uint16_t in[16], uint16_t out[16]) {
    psi_detail::XorRows<M>(in, out, std::make_index_sequence<16>{});
}

}  // namespace kestrin
