#pragma once

#include "server/library_sync.hpp"
#include "server/nd_session.hpp"
#include "support/server/standin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::test {

/// One stand-in server for the whole suite, with a reference library of 400 tracks and room for
/// many sign-ins, and each test signed in to it afresh as the demo account, the server's record of
/// requests and faults cleared, and the ids of the library's tracks at hand.
class SignedInStandIn : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new StandIn({"--reference", "40:400:2", "--login-limit", "100"});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        server->reset();
        auto signed_in = navidrome_login(server->url(), "demo", "demo");
        ASSERT_TRUE(signed_in) << signed_in.error().text();
        session = std::move(*signed_in);
        client = session.subsonic_client();
        auto tracks = fetch_library_tracks(session, CancelFlag());
        ASSERT_TRUE(tracks && *tracks);
        for (const Track& track : **tracks) song_ids.emplace_back(track.id);
    }

    NdSession session;
    SubsonicClient client;
    std::vector<std::string> song_ids;
    static inline StandIn* server = nullptr;
};

}  // namespace vantor::test
