#pragma once

#include "base/result.hpp"
#include "library/config.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

/// The canonical form of a typed server address: scheme and host lower-cased, default port and
/// trailing slashes dropped. Fails with a message fit to show as it stands.
[[nodiscard]] Result<std::string> validate_server_url(std::string_view typed);

/// The canonical form when the text validates, else the text trimmed of blanks and trailing slashes.
std::string normalize_server_url(std::string_view text);

enum class ServerIdentity : std::uint8_t { NoneStored, SameAccount, OtherAccount };

/// Whether `next` names the account already stored: same address once normalised, and the same
/// user name byte for byte.
ServerIdentity compare_server_identity(const std::optional<Config>& stored, const Config& next);

}  // namespace vantor
