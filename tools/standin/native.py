"""The server's native interface: sign-in, the paged listings and the playlist reorder."""

import json
import math
import secrets
import time
import urllib.parse

from catalog import subsonic_token
from records import native_album, native_song


from reply import Reply

reply = Reply.json


def login(hub, address, body):
    # The server's limiter (httprate's LimitByIP): every request counts, refused ones too, in 20 s
    # windows of the clock, the previous window weighing by its share still inside the last 20 s.
    now = time.time()
    window = now // 20 * 20
    with hub.lock:
        counts = {start: n for start, n in hub.logins.get(address, {}).items() if start >= window - 20}
        rate = counts.get(window - 20, 0) * (20 - (now - window)) / 20 + counts.get(window, 0)
        if math.floor(rate + 0.5) >= hub.login_limit:
            hub.logins[address] = counts
            return reply({"error": "Too many requests"}, 429, [("Retry-After", "20")])
        counts[window] = counts.get(window, 0) + 1
        hub.logins[address] = counts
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
    if method == "GET" and len(parts) == 4 and parts[:2] == ["api", "playlist"] and parts[3] == "tracks":
        return playlist_tracks(hub, user, urllib.parse.unquote(parts[2]), refreshed)
    if method == "PUT" and len(parts) == 5 and parts[:2] == ["api", "playlist"] and parts[3] == "tracks":
        return move_track(hub, user, urllib.parse.unquote(parts[2]), parts[4], body, refreshed)
    return reply({"error": "Not found"}, 404, refreshed)


def listing(hub, user, resource, params, headers):
    catalog, state = hub.catalog, hub.state
    ids = catalog.album_ids() if resource == "album" else catalog.song_ids()
    fetch = catalog.album if resource == "album" else catalog.song
    shape = native_album if resource == "album" else native_song
    hide_missing = params.get("missing") == "false"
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
            records = [shape(catalog, state, user, fetch(i)) for i in ids]
            records.sort(key=lambda r: (str(r.get(sort, "")).lower(), r["id"]),
                         reverse=params.get("_order", "ASC").upper() == "DESC")
            page = records[start:end]
        else:
            chosen = ids[start:end] if params.get("_order", "ASC").upper() == "ASC" else ids[::-1][start:end]
            page = [shape(catalog, state, user, fetch(i)) for i in chosen]
        if cached is None:
            page = reply(page).body
            state.pages = {k: v for k, v in state.pages.items() if k[-1] == state.version}
            state.pages[key] = page
    return Reply(200, page, "application/json", headers + [("X-Total-Count", str(total))])


def playlist_tracks(hub, user, playlist_id, headers):
    """Every row of the playlist with its stored position, those whose files are missing included."""
    catalog, state = hub.catalog, hub.state
    with state.lock:
        playlist = state.playlists.get(playlist_id)
        if playlist is None or (playlist["owner"] != user and not playlist.get("public")):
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
        if playlist["owner"] != user:
            return reply({"error": "not allowed"}, 403, headers)
        if playlist.get("readonly"):
            return reply({"error": "playlist is not editable"}, 409, headers)
        entries = playlist["entries"]
        source, final = int(position), int(target)
        if not 1 <= source <= len(entries) or not 1 <= final <= len(entries):
            return reply({"error": "invalid position"}, 400, headers)
        # The target is the entry's final position.
        entries.insert(final - 1, entries.pop(source - 1))
        playlist["changed"] = int(time.time())
    return reply({"id": playlist_id}, 200, headers)
