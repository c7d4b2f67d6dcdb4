/*
 * Words the password failures in one place, so that every keychain backend reports them alike, and
 * checks that stored bytes are text.
 */
#include "library/password_store.hpp"

#include "base/system_words.hpp"
#include "base/unicode.hpp"

namespace vantor {

std::string missing_password_text(std::string_view account, std::string_view reason) {
    return fmt::format("no {} entry '{}' for {}: {}", system_words::password_store, keychain_service, account,
                       reason);
}

std::string store_password_failure_text(std::string_view reason) {
    return fmt::format("couldn't store password in {}: {}", system_words::password_store, reason);
}

Result<std::string> password_from_bytes(std::string bytes) {
    // The error names only the store, keeping the password's bytes out of messages.
    if (!is_utf8(bytes)) return fail("the password in the {} is not UTF-8", system_words::password_store);
    return bytes;
}

}  // namespace vantor
