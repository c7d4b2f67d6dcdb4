// Opens any bytes as audio and decodes them, seeking once on the way.

#include "decoding/decoder.hpp"

#include <array>
#include <cstdint>
#include <cstring>

// The decoding module is opened before the first input, so that its coverage counts from the start.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static_cast<void>(vantor::open_decoding_module(vantor::installed_decoding_module()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const std::array<const char*, 6> suffixes = {"flac", "mp3", "m4a", "wav", "ogg", "txt"};
    const char* suffix = suffixes[data[0] % suffixes.size()];
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto decoder =
        vantor::OpenedDecoder::open(std::make_unique<vantor::MemorySource>(std::move(bytes)), suffix);
    if (!decoder) return 0;
    std::vector<float> out;
    for (int packet = 0; packet < 64; ++packet) {
        if ((*decoder)->decode_next(out).step != vantor::DecodeStep::Samples) break;
        if (packet == 8) static_cast<void>((*decoder)->seek(0.01 * (data[0] % 50)));
        out.clear();
    }
    return 0;
}
