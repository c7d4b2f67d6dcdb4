#pragma once

#include "app/vantor_view.hpp"
#include "ui/kit/art_lru.hpp"

#include <QObject>
#include <QPointer>
#include <QQuickView>

#include <memory>
#include <optional>
#include <string>

class QScreen;

namespace vantor::ui {

/// The id by which a display is remembered; none when it tells nothing about itself.
std::optional<std::string> screen_key(const QScreen& screen);

/// The mini player's own window: frameless, above other windows, 380 × 112, opened and closed as
/// the `MiniPlayer` controller asks, where it was last left when that display is still there.
/// Its keys are the application's for the nine things it does. Main thread only.
class MiniWindow : public QObject {
    Q_OBJECT

  public:
    MiniWindow(VantorView& view, QWindow& main_window, QObject* parent = nullptr);
    ~MiniWindow() override;

    /// The open window; none while closed.
    QQuickView* window() { return window_.get(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void open();
    void close();
    void record_place();
    void bring_main_window_forward();

    VantorView& view_;
    QWindow& main_window_;
    /// Before the window, which draws from it until it goes.
    std::unique_ptr<ArtLru> covers_;
    std::unique_ptr<QQuickView> window_;
};

}  // namespace vantor::ui
