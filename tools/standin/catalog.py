"""The music a stand-in server holds, and what its users did to it.

Two kinds of catalogue share one interface. A demo catalogue is read from the manifest that
demo_library.py writes beside its audio files. A reference catalogue is computed from a seed: every
record is derived from its position when it is asked for, so that 100,000 songs cost little memory.
"""

import hashlib
import io
import json
import os
import random
import threading
import time
import wave

BASE62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def make_id(rng, length=22):
    return "".join(rng.choice(BASE62) for _ in range(length))


def timestamp(unix_secs, offset_minutes=0, fraction=0):
    """An RFC 3339 time with a fraction and an offset, as the server writes them."""
    local = time.gmtime(unix_secs + offset_minutes * 60)
    text = time.strftime("%Y-%m-%dT%H:%M:%S", local)
    if fraction:
        text += ".%06d" % fraction
    if offset_minutes == 0:
        return text + "Z"
    sign = "+" if offset_minutes > 0 else "-"
    hours, minutes = divmod(abs(offset_minutes), 60)
    return "%s%s%02d:%02d" % (text, sign, hours, minutes)


class State:
    """What the users changed: stars, ratings, plays and playlists. Guarded by one lock."""

    def __init__(self):
        self.lock = threading.RLock()
        self.reset()

    def reset(self):
        with self.lock:
            self.stars = {}  # (user, id) -> unix seconds
            self.ratings = {}  # (user, id) -> any integer a client set, as the server keeps it
            self.missing = set()  # song ids whose files went missing since the catalogue was made
            self.unscanned = set()  # ids that the listings leave out until a scan finds them
            self.subtitles = {}  # song id -> its subtitle tag
            self.album_versions = {}  # album id -> its version tag
            self.loudness = {}  # song id -> its loudness tags, as in a catalogue song's "rg"
            self.touched = {}  # album id -> unix seconds of a change that a scan found
            self.covers = {}  # album id -> (image file, unix seconds) put in its folder since
            self.plays = {}  # (user, id) -> [count, last unix seconds]
            self.playlists = {}  # id -> dict
            self.playlist_order = []
            self.scan_until = 0.0
            # The last scan asked for: when it began, and "quick" or "full".
            self.scan_started = None
            self.scan_type = ""
            # When the last scan ended: every change the stand-in is told of is one that a scan found.
            self.last_scan = time.time()
            # Raised by every change that a listing shows, so that pages can be kept between syncs.
            self.version = getattr(self, "version", 0) + 1
            self.pages = {}

    def is_missing(self, catalog, song_id):
        return song_id in self.missing or catalog.is_missing(song_id)

    def starred_at(self, user, item_id):
        return self.stars.get((user, item_id))

    def rating(self, user, item_id):
        return self.ratings.get((user, item_id), 0)

    def play(self, user, item_id):
        return self.plays.get((user, item_id), [0, 0])


class Catalog:
    """Albums and songs by id, with the ids in ascending order for the listings."""

    libraries = {1: "Music"}

    def album_ids(self):
        raise NotImplementedError

    def song_ids(self):
        raise NotImplementedError

    def album(self, album_id):
        raise NotImplementedError

    def song(self, song_id):
        raise NotImplementedError

    def album_song_ids(self, album_id):
        raise NotImplementedError

    def is_missing(self, song_id):
        """Whether the song's file went missing from disk."""
        return False

    def lyrics(self, song_id):
        return None

    def plain_lyrics(self, artist, title):
        """(song, text) of the plain lyrics of a song found by artist and title, or None."""
        return None

    def cover_file(self, album_id):
        return None

    def media_file(self, song):
        return None

    def sample_audio(self):
        """What a song without a file of its own streams, or None for an error."""
        return None

    def sample_type(self):
        return "audio/wav"


class DemoCatalog(Catalog):
    """The generated demo library: real audio files, covers and lyrics."""

    def __init__(self, folder):
        with open(os.path.join(folder, "manifest.json"), encoding="utf-8") as manifest:
            data = json.load(manifest)
        self.folder = folder
        self.libraries = {int(k): v for k, v in data["libraries"].items()}
        self.albums = {a["id"]: a for a in data["albums"]}
        self.songs = {s["id"]: s for s in data["songs"]}
        self._album_ids = sorted(self.albums)
        self._song_ids = sorted(self.songs)
        self.playlists = data.get("playlists", [])
        self.by_album = {}
        for song in data["songs"]:
            self.by_album.setdefault(song["album_id"], []).append(song["id"])

    def album_ids(self):
        return self._album_ids

    def song_ids(self):
        return self._song_ids

    def album(self, album_id):
        return self.albums.get(album_id)

    def song(self, song_id):
        return self.songs.get(song_id)

    def album_song_ids(self, album_id):
        return self.by_album.get(album_id, [])

    def lyrics(self, song_id):
        song = self.songs.get(song_id)
        return song.get("lyrics") if song else None

    def is_missing(self, song_id):
        return bool(self.songs.get(song_id, {}).get("missing"))

    def plain_lyrics(self, artist, title):
        for song in self.songs.values():
            if song["title"].lower() != title.lower() or song["artist"].lower() != artist.lower():
                continue
            plain = [entry for entry in song.get("lyrics") or [] if not entry["synced"]]
            if plain:
                return song, "\n".join(value for _, value in plain[0]["lines"])
        return None

    def cover_file(self, album_id):
        album = self.albums.get(album_id)
        if not album or not album.get("cover"):
            return None
        return os.path.join(self.folder, album["cover"])

    def media_file(self, song):
        return os.path.join(self.folder, song["file"]) if song.get("file") else None


WORDS = (
    "amber arc ash aurora basalt beacon birch cinder cobalt coral delta drift dune echo ember fable "
    "fern field flint fog garnet glass granite harbor haze indigo iris ivory jade juniper kelp lantern "
    "lichen linen lumen marble meadow mercury mist moss nectar nimbus oak onyx opal orbit pale pepper "
    "pine prism quartz quiet rain raven reed ridge river rust saffron salt shale signal silver slate "
    "smoke solstice spruce static stone summit tide timber topaz tundra umber velvet vesper willow "
    "winter wren yarrow zephyr"
).split()
GENRES = ["Electronic", "Ambient", "Techno", "House", "Jazz", "Soul", "Folk", "Rock", "Classical",
          "Dub", "Hip-Hop", "Downtempo", "Experimental", "Funk", "Drum & Bass"]
RELEASE_TYPES = ["album", "album", "album", "ep", "single", "compilation"]
SUFFIXES = [("flac", 900, 16, 44100), ("flac", 2300, 24, 96000), ("mp3", 320, 0, 44100),
            ("m4a", 256, 0, 44100), ("opus", 160, 0, 48000)]
LYRIC_LINE = "the long road home is paved with static and light, "


class ReferenceCatalog(Catalog):
    """A large library made up from a seed: its listings, no covers, and for every song the same
    second of silence, so that playing one starts as with real audio; or the same given file, for
    a benchmark that listens for longer."""

    libraries = {1: "Music", 2: "Archive"}
    _silence = None
    audio_file = None

    def sample_type(self):
        return "audio/flac" if self.audio_file and self.audio_file.endswith(".flac") else "audio/wav"

    def sample_audio(self):
        if self.audio_file:
            with open(self.audio_file, "rb") as audio:
                return audio.read()
        if ReferenceCatalog._silence is None:
            out = io.BytesIO()
            with wave.open(out, "wb") as sound:
                sound.setnchannels(2)
                sound.setsampwidth(2)
                sound.setframerate(44100)
                sound.writeframes(bytes(4 * 44100))
            ReferenceCatalog._silence = out.getvalue()
        return ReferenceCatalog._silence

    def __init__(self, albums=10_000, songs=100_000, seed=1):
        rng = random.Random(seed)
        self.seed = seed
        self.artist_names = [self._title(rng, 1, 3) for _ in range(max(1, albums // 3))]
        self.artist_ids = [make_id(rng) for _ in self.artist_names]
        self.label_names = [self._title(rng, 1, 2) + " Records" for _ in range(max(1, albums // 30))]
        self.album_keys = [make_id(rng) for _ in range(albums)]
        counts = [songs // albums + (1 if i < songs % albums else 0) for i in range(albums)]
        for i in range(0, albums - 1, 2):
            moved = rng.randrange(counts[i]) if counts[i] > 1 else 0
            counts[i] -= moved
            counts[i + 1] += moved
        self.song_keys = []
        self.song_album = []
        self.song_number = []
        self.album_songs = [[] for _ in range(albums)]
        for album_index, count in enumerate(counts):
            for number in range(count):
                self.album_songs[album_index].append(len(self.song_keys))
                self.song_keys.append(make_id(rng))
                self.song_album.append(album_index)
                self.song_number.append(number)
        self.album_index = {key: i for i, key in enumerate(self.album_keys)}
        self.song_index = {key: i for i, key in enumerate(self.song_keys)}
        self._album_ids = sorted(self.album_keys)
        self._song_ids = sorted(self.song_keys)

    @staticmethod
    def _title(rng, low, high):
        return " ".join(rng.choice(WORDS).capitalize() for _ in range(rng.randint(low, high)))

    def album_ids(self):
        return self._album_ids

    def song_ids(self):
        return self._song_ids

    def album_song_ids(self, album_id):
        index = self.album_index.get(album_id)
        return [] if index is None else [self.song_keys[i] for i in self.album_songs[index]]

    def album(self, album_id):
        index = self.album_index.get(album_id)
        if index is None:
            return None
        rng = random.Random(self.seed * 1_000_003 + index)
        artist = rng.randrange(len(self.artist_names))
        year = rng.randint(1962, 2025)
        label = rng.randrange(len(self.label_names))
        song_count = len(self.album_songs[index])
        discs = 2 if song_count > 14 else 1
        genres = rng.sample(GENRES, rng.randint(1, 2))
        library = 1 if index % 7 else 2
        prefix = "".join(w[0] for w in self.label_names[label].split()[:2]).upper()
        return {
            "id": album_id,
            "name": self._title(rng, 1, 4),
            "artist": self.artist_names[artist],
            "artist_id": self.artist_ids[artist],
            "artists": [[self.artist_ids[artist], self.artist_names[artist]]],
            "labels": [self.label_names[label]],
            "catalog": "%s%03d" % (prefix, rng.randint(1, 999)) if rng.random() < 0.85 else "",
            "genres": genres,
            "release_type": rng.choice(RELEASE_TYPES),
            "year": year,
            "date": "%04d-%02d-%02d" % (year, rng.randint(1, 12), rng.randint(1, 28)),
            "original_date": "",
            "created_at": 1_500_000_000 + index * 3_600,
            "library_id": library,
            "discs": {str(d): ("" if rng.random() < 0.8 else "Side %d" % d) for d in range(1, discs + 1)},
            "disc_count": discs,
            "comment": "",
        }

    def song(self, song_id):
        index = self.song_index.get(song_id)
        if index is None:
            return None
        album_index = self.song_album[index]
        album = self.album(self.album_keys[album_index])
        rng = random.Random(self.seed * 7_000_003 + index)
        suffix, bitrate, depth, rate = rng.choice(SUFFIXES)
        number = self.song_number[index]
        per_disc = (len(self.album_songs[album_index]) + album["disc_count"] - 1) // album["disc_count"]
        disc, track = divmod(number, per_disc)
        duration = round(rng.uniform(90, 540), 2)
        title = self._title(rng, 1, 5)
        song = {
            "id": song_id,
            "album_id": album["id"],
            "album": album["name"],
            "title": title,
            "artist": album["artist"],
            "artists": list(album["artists"]),
            "remixers": [],
            "track": track + 1,
            "disc": disc + 1,
            "duration": duration,
            "suffix": suffix,
            "bitrate": bitrate,
            "samplerate": rate,
            "bitdepth": depth,
            "channels": 2,
            "size": int(duration * bitrate * 125),
            "path": "%s/%s/%02d - %s.%s" % (album["artist"], album["name"], track + 1, title, suffix),
            "library_id": album["library_id"],
            "bpm": rng.choice([0, 0, rng.randint(70, 175)]),
            "comment": "",
            "rg": {"track_gain": round(rng.uniform(-12, 2), 2), "album_gain": -7.5,
                   "track_peak": round(rng.uniform(0.5, 1.0), 6), "album_peak": 0.99} if rng.random() < 0.9 else None,
            "genres": album["genres"],
            "year": album["year"],
            "created_at": album["created_at"],
            "lyrics_text": LYRIC_LINE * rng.randint(0, 30),
        }
        if rng.random() < 0.1:
            guest = rng.randrange(len(self.artist_names))
            song["artists"].append([self.artist_ids[guest], self.artist_names[guest]])
            song["artist"] = " • ".join(name for _, name in song["artists"])
        if index % 997 == 13:
            song["bpm"] = 250_000  # a mistagged file: the server passes the value on unchecked
        return song


def subsonic_token(password, salt):
    return hashlib.md5((password + salt).encode("utf-8")).hexdigest()
