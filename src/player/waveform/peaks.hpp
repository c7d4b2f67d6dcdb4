#pragma once

#include "base/cancel.hpp"
#include "base/files.hpp"
#include "player/engine/commands.hpp"

#include <functional>
#include <memory>

namespace vantor {

inline constexpr std::size_t peaks_columns = 160;

/// `Library/Caches/vantor/peaks`.
Path peaks_cache_dir();

/// "<track id without unsafe characters>.s3peaks" in the cache.
Path peaks_file_path(std::string_view track_id);

/// The cached record of a track: the current file, else the legacy one, else none.
std::optional<PeaksRecord> find_cached_peaks(std::string_view track_id);

/// Whether the current cache file exists, so that nothing needs computing.
bool has_current_peaks_file(std::string_view track_id);

/// Decodes a whole file into 160 columns of overall, low (below 240 Hz), mid and high (above
/// 2800 Hz) levels. Never holds the decoded signal. Fails once `stop` is set, packet by packet.
Result<PeaksRecord> compute_peaks(const Path& file, const std::optional<std::string>& suffix,
                                  const CancelFlag& stop = {});

/// Writes the current cache file; failures are dropped.
void save_peaks(std::string_view track_id, const PeaksRecord& peaks);

/// The two steps of the column reduction, exposed for their rules.
std::vector<float> resample_columns(const std::vector<float>& levels);
std::vector<std::uint8_t> quantise_levels(const std::vector<float>& levels, float reference,
                                          std::uint8_t floor);
float reference_level(std::vector<float> levels);

/// Computes and saves a file's peaks on a "vantor-waveform" thread and hands them to `deliver`.
/// `keep_alive` (a streamed file's temporary path) is held until then. Failures are silent.
void start_waveform_worker(Path file, std::string track_id, std::optional<std::string> suffix,
                           std::function<void(std::string track_id, PeaksRecord)> deliver,
                           std::shared_ptr<void> keep_alive = nullptr);

/// Stops the workers that run, which then save and hand over nothing, so that a quit need not wait
/// for them; workers started later run as ever. Safe from any thread.
void stop_waveform_workers();

}  // namespace vantor
