#pragma once

#include "app/vantor_view.hpp"
#include "support/library/memory_keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>

#include <memory>

namespace vantor::test {

/// A player started in a fresh home, with no sound card and an empty keychain.
class PlayerStart {
  public:
    std::unique_ptr<VantorView> start() {
        return std::make_unique<VantorView>(Platform{clock, std::make_shared<FakeAudio>(), keychain});
    }

    TempHome home;
    ManualClock clock;
    MemoryKeychain keychain;
};

}  // namespace vantor::test
