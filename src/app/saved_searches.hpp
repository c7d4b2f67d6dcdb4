#pragma once

#include "app/list_file.hpp"
#include "app/notices.hpp"
#include "base/json.hpp"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

namespace vantor {

/// A search-language query kept under a name. The query identifies it.
struct SavedSearch {
    std::string name;
    std::string query;

    friend bool operator==(const SavedSearch&, const SavedSearch&) = default;
};

constexpr auto json_fields(json::Tag<SavedSearch>) {
    return json::fields("SavedSearch", json::required("name", &SavedSearch::name),
                        json::required("query", &SavedSearch::query));
}

Path saved_searches_path();

/// The list as the file keeps it: an element that does not read is dropped, the others kept.
std::vector<SavedSearch> read_saved_searches(ListFile& file);
std::string saved_searches_text(const std::vector<SavedSearch>& searches);

/// The saved searches, the same for every account. Every edit writes the whole list at once, on the
/// main thread; a failed write leaves the list edited and says so. Main thread only.
class SavedSearches : public QObject {
    Q_OBJECT
    /// Each entry a map of `name` and `query`.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

  public:
    SavedSearches(Notices& notices, Path file = saved_searches_path(), QObject* parent = nullptr);

    const std::vector<SavedSearch>& searches() const { return searches_; }
    QVariantList entries() const;

    /// Keeps `query`, trimmed, under its own text; nothing for a blank or already kept one.
    Q_INVOKABLE void save_search(const QString& query);
    /// Removes the first entry of `query`.
    Q_INVOKABLE void delete_search(const QString& query);
    /// Renames the first entry of `query`; names need not be unique.
    Q_INVOKABLE void rename_search(const QString& query, const QString& name);

  signals:
    void changed();

  private:
    /// Writes the whole list; false, having said why, when that failed.
    bool save();

    Notices& notices_;
    ListFile file_;
    std::vector<SavedSearch> searches_;
};

}  // namespace vantor
