"""Serves the files of one folder over loopback HTTP, as slowly or as badly as a test asks.

Query parameters: rate (bytes per second), chunked=1 (no Content-Length), stall_after (bytes,
then silence), cut_after (bytes, then the connection closes), status (answer with it, no body).
Prints its address, then serves until it is killed.
"""

import http.server
import os
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        options = {k: v[-1] for k, v in urllib.parse.parse_qs(url.query).items()}
        if "status" in options:
            self.send_response(int(options["status"]))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        path = os.path.join(self.server.folder, urllib.parse.unquote(url.path.lstrip("/")))
        try:
            with open(path, "rb") as file:
                body = file.read()
        except OSError:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        chunked = options.get("chunked") == "1"
        start = 0
        ranged = self.headers.get("Range")
        if ranged and not chunked and ranged.startswith("bytes="):
            start = int(ranged[6:].split("-")[0] or 0)
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {start}-{len(body) - 1}/{len(body)}")
        else:
            self.send_response(200)
        body = body[start:]
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Content-Type", options.get("type", "application/octet-stream"))
        self.end_headers()
        self.send_body(body, options, chunked)

    def send_body(self, body, options, chunked):
        rate = int(options.get("rate", 0))
        stall_after = int(options.get("stall_after", -1))
        cut_after = int(options.get("cut_after", -1))
        step = 4096
        sent = 0
        try:
            while sent < len(body):
                if sent >= stall_after >= 0:
                    time.sleep(60)
                    return
                if sent >= cut_after >= 0:
                    self.close_connection = True
                    return
                piece = body[sent : sent + step]
                if chunked:
                    self.wfile.write(f"{len(piece):x}\r\n".encode() + piece + b"\r\n")
                else:
                    self.wfile.write(piece)
                self.wfile.flush()
                sent += len(piece)
                if rate:
                    time.sleep(len(piece) / rate)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # A client that hangs up early is what the tests do.


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = sys.argv[1]
    print(f"http://127.0.0.1:{server.server_port}", flush=True)
    server.serve_forever()


main()
