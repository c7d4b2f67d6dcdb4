/*
 * Keeps the user's named searches in memory and mirrors them to one JSON file. The list is read
 * once, at construction; each edit then changes the vector first and calls `save`, which writes
 * all of it and notifies the view. Entries are found by their query text, so a rename doesn't
 * affect later lookups.
 */
#include "app/saved_searches.hpp"

#include "base/paths.hpp"
#include "base/text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor {

Path saved_searches_path() {
    return support_folder() / "saved-searches.json";
}

std::vector<SavedSearch> read_saved_searches(ListFile& file) {
    std::vector<SavedSearch> searches;
    for (const std::string& element : file.read_elements()) {
        // A dropped element is also absent from the text of the next save, which is built from
        // this list alone.
        if (auto search = json::parse<SavedSearch>(element)) searches.push_back(*std::move(search));
    }
    return searches;
}

std::string saved_searches_text(const std::vector<SavedSearch>& searches) {
    return json::to_text(searches, json::Layout::Pretty);
}

// `searches_` is filled through `file_`, so `file_` must stay declared before it in the class.
SavedSearches::SavedSearches(Notices& notices, Path file, QObject* parent)
    : QObject(parent), notices_(notices), file_(std::move(file)), searches_(read_saved_searches(file_)) {}

QVariantList SavedSearches::entries() const {
    QVariantList entries;
    entries.reserve(static_cast<qsizetype>(searches_.size()));
    for (const SavedSearch& search : searches_) {
        entries.push_back(QVariantMap{{"name", QString::fromStdString(search.name)},
                                      {"query", QString::fromStdString(search.query)}});
    }
    return entries;
}

void SavedSearches::save_search(const QString& typed) {
    const std::string query(trim(typed.toStdString()));
    if (query.empty()) return;
    // Compares the query, not the name, and exactly: "jazz" renamed to "Evening" still blocks a
    // second "jazz", while "Jazz" is a new entry.
    if (std::ranges::any_of(searches_, [&](const SavedSearch& s) { return s.query == query; })) return;
    searches_.push_back({query, query});
    if (save()) notices_.show_toast(fmt::format("Saved \"{}\"", query));
}

void SavedSearches::delete_search(const QString& query) {
    const std::string wanted = query.toStdString();
    const auto found = std::ranges::find(searches_, wanted, &SavedSearch::query);
    if (found == searches_.end()) return;
    // Copied first, because `erase` invalidates `found` and the toast still needs the name.
    const std::string name = found->name;
    searches_.erase(found);
    if (save()) notices_.show_toast(fmt::format("Deleted \"{}\"", name));
}

void SavedSearches::rename_search(const QString& query, const QString& name) {
    // One deleted meanwhile leaves the file as it is, and the rename still says it is done.
    const std::string renamed = name.toStdString();
    const auto found = std::ranges::find(searches_, query.toStdString(), &SavedSearch::query);
    if (found != searches_.end()) found->name = renamed;
    if (save()) notices_.show_toast(fmt::format("Renamed search → \"{}\"", renamed));
}

bool SavedSearches::save() {
    const auto written = file_.write(saved_searches_text(searches_));
    // Emitted whether or not the write succeeded, since the list in memory has already changed.
    // Success toasts wait for the true result, so a failed edit shows only the error.
    emit changed();
    if (written) return true;
    notices_.show_toast(fmt::format("Couldn't save searches: {}", written.error()));
    return false;
}

}  // namespace vantor
