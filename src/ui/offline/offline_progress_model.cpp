/*
 * Passes on the progress signal of one Offline object and formats its current progress at each
 * read, so no text is stored that could go stale.
 */
#include "ui/offline/offline_progress_model.hpp"

#include "ui/offline/offline_texts.hpp"

namespace vantor::ui {

void OfflineProgressModel::set_offline(Offline* offline) {
    if (offline_ == offline) return;
    if (offline_) disconnect(offline_, nullptr, this, nullptr);
    offline_ = offline;
    if (offline_) connect(offline_, &Offline::progress_changed, this, &OfflineProgressModel::changed);
    emit offline_changed();
    emit changed();
}

QString OfflineProgressModel::line() const {
    // Guards the dereferences below: the source must exist and be downloading.
    if (!shown()) return {};
    return QString::fromStdString(download_progress_text(*offline_->progress()));
}

QString OfflineProgressModel::detail() const {
    if (!shown()) return {};
    return QString::fromStdString(download_progress_detail(*offline_->progress()));
}

}  // namespace vantor::ui
