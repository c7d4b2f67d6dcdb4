/*
 * Shows a border on the parent item while `shown` holds and the KeyboardUse singleton is active.
 * Completion fetches that singleton and starts following the parent's size and focus; a later
 * change of parent starts this anew. Values set before completion are only stored, since placing
 * and showing take effect from then on.
 */
#include "ui/kit/frame_mark.hpp"

#include "ui/kit/keyboard_use.hpp"

#include <QQmlComponent>
#include <QQmlEngine>

namespace vantor::ui {

namespace {

const QUrl border_url(QStringLiteral("qrc:/qt/qml/Vantor/kit/FrameMarkBorder.qml"));

}  // namespace

FrameMark::FrameMark(QQuickItem* parent) : QQuickItem(parent) {
    setZ(100);
    setVisible(false);
}

void FrameMark::set_shown(bool shown) {
    // Comes before the comparison in take_shown: setting `shown` to the value it already has still
    // ends the following of focus for good.
    shown_given_ = true;
    QObject::disconnect(parent_focus_);
    take_shown(shown);
}

void FrameMark::take_shown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    emit shown_changed();
    show_or_hide();
}

void FrameMark::set_fills(bool fills) {
    if (fills_ == fills) return;
    fills_ = fills;
    emit fills_changed();
    place();
}

void FrameMark::set_on_accent(bool on_accent) {
    if (on_accent_ == on_accent) return;
    on_accent_ = on_accent;
    emit on_accent_changed();
}

void FrameMark::set_outset(double outset) {
    if (outset_ == outset) return;
    outset_ = outset;
    emit outset_changed();
    place();
}

void FrameMark::componentComplete() {
    QQuickItem::componentComplete();
    if (QQmlEngine* engine = qmlEngine(this)) {
        // The type id is looked up once and kept. Without an engine or the singleton, keys_ stays
        // null and the mark never shows.
        static const int keys_type = qmlTypeId("Vantor", 1, 0, "KeyboardUse");
        keys_ = engine->singletonInstance<KeyboardUse*>(keys_type);
        if (keys_) connect(keys_, &KeyboardUse::active_changed, this, &FrameMark::show_or_hide);
    }
    follow_parent();
}

void FrameMark::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemParentHasChanged && isComponentComplete()) follow_parent();
}

void FrameMark::follow_parent() {
    // The former parent's connections go first, or its size and focus would still drive this mark.
    QObject::disconnect(parent_focus_);
    QObject::disconnect(parent_width_);
    QObject::disconnect(parent_height_);
    QQuickItem* parent = parentItem();
    if (parent != nullptr) {
        parent_width_ = connect(parent, &QQuickItem::widthChanged, this, &FrameMark::place);
        parent_height_ = connect(parent, &QQuickItem::heightChanged, this, &FrameMark::place);
    }
    if (!shown_given_) {
        if (parent != nullptr) {
            parent_focus_ = connect(parent, &QQuickItem::activeFocusChanged, this,
                                    [this](bool focused) { take_shown(focused); });
        }
        // The signal reports only later changes, so focus the parent already has is read here.
        take_shown(parent != nullptr && parent->hasActiveFocus());
    }
    place();
    // take_shown returns early on an unchanged value, so a `shown` set before completion is first
    // acted on here, with keys_ in place.
    show_or_hide();
}

void FrameMark::place() {
    QQuickItem* parent = parentItem();
    if (!fills_ || parent == nullptr || !isComponentComplete()) return;
    // Positions are relative to the parent: an outset of 2 around 100 × 30 gives (-2, -2) and 104
    // × 34.
    setPosition(QPointF(-outset_, -outset_));
    setSize(QSizeF(parent->width() + 2 * outset_, parent->height() + 2 * outset_));
}

void FrameMark::show_or_hide() {
    const bool visible = shown_ && keys_ && keys_->active();
    // A failed creation leaves border_ null, so the next call that wants the mark visible tries
    // again.
    if (visible && border_ == nullptr) {
        QQmlComponent* component = border_component();
        QObject* made = component != nullptr ? component->beginCreate(qmlContext(this)) : nullptr;
        border_ = qobject_cast<QQuickItem*>(made);
        if (border_ == nullptr) {
            delete made;
            if (component != nullptr) qWarning("%s", qPrintable(component->errorString()));
        } else {
            // Set between beginCreate and completeCreate, so that `mark` is there before the
            // border's bindings are first evaluated.
            component->setInitialProperties(border_, {{QStringLiteral("mark"), QVariant::fromValue(this)}});
            // The object parent makes the mark own the border; the item parent puts it into the
            // scene.
            border_->setParent(this);
            border_->setParentItem(this);
            component->completeCreate();
        }
    }
    setVisible(visible);
}

QQmlComponent* FrameMark::border_component() {
    QQmlEngine* engine = qmlEngine(this);
    if (engine == nullptr) return nullptr;
    // One for every mark of the engine's windows, made with the first border.
    static const QString name = QStringLiteral("frame-mark-border");
    // The object name is the key to the shared component, and looking at direct children only
    // avoids a walk through the engine's whole object tree.
    auto* component = engine->findChild<QQmlComponent*>(name, Qt::FindDirectChildrenOnly);
    if (component == nullptr) {
        component = new QQmlComponent(engine, border_url, QQmlComponent::PreferSynchronous, engine);
        component->setObjectName(name);
    }
    return component;
}

}  // namespace vantor::ui
