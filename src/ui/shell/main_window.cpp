#include "ui/shell/main_window.hpp"

#include "ui/kit/kit_module.hpp"
#include "ui/shell/theme_follower.hpp"
#include "ui/theme/cover_accent.hpp"

#include <QGuiApplication>
#include <QQuickGraphicsConfiguration>
#include <QQuickItem>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>
#include <QUrl>

namespace vantor::ui {

QRect main_window_bounds(std::optional<QRect> display) {
    const QSize wanted(1160, 760);
    if (!display) return {QPoint(0, 0), wanted};
    const QSize size = wanted.boundedTo(display->size());
    return {display->x() + display->width() / 2 - size.width() / 2,
            display->y() + display->height() / 2 - size.height() / 2, size.width(), size.height()};
}

void keep_texture_atlas_small() {
    for (const char* name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, "256");
    }
}

namespace {

const QUrl main_view_url(QStringLiteral("qrc:/qt/qml/Vantor/shell/Main.qml"));
constexpr std::chrono::seconds first_frame_wait{3};
// After the first frame, when the covers and what a sync brought have come.
constexpr std::chrono::seconds settled_after_first_frame{1};

}  // namespace

WindowEngine::WindowEngine() : engine_(std::make_unique<QQmlEngine>()) {
    install_kit(*engine_);
    main_ = std::make_unique<QQmlComponent>(engine_.get(), main_view_url);
    if (main_->isError()) {
        const QString error = main_->errors().isEmpty() ? QString() : main_->errors().first().toString();
        qFatal("open window: %s", qPrintable(error));
    }
    window_ = std::make_unique<QQuickView>(engine_.get(), nullptr);
    // Every frame is drawn whole, and with OpenGL on the processor clearing a depth and stencil
    // buffer for it costs about as much as clearing the frame itself. The views need neither: their
    // few overlapping opaque items drawn back to front give the same pixels, and no clipped item of
    // theirs is turned, which only a stencil could clip.
    QQuickGraphicsConfiguration graphics = window_->graphicsConfiguration();
    graphics.setDepthBufferFor2D(false);
    window_->setGraphicsConfiguration(graphics);
    QSurfaceFormat format = window_->requestedFormat();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    window_->setFormat(format);
    // Each pipeline the renderer builds is a program of its own in the graphics driver, and a batch
    // drawn inside a clipped list asks for a scissor, so a material drawn both inside a list and
    // outside one was built and held twice. Clipped to the window, which cuts nothing, every batch
    // is scissored alike and each material is built once: with OpenGL on the processor, four
    // programs where there were seven, each with what the driver compiles from it.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software) window_->contentItem()->setClip(true);
}

MainWindow::MainWindow(VantorView& view, std::unique_ptr<WindowEngine> engine)
    : view_(view), engine_(std::move(engine)) {
    follow_appearance(view_.appearance());
    derive_cover_accents(view_.appearance(), view_.session());
    // Whatever ends the program, what must not be lost is written first, with the window already
    // gone from the screen.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &view_, [this] {
        window_.hide();
        view_.flush_on_quit();
    });

    window_.setTitle(QStringLiteral("vantor"));
    window_.setResizeMode(QQuickView::SizeRootObjectToView);
    covers_.attach(window_);
    // The pictures of another server's library are not this one's.
    QObject::connect(&view_.sync(), &Sync::server_switched, &covers_, &ArtLru::clear);
    covers_.follow(view_.covers());
    window_.setInitialProperties({{QStringLiteral("view"), QVariant::fromValue(&view_)},
                                  {QStringLiteral("art_cache"), QVariant::fromValue(&covers_)}});
    window_.setSource(main_view_url);
    if (window_.status() != QQuickView::Ready || window_.rootObject() == nullptr) {
        const QString error = window_.errors().isEmpty() ? QString() : window_.errors().first().toString();
        qFatal("open window: %s", qPrintable(error));
    }
    dispatcher_ =
        qobject_cast<KeyDispatcher*>(window_.rootObject()->property("dispatcher").value<QObject*>());
    if (dispatcher_ == nullptr) qFatal("open window: the window has no key dispatcher");
    QObject::connect(dispatcher_, &KeyDispatcher::quit_requested, qApp, &QCoreApplication::quit);
    const QScreen* screen = QGuiApplication::primaryScreen();
    window_.setGeometry(
        main_window_bounds(screen != nullptr ? std::optional(screen->geometry()) : std::nullopt));
}

void MainWindow::show() {
    // The first frame shows what the caches held; what a sync brought meanwhile comes after it,
    // or after a while when no frame is drawn.
    Sync& sync = view_.sync();
    sync.hold_completions();
    QObject::connect(&window_, &QQuickWindow::frameSwapped, &sync, &Sync::release_completions,
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(first_frame_wait, &sync, &Sync::release_completions);
    // Else the life's first search makes its page while the user waits for the first letter.
    QObject::connect(
        &window_, &QQuickWindow::frameSwapped, &window_,
        [this] {
            QTimer::singleShot(settled_after_first_frame, &window_,
                               [this] { QMetaObject::invokeMethod(window_.rootObject(), "prepare_pages"); });
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    window_.show();
    window_.raise();
    window_.requestActivate();
}

}  // namespace vantor::ui
