"""The Subsonic interface under /rest/. Errors are HTTP 200 with status "failed", as on the real server."""

import base64
import hashlib
import os
import random
import subprocess
import threading
import time
import urllib.parse
from xml.sax.saxutils import quoteattr

from catalog import make_id, subsonic_token
from records import (content_type, may_edit_playlist, sees_playlist, subsonic_album_name, subsonic_playlist,
                     subsonic_song, tracks_fixed)
from reply import Reply
import versions

VERSION = "1.16.1"
# What the server names itself: set once from --server-version.
SERVER_TEXT = versions.text(versions.parse(versions.DEFAULT))
MISSING, CREDENTIALS, RIGHTS, NOT_FOUND, OTHER = 10, 40, 50, 70, 0


class ApiError(Exception):
    def __init__(self, code, message):
        super().__init__(message)
        self.code = code
        self.message = message




def envelope(status, payload):
    inner = {"status": status, "version": VERSION, "type": "navidrome", "serverVersion": SERVER_TEXT,
             "openSubsonic": True}
    inner.update(payload)
    return {"subsonic-response": inner}


def xml_element(name, value):
    if isinstance(value, list):
        return "".join(xml_element(name, item) for item in value)
    if not isinstance(value, dict):
        return "<%s>%s</%s>" % (name, value, name)
    attributes = "".join(" %s=%s" % (k, quoteattr(str(v).lower() if isinstance(v, bool) else str(v)))
                         for k, v in value.items() if not isinstance(v, (dict, list)))
    children = "".join(xml_element(k, v) for k, v in value.items() if isinstance(v, (dict, list)))
    return "<%s%s>%s</%s>" % (name, attributes, children, name) if children else "<%s%s/>" % (name, attributes)


def answer(params, status, payload):
    if params.get("f") == "json":
        return Reply.json(envelope(status, payload))
    inner = envelope(status, payload)["subsonic-response"]
    inner["xmlns"] = "http://subsonic.org/restapi"
    text = '<?xml version="1.0" encoding="UTF-8"?>' + xml_element("subsonic-response", inner)
    return Reply(200, text.encode("utf-8"), "application/xml")


def failed(params, code, message):
    return answer(params, "failed", {"error": {"code": code, "message": message}})


def authenticate(hub, params):
    name = params.get("u")
    if not name or not (params.get("p") or (params.get("t") and params.get("s"))):
        raise ApiError(MISSING, "Missing required parameter")
    with hub.lock:
        user = hub.users.get(name)
    if user is not None:
        if "p" in params:
            password = params["p"]
            if password.startswith("enc:"):
                password = bytes.fromhex(password[4:]).decode("utf-8", "replace")
            if password == user["password"]:
                return name
        elif subsonic_token(user["password"], params["s"]) == params["t"]:
            return name
    raise ApiError(CREDENTIALS, "Wrong username or password")


def seed_playlists(hub):
    catalog, state = hub.catalog, hub.state
    for index, playlist in enumerate(getattr(catalog, "playlists", [])):
        state.playlists[playlist["id"]] = {
            "id": playlist["id"], "name": playlist["name"], "comment": playlist.get("comment", ""),
            "owner": playlist.get("owner", "demo"), "entries": list(playlist["entries"]),
            "readonly": playlist.get("readonly", False), "public": playlist.get("public", False),
            "created": 1_700_000_000 + index, "changed": 1_700_000_000 + index}
        state.playlist_order.append(playlist["id"])


def handle(hub, handler, method, query):
    method = method[:-len(".view")] if method.endswith(".view") else method
    pairs = urllib.parse.parse_qsl(query, keep_blank_values=True)
    params = dict(pairs)
    try:
        user = authenticate(hub, params)
        call = CALLS.get(method)
        if call is None:
            raise ApiError(OTHER, "Unknown method %s" % method)
        return call(hub, handler, user, params, pairs)
    except ApiError as error:
        return failed(params, error.code, error.message)


def required(params, name):
    value = params.get(name)
    if value is None:
        raise ApiError(MISSING, "required '%s' parameter is missing" % name)
    return value


def ping(hub, handler, user, params, pairs):
    return answer(params, "ok", {})


def get_album(hub, handler, user, params, pairs):
    album = hub.catalog.album(required(params, "id"))
    if album is None:
        raise ApiError(NOT_FOUND, "Album not found")
    songs = [hub.catalog.song(i) for i in hub.catalog.album_song_ids(album["id"])]
    with hub.state.lock:
        entries = [subsonic_song(hub.catalog, hub.state, user, s, hub.server_version) for s in songs]
        name = subsonic_album_name(hub.state, album["id"], album["name"], hub.server_version)
    payload = {"id": album["id"], "name": name, "artist": album["artist"],
               "artistId": album["artist_id"], "coverArt": "al-%s_0" % album["id"],
               "songCount": len(entries), "duration": sum(e["duration"] for e in entries),
               "year": album["year"], "genre": (album["genres"] or [""])[0]}
    for key in ("year", "genre"):
        if not payload[key]:
            del payload[key]
    if entries:
        payload["song"] = entries
    return answer(params, "ok", {"album": payload})


def get_song(hub, handler, user, params, pairs):
    song = hub.catalog.song(required(params, "id"))
    if song is None:
        raise ApiError(NOT_FOUND, "Song not found")
    with hub.state.lock:
        return answer(params, "ok", {"song": subsonic_song(hub.catalog, hub.state, user, song, hub.server_version)})


def visible_playlists(hub, user):
    state = hub.state
    return [state.playlists[i] for i in state.playlist_order if sees_playlist(hub, user, state.playlists[i])]


def get_playlists(hub, handler, user, params, pairs):
    with hub.state.lock:
        lists = [subsonic_playlist(hub.catalog, hub.state, user, p, False, hub.server_version)
                 for p in visible_playlists(hub, user)]
    return answer(params, "ok", {"playlists": {"playlist": lists} if lists else {}})


def playlist_of(hub, user, playlist_id, editing, tracks=True):
    """The playlist the user may see; to edit, one of their own or, for an administrator, anyone's,
    and to edit its tracks, not a smart one: it may still be renamed or deleted."""
    playlist = hub.state.playlists.get(playlist_id)
    if playlist is None or not sees_playlist(hub, user, playlist):
        raise ApiError(NOT_FOUND, "playlist not found")
    fixed = tracks and tracks_fixed(playlist, hub.server_version)
    if editing and (not may_edit_playlist(hub, user, playlist) or fixed):
        if hub.server_version >= versions.STORED_ROW_EDITS:
            raise ApiError(RIGHTS, "User not authorized")
        # Before, the refusal came from deep inside and was sent as an internal error.
        raise ApiError(OTHER, "Internal Server Error: permission denied")
    return playlist


def get_playlist(hub, handler, user, params, pairs):
    with hub.state.lock:
        playlist = playlist_of(hub, user, required(params, "id"), False)
        return answer(params, "ok", {"playlist": subsonic_playlist(hub.catalog, hub.state, user, playlist, True,
                                                                   hub.server_version)})


def song_ids(hub, pairs, name):
    ids = [value for key, value in pairs if key == name]
    for song_id in ids:
        if hub.catalog.song(song_id) is None:
            raise ApiError(NOT_FOUND, "song not found")
    return ids


def create_playlist(hub, handler, user, params, pairs):
    state = hub.state
    ids = song_ids(hub, pairs, "songId")
    with state.lock:
        if "playlistId" in params:
            playlist = playlist_of(hub, user, params["playlistId"], True)
            playlist["entries"] = ids
        else:
            name = required(params, "name")
            now = int(time.time())
            playlist = {"id": make_id(random.Random()), "name": name, "comment": "", "owner": user,
                        "entries": ids, "public": False, "created": now, "changed": now}
            state.playlists[playlist["id"]] = playlist
            state.playlist_order.append(playlist["id"])
        return answer(params, "ok", {"playlist": subsonic_playlist(hub.catalog, state, user, playlist, True,
                                                                   hub.server_version)})


def update_playlist(hub, handler, user, params, pairs):
    state = hub.state
    added = song_ids(hub, pairs, "songIdToAdd")
    removed = sorted({int(v) for k, v in pairs if k == "songIndexToRemove"}, reverse=True)
    with state.lock:
        playlist = playlist_of(hub, user, required(params, "playlistId"), True, bool(added or removed))
        for key in ("name", "comment"):
            if key in params:
                playlist[key] = params[key]
        if "public" in params:
            playlist["public"] = params["public"] == "true"
        if removed and hub.server_version < versions.STORED_ROW_EDITS:
            # The playlist is reloaded without the entries whose files are missing, the indexes are
            # counted over what is left, and that list is stored: the hidden entries are gone too.
            playlist["entries"] = [i for i in playlist["entries"] if not state.is_missing(hub.catalog, i)]
        for index in removed:
            if 0 <= index < len(playlist["entries"]):
                del playlist["entries"][index]
        playlist["entries"].extend(added)
        playlist["changed"] = int(time.time())
    return answer(params, "ok", {})


def delete_playlist(hub, handler, user, params, pairs):
    state = hub.state
    with state.lock:
        playlist = playlist_of(hub, user, required(params, "id"), True, False)
        del state.playlists[playlist["id"]]
        state.playlist_order.remove(playlist["id"])
    return answer(params, "ok", {})


def star(hub, handler, user, params, pairs, on=True):
    ids = [v for k, v in pairs if k in ("id", "albumId", "artistId")]
    if not ids:
        raise ApiError(MISSING, "Required id parameter is missing")
    with hub.state.lock:
        hub.state.version += 1
        for item_id in ids:  # unknown ids are accepted, as on the real server
            if on:
                hub.state.stars[(user, item_id)] = int(time.time())
            else:
                hub.state.stars.pop((user, item_id), None)
    return answer(params, "ok", {})


def unstar(hub, handler, user, params, pairs):
    return star(hub, handler, user, params, pairs, on=False)


def set_rating(hub, handler, user, params, pairs):
    item_id = required(params, "id")
    try:
        rating = int(required(params, "rating"))
    except ValueError:
        raise ApiError(OTHER, "invalid rating")
    if hub.catalog.song(item_id) is None and hub.catalog.album(item_id) is None:
        raise ApiError(NOT_FOUND, "not found")
    with hub.state.lock:
        hub.state.version += 1
        # Stored as sent, unchecked: another client may leave a -1 or a 9 that every listing returns.
        if rating == 0:
            hub.state.ratings.pop((user, item_id), None)
        else:
            hub.state.ratings[(user, item_id)] = rating
    return answer(params, "ok", {})


def scrobble(hub, handler, user, params, pairs):
    ids = [v for k, v in pairs if k == "id"]
    times = [v for k, v in pairs if k == "time"]
    if not ids:
        raise ApiError(MISSING, "Required id parameter is missing")
    if params.get("submission", "true") == "true":
        with hub.state.lock:
            hub.state.version += 1
            for index, item_id in enumerate(ids):
                at = int(times[index]) // 1000 if index < len(times) else int(time.time())
                song = hub.catalog.song(item_id)
                for key in [item_id] + ([song["album_id"]] if song else []):
                    count, last = hub.state.plays.get((user, key), [0, 0])
                    hub.state.plays[(user, key)] = [count + 1, max(last, at)]
    return answer(params, "ok", {})


def scan_status(hub):
    state = hub.state
    scanning = time.time() < state.scan_until
    # A scan under way still says when the one before it ended.
    ended = state.last_scan if scanning or not state.scan_until else max(state.last_scan, state.scan_until)
    status = {"scanning": scanning, "count": len(hub.catalog.song_ids()),
              "folderCount": len(hub.catalog.album_ids()), "lastScan": scan_time(ended)}
    # From 0.58 the scan asked for last says its type, and how long it ran or has run so far, in
    # nanoseconds; both are left out until a scan was asked for, as is an error when there was none.
    if hub.server_version >= versions.SCAN_DETAILS and state.scan_started is not None:
        status["scanType"] = state.scan_type
        elapsed = (time.time() if scanning else ended) - state.scan_started
        if elapsed > 0:
            status["elapsedTime"] = int(elapsed * 1_000_000_000)
    return status


def scan_time(secs):
    """As the server writes a time: RFC 3339 with its fraction."""
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(secs)) + ".%06dZ" % int(secs % 1 * 1_000_000)


def start_scan(hub, handler, user, params, pairs):
    with hub.lock:
        admin = hub.users[user]["admin"]
    if not admin:
        raise ApiError(RIGHTS, "User not authorized")
    with hub.state.lock:
        hub.state.scan_started = time.time()
        hub.state.scan_until = hub.state.scan_started + 1.5
        hub.state.scan_type = "full" if params.get("fullScan") == "true" else "quick"
    return answer(params, "ok", {"scanStatus": scan_status(hub)})


def get_scan_status(hub, handler, user, params, pairs):
    return answer(params, "ok", {"scanStatus": scan_status(hub)})


def get_lyrics_by_song_id(hub, handler, user, params, pairs):
    song = hub.catalog.song(required(params, "id"))
    if song is None:
        raise ApiError(NOT_FOUND, "Song not found")
    sets = []
    for entry in hub.catalog.lyrics(song["id"]) or []:
        lines = [{"start": start, "value": value} if start is not None else {"value": value}
                 for start, value in entry["lines"]]
        lyric = {"displayArtist": song["artist"], "displayTitle": song["title"], "lang": entry.get("lang", "xxx"),
                 "synced": entry["synced"], "line": lines}
        # Sent only where the lyrics name an offset of their own, and never applied to the lines.
        if entry.get("offset") is not None:
            lyric["offset"] = entry["offset"]
        sets.append(lyric)
    return answer(params, "ok", {"lyricsList": {"structuredLyrics": sets} if sets else {}})


def get_lyrics(hub, handler, user, params, pairs):
    artist, title = params.get("artist", ""), params.get("title", "")
    found = hub.catalog.plain_lyrics(artist, title)
    if found:
        song, text = found
        return answer(params, "ok", {"lyrics": {"artist": song["artist"], "title": song["title"], "value": text}})
    return answer(params, "ok", {"lyrics": {"value": ""}})


# What the server answers for an item without art.
PLACEHOLDER_WEBP = base64.b64decode(
    "UklGRkIAAABXRUJQVlA4IDYAAACwAwCdASpAAEAAPpFIoEylpCMiIggAsBIJaQDVBAWa6wAV4hcTgAD+8LAcubjtHDTqk4gAAAA=")
RELEASED_ART_CACHE = "public, max-age=315360000"
COVER_CACHE = {}
COVER_LOCK = threading.Lock()


def scaled_cover(path, size):
    key = (path, size)
    with COVER_LOCK:
        if key in COVER_CACHE:
            return COVER_CACHE[key]
    if size <= 0:
        with open(path, "rb") as image:
            data = image.read()
    else:
        data = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", path, "-vf", "scale=%d:%d" % (size, size),
                               "-f", "image2pipe", "-c:v", "mjpeg", "-q:v", "3", "-"],
                              check=True, capture_output=True).stdout
    with COVER_LOCK:
        COVER_CACHE[key] = data
    return data


def chunks_of(data, size=16384):
    for start in range(0, len(data), size):
        yield data[start:start + size]


def get_cover_art(hub, handler, user, params, pairs):
    art_id = required(params, "id")
    bare = art_id.split("-", 1)[1].rsplit("_", 1)[0] if art_id[:3] in ("al-", "mf-", "pl-", "ar-") else art_id
    catalog = hub.catalog
    album_id = None
    if catalog.album(bare):
        album_id = bare
    elif catalog.song(bare):
        album_id = catalog.song(bare)["album_id"]
    elif bare in hub.state.playlists:
        entries = hub.state.playlists[bare]["entries"]
        album_id = catalog.song(entries[0])["album_id"] if entries else None
    elif not art_id.startswith("ar-"):
        raise ApiError(NOT_FOUND, "Artwork not found")
    path = cover_path(hub, album_id)
    newer = hub.server_version >= versions.IMAGE_HASHES
    if path is None or not os.path.exists(path):
        # Released servers send the placeholder as they send real art, to be kept for ten years,
        # dated when the server started.
        if newer:
            return Reply(200, PLACEHOLDER_WEBP, "image/webp", [("Cache-Control", "no-store")])
        return Reply(200, PLACEHOLDER_WEBP, "image/webp",
                     [("Cache-Control", RELEASED_ART_CACHE),
                      ("Last-Modified", cover_date(hub, hub.started, local=True))])
    try:
        size = int(params.get("size", "0"))
    except ValueError:
        size = 0
    data = scaled_cover(path, size)
    kind = "image/jpeg" if size > 0 or path.endswith(".jpg") else "image/png"
    modified = ("Last-Modified", cover_date(hub, art_updated(hub, album_id)))
    # No release answers a conditional request for a cover, nor reads one: the whole image comes.
    if not newer:
        return Reply(200, chunks_of(data), kind, [("Cache-Control", RELEASED_ART_CACHE), modified])
    tag = '"%s"' % hashlib.sha1(data).hexdigest()[:16]
    if tag in handler.headers.get("If-None-Match", ""):
        return Reply(304, b"", None, [("ETag", tag)])
    return Reply(200, chunks_of(data), kind, [("Cache-Control", "public, no-cache"), ("ETag", tag), modified])


def cover_path(hub, album_id):
    """The album's cover file: one put in its folder since, or the catalogue's."""
    if not album_id:
        return None
    with hub.state.lock:
        replaced = hub.state.covers.get(album_id)
    return replaced[0] if replaced else hub.catalog.cover_file(album_id)


def art_updated(hub, album_id):
    """What a cover's Last-Modified says: the album record's time, and from 0.62 also its images'."""
    album = hub.catalog.album(album_id) or {"created_at": 0}
    with hub.state.lock:
        updated = hub.state.touched.get(album_id, album["created_at"] + 3_600)
        replaced = hub.state.covers.get(album_id)
    if hub.server_version >= versions.IMAGE_TIMES:
        updated = max(updated, album["created_at"] + 60, replaced[1] if replaced else 0)
    return updated


def image_hash(hub, album_id):
    """The hash of the album's image as the newest server sends it, None without art."""
    path = cover_path(hub, album_id)
    if path is None or not os.path.exists(path):
        return None
    with open(path, "rb") as image:
        return hashlib.sha1(image.read()).hexdigest()[:16]


def cover_date(hub, unix_secs, local=False):
    """A cover's Last-Modified, of a time in UTC as the database holds them, or `local` as the
    server's start: Go's RFC 1123 form with the zone's own name before 0.61, then its HTTP form,
    which writes "GMT" after the clock whatever the zone."""
    when = time.localtime(unix_secs) if local else time.gmtime(unix_secs)
    if hub.server_version >= versions.HTTP_DATES:
        zone = "GMT"
    else:
        zone = time.strftime("%Z", when) if local else "UTC"
    return time.strftime("%a, %d %b %Y %H:%M:%S ", when) + zone


def http_date(unix_secs):
    return time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(unix_secs))


TRANSCODED = {}
TRANSCODE_LOCK = threading.Lock()
CODECS = {"mp3": ("mp3", "libmp3lame", "audio/mpeg"), "opus": ("ogg", "libopus", "audio/ogg"),
          "aac": ("adts", "aac", "audio/aac"), "flac": ("flac", "flac", "audio/flac")}
LOSSY = ("mp3", "opus", "aac")


def byte_range(header, size):
    """The (start, end) of a single range, None without one, or "bad" when it can't be served."""
    if not header or not header.startswith("bytes=") or "," in header:
        return None
    first, _, last = header[len("bytes="):].partition("-")
    try:
        if first == "":
            start, end = max(0, size - int(last)), size - 1
        else:
            start, end = int(first), min(int(last), size - 1) if last else size - 1
    except ValueError:
        return None
    return (start, end) if start <= end and start < size else "bad"


def whole_file(handler, data, kind):
    size = len(data)
    wanted = byte_range(handler.headers.get("Range"), size)
    if wanted == "bad":
        return Reply(416, b"", None, [("Content-Range", "bytes */%d" % size)])
    headers = [("Accept-Ranges", "bytes"), ("Cache-Control", "public, max-age=0")]
    if wanted is None:
        return Reply(200, data, kind, headers)
    start, end = wanted
    return Reply(206, data[start:end + 1], kind, headers + [("Content-Range", "bytes %d-%d/%d" % (start, end, size))])


def transcode(path, fmt, bitrate, key):
    container, codec, _ = CODECS[fmt]
    rate = ["-b:a", "%dk" % bitrate] if fmt in LOSSY else []
    process = subprocess.Popen(["ffmpeg", "-loglevel", "error", "-i", path, "-map", "0:a:0", "-c:a", codec]
                               + rate + ["-f", container, "-"],
                               stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    produced = []
    try:
        while True:
            piece = process.stdout.read(16384)
            if not piece:
                break
            produced.append(piece)
            yield piece
        if process.wait() == 0:
            with TRANSCODE_LOCK:
                TRANSCODED[key] = b"".join(produced)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def stream(hub, handler, user, params, pairs):
    song = hub.catalog.song(required(params, "id"))
    if song is None:
        raise ApiError(NOT_FOUND, "Song not found")
    if params.get("format", "raw") == "raw" and hub.state.is_missing(hub.catalog, song["id"]):
        # A scan found the file gone and kept its record, marked missing: every release still looks
        # it up, fails to open the file and sends that as an internal error.
        raise ApiError(OTHER, "Internal Server Error: open /music/%s: no such file or directory" % song["path"])
    path = hub.catalog.media_file(song)
    if path is None:
        sample = hub.catalog.sample_audio()
        if sample is None:
            raise ApiError(NOT_FOUND, "no audio for this song")
        return whole_file(handler, sample, hub.catalog.sample_type())
    fmt = params.get("format", "raw")
    try:
        bitrate = int(params.get("maxBitRate", "0"))
    except ValueError:
        bitrate = 0
    if fmt in LOSSY and fmt == song["suffix"] and (bitrate == 0 or song["bitrate"] <= bitrate):
        fmt = "raw"  # already within the bit rate: sent unchanged
    if fmt == "flac" and hub.server_version < (0, 61):
        fmt = "raw"  # no flac transcoding before 0.61: the file as it is, whatever its format
    elif fmt not in CODECS and fmt != "raw":
        fmt = "opus" if hub.server_version >= (0, 61) else "raw"
    if fmt == song["suffix"] == "flac":
        fmt = "raw"
    if fmt not in CODECS:
        with open(path, "rb") as media:
            return whole_file(handler, media.read(), content_type(song["suffix"]))
    bitrate = bitrate or {"mp3": 192, "opus": 128, "aac": 192, "flac": 0}[fmt]
    key = (song["id"], fmt, bitrate)
    with TRANSCODE_LOCK:
        ready = TRANSCODED.get(key)
    kind = CODECS[fmt][2]
    if ready is not None:
        return whole_file(handler, ready, kind)
    return Reply(200, transcode(path, fmt, bitrate, key), kind, [("Accept-Ranges", "none")])


CALLS = {
    "ping": ping, "getAlbum": get_album, "getSong": get_song, "getPlaylists": get_playlists,
    "getPlaylist": get_playlist, "createPlaylist": create_playlist, "updatePlaylist": update_playlist,
    "deletePlaylist": delete_playlist, "star": star, "unstar": unstar, "setRating": set_rating,
    "scrobble": scrobble, "startScan": start_scan, "getScanStatus": get_scan_status,
    "getLyricsBySongId": get_lyrics_by_song_id, "getLyrics": get_lyrics, "getCoverArt": get_cover_art,
    "stream": stream, "download": stream,
}
