#pragma once

#include "base/cancel.hpp"
#include "offline/offline_store.hpp"
#include "server/subsonic_client.hpp"

// Fetching one track into the store. A "vantor-dl" thread copies the body into a ".part" file beside
// the kept files, 64 KiB at a time, through the same progressive file that playback streams use, while
// the step follows it; 15 s without a byte is a stall. Only a complete, decodable file takes its kept
// name, and only then does the index name it.

namespace vantor {

struct DownloadOutcome {
    enum Kind {
        /// The file is in place and listed.
        Saved,
        /// This track can't be fetched now; the others may.
        Skipped,
        /// The next tracks would fail alike: the network, the sign-in, the transfer, the disk.
        Stopped,
        Cancelled,
    };
    Kind kind = Saved;
    /// Why not; never holds the URL.
    std::string text;

    friend bool operator==(const DownloadOutcome&, const DownloadOutcome&) = default;
};

/// Whether a file of `decoded_secs` falls short of the track's length by more than a second, or
/// more than 2 % of a long track, which rounding and tags don't explain.
bool cut_short(double decoded_secs, double track_secs);

struct TrackDownload {
    DownloadOutcome outcome;
    /// The track's kept file afterwards, when there is a good one.
    std::optional<Path> kept_path;
    /// The listed files' sizes afterwards.
    std::uint64_t kept_bytes = 0;
};

/// The client for kept files: 10 s to connect, 15 s without a byte, no bound on a slow but steady
/// transfer.
const http::Client& shared_download_client();

/// Downloads the track in its delivered form and lists it. Holds the store's lock throughout; blocks.
/// `cancel` is looked at before the request and while the body arrives.
TrackDownload download_kept_track(SharedOfflineStore& shared, const SubsonicClient& client,
                                  const Track& track, const CancelFlag& cancel);

}  // namespace vantor
