"""The records as the server writes them, in both of its interfaces."""

import os

from catalog import timestamp
import versions

def content_type(suffix):
    return {"flac": "audio/flac", "mp3": "audio/mpeg", "m4a": "audio/mp4", "opus": "audio/ogg",
            "ogg": "audio/ogg", "wav": "audio/wav", "wv": "audio/x-wavpack"}.get(suffix, "application/octet-stream")


def library_path(catalog, library_id):
    return "/music/" + catalog.libraries.get(library_id, "Music").lower()


def library_of(record, hub):
    """The library a song or album lies in: before 0.58 a server holds one, the first."""
    return record["library_id"] if version_of(hub) >= versions.LIBRARIES else 1


def participants(refs, role_extra=None):
    return [dict({"id": ref[0], "name": ref[1]}, **(role_extra or {})) for ref in refs]


def loudness_of(state, song):
    """A song's loudness tags: those a test retagged it with, else the catalogue's, if any."""
    return state.loudness.get(song["id"], song.get("rg"))


def subsonic_replay_gain(rg, version):
    """The Subsonic "replayGain": an untagged value left out, and before 0.57, when the values
    were plain numbers left out when 0, a tagged 0 too."""
    keys = (("trackGain", "track_gain"), ("albumGain", "album_gain"), ("trackPeak", "track_peak"),
            ("albumPeak", "album_peak"))
    values = {name: (rg or {}).get(key) for name, key in keys}
    return {name: value for name, value in values.items()
            if value is not None and (value != 0 or version >= versions.NULL_LOUDNESS)}


def native_song(catalog, state, user, song, hub=None):
    starred = state.starred_at(user, song["id"])
    count, last = state.play(user, song["id"])
    rating = state.rating(user, song["id"])
    rg = loudness_of(state, song) or {}
    album = catalog.album(song["album_id"]) or {}
    library = library_of(song, hub)
    record = {
        "id": song["id"],
        "libraryId": library,
        "libraryPath": library_path(catalog, library),
        "libraryName": catalog.libraries.get(library, "Music"),
        "folderId": song["album_id"][::-1],
        "path": song["path"],
        "title": song["title"],
        "album": song["album"],
        "artistId": song["artists"][0][0] if song["artists"] else "",
        "artist": song["artist"],
        "albumArtistId": album.get("artist_id", ""),
        "albumArtist": album.get("artist", ""),
        "albumId": song["album_id"],
        "hasCoverArt": False,
        "trackNumber": song["track"],
        "discNumber": song["disc"],
        "discSubtitle": "",
        "year": song.get("year", 0),
        "date": str(song.get("year", "")),
        "originalYear": year_of(album.get("original_date", "")),
        "releaseYear": 0,
        "size": song["size"],
        "suffix": song["suffix"],
        "duration": song["duration"],
        "bitRate": song["bitrate"],
        "sampleRate": song["samplerate"],
        "channels": song.get("channels", 2),
        "genre": (song.get("genres") or [""])[0],
        "genres": [{"id": g.lower(), "name": g} for g in song.get("genres", [])],
        "fullText": " " + " ".join([song["title"], song["album"], song["artist"]]).lower(),
        "orderTitle": song["title"].lower(),
        "orderAlbumName": song["album"].lower(),
        "orderArtistName": song["artist"].lower(),
        "compilation": False,
        "lyrics": song.get("lyrics_text", ""),
        "mbzRecordingID": "",
        "mbzReleaseTrackId": "",
        "mbzAlbumID": "",
        "tags": dict({"genre": song.get("genres", [])},
                     **({"subtitle": [state.subtitles[song["id"]]]} if song["id"] in state.subtitles else {})),
        "participants": {"artist": participants(song["artists"]),
                         "albumartist": participants(album.get("artists", [])),
                         **({"remixer": participants(song["remixers"])} if song.get("remixers") else {})},
        "rgAlbumGain": rg.get("album_gain"),
        "rgAlbumPeak": rg.get("album_peak"),
        "rgTrackGain": rg.get("track_gain"),
        "rgTrackPeak": rg.get("track_peak"),
        "missing": state.is_missing(catalog, song["id"]),
        "birthTime": timestamp(song["created_at"], 120, 250_000),
        "createdAt": timestamp(song["created_at"], 120, 123_456),
        "updatedAt": timestamp(song["created_at"] + 86_400, 0, 654_321),
        "bookmarkPosition": 0,
    }
    # Unset values are left out.
    if not song.get("bitdepth") and version_of(hub) < versions.OPTIONAL_BIT_DEPTH:
        record["bitDepth"] = 0
    for key, value in (("bitDepth", song.get("bitdepth")), ("bpm", song.get("bpm")),
                       ("comment", song.get("comment")), ("catalogNum", album.get("catalog")),
                       ("originalDate", album.get("original_date"))):
        if value:
            record[key] = value
    if starred is not None:
        record["starred"] = True
        record["starredAt"] = timestamp(starred, 60, 500_000)
    if count:
        record["playCount"] = count
        record["playDate"] = timestamp(last, -300, 1)
    if rating:
        record["rating"] = rating
    older_record(record, version_of(hub), "rgAlbumGain", "rgAlbumPeak", "rgTrackGain", "rgTrackPeak")
    return record


def year_of(date):
    """The year the server reads from a date tag, "1987-03" as 1987; 0 when there is none."""
    return int(date[:4]) if date[:4].isdigit() else 0


def version_of(hub):
    return hub.server_version if hub is not None else versions.parse(versions.DEFAULT)


def older_record(record, version, *loudness):
    """A record as an older release writes it: before 0.58 naming no library, before 0.57 an
    untagged loudness value as 0, before 0.55 with no tags, participants or missing column."""
    if version < versions.LIBRARIES:
        record.pop("libraryName", None)
        if "albumId" not in record:  # an album's record: a song's names its library's path before
            record.pop("libraryPath", None)
    if version < versions.NULL_LOUDNESS:
        for key in loudness:
            if record.get(key) is None:
                record[key] = 0
    if version < versions.REWORKED_RECORDS:
        for key in ("tags", "participants", "missing", "libraryPath"):
            record.pop(key, None)


def most_frequent(values):
    """The value given most often, unset ones left out, the first to reach that count winning; None
    when every one is unset. So the server chooses an album's loudness from its songs'."""
    counts, best, best_count = {}, None, 0
    for value in values:
        if value is None:
            continue
        counts[value] = counts.get(value, 0) + 1
        if counts[value] > best_count:
            best, best_count = value, counts[value]
    return best


def native_album(catalog, state, user, album, hub=None):
    starred = state.starred_at(user, album["id"])
    count, last = state.play(user, album["id"])
    rating = state.rating(user, album["id"])
    songs = [catalog.song(i) for i in catalog.album_song_ids(album["id"])]
    tags = {"genre": album["genres"]}
    if album["id"] in state.album_versions:
        tags["albumversion"] = [state.album_versions[album["id"]]]
    if album["labels"]:
        tags["recordlabel"] = album["labels"]
    if album.get("release_type"):
        tags["releasetype"] = [album["release_type"]]
    artists = participants(album["artists"])
    track_artists = []
    for song in songs:
        for ref in song["artists"]:
            if ref not in track_artists:
                track_artists.append(ref)
    remixers = [ref for song in songs for ref in song.get("remixers", [])]
    library = library_of(album, hub)
    record = {
        "id": album["id"],
        "libraryId": library,
        "libraryPath": library_path(catalog, library),
        "libraryName": catalog.libraries.get(library, "Music"),
        "name": album["name"],
        "embedArtPath": "",
        "albumArtistId": album["artist_id"],
        "albumArtist": album["artist"],
        "maxYear": album["year"],
        "minYear": album["year"],
        # The songs' years of their original dates, which all share the album's.
        "maxOriginalYear": year_of(album.get("original_date", "")),
        "minOriginalYear": year_of(album.get("original_date", "")),
        "compilation": album.get("release_type") == "compilation",
        "songCount": len(songs),
        "duration": round(sum(s["duration"] for s in songs), 2),
        "size": sum(s["size"] for s in songs),
        "orderAlbumName": album["name"].lower(),
        "orderAlbumArtistName": album["artist"].lower(),
        "allArtistIds": " ".join(sorted({r[0] for r in track_artists})),
        "imageFiles": album.get("cover") or "",
        "paths": os.path.dirname(songs[0]["path"]) if songs else "",
        "mbzAlbumId": "",
        "genre": album["genres"][0] if album["genres"] else "",
        "genres": [{"id": g.lower(), "name": g} for g in album["genres"]],
        "tags": tags,
        "participants": {"albumartist": artists, "artist": participants(track_artists),
                         **({"remixer": participants(remixers)} if remixers else {})},
        "missing": False,
        "createdAt": timestamp(album["created_at"], 120, 987_654),
        "updatedAt": timestamp(state.touched.get(album["id"], album["created_at"] + 3_600), 0, 5),
        "importedAt": timestamp(album["created_at"] + 60, 0, 7),
    }
    if album.get("date"):
        record["date"] = album["date"]
        record["releaseDate"] = album["date"]
    if album.get("original_date"):
        record["originalDate"] = album["original_date"]
    if album.get("catalog"):
        record["catalogNum"] = album["catalog"]
    if album.get("discs") and len(album["discs"]) > 0:
        record["discs"] = album["discs"]
    if album.get("comment"):
        record["comment"] = album["comment"]
    if starred is not None:
        record["starred"] = True
        record["starredAt"] = timestamp(starred, 60, 1)
    if count:
        record["playCount"] = count
        record["playDate"] = timestamp(last, 0, 2)
    if rating:
        record["rating"] = rating
    version = version_of(hub)
    older_record(record, version)
    if version < versions.REWORKED_RECORDS:
        # The genres sit only in "genre".
        del record["genres"]
    else:
        # From 0.55 the record tells nothing of the album's images.
        del record["embedArtPath"], record["imageFiles"]
    if version >= versions.ALBUM_LOUDNESS:
        loudness = [loudness_of(state, song) or {} for song in songs]
        record["rgAlbumGain"] = most_frequent(rg.get("album_gain") for rg in loudness)
        record["rgAlbumPeak"] = most_frequent(rg.get("album_peak") for rg in loudness)
    if version >= versions.IMAGE_HASHES:
        from subsonic import image_hash
        found = image_hash(hub, album["id"])
        record.update({"imageHash": found} if found else {"imageAbsent": True})
    return record


BRACKETS = {"(": ")", "[": "]", "{": "}", "<": ">"}


def with_suffix(base, suffix, version):
    """A name with its subtitle or version, in parentheses; after 0.63.2 one already in brackets
    keeps them, trimmed."""
    if version >= versions.BRACKETED_SUFFIXES:
        suffix = suffix.strip()
        if len(suffix) >= 2 and BRACKETS.get(suffix[0]) == suffix[-1]:
            return "%s %s" % (base, suffix)
    return "%s (%s)" % (base, suffix)


def subsonic_title(state, song, version):
    """A song's title as the Subsonic replies give it: with its subtitle, on every release."""
    subtitle = state.subtitles.get(song["id"])
    return with_suffix(song["title"], subtitle, version) if subtitle else song["title"]


def subsonic_album_name(state, album_id, name, version):
    """An album's name as the Subsonic replies give it: with its version from 0.61."""
    tag = state.album_versions.get(album_id)
    return with_suffix(name, tag, version) if tag and version >= versions.FULL_NAMES else name


def made_up_path(album_artist, album_name, song, title):
    """The path the server gives by default: the album artist, then the album's and the song's names
    as its replies give them, each "/" in them made "_", and the disc and track numbers that aren't 0."""
    def clean(text):
        return text.replace("/", "_")
    disc = "%02d-" % song["disc"] if song.get("disc") else ""
    track = "%02d - " % song["track"] if song.get("track") else ""
    return "%s/%s/%s%s%s.%s" % (clean(album_artist), clean(album_name), disc, track, clean(title), song["suffix"])


def subsonic_song(catalog, state, user, song, version=None):
    starred = state.starred_at(user, song["id"])
    count, last = state.play(user, song["id"])
    rating = state.rating(user, song["id"])
    version = versions.parse(versions.DEFAULT) if version is None else version
    album = catalog.album(song["album_id"]) or {}
    title = subsonic_title(state, song, version)
    album_name = subsonic_album_name(state, song["album_id"], song["album"], version)
    record = {
        "id": song["id"],
        "parent": song["album_id"][::-1],
        "isDir": False,
        "title": title,
        "album": album_name,
        "artist": song["artist"],
        "year": song.get("year", 0),
        "genre": (song.get("genres") or [""])[0],
        "coverArt": "mf-%s_0" % song["id"],
        "size": song["size"],
        "contentType": content_type(song["suffix"]),
        "suffix": song["suffix"],
        "duration": int(song["duration"]),
        "bitRate": song["bitrate"],
        "bitDepth": song.get("bitdepth") or 0,
        "samplingRate": song["samplerate"],
        "channelCount": song.get("channels", 2),
        "path": made_up_path(album.get("artist", ""), album_name, song, title),
        "playCount": count,
        "created": timestamp(song["created_at"], 0, 123_456),
        "albumId": song["album_id"],
        "artistId": song["artists"][0][0] if song["artists"] else "",
        "type": "music",
        "isVideo": False,
        "bpm": song.get("bpm") or 0,
        "comment": song.get("comment") or "",
        "sortName": song["title"].lower(),
        "mediaType": "song",
        "musicBrainzId": "",
        "genres": [{"name": g} for g in song.get("genres", [])],
        "replayGain": subsonic_replay_gain(loudness_of(state, song), version),
        "channelCount": song.get("channels", 2),
        "artists": [{"id": r[0], "name": r[1]} for r in song["artists"]],
        "displayArtist": song["artist"],
        "albumArtists": [{"id": r[0], "name": r[1]} for r in album.get("artists", [])],
        "displayAlbumArtist": album.get("artist", ""),
        "contributors": [{"role": "remixer", "artist": {"id": r[0], "name": r[1]}} for r in song.get("remixers", [])],
        "displayComposer": "",
        "moods": [],
        "explicitStatus": "",
    }
    # Unset values are left out of the Subsonic song on every release, "isVideo" from 0.60 too; the
    # OpenSubsonic lists arrive with the releases named, empty where a song has none.
    for key in ("year", "genre", "size", "playCount", "artistId"):
        if not record[key]:
            del record[key]
    if version >= versions.OMITTED_PRIVACY:
        del record["isVideo"]
    for key, since in (("isrc", versions.ISRC), ("groupings", versions.GROUPINGS), ("works", versions.WORKS),
                       ("movements", versions.WORKS)):
        if version >= since:
            record[key] = []
    if song["track"]:
        record["track"] = song["track"]
    if song["disc"]:
        record["discNumber"] = song["disc"]
    if count:
        record["played"] = timestamp(last, 0, 3)
    if rating:
        record["userRating"] = rating
    if starred is not None:
        record["starred"] = timestamp(starred, 0, 4)
    return record


def native_playlist(catalog, state, playlist):
    """A playlist as the native listing gives it; a smart one carries the rules that fill it, every
    other a null "rules", on every release."""
    stored = [s for s in (catalog.song(i) for i in playlist["entries"]) if s]
    smart = playlist.get("readonly")
    record = {
        "id": playlist["id"],
        "name": playlist["name"],
        "comment": playlist.get("comment", ""),
        "duration": float(sum(s["duration"] for s in stored)),
        "size": sum(s.get("size", 0) for s in stored),
        "songCount": len(stored),
        "ownerName": playlist["owner"],
        "ownerId": playlist["owner"],
        "public": playlist.get("public", False),
        "path": playlist.get("path", ""),
        "sync": playlist.get("sync", False),
        "createdAt": timestamp(playlist["created"], 0, 11),
        "updatedAt": timestamp(playlist["changed"], 0, 12),
        "rules": {"all": [{"gt": {"playcount": 0}}], "sort": "playcount", "order": "desc", "limit": 50}
        if smart else None,
        "evaluatedAt": timestamp(playlist["changed"], 0, 13) if smart else None,
    }
    return record


def tracks_fixed(playlist, version):
    """Whether the playlist's tracks are the server's own and refused to every edit: a smart one's
    rules fill it on every release, and after 0.63.2 a synced one's file does too."""
    return bool(playlist.get("readonly") or (playlist.get("sync") and version >= versions.SYNCED_READONLY))


def playlist_image_absent(catalog, state, playlist):
    """No cover can be made for the playlist: it has no entries, or its first album has no image."""
    first = catalog.song(playlist["entries"][0]) if playlist["entries"] else None
    if first is None:
        return True
    replaced = state.covers.get(first["album_id"])
    path = replaced[0] if replaced else catalog.cover_file(first["album_id"])
    return path is None or not os.path.exists(path)


def is_admin(hub, user):
    return hub.users.get(user, {}).get("admin", False)


def sees_playlist(hub, user, playlist):
    """An administrator sees every user's playlists, private ones too; anyone else their own and the
    public ones."""
    return playlist["owner"] == user or playlist.get("public") or is_admin(hub, user)


def may_edit_playlist(hub, user, playlist):
    """Its owner and any administrator; a smart playlist's tracks stay its rules' on every release."""
    return playlist["owner"] == user or is_admin(hub, user)


def subsonic_playlist(catalog, state, user, playlist, with_entries, version):
    # Entries whose files are missing are hidden, but still counted.
    stored = [s for s in (catalog.song(i) for i in playlist["entries"]) if s]
    entries = [s for s in stored if not state.is_missing(catalog, s["id"])]
    record = {
        "id": playlist["id"],
        "name": playlist["name"],
        "songCount": len(stored),
        "duration": int(sum(s["duration"] for s in entries)),
        "public": playlist.get("public", False),
        "owner": playlist["owner"],
        "created": timestamp(playlist["created"], 0, 11),
        "changed": timestamp(playlist["changed"], 0, 12),
        "coverArt": "pl-%s_0" % playlist["id"],
    }
    # An empty comment is left out on every release, and from 0.60 a playlist that isn't public.
    if playlist.get("comment"):
        record["comment"] = playlist["comment"]
    if version >= versions.OMITTED_PRIVACY and not record["public"]:
        del record["public"]
    # After 0.63.2 a playlist known to have no image names none.
    if version >= versions.PLAYLIST_IMAGES and playlist_image_absent(catalog, state, playlist):
        del record["coverArt"]
    # From 0.60.2 every record says whether it is read-only, false too: smart playlists and other
    # users' are; before, only the owner tells.
    if version >= versions.SENDS_READONLY:
        record["readonly"] = tracks_fixed(playlist, version) or playlist["owner"] != user
    if with_entries and entries:
        record["entry"] = [subsonic_song(catalog, state, user, s, version) for s in entries]
    return record
