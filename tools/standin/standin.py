#!/usr/bin/env python3
"""A stand-in for the music server, for tests, benchmarks and the demo. Loopback only.

    standin.py --demo FOLDER            serve the demo library in FOLDER, made there first if missing
    standin.py --reference [A:S:SEED]   serve a generated library of A albums and S songs (no covers; a second of silence for each song)

It prints "standin listening on http://127.0.0.1:PORT" once it accepts connections.

Tests steer it under /__standin/: GET log (the requests so far), POST reset, POST faults (a list of
faults to apply to the next matching requests), POST users, POST expire-tokens, POST covers ({album id: colour}: folder images put in or replaced), POST missing (song ids whose
files went missing), POST smart (playlist ids made smart playlists), POST synced (playlist ids imported from m3u files), POST subtitles and album-versions ({id: tag}), POST loudness ({song id: its loudness tags}), POST unscanned (ids the listings leave out until a "scan" fault finds them), POST
touch-albums (album ids whose records a scan changed). A fault that
throttles, cuts or stalls a body may give its "size" in place of the "body", for a long generated one.
"""

import argparse
import json
import os
import secrets
import socket
import ssl
import struct
import tempfile
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from catalog import DemoCatalog, ReferenceCatalog, State  # noqa: E402
import native  # noqa: E402
import subsonic  # noqa: E402
import versions  # noqa: E402
from reply import Reply  # noqa: E402

class Server:
    """Everything the request threads share."""

    def __init__(self, catalog, users, login_limit, server_version):
        self.catalog = catalog
        self.server_version = server_version
        self.started = int(time.time())
        subsonic.SERVER_TEXT = versions.text(server_version)
        self.state = State()
        self.lock = threading.Lock()
        self.default_users = dict(users)
        self.scratch = None  # a folder for images put in while serving, made when first needed
        self.login_limit = login_limit
        self.reset()

    def reset(self):
        with self.lock:
            self.users = {name: dict(user) for name, user in self.default_users.items()}
            self.tokens = {}  # native token -> (user, expiry)
            self.logins = {}  # address -> {start of a 20 s window: sign-in requests in it}
            self.log = []
            self.faults = []
        self.state.reset()
        subsonic.seed_playlists(self)

    def issue_token(self, user):
        token = "nd." + secrets.token_urlsafe(24)
        with self.lock:
            self.tokens[token] = (user, time.time() + 48 * 3600)
        return token

    def token_user(self, token):
        with self.lock:
            entry = self.tokens.get(token)
        return entry[0] if entry and entry[1] > time.time() else None

    def take_fault(self, method, path, query):
        with self.lock:
            for fault in self.faults:
                if not path.startswith(fault.get("path", "/")) or fault.get("query", "") not in query:
                    continue
                if fault.get("method") and fault["method"] != method:
                    continue
                if fault.get("skip", 0) > 0:
                    fault["skip"] -= 1
                    continue
                times = fault.get("times", 1)
                if times == 0:
                    continue
                fault["times"] = times - 1
                return fault
        return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A reply's headers and its body are two writes: with Nagle's algorithm on, the body waited for
    # the client's delayed acknowledgement of the headers, some 40 ms on a connection kept open,
    # which a server that sends without that delay, as the real one does, never costs.
    disable_nagle_algorithm = True
    server_version = "standin"
    sys_version = ""

    def log_message(self, *_):
        pass

    def do_GET(self):
        self.handle_any("GET")

    def do_HEAD(self):
        self.handle_any("HEAD")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")

    def handle_any(self, method):
        hub = self.server.hub
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path, _, query = self.path.partition("?")
        if path.startswith("/__standin/"):
            return self.send(self.control(hub, method, path, body), None, method)

        entry = {"method": method, "path": path, "query": query, "body": body.decode("utf-8", "replace"),
                 "headers": {k.lower(): v for k, v in self.headers.items()}, "port": self.client_address[1]}
        with hub.lock:
            hub.log.append(entry)
        fault = hub.take_fault(method, path, query)
        if fault and fault["action"] == "stall" and "after" not in fault:
            time.sleep(fault.get("seconds", 5))
        if fault and fault["action"] == "scan":
            # A scan finishes before this request: the ids it finds join the listings from here on.
            with hub.state.lock:
                hub.state.unscanned.clear()
                hub.state.version += 1
            fault = None
        if fault and fault["action"] == "drop":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if fault and fault["action"] in ("throttle", "cut", "stall") and "size" in fault:
            reply = Reply(fault.get("status", 200), generated(fault["size"]), fault.get("type", "text/plain"))
        elif fault and fault["action"] in ("throttle", "cut", "stall") and "body" in fault:
            reply = Reply(fault.get("status", 200), fault["body"].encode(), fault.get("type", "text/plain"))
        elif fault and fault["action"] == "status":
            reply = Reply(fault["status"], fault.get("body", "").encode(), fault.get("type", "text/plain"),
                          list(fault.get("headers", {}).items()))
        elif fault and fault["action"] == "html":
            reply = Reply(200, b"<!doctype html><html><body>Sign in to the portal</body></html>",
                          "text/html; charset=utf-8")
        elif fault and fault["action"] == "redirect":
            reply = Reply(fault.get("status", 302), b"", None, [("Location", fault["location"])])
        else:
            try:
                reply = self.route(hub, method, path, query, body)
            except Exception as error:  # a fault of the stand-in itself, shown as the server would
                reply = Reply(500, ("internal error: %r" % error).encode(), "text/plain")
        entry["status"] = reply.status
        entry["response_headers"] = {k.lower(): v for k, v in reply.headers}
        self.send(reply, fault, method)

    def route(self, hub, method, path, query, body):
        if path.startswith("/rest/"):
            return subsonic.handle(hub, self, path[len("/rest/"):], query)
        if path == "/auth/login" and method == "POST":
            return native.login(hub, self.client_address[0], body)
        if path.startswith("/api/"):
            return native.handle(hub, method, path, query, body, self.headers)
        return Reply(404, b"404 page not found\n", "text/plain; charset=utf-8")

    def control(self, hub, method, path, body):
        name = path[len("/__standin/"):]
        if name == "log":
            with hub.lock:
                return Reply.json(hub.log)
        if name == "reset" and method == "POST":
            hub.reset()
            return Reply.json({"ok": True})
        if name == "faults" and method == "POST":
            faults = json.loads(body or b"[]")
            with hub.lock:
                hub.faults.extend(faults if isinstance(faults, list) else [faults])
            return Reply.json({"ok": True})
        if name == "users" and method == "POST":
            with hub.lock:
                hub.users.update(json.loads(body))
            return Reply.json({"ok": True})
        if name in ("missing", "unscanned") and method == "POST":
            with hub.state.lock:
                getattr(hub.state, name).update(json.loads(body))
                hub.state.version += 1
            return Reply.json({"ok": True})
        if name in ("subtitles", "album-versions") and method == "POST":
            # {id: tag}: songs given a subtitle, albums a version, as a scan of retagged files finds.
            with hub.state.lock:
                getattr(hub.state, name.replace("-", "_")).update(json.loads(body))
                hub.state.version += 1
            return Reply.json({"ok": True})
        if name == "loudness" and method == "POST":
            # {song id: {"track_gain": …, "track_peak": …, "album_gain": …, "album_peak": …}}, a
            # value null where the song has no such tag, as a scan of retagged files finds.
            with hub.state.lock:
                hub.state.loudness.update(json.loads(body))
                hub.state.version += 1
            return Reply.json({"ok": True})
        if name == "smart" and method == "POST":
            # Playlist ids whose rules a scan read from a smart playlist's file.
            with hub.state.lock:
                for playlist_id in json.loads(body):
                    hub.state.playlists[playlist_id]["readonly"] = True
            return Reply.json({"ok": True})
        if name == "synced" and method == "POST":
            # Playlist ids a scan imported from an m3u file in the music folder, kept in step with it.
            with hub.state.lock:
                for playlist_id in json.loads(body):
                    playlist = hub.state.playlists[playlist_id]
                    playlist["sync"] = True
                    playlist["path"] = "/music/Playlists/%s.m3u" % playlist["name"]
            return Reply.json({"ok": True})
        if name == "touch-albums" and method == "POST":
            with hub.state.lock:
                for album_id in json.loads(body):
                    hub.state.touched[album_id] = int(time.time()) + 86_400
                hub.state.version += 1
                hub.state.last_scan = time.time()
            return Reply.json({"ok": True})
        if name == "covers" and method == "POST":
            # {album id: colour}: a folder image put in, or put in place of the one there.
            if hub.scratch is None:
                hub.scratch = tempfile.mkdtemp(prefix="standin-")
            for album_id, colour in json.loads(body).items():
                path = os.path.join(hub.scratch, "%s-%s.png" % (album_id, colour.lstrip("#")))
                with open(path, "wb") as image:
                    image.write(flat_png(colour, 600))
                with hub.state.lock:
                    hub.state.covers[album_id] = (path, int(time.time()))
                    # The newest server's records carry the image's hash.
                    hub.state.version += 1
                    hub.state.last_scan = time.time()
            return Reply.json({"ok": True})
        if name == "expire-tokens" and method == "POST":
            with hub.lock:
                hub.tokens.clear()
            return Reply.json({"ok": True})
        return Reply(404, b"unknown control\n", "text/plain")

    def send(self, reply, fault, method):
        action = fault["action"] if fault else None
        chunked = not isinstance(reply.body, (bytes, bytearray))
        self.send_response(reply.status)
        for name, value in reply.headers:
            self.send_header(name, value)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(reply.body)))
        self.end_headers()
        if method == "HEAD":
            return
        chunks = reply.body if chunked else [bytes(reply.body)]
        sent = 0
        limit = fault.get("after") if action in ("cut", "stall", "end") else None
        try:
            for chunk in chunks:
                if limit is not None and sent + len(chunk) >= limit:
                    head, rest = chunk[:limit - sent], chunk[limit - sent:]
                    self.write_piece(head, chunked, fault)
                    self.wfile.flush()
                    if action == "cut":
                        self.close_connection = True
                        self.connection.shutdown(socket.SHUT_RDWR)
                        return
                    if action == "end":
                        # A transcode that failed partway: its chunked body ends as if complete.
                        if chunked:
                            self.wfile.write(b"0\r\n\r\n")
                        self.wfile.flush()
                        self.close_connection = not chunked
                        return
                    time.sleep(fault.get("seconds", 5))
                    limit = None
                    chunk = rest
                self.write_piece(chunk, chunked, fault)
                sent += len(chunk)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        finally:
            close = getattr(chunks, "close", None)
            if close:
                close()

    def write_piece(self, chunk, chunked, fault):
        if not chunk:
            return
        rate = fault.get("rate") if fault and fault["action"] == "throttle" else None
        pieces = [chunk] if not rate else [chunk[i:i + max(1, rate // 10)] for i in range(0, len(chunk), max(1, rate // 10))]
        for piece in pieces:
            if chunked:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            else:
                self.wfile.write(piece)
            if rate:
                self.wfile.flush()
                time.sleep(len(piece) / rate)


NAMED_COLOURS = {"red": "#ff0000", "green": "#008000", "blue": "#0000ff", "yellow": "#ffff00",
                 "black": "#000000", "white": "#ffffff"}


def flat_png(colour, side):
    """A square PNG of one colour ("red" or "#d04030"), made here: many at once cost no time."""
    hex_colour = NAMED_COLOURS.get(colour, colour).lstrip("#")
    pixel = bytes.fromhex(hex_colour)
    rows = (b"\0" + pixel * side) * side

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def generated(size):
    """`size` bytes of a repeating pattern, made as they are sent: a long body that costs no memory."""
    block = bytes(range(251)) * 64
    for start in range(0, size, len(block)):
        yield block[:min(len(block), size - start)]


class LoopbackServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def handle_error(self, request, client_address):
        # A client that hangs up, as a player leaving a stream does, is no fault of the server.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


def parse_users(texts):
    users = {}
    for text in texts:
        name, password, *flags = text.split(":")
        users[name] = {"password": password, "admin": "admin" in flags}
    return users


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--demo", metavar="FOLDER", help="a folder written by demo_library.py")
    source.add_argument("--reference", metavar="ALBUMS:SONGS:SEED", nargs="?", const="10000:100000:1")
    parser.add_argument("--reference-audio", metavar="FILE", help="what every song of --reference streams")
    parser.add_argument("--demo-albums", type=int, default=60, help="albums in a demo library made now")
    parser.add_argument("--demo-long-names", action="store_true", help="a demo library made now has long names")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--user", action="append", metavar="NAME:PASSWORD[:admin]",
                        help="an account (default demo:demo:admin and guest:guest)")
    parser.add_argument("--login-limit", type=int, default=5, help="sign-ins per address in 20 s")
    parser.add_argument("--server-version", default=versions.DEFAULT, metavar="VERSION",
                        help="the server release to behave as (default %(default)s), as its source at that tag "
                             "does: 0.52 (before the missing column), 0.54 (before the records' rework), 0.55, "
                             "0.58, 0.60, 0.60.2 (readonly), 0.61 (stored rows, transcoding), 0.62 (image "
                             "times), 0.63.2, or \"next\" (image hashes, the placeholder not cached)")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), help="serve https with this certificate")
    options = parser.parse_args()

    if options.demo:
        if not os.path.exists(os.path.join(options.demo, "manifest.json")):
            import demo_library
            os.makedirs(options.demo, exist_ok=True)
            demo_library.generate(options.demo, options.demo_albums, long_names=options.demo_long_names)
        catalog = DemoCatalog(options.demo)
    else:
        albums, songs, seed = (int(part) for part in options.reference.split(":"))
        catalog = ReferenceCatalog(albums, songs, seed)
        catalog.audio_file = options.reference_audio
    users = parse_users(options.user or ["demo:demo:admin", "guest:guest"])

    httpd = LoopbackServer(("127.0.0.1", options.port), Handler)
    httpd.hub = Server(catalog, users, options.login_limit, versions.parse(options.server_version))
    scheme = "http"
    if options.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*options.tls)
        httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
        scheme = "https"
    print("standin listening on %s://127.0.0.1:%d" % (scheme, httpd.server_address[1]), flush=True)
    try:
        httpd.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
