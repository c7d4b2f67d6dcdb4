/*
 * Turns the pending offline question into strings that QML can show. Attaching a view, a new
 * question and a change in track syncing all lead to refresh(), which rebuilds everything and then
 * emits one changed(), so the getters merely convert what was stored and give empty strings while
 * nothing is asked.
 */
#include "ui/offline/offline_modal_model.hpp"

#include "base/overloaded.hpp"

namespace vantor::ui {
namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void OfflineModalModel::set_view(VantorView* view) {
    if (view_ == view) return;
    if (view_) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) {
        connect(&view_->offline(), &Offline::confirm_changed, this, &OfflineModalModel::refresh);
        // The keep summary depends on whether tracks are still syncing, so a question already on
        // screen has to be worded again.
        connect(&view_->sync(), &Sync::tracks_syncing_changed, this, &OfflineModalModel::refresh);
    }
    emit view_changed();
    refresh();
}

void OfflineModalModel::refresh() {
    // Cleared first, so an answered question or a view taken away leaves no old text behind.
    texts_.reset();
    summary_.clear();
    if (view_) {
        if (const auto& question = view_->offline().confirm()) {
            texts_ = confirm_texts(*question);
            summary_ =
                std::visit(Overloaded{
                               [&](const KeepQuestion& keep) {
                                   return keep_summary_text(keep, view_->sync().tracks_syncing());
                               },
                               [](const RemoveAllQuestion& remove) { return remove_summary_text(remove); },
                           },
                           *question);
        }
    }
    emit changed();
}

QString OfflineModalModel::caption() const {
    return texts_ ? qs(texts_->caption) : QString();
}

QString OfflineModalModel::title() const {
    return texts_ ? qs(texts_->title) : QString();
}

QString OfflineModalModel::summary() const {
    return qs(summary_);
}

QString OfflineModalModel::description() const {
    return texts_ ? qs(texts_->description) : QString();
}

QString OfflineModalModel::confirm_label() const {
    return texts_ ? qs(texts_->confirm) : QString();
}

}  // namespace vantor::ui
