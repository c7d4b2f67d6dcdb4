"""The server's native interface: sign-in, the paged listings and the playlist reorder."""

import json
import math
import secrets
import time
import urllib.parse

from catalog import subsonic_token
from records import may_edit_playlist, native_album, native_playlist, native_song, sees_playlist, tracks_fixed
import versions


from reply import Reply

reply = Reply.json


WINDOW = 20


def login(hub, address, body):
    # The server's limiter: five requests per 20 s window from one address, a wrong password counted
    # too, and the previous window weighing in by the share of it still inside the last 20 s. A
    # refusal says to wait the window's length.
    now = time.time()
    window = int(now // WINDOW) * WINDOW
    with hub.lock:
        counts = hub.logins.setdefault(address, {})
        for start in [start for start in counts if start < window - WINDOW]:
            del counts[start]
        rate = counts.get(window - WINDOW, 0) * (WINDOW - (now - window)) / WINDOW + counts.get(window, 0)
        # Go rounds halves away from zero; a request it turns away is not counted.
        limited = math.floor(rate + 0.5) >= hub.login_limit
        if not limited:
            counts[window] = counts.get(window, 0) + 1
    if limited:
        return Reply(429, b"Too Many Requests\n", "text/plain; charset=utf-8", [("Retry-After", str(WINDOW))])
    return refusal(body, hub) or signed_in(hub, json.loads(body)["username"])


def refusal(body, hub):
    """The answer to a sign-in that is not accepted, None for one that is."""
    try:
        data = json.loads(body)
        name, password = data["username"], data["password"]
        if not isinstance(name, str) or not isinstance(password, str):
            raise TypeError
    except (ValueError, KeyError, TypeError):
        return reply({"error": "Invalid request payload"}, 422)
    with hub.lock:
        user = hub.users.get(name)
    if not user or user["password"] != password:
        return reply({"error": "Invalid username or password"}, 401)
    return None


def signed_in(hub, name):
    with hub.lock:
        user = hub.users[name]
    password = user["password"]
    salt = secrets.token_hex(3)
    return reply({
        "id": "u-" + name,
        "name": name.capitalize(),
        "username": name,
        "isAdmin": user["admin"],
        "lastFMApiKey": "",
        "token": hub.issue_token(name),
        "subsonicSalt": salt,
        "subsonicToken": subsonic_token(password, salt),
    })


def signed_in_user(hub, headers):
    value = headers.get("X-ND-Authorization") or ""
    if not value.startswith("Bearer "):
        return None
    return hub.token_user(value[len("Bearer "):].strip())


def handle(hub, method, path, query, body, headers):
    user = signed_in_user(hub, headers)
    if user is None:
        return reply({"error": "Unauthorized"}, 401)
    # Every signed-in answer carries a fresh token, bare.
    refreshed = [("X-ND-Authorization", hub.issue_token(user))]
    params = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
    parts = path.strip("/").split("/")

    if method == "GET" and parts in (["api", "album"], ["api", "song"]):
        return listing(hub, user, parts[1], params, refreshed)
    if method == "GET" and parts == ["api", "playlist"]:
        return playlists(hub, user, params, refreshed)
    if method == "GET" and len(parts) == 4 and parts[:2] == ["api", "playlist"] and parts[3] == "tracks":
        return playlist_tracks(hub, user, urllib.parse.unquote(parts[2]), refreshed)
    if method == "PUT" and len(parts) == 5 and parts[:2] == ["api", "playlist"] and parts[3] == "tracks":
        return move_track(hub, user, urllib.parse.unquote(parts[2]), parts[4], body, refreshed)
    if method == "DELETE" and len(parts) == 4 and parts[:2] == ["api", "playlist"] and parts[3] == "tracks":
        ids = [value for key, value in urllib.parse.parse_qsl(query) if key == "id"]
        return remove_tracks(hub, user, urllib.parse.unquote(parts[2]), ids, refreshed)
    return reply({"error": "Not found"}, 404, refreshed)


def listing(hub, user, resource, params, headers):
    catalog, state = hub.catalog, hub.state
    ids = catalog.album_ids() if resource == "album" else catalog.song_ids()
    fetch = catalog.album if resource == "album" else catalog.song
    shape = native_album if resource == "album" else native_song
    hide_missing = params.get("missing") == "false"
    if "missing" in params and hub.server_version < versions.MISSING_COLUMN:
        return Reply(500, b"Internal Server Error\n", "text/plain; charset=utf-8", headers)
    with state.lock:
        if state.unscanned:
            ids = [i for i in ids if i not in state.unscanned]
        if hide_missing and resource == "song":
            ids = [i for i in ids if not state.is_missing(catalog, i)]
        total = len(ids)
        try:
            start = max(0, int(params.get("_start", 0)))
            end = int(params["_end"]) if "_end" in params else total
        except ValueError:
            return reply({"error": "invalid range"}, 400, headers)
        sort = params.get("_sort", "id")
        key = (resource, user, start, end, sort, params.get("_order", "ASC"), hide_missing, state.version)
        cached = state.pages.get(key)
        if cached is not None:
            page = cached
        elif sort != "id":
            records = [shape(catalog, state, user, fetch(i), hub) for i in ids]
            records.sort(key=lambda r: (str(r.get(sort, "")).lower(), r["id"]),
                         reverse=params.get("_order", "ASC").upper() == "DESC")
            page = records[start:end]
        else:
            chosen = ids[start:end] if params.get("_order", "ASC").upper() == "ASC" else ids[::-1][start:end]
            page = [shape(catalog, state, user, fetch(i), hub) for i in chosen]
        if cached is None:
            page = reply(page).body
            state.pages = {k: v for k, v in state.pages.items() if k[-1] == state.version}
            state.pages[key] = page
    return Reply(200, page, "application/json", headers + [("X-Total-Count", str(total))])


def playlists(hub, user, params, headers):
    """The playlists the user sees, by id, in one page."""
    catalog, state = hub.catalog, hub.state
    with state.lock:
        records = [native_playlist(catalog, state, p) for p in state.playlists.values()
                   if sees_playlist(hub, user, p)]
    records.sort(key=lambda r: r["id"], reverse=params.get("_order", "ASC").upper() == "DESC")
    return reply(records, 200, headers + [("X-Total-Count", str(len(records)))])


def playlist_tracks(hub, user, playlist_id, headers):
    """Every row of the playlist with its stored position, those whose files are missing included."""
    catalog, state = hub.catalog, hub.state
    with state.lock:
        playlist = state.playlists.get(playlist_id)
        if playlist is None or not sees_playlist(hub, user, playlist):
            return reply({"error": "not found"}, 404, headers)
        rows = []
        for position, song_id in enumerate(playlist["entries"], 1):
            song = catalog.song(song_id)
            if song is None:
                continue
            record = native_song(catalog, state, user, song)
            record.update({"id": str(position), "mediaFileId": song_id, "playlistId": playlist_id,
                           "missing": state.is_missing(catalog, song_id)})
            rows.append(record)
    return reply(rows, 200, headers + [("X-Total-Count", str(len(rows)))])


def remove_tracks(hub, user, playlist_id, positions, headers):
    """Deletes stored rows by their positions, hidden ones counted, and numbers the rest again."""
    state = hub.state
    with state.lock:
        playlist = state.playlists.get(playlist_id)
        if playlist is None or not sees_playlist(hub, user, playlist):
            return reply({"error": "not found"}, 404, headers)
        allowed = may_edit_playlist(hub, user, playlist)
        if not allowed or tracks_fixed(playlist, hub.server_version):
            if hub.server_version >= versions.NATIVE_EDIT_REFUSALS:
                return Reply(403 if not allowed else 409, b"not authorized\n" if not allowed
                             else b"playlist tracks are not editable\n", "text/plain; charset=utf-8", headers)
            # Before, the handler sends the refusal as an internal error with its own text: from deep
            # inside before 0.61, from the playlist service since.
            older = hub.server_version < versions.STORED_ROW_EDITS
            return Reply(500, b"permission denied\n" if older else b"not authorized\n", "text/plain; charset=utf-8",
                         headers)
        entries = playlist["entries"]
        chosen = {int(p) for p in positions if p.isdigit()}
        if len(positions) == 1 and not any(1 <= p <= len(entries) for p in chosen):
            return Reply(404, b"not found\n", "text/plain; charset=utf-8", headers)
        playlist["entries"] = [song for index, song in enumerate(entries, 1) if index not in chosen]
        playlist["changed"] = int(time.time())
    return reply({"ids": positions}, 200, headers)


def move_track(hub, user, playlist_id, position, body, headers):
    state = hub.state
    try:
        target = json.loads(body).get("insert_before")
    except (ValueError, AttributeError):
        target = None
    if not isinstance(target, str) or not target.isdigit() or not position.isdigit():
        return reply({"error": "invalid request"}, 400, headers)
    with state.lock:
        playlist = state.playlists.get(playlist_id)
        if playlist is None:
            return reply({"error": "not found"}, 404, headers)
        if not may_edit_playlist(hub, user, playlist):
            return reply({"error": "not allowed"}, 403, headers)
        if tracks_fixed(playlist, hub.server_version):
            # Refused as not allowed until the server told an edit of tracks that aren't the user's.
            if hub.server_version < versions.NATIVE_EDIT_REFUSALS:
                return reply({"error": "not authorized"}, 403, headers)
            return Reply(409, b"playlist tracks are not editable\n", "text/plain; charset=utf-8", headers)
        entries = playlist["entries"]
        source, final = int(position), int(target)
        if not 1 <= source <= len(entries) or not 1 <= final <= len(entries):
            return reply({"error": "invalid position"}, 400, headers)
        # The target is the entry's final position.
        entries.insert(final - 1, entries.pop(source - 1))
        playlist["changed"] = int(time.time())
    return reply({"id": playlist_id}, 200, headers)
