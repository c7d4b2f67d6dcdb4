// Whatever an image file holds, reading its type and size never crashes or reads past its end.

#include "metadata/cover_image.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static_cast<void>(vantor::inspect_cover_image(std::string(reinterpret_cast<const char*>(data), size)));
    return 0;
}
