/*
 * Reads a JSON array as the raw texts of its elements and writes the file back whole. A failed
 * read sets a flag that the next write uses up, so the read has to come before the first write.
 */
#include "app/list_file.hpp"

#include "base/files.hpp"
#include "base/json.hpp"

#include <system_error>

namespace vantor {

std::vector<std::string> ListFile::read_elements() {
    auto bytes = read_file(path_);
    if (!bytes) {
        std::error_code ignored;
        set_aside_before_write_ = std::filesystem::exists(path_, ignored);
        return {};
    }
    std::vector<std::string> elements;
    const auto read = json::read_document(*bytes, [&](json::Value root) {
        if (root.kind() != json::Kind::Array) root.fail_type("an array");
        root.elements([&](json::Value element) { elements.emplace_back(element.raw()); });
    });
    // Elements gathered before a parse error go with it.
    if (read) return elements;
    backup_unreadable_file(path_);
    return {};
}

Result<void> ListFile::write(std::string_view text) {
    if (set_aside_before_write_) {
        // Cleared first, so later writes leave the backup alone.
        set_aside_before_write_ = false;
        const Path aside = Path(path_) += ".bak";
        std::error_code failed;
        std::filesystem::remove_all(aside, failed);
        std::filesystem::rename(path_, aside, failed);
    }
    return save_file(path_, text);
}

}  // namespace vantor
