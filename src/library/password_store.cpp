#include "library/password_store.hpp"

#include "base/unicode.hpp"

namespace vantor {

std::string missing_password_text(std::string_view account, std::string_view reason) {
    return fmt::format("no Keychain entry '{}' for {}: {}", keychain_service, account, reason);
}

std::string store_password_failure_text(std::string_view reason) {
    return fmt::format("couldn't store password in Keychain: {}", reason);
}

Result<std::string> password_from_bytes(std::string bytes) {
    if (!is_utf8(bytes)) return fail("Keychain password is not UTF-8");
    return bytes;
}

}  // namespace vantor
