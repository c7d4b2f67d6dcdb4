#include "ui/kit/live_pane.hpp"

#include "ui/kit/seek_surface.hpp"

#include <QBackingStore>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QQuickWindow>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vantor::ui {

/// The pane's own window: a child of the main one that takes no pointer and no keys, drawn by the
/// processor into a backing store of its own size.
class PaneWindow final : public QWindow {
  public:
    PaneWindow(QWindow* parent, std::function<void(QPainter&)> draw)
        : QWindow(parent), store_(this), draw_(std::move(draw)) {
        setSurfaceType(QSurface::RasterSurface);
        setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    }

    void repaint() { requestUpdate(); }

  protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) return QWindow::event(event);
        draw();
        return true;
    }
    void exposeEvent(QExposeEvent*) override { draw(); }
    void resizeEvent(QResizeEvent*) override { store_.resize(size()); }

  private:
    void draw() {
        if (!isExposed()) return;
        const QRect whole(QPoint(), size());
        store_.beginPaint(whole);
        {
            QPainter painter(store_.paintDevice());
            draw_(painter);
        }
        store_.endPaint();
        store_.flush(whole);
    }

    QBackingStore store_;
    std::function<void(QPainter&)> draw_;
};

namespace {

constexpr const char* processor_drawn_key = "vantor_processor_drawn";
constexpr const char* watched_key = "vantor_renderer_watched";

/// Mesa's renderers that run on the processor.
bool names_processor_renderer(QByteArrayView renderer) {
    const QByteArray lower = renderer.toByteArray().toLower();
    return lower.contains("llvmpipe") || lower.contains("softpipe") ||
           lower.contains("software rasterizer") || lower.contains("swrast");
}

/// Notes on `window`, once its scene graph is made, whether its OpenGL runs on the processor: the
/// renderer's name is read on the render thread, where its context is current.
void watch_renderer(QQuickWindow* window) {
    if (window->property(watched_key).toBool()) return;
    window->setProperty(watched_key, true);
    QObject::connect(
        window, &QQuickWindow::sceneGraphInitialized, window,
        [window] {
            bool processor = false;
            if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
                const auto* name =
                    reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
                processor = name != nullptr && names_processor_renderer(name);
            }
            QMetaObject::invokeMethod(
                window, [window, processor] { window->setProperty(processor_drawn_key, processor); },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

/// Whether `item` or anything in it is drawn and reaches into `place` (in the scene).
bool draws_into(const QQuickItem* item, const QRectF& place) {
    if (!item->isVisible() || item->opacity() <= 0) return false;
    if (item->flags().testFlag(QQuickItem::ItemHasContents) &&
        item->mapRectToScene(item->boundingRect()).intersects(place))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&place](const QQuickItem* child) { return draws_into(child, place); });
}

/// The children of `parent` in the order they are drawn: by `z`, and in order within one `z`.
QList<QQuickItem*> drawing_order(const QQuickItem* parent) {
    QList<QQuickItem*> children = parent->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    return children;
}

/// Where `item`'s top left corner is drawn in the window: on a whole device pixel, as the window's
/// texts and painted items are.
QPointF snapped_corner(const QQuickItem& item) {
    const double ratio = item.window() != nullptr ? item.window()->effectiveDevicePixelRatio() : 1.0;
    const QPointF at = item.mapToScene(QPointF()) * ratio;
    return QPointF(std::round(at.x()), std::round(at.y())) / ratio;
}

/// `notify` of the property `name` of `object`, or nothing.
QMetaMethod notifier(const QObject& object, const char* name) {
    const QMetaObject* meta = object.metaObject();
    const int index = meta->indexOfProperty(name);
    return index < 0 ? QMetaMethod() : meta->property(index).notifySignal();
}

}  // namespace

void LiveText::set_target(QQuickItem* target) {
    if (target == target_) return;
    if (target_) disconnect(target_, nullptr, this, nullptr);
    target_ = target;
    if (target_) {
        const QMetaMethod changed_signal = metaObject()->method(metaObject()->indexOfSignal("changed()"));
        for (const char* name : {"color", "font", "x", "y", "width", "height"}) {
            if (const QMetaMethod signal = notifier(*target_, name); signal.isValid())
                connect(target_, signal, this, changed_signal);
        }
    }
    give_label_its_text();
    emit changed();
}

void LiveText::set_text(const QString& text) {
    if (text == text_) return;
    text_ = text;
    give_label_its_text();
    emit changed();
}

void LiveText::show_in_label(bool shown) {
    in_label_ = shown;
    give_label_its_text();
}

void LiveText::give_label_its_text() const {
    if (target_) target_->setProperty("text", in_label_ ? text_ : QString());
}

void LiveText::draw(QPainter& painter, QPointF origin) const {
    if (!target_ || !target_->isVisible() || text_.isEmpty()) return;
    const QRectF place(snapped_corner(*target_) - origin, target_->size());
    const auto font = target_->property("font").value<QFont>();
    const int alignment =
        target_->property("horizontalAlignment").toInt() | target_->property("verticalAlignment").toInt();
    const auto elide = static_cast<Qt::TextElideMode>(target_->property("elide").toInt());
    painter.setFont(font);
    painter.setPen(target_->property("color").value<QColor>());
    painter.drawText(place, alignment, QFontMetricsF(font).elidedText(text_, elide, place.width()));
}

LivePane::LivePane(QQuickItem* parent) : QQuickItem(parent) {}

LivePane::~LivePane() {
    if (drawing()) show_items_in_window(true);
    delete window_.data();
}

bool LivePane::drawing() const {
    return window_ != nullptr && window_->isVisible();
}

void LivePane::set_color(const QColor& colour) {
    if (colour == color_) return;
    color_ = colour;
    emit color_changed();
    repaint();
}

void LivePane::set_canvas(SeekCanvas* canvas) {
    if (canvas == canvas_) return;
    if (canvas_ && drawing()) canvas_->draw_elsewhere({});
    canvas_ = canvas;
    if (canvas_ && drawing()) canvas_->draw_elsewhere([this] { repaint(); });
    emit canvas_changed();
    repaint();
}

QQmlListProperty<LiveText> LivePane::texts() {
    return {this,
            nullptr,
            &LivePane::append_text,
            &LivePane::count_texts,
            &LivePane::text_at,
            &LivePane::clear_texts};
}

void LivePane::append_text(QQmlListProperty<LiveText>* list, LiveText* text) {
    auto* pane = static_cast<LivePane*>(list->object);
    pane->texts_.push_back(text);
    connect(text, &LiveText::changed, pane, &LivePane::repaint);
    text->show_in_label(!pane->drawing());
}

qsizetype LivePane::count_texts(QQmlListProperty<LiveText>* list) {
    return static_cast<qsizetype>(static_cast<LivePane*>(list->object)->texts_.size());
}

LiveText* LivePane::text_at(QQmlListProperty<LiveText>* list, qsizetype index) {
    return static_cast<LivePane*>(list->object)->texts_.at(static_cast<std::size_t>(index));
}

void LivePane::clear_texts(QQmlListProperty<LiveText>* list) {
    auto* pane = static_cast<LivePane*>(list->object);
    for (LiveText* text : pane->texts_) {
        disconnect(text, nullptr, pane, nullptr);
        text->show_in_label(true);
    }
    pane->texts_.clear();
}

bool LivePane::drawn_by_processor(const QQuickWindow* window) {
    return window != nullptr && window->property(processor_drawn_key).toBool();
}

void LivePane::draw(QPainter& painter, QRect place) {
    painter.fillRect(QRect(QPoint(), place.size()), color_);
    const QPointF origin = place.topLeft();
    for (const LiveText* text : texts_) text->draw(painter, origin);
    if (canvas_ && canvas_->isVisible()) {
        painter.save();
        painter.translate(snapped_corner(*canvas_) - origin);
        painter.setRenderHint(QPainter::Antialiasing, canvas_->antialiasing());
        paint_seek_surface(painter, canvas_->take_paint(), QRectF(QPointF(), canvas_->size()));
        painter.restore();
    }
}

bool LivePane::hidden_in_window() const {
    const QRectF place = mapRectToScene(boundingRect());
    // Scaled or turned, as in a page's transition, it is not drawn as the pane would draw it.
    if (std::abs(place.width() - width()) > 0.01 || std::abs(place.height() - height()) > 0.01) return true;
    for (const QQuickItem* item = this; item != nullptr; item = item->parentItem()) {
        if (item->opacity() < 1) return true;
        if (item->clip() && !item->mapRectToScene(item->boundingRect()).contains(place)) return true;
    }
    // A control within its place that has the keys shows their mark, which only the window draws.
    // A page that holds the keys itself lies all round it and shows none.
    const QQuickItem* keys = window() != nullptr ? window()->activeFocusItem() : nullptr;
    if (keys != nullptr && keys->isVisible()) {
        const QRectF area = keys->mapRectToScene(keys->boundingRect());
        if (area.intersects(place) && !area.contains(place)) return true;
    }
    const QQuickItem* below = this;
    for (const QQuickItem* parent = parentItem(); parent != nullptr;
         below = parent, parent = parent->parentItem()) {
        const QList<QQuickItem*> children = drawing_order(parent);
        auto after = std::find(children.begin(), children.end(), below);
        if (after == children.end()) continue;
        if (std::any_of(std::next(after), children.end(),
                        [&place](const QQuickItem* item) { return draws_into(item, place); }))
            return true;
    }
    return false;
}

void LivePane::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) follow_window(data.window);
    if (change == ItemVisibleHasChanged) settle();
}

void LivePane::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    settle();
}

void LivePane::follow_window(QQuickWindow* window) {
    disconnect(frames_);
    if (drawing()) show_items_in_window(true);
    delete window_.data();
    followed_ = window;
    if (window == nullptr) return;
    watch_renderer(window);
    // After each frame the window drew, once its items have their places: a frame is what moves,
    // shows or covers anything.
    frames_ =
        connect(window, &QQuickWindow::beforeSynchronizing, this, &LivePane::settle, Qt::QueuedConnection);
}

QRect LivePane::place_in_window() const {
    const QPointF at = mapToScene(QPointF());
    const QPoint corner(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    const QPoint far(static_cast<int>(std::ceil(at.x() + width())),
                     static_cast<int>(std::ceil(at.y() + height())));
    return {corner, QSize(far.x() - corner.x(), far.y() - corner.y())};
}

void LivePane::settle() {
    QQuickWindow* main = window();
    // Where it can never draw, as with a graphics card or the software renderer, the pane stops
    // following the window's frames: once the renderer is known, or at once off X11.
    const bool known = main != nullptr && main->property(processor_drawn_key).isValid();
    if (main != nullptr && main == followed_ &&
        (QGuiApplication::platformName() != QLatin1String("xcb") || (known && !drawn_by_processor(main)))) {
        disconnect(frames_);
        return;
    }
    // A pane that moves draws in the window until it stays where it is: its own window would
    // trail the window's frames by one.
    const QPointF at = mapToScene(QPointF());
    const bool still = at == at_;
    at_ = at;
    const bool wanted = still && main != nullptr && main == followed_ && main->isVisible() && isVisible() &&
                        width() > 0 && height() > 0 && drawn_by_processor(main) && !hidden_in_window();
    if (!wanted) {
        if (!drawing()) return;
        window_->hide();
        show_items_in_window(true);
        emit drawing_changed();
        return;
    }
    const QRect place = place_in_window();
    const bool moved = place != place_;
    place_ = place;
    if (!window_) window_ = new PaneWindow(main, [this](QPainter& painter) { draw(painter, place_); });
    if (window_->geometry() != place) window_->setGeometry(place);
    if (!window_->isVisible()) {
        show_items_in_window(false);
        window_->show();
        emit drawing_changed();
    } else if (moved) {
        repaint();
    }
}

void LivePane::repaint() {
    if (drawing()) window_->repaint();
}

void LivePane::show_items_in_window(bool shown) {
    for (LiveText* text : texts_) text->show_in_label(shown);
    if (!canvas_) return;
    if (shown)
        canvas_->draw_elsewhere({});
    else
        canvas_->draw_elsewhere([this] { repaint(); });
}

}  // namespace vantor::ui
