"""The server releases the stand-in can behave as, and where their behaviour changed.

Each release is read from the server's own source at its tag; docs/server-versions.md says what and
where. A version is a tuple; "next" is the unreleased code after the newest release.
"""

NEWEST_RELEASE = (0, 63, 2)
NEXT = (0, 63, 3)
DEFAULT = "0.63.2"

# The albums' records were reworked: tags, participants, a missing column, null loudness values.
REWORKED_RECORDS = (0, 55, 0)
# An untagged song's loudness values are null; before, 0 with a peak of 0.
NULL_LOUDNESS = (0, 57, 0)
# A server holds several libraries, and its records name theirs and its path.
LIBRARIES = (0, 58, 0)
# A song's unset bit depth is left out; before, it is 0.
OPTIONAL_BIT_DEPTH = (0, 63, 0)
# The listings' missing filter names a column that exists only from here.
MISSING_COLUMN = (0, 53, 0)
# The scan status also tells the last scan's type, how long it ran and its error.
SCAN_DETAILS = (0, 58, 0)
# A playlist that isn't public is sent without "public", and a song without "isVideo"; before, with
# false.
OMITTED_PRIVACY = (0, 60, 0)
# The Subsonic song carries its "isrc" codes, its "groupings", and its "works" and "movements".
ISRC = (0, 56, 0)
GROUPINGS = (0, 62, 0)
WORKS = (0, 63, 0)
# Smart playlists and other users' carry "readonly" in the Subsonic replies.
SENDS_READONLY = (0, 60, 2)
# "songIndexToRemove" counts the stored rows, and a refused edit is Subsonic code 50.
STORED_ROW_EDITS = (0, 61, 0)
# The Subsonic replies name an album with its version, as "Name (Deluxe)".
FULL_NAMES = (0, 61, 0)
# A format without a transcoding of its own is transcoded, flac among them.
TRANSCODES_EVERY_FORMAT = (0, 61, 0)
# A cover's Last-Modified is written as an HTTP date; before, with the zone's own name.
HTTP_DATES = (0, 61, 0)
# A cover's Last-Modified follows its folder's images, not only the album record.
IMAGE_TIMES = (0, 62, 0)
# Records carry the hash of their image; art is sent with validators, the placeholder never cached.
IMAGE_HASHES = NEXT
# The native playlist edits answer a refusal as 403, and 409 where the tracks aren't the user's to
# edit; before, the delete answers any refusal as an internal error with the refusal's text.
NATIVE_EDIT_REFUSALS = NEXT
# An album's record carries the album loudness its songs hold most often.
ALBUM_LOUDNESS = NEXT
# A subtitle or album version already in brackets is added as it stands, as "Title [Live]".
BRACKETED_SUFFIXES = NEXT
# A playlist whose image is known to be absent carries no cover art id; synced playlists' tracks are
# the server's own, marked read-only and refused.
PLAYLIST_IMAGES = NEXT
SYNCED_READONLY = NEXT


def parse(text):
    """"0.60.2" as (0, 60, 2), "0.60" as (0, 60, 0), "next" as the code after the newest release."""
    if text == "next":
        return NEXT
    parts = [int(part) for part in text.split(".")]
    return tuple((parts + [0, 0, 0])[:3])


def text(version):
    """What the server names itself in "serverVersion": a release, or for a build after the newest
    the last release tag with "-SNAPSHOT", as the server's Makefile writes it."""
    if version == NEXT:
        return "%d.%d.%d-SNAPSHOT (5f0c2e1)" % NEWEST_RELEASE
    return "%d.%d.%d (3a9d1b7)" % version
