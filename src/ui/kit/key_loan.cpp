#include "ui/kit/key_loan.hpp"

#include <QQuickWindow>
#include <QTimer>

#include <vector>

namespace vantor::ui {

namespace {

/// Every loan there is, to find the one an item's keys came from.
std::vector<KeyLoan*>& live_loans() {
    static std::vector<KeyLoan*> loans;
    return loans;
}

}  // namespace

KeyLoan::KeyLoan(QObject* parent) : QObject(parent) {
    live_loans().push_back(this);
}

KeyLoan::~KeyLoan() {
    std::erase(live_loans(), this);
}

void KeyLoan::set_holder(QQuickItem* holder) {
    if (holder_ == holder) return;
    if (holder_ != nullptr) disconnect(holder_, &QQuickItem::windowChanged, this, nullptr);
    holder_ = holder;
    if (holder_ != nullptr) connect(holder_, &QQuickItem::windowChanged, this, &KeyLoan::follow_window);
    follow_window();
    emit holder_changed();
}

void KeyLoan::follow_window() {
    // A closed popup leaves the window: the keys are still to go back there.
    QQuickWindow* window = holder_ != nullptr ? holder_->window() : nullptr;
    if (window == nullptr || window == window_) return;
    disconnect(focus_moved_);
    window_ = window;
    // An overlay that focuses a field of its own as it opens moves the keys before `take` runs:
    // the control they came from is the last one outside it.
    const auto note = [this] {
        QQuickItem* focused = window_->activeFocusItem();
        if (lends(focused)) outside_ = focused;
    };
    focus_moved_ = connect(window_, &QQuickWindow::activeFocusItemChanged, this, note);
    note();
}

bool KeyLoan::holds(const QQuickItem* item) const {
    return holder_ != nullptr && item != nullptr && (item == holder_ || holder_->isAncestorOf(item));
}

bool KeyLoan::lends(const QQuickItem* item) const {
    // The overlay's own frame around the holder, which takes the keys as it opens, lends none.
    return item != nullptr && !holds(item) && (holder_ == nullptr || !item->isAncestorOf(holder_));
}

bool KeyLoan::nowhere(const QQuickItem* focused) {
    if (focused == nullptr || focused->window() == nullptr || focused == focused->window()->contentItem())
        return true;
    if (!focused->isVisible()) return true;
    // Another overlay that holds the keys has them.
    for (const QQuickItem* item = focused; item != nullptr; item = item->parentItem()) {
        if (item->property("keeps_tab").toBool() || item->inherits("QQuickPopupItem")) return false;
    }
    const bool takes_text = focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit");
    return !focused->activeFocusOnTab() && !takes_text;
}

namespace {

/// Whether `item` lies in a dialog or panel drawn above `other`: of the two branches that part
/// where they meet, its is the higher in z, or the later.
bool in_overlay_above(const QQuickItem* item, const QQuickItem* other) {
    const QQuickItem* overlay = item;
    while (overlay != nullptr && !overlay->property("keeps_tab").toBool()) overlay = overlay->parentItem();
    if (overlay == nullptr || overlay == other || overlay->isAncestorOf(other)) return false;
    const QQuickItem* mine = overlay;
    while (mine->parentItem() != nullptr && !mine->parentItem()->isAncestorOf(other))
        mine = mine->parentItem();
    const QQuickItem* meeting = mine->parentItem();
    if (meeting == nullptr) return false;
    const QQuickItem* theirs = other;
    while (theirs->parentItem() != meeting) theirs = theirs->parentItem();
    if (mine->z() != theirs->z()) return mine->z() > theirs->z();
    const QList<QQuickItem*> order = meeting->childItems();
    return order.indexOf(const_cast<QQuickItem*>(mine)) > order.indexOf(const_cast<QQuickItem*>(theirs));
}

}  // namespace

void KeyLoan::take() {
    follow_window();
    if (window_ == nullptr || holder_ == nullptr) return;
    QQuickItem* focused = window_->activeFocusItem();
    lender_ = lends(focused) ? focused : outside_.data();
    // A dialog drawn above keeps its keys; a menu about to show takes them itself.
    if (holds(focused) || !holder_->isVisible() || (focused != nullptr && in_overlay_above(focused, holder_)))
        return;
    holder_->forceActiveFocus(Qt::PopupFocusReason);
}

void KeyLoan::give_back() {
    // Lent by a menu that has closed since, as one whose entry opened this: where the menu's went.
    if (lender_ != nullptr && (!lender_->isVisible() || lender_->window() == nullptr)) {
        for (const KeyLoan* other : live_loans()) {
            if (other == this || !other->holds(lender_) || other->returned_to_ == nullptr) continue;
            lender_ = other->returned_to_;
            break;
        }
    }
    if (lender_ == nullptr || lender_->window() == nullptr) return;
    // After the closing event, so that what closed the overlay has moved the keys where it meant.
    QTimer::singleShot(0, lender_->window(),
                       [window = QPointer(lender_->window()), holder = holder_, lender = lender_] {
                           if (window == nullptr || lender == nullptr || lender->window() != window) return;
                           QQuickItem* focused = window->activeFocusItem();
                           const bool in_holder = holder != nullptr && focused != nullptr &&
                                                  (focused == holder || holder->isAncestorOf(focused));
                           if (!in_holder && !nowhere(focused)) return;
                           if (lender->isVisible() && lender->isEnabled())
                               lender->forceActiveFocus(Qt::PopupFocusReason);
                       });
    returned_to_ = lender_;
    lender_ = nullptr;
}

}  // namespace vantor::ui
