/*
 * Shows star and rating changes before the server has answered. A setter records the new value
 * beside the one it replaces, marks the library, emits `edited` and sends the call; success starts
 * a save to disk, while a refusal may bring the old value back. Reads ask the pending edits first
 * and then fall back to the library. The same edits are written over lists from the server and
 * over the copies that go to disk, with stamps telling which edits a list came too early to
 * contain.
 */
#include "app/edits.hpp"

#include "server/write_backs.hpp"

namespace vantor {

namespace {

// Limits before narrowing: 9 becomes 5 and -1 becomes 0, where a bare cast would turn -1 into 255.
std::uint8_t rating_from(int rating) {
    return static_cast<std::uint8_t>(std::clamp(rating, 0, 5));
}

}  // namespace

Edits::Edits(Session& session, Saver& saver, LibraryStore& library, Notices& notices, QObject* parent)
    : QObject(parent), session_(session), saver_(saver), library_(library), notices_(notices) {
    // Arming the saver only announces a save. The list is gathered when this signal comes, so it
    // holds the edits made up to then.
    connect(&saver_, &Saver::tracks_save_due, this, [this] { answer_tracks_save(); });
    connect(&saver_, &Saver::quit_tracks_wanted, this, [this] {
        std::vector<Track> tracks = library_.full_library()->tracks.tracks;
        // Default stamps are all zero, the lowest there are, so the list is treated as older than
        // the edits and takes them.
        edits_.apply_to_tracks(tracks, Stamps{});
        // Collected after the edits are in, so that the set agrees with the list, and before the
        // next line moves the list away.
        const StringSet starred = starred_track_ids(tracks);
        saver_.write_tracks_now(std::move(tracks), starred, CancelFlag());
    });
}

// No client means signed out, and the setters then refuse with a notice. Calls already sent keep
// the copy they were given.
void Edits::set_subsonic_client(std::optional<SubsonicClient> client) {
    client_ = std::move(client);
}

// Null for an unknown id. The pointer leads into the library's own list, so callers read what they
// need at once and don't keep it.
const Track* Edits::find_track(std::string_view track_id) const {
    return library_.full_library()->tracks.track_by_id(track_id);
}

const Album* Edits::find_album(std::string_view album_id) const {
    // An album of another library than the one shown is still the user's to rate.
    if (const Album* shown = library_.library()->library.album_by_id(album_id)) return shown;
    return library_.full_library()->library.album_by_id(album_id);
}

std::uint8_t Edits::track_rating(std::string_view track_id) const {
    // An edit to 0 is still an edit: a track rated 4 whose rating was just cleared has a value
    // here and shows 0, not the library's 4. The stamp tells the lookup which edits the shown list
    // was requested too early to have.
    if (const auto edited = edits_.track_ratings.get(track_id, shown_.track_ratings)) return *edited;
    const Track* track = find_track(track_id);
    return track != nullptr ? track->rating : 0;
}

bool Edits::track_starred(std::string_view track_id) const {
    if (const auto edited = edits_.track_flags.get(track_id, shown_.track_flags)) return *edited != 0;
    // The loaded answer comes before the full library's set, and a loaded "not starred" counts as
    // an answer too. Only when nothing is loaded for the id does the set decide.
    if (const auto loaded = library_.loaded_starred(track_id)) return *loaded;
    return library_.full_library()->starred_tracks.contains(track_id);
}

std::uint8_t Edits::album_rating(std::string_view album_id) const {
    if (const auto edited = edits_.album_ratings.get(album_id, shown_.album_ratings)) return *edited;
    const Album* album = find_album(album_id);
    return album != nullptr ? album->rating : 0;
}

bool Edits::album_starred(std::string_view album_id) const {
    if (const auto edited = edits_.album_flags.get(album_id, shown_.album_flags)) return *edited != 0;
    const Album* album = find_album(album_id);
    return album != nullptr && album->starred;
}

// Needs a client: `client_` is dereferenced unchecked, so each setter returns early without one.
// `call` gives no value on success and the error's text on failure, which `done` receives as a
// flag and a string.
void Edits::send(std::function<std::optional<std::string>(const SubsonicClient&)> call,
                 std::function<void(bool ok, const std::string& error)> done) {
    session_.run<std::optional<std::string>>(
        [client = *client_, call = std::move(call)] { return call(client); },
        [done = std::move(done)](std::optional<std::string> error) { done(!error, error.value_or("")); });
}

void Edits::set_track_rating(const QString& track_id, int rating) {
    if (!client_) return notices_.show_toast("Sign in to Navidrome before rating");
    const std::string id = track_id.toStdString();
    const std::uint8_t value = rating_from(rating);
    // `track_rating(id)` is read before the insert takes effect, so it is the value on screen
    // until now and the one to go back to. With 3 shown and 5 chosen, the entry holds 5 over 3,
    // and a refusal can restore 3.
    const std::uint64_t seq = edits_.track_ratings.insert(id, value, track_rating(id));
    library_.mark_track(id, std::nullopt, value);
    emit edited(track_id);
    send([id, value](const SubsonicClient& client) { return set_track_rating_task(client, id, value); },
         [this, id, seq, value](bool ok, const std::string& error) {
             if (ok) save_tracks_soon();
             // `seq` tells this edit from later ones of the same id. If 3 and then 5 are chosen
             // and the refusal of 3 comes last, it must not undo the 5, so the library is only
             // marked back when a value to restore is returned.
             if (const auto restore = edits_.track_ratings.resolve(id, seq, value, ok); restore && !ok) {
                 library_.mark_track(id, std::nullopt, *restore);
                 emit edited(QString::fromStdString(id));
                 notices_.show_toast(fmt::format("Couldn't save rating: {}", error));
             }
         });
}

void Edits::toggle_track_favourite(const QString& track_id) {
    if (!client_) return notices_.set_server_status("Sign in to Navidrome before updating favourites");
    const std::string id = track_id.toStdString();
    // The shown state, pending edits included, is what gets flipped: a second click before the
    // first answer turns the star off again instead of sending the same value twice.
    const bool current = track_starred(id);
    const std::uint8_t value = current ? 0 : 1;
    const std::uint64_t seq = edits_.track_flags.insert(id, value, current ? 1 : 0);
    library_.mark_track(id, value != 0, std::nullopt);
    emit edited(track_id);
    send([id, value](const SubsonicClient& client) { return set_track_star_task(client, id, value != 0); },
         [this, id, seq, value](bool ok, const std::string& error) {
             if (ok) save_tracks_soon();
             if (const auto restore = edits_.track_flags.resolve(id, seq, value, ok); restore && !ok) {
                 library_.mark_track(id, *restore != 0, std::nullopt);
                 emit edited(QString::fromStdString(id));
                 notices_.set_server_status(fmt::format("Couldn't update track favourite: {}", error));
             }
         });
}

void Edits::set_album_rating(const QString& album_id, int rating) {
    const std::string id = album_id.toStdString();
    // An unknown album is ignored without a notice, signed in or not. The track setters have no
    // such check and send any id.
    if (find_album(id) == nullptr) return;
    if (!client_) return notices_.show_toast("Sign in to Navidrome before rating");
    const std::uint8_t value = rating_from(rating);
    const std::uint64_t seq = edits_.album_ratings.insert(id, value, album_rating(id));
    library_.mark_album(id, std::nullopt, value);
    emit edited(album_id);
    send([id, value](const SubsonicClient& client) { return set_album_rating_task(client, id, value); },
         [this, id, seq, value](bool ok, const std::string& error) {
             // Comes before `resolve` because the save copies the pending edits on the spot, while
             // this one is still recorded as it was sent.
             if (ok) save_albums_now();
             if (const auto restore = edits_.album_ratings.resolve(id, seq, value, ok); restore && !ok) {
                 library_.mark_album(id, std::nullopt, *restore);
                 emit edited(QString::fromStdString(id));
                 notices_.show_toast(fmt::format("Couldn't save rating: {}", error));
             }
         });
}

void Edits::toggle_album_favourite(const QString& album_id) {
    const std::string id = album_id.toStdString();
    if (find_album(id) == nullptr) return;
    if (!client_) return notices_.set_server_status("Sign in to Navidrome before updating favourites");
    const bool current = album_starred(id);
    const std::uint8_t value = current ? 0 : 1;
    const std::uint64_t seq = edits_.album_flags.insert(id, value, current ? 1 : 0);
    library_.mark_album(id, value != 0, std::nullopt);
    emit edited(album_id);
    send([id, value](const SubsonicClient& client) { return set_album_star_task(client, id, value != 0); },
         [this, id, seq, value](bool ok, const std::string& error) {
             if (ok) save_albums_now();
             if (const auto restore = edits_.album_flags.resolve(id, seq, value, ok); restore && !ok) {
                 library_.mark_album(id, *restore != 0, std::nullopt);
                 emit edited(QString::fromStdString(id));
                 notices_.set_server_status(fmt::format("Couldn't update favourite: {}", error));
             }
         });
}

// The order must follow the fields of `Stamps`. All four are plain 64-bit counts, so a swapped
// pair would compile and compare edits of one kind with the counter of another.
EditSet::Stamps EditSet::stamps() const {
    return {track_flags.counter(), track_ratings.counter(), album_flags.counter(), album_ratings.counter()};
}

namespace {

// A track that is already starred keeps the value it has; only one without a star is given a new
// one.
void mark_starred(Track& track, bool on) {
    if (!on) {
        track.set_starred(std::nullopt);
    } else if (!track.is_starred()) {
        track.set_starred("");
    }
}

}  // namespace

bool EditSet::apply_to_albums(std::vector<Album>& albums, const Stamps& stamps) const {
    if (album_flags.empty() && album_ratings.empty()) return false;
    // The pointers hold because `albums` is not resized here. Where an id occurs twice, the first
    // album is indexed and takes the edit. Edits for albums outside the list are skipped and don't
    // count as written.
    StringMap<Album*> by_id;
    for (Album& album : albums) by_id.try_emplace(album.id, &album);
    bool written = false;
    album_flags.for_each_applying(stamps.album_flags, [&](const std::string& id, std::uint8_t value) {
        if (const auto found = by_id.find(id); found != by_id.end())
            found->second->starred = value != 0, written = true;
    });
    album_ratings.for_each_applying(stamps.album_ratings, [&](const std::string& id, std::uint8_t value) {
        if (const auto found = by_id.find(id); found != by_id.end())
            found->second->rating = value, written = true;
    });
    return written;
}

bool EditSet::apply_to_tracks(std::vector<Track>& tracks, const Stamps& stamps) const {
    if (track_flags.empty() && track_ratings.empty()) return false;
    // The edits are few and the tracks many: index the edits, walk the tracks once.
    StringMap<std::uint8_t> flags;
    StringMap<std::uint8_t> ratings;
    track_flags.for_each_applying(stamps.track_flags,
                                  [&](const std::string& id, std::uint8_t value) { flags[id] = value; });
    track_ratings.for_each_applying(stamps.track_ratings,
                                    [&](const std::string& id, std::uint8_t value) { ratings[id] = value; });
    // There may be pending edits and still none that this list lacks, and then the walk over the
    // tracks is spared.
    if (flags.empty() && ratings.empty()) return false;
    bool written = false;
    for (Track& track : tracks) {
        if (const auto flag = flags.find(track.id); flag != flags.end()) {
            mark_starred(track, flag->second != 0);
            written = true;
        }
        if (const auto rating = ratings.find(track.id); rating != ratings.end()) {
            track.rating = rating->second;
            written = true;
        }
    }
    return written;
}

// Moves only the album stamps, as album and track lists are taken in separately; touching the
// track stamps would misjudge track edits against a list that is not shown yet.
void Edits::shown_from_albums(const Stamps& stamps) {
    shown_.album_flags = stamps.album_flags;
    shown_.album_ratings = stamps.album_ratings;
}

void Edits::shown_from_tracks(const Stamps& stamps) {
    shown_.track_flags = stamps.track_flags;
    shown_.track_ratings = stamps.track_ratings;
}

// The closure owns a copy of the edits, so later clicks can change `edits_` while the writer
// works.
void Edits::save_albums_now() {
    // The copy and the edits are laid together on the writer's thread, not here.
    saver_.save_library_from(
        [snapshot = library_.full_library(), edits = edits_] {
            std::vector<Album> albums = snapshot->library.albums;
            edits.apply_to_albums(albums, Stamps{});
            return albums;
        },
        CancelFlag());
}

void Edits::answer_tracks_save() {
    saver_.save_tracks_from(
        [snapshot = library_.full_library(), edits = edits_] {
            std::vector<Track> tracks = snapshot->tracks.tracks;
            edits.apply_to_tracks(tracks, Stamps{});
            // `std::move` is only a cast here: both arguments are evaluated before the pair is
            // built, so the ids are read from a list that is still full.
            return std::pair(std::move(tracks), starred_track_ids(tracks));
        },
        CancelFlag());
}

// The shown stamps are counts taken from the edits' counters, so the two are reset together; old
// stamps would mean nothing beside new counters.
void Edits::clear() {
    edits_ = {};
    shown_ = {};
}

}  // namespace vantor
