#pragma once

#include "app/vantor_view.hpp"
#include "support/library/memory_keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/shell/key_dispatcher.hpp"
#include "ui/theme/theme.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vantor::test {

/// The whole main window over real controllers, in a fresh home with no sound card and a keychain
/// in memory. `open` may be called again to start the player anew in the same home.
class PlayerWindow : public testing::Test {
  protected:
    PlayerWindow();
    ~PlayerWindow() override;

    void open();
    void close();

    QmlView& qml() { return *qml_; }
    VantorView& view() { return *view_; }
    ui::KeyDispatcher& dispatcher();
    bool shown(const QString& object_name);
    QString text_of(const QString& object_name);

    TempHome home;
    ManualClock clock;
    MemoryKeychain keychain;

  private:
    std::unique_ptr<VantorView> view_;
    std::unique_ptr<QmlView> qml_;
};

}  // namespace vantor::test
