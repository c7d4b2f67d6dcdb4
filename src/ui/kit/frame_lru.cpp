/*
 * Computes a 64-bit SipHash with one mixing round per 8-byte word and three at the end. The input
 * goes through the state word by word, the tail and the length form a final word, and the four
 * state words are folded into one.
 */
#include "ui/kit/frame_lru.hpp"

#include <bit>

namespace vantor::ui {
namespace {

struct SipState {
    std::uint64_t v0 = 0x736f6d6570736575ULL;
    std::uint64_t v1 = 0x646f72616e646f6dULL;
    std::uint64_t v2 = 0x6c7967656e657261ULL;
    std::uint64_t v3 = 0x7465646279746573ULL;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void compress(std::uint64_t word) {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

// Built by shifts, so the result is the same on any byte order. A count of 0 gives 0 and reads
// nothing; 8 is the most that fits.
std::uint64_t little_endian_word(const unsigned char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return word;
}

}  // namespace

std::uint64_t siphash13(std::string_view bytes) {
    SipState state;  // both keys are zero, so the initial constants stand as they are
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) state.compress(little_endian_word(data + at, 8));
    // The tail has at most 7 bytes, which leaves the top byte free for the length: 20 bytes make
    // two whole words, then 4 tail bytes with 20 in bits 56 to 63.
    const std::uint64_t last = little_endian_word(data + whole, bytes.size() - whole) |
                               static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
    state.compress(last);
    state.v2 ^= 0xFF;
    for (int i = 0; i < 3; ++i) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace vantor::ui
