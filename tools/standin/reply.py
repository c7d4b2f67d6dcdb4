"""One answer of the stand-in server, and JSON as the real server's encoder writes it."""

import json

GO_ESCAPES = {"&": "\\u0026", "<": "\\u003c", ">": "\\u003e", "\u2028": "\\u2028", "\u2029": "\\u2029"}


def go_json(text):
    """The server's encoder escapes these characters inside strings."""
    for raw, escaped in GO_ESCAPES.items():
        text = text.replace(raw, escaped)
    return text


class Reply:
    """`body` is bytes, or an iterator of byte chunks that is sent with chunked encoding."""

    def __init__(self, status=200, body=b"", content_type=None, headers=None):
        self.status = status
        self.body = body
        self.headers = list(headers or [])
        if content_type:
            self.headers.insert(0, ("Content-Type", content_type))

    @staticmethod
    def json(value, status=200, headers=None):
        text = go_json(json.dumps(value, ensure_ascii=False, separators=(",", ":")))
        return Reply(status, text.encode("utf-8"), "application/json", headers)
