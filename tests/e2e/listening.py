#!/usr/bin/env python3
"""What a listener hears, for sound_journey.sh: the session prepared, played and judged.

    listening.py prepare DEMO URL          the account, the preferences, the queue and the kept album
    listening.py listen DEMO EVENTS            plays the queue through the media remote, logging each act
    listening.py judge DEMO HEARD EVENTS   compares what the sink heard with the decoded sources

The queue holds the first two tracks of one album of each format the demo serves, the kept WavPack
album first. On that album the listener pauses, resumes, steps the volume down and back, seeks
back and into the last second and skips; on every other album a seek close to the end of the first
track lets it run into the second, and a skip goes on to the next album. The judge asks of the recording:
- at each change between the two tracks of an album, no silence above 1 ms; for lossless sources,
  the end of one and the start of the next heard bit for bit, with nothing between them;
- on the kept album's smooth chords, from the first sound to the skip, no step above -40 dBFS;
- that the pause was heard as silence; the remote saw each seek and skip land as it was played.
Only the standard library: the recording is compared as bytes, which finds a bit-exact passage at
C speed.
"""

import array
import hashlib
import json
import math
import os
import subprocess
import sys
import time

RATE = 44100
FRAME = 8  # bytes of a stereo float frame
# Album of the demo (by its index), what it is, whether its sound reaches the sink unchanged.
ALBUMS = [
    (3, "WavPack, kept on this computer", True),
    (0, "WAV", True),
    (1, "MP3 128 kbit/s", False),
    (2, "ALAC", True),
    (4, "FLAC 16 bit", True),
    (5, "MP3 320 kbit/s", False),
    (8, "FLAC 24 bit 96 kHz", False),  # resampled by the sound server to the sink's 44.1 kHz
    (12, "Opus, sent converted to MP3", False),
    (17, "AAC", False),
]
SILENT = 1e-5  # -100 dBFS
# How long before its end the kept album's first track is sought to: within its last second, long
# after its successor was joined behind it.
NEAR_END = 0.8
STEP = 0.01  # -40 dBFS
SUPPORT = os.path.join(os.environ.get("HOME", ""), "Library", "Application Support", "vantor")


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


def album_tracks(demo):
    manifest = json.load(open(os.path.join(demo, "manifest.json")))
    albums = manifest["albums"]
    table = []
    for index, name, exact in ALBUMS:
        album = albums[index]
        songs = sorted((s for s in manifest["songs"] if s["album_id"] == album["id"]),
                       key=lambda s: (s["disc"], s["track"]))
        table.append((album, songs[:2], name, exact))
    return table


def track_path(track_id):
    return "/org/vantor/track/t" + track_id.encode().hex()


# ----------------------------------------------------------------------------------------- prepare

def queue_item(album, song):
    return {"track_id": song["id"], "title": song["title"], "artist": song["artist"], "album_id": album["id"],
            "album_name": album["name"], "album_artist": album["artist"], "album_artist_id": album["artist_id"],
            "labels": album["labels"], "duration_secs": int(song["duration"]), "suffix": song["suffix"],
            "sampling_rate": song["samplerate"], "bit_depth": song["bitdepth"] or None}


def prepare(demo, url):
    table = album_tracks(demo)
    os.makedirs(SUPPORT, exist_ok=True)
    with open(os.path.join(SUPPORT, "config.json"), "w") as out:
        json.dump({"server_url": url, "username": "demo"}, out)
    # Untouched sound: no ReplayGain (the demo tracks carry it), no equaliser, full volume.
    with open(os.path.join(SUPPORT, "prefs.json"), "w") as out:
        json.dump({"replay_gain": "off"}, out)
    items = [queue_item(album, song) for album, songs, _, _ in table for song in songs]
    with open(os.path.join(SUPPORT, "queue.json"), "w") as out:
        json.dump({"version": 1, "items": items, "current": 0, "volume": 1.0}, out)
    # The WavPack album, kept earlier: the player fetches its files once it is signed in.
    account = hashlib.sha256(("demo@" + url).encode()).hexdigest()[:16]
    store = os.path.join(SUPPORT, "offline", account)
    os.makedirs(store, exist_ok=True)
    with open(os.path.join(store, "index.json"), "w") as out:
        json.dump({"kept": [{"kind": "album", "id": table[0][0]["id"]}]}, out)
    print(store)


# ------------------------------------------------------------------------------------------ listen

def remote(*arguments):
    done = subprocess.run(["playerctl", "-p", "vantor", *arguments], capture_output=True, text=True)
    # An object path comes quoted.
    return done.stdout.strip().strip("'")


def wait_until(what, test, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if test():
            return
        time.sleep(0.02)
    fail("%s (status %s, track %s, position %s)" % (what, remote("status"), remote("metadata", "mpris:trackid"),
                                                    remote("position")))


def playing(song):
    return lambda: remote("metadata", "mpris:trackid") == track_path(song["id"]) and remote("status") == "Playing"


def position():
    try:
        return float(remote("position"))
    except ValueError:
        return -1.0


class Log:
    def __init__(self, path):
        self.events = []
        self.path = path

    def act(self, name, *arguments):
        self.events.append((time.time(), name))
        if arguments:
            remote(*arguments)

    def save(self):
        with open(self.path, "w") as out:
            json.dump(self.events, out)


def listen(demo, events_path):
    table = album_tracks(demo)
    log = Log(events_path)
    (album, (first, second), _, _), others = table[0], table[1:]
    # The kept album: pause, resume, volume steps, a seek back, a seek into the last second, a skip.
    log.act("play", "play")
    wait_until("Play started nothing", playing(first), 20)
    wait_until("the sound did not start", lambda: position() > 1.5, 10)
    log.act("pause", "pause")
    wait_until("pause did nothing", lambda: remote("status") == "Paused", 5)
    time.sleep(0.6)
    log.act("resume", "play")
    wait_until("play after a pause did nothing", playing(first), 5)
    time.sleep(1.0)
    # The volume stepped down and back, as a wheel over the slider does; the join below is heard
    # bit for bit only if it came back to full exactly.
    for level in ("0.5", "0.1", "1.0"):
        log.act("volume " + level, "volume", level)
        time.sleep(0.3)
    log.act("seek", "position", "1.0")
    wait_until("a seek back did not land", lambda: 0.9 <= position() < 1.8, 5)
    time.sleep(1.0)
    near_end = first["duration"] - NEAR_END
    log.act("seek near the end", "position", "%.1f" % near_end)
    wait_until("a seek into the last second was not honoured",
               lambda: position() >= near_end - 0.2 or remote("metadata", "mpris:trackid") == track_path(second["id"]), 3)
    wait_until("the first track did not run into the second", playing(second), 5)
    log.act("change")
    time.sleep(1.5)
    # Every other album: from a skip to its first track, close to its end, into its second.
    for album, (first, second), name, _ in others:
        log.act("skip to " + name, "next")
        wait_until("the skip to the %s album started nothing" % name, playing(first), 10)
        time.sleep(0.5)
        log.act("seek " + name, "position", "%.1f" % (first["duration"] - 1.5))
        wait_until("the %s track did not run into the next" % name, playing(second), 5)
        log.act("change " + name)
        time.sleep(1.2)
    log.act("pause", "pause")
    wait_until("the last pause did nothing", lambda: remote("status") == "Paused", 5)
    time.sleep(0.3)
    log.save()


# ------------------------------------------------------------------------------------------- judge

def decoded(path, rate=RATE):
    return subprocess.run(["ffmpeg", "-loglevel", "error", "-i", path, "-f", "f32le", "-ac", "2", "-ar", str(rate),
                           "-"], check=True, stdout=subprocess.PIPE).stdout


def find(heard, passage, start=0):
    """The first frame at or after `start` where `passage` was heard bit for bit, or None."""
    at = start * FRAME
    while True:
        at = heard.find(passage, at)
        if at < 0:
            return None
        if at % FRAME == 0:
            return at // FRAME
        at += 1


def seconds(frames):
    return frames / RATE


def levels(heard, begin, end):
    """The louder channel's magnitude, frame by frame."""
    samples = array.array("f")
    samples.frombytes(heard[begin * FRAME:end * FRAME])
    return [max(abs(samples[i]), abs(samples[i + 1])) for i in range(0, len(samples), 2)]


def longest_silence(heard, begin, end):
    longest = run = 0
    for level in levels(heard, begin, end):
        run = run + 1 if level < SILENT else 0
        longest = max(longest, run)
    return longest


def judge(demo, heard_path, events_path):
    table = album_tracks(demo)
    heard = open(heard_path, "rb").read()
    heard = heard[:len(heard) // FRAME * FRAME]
    events = json.load(open(events_path))
    total = len(heard) // FRAME
    source = {}
    for album, songs, _, _ in table:
        for song in songs:
            source[song["id"]] = decoded(os.path.join(demo, song["file"]))
    problems, report = [], []
    # The recording's clock: the kept album's change, found bit for bit, against the act before it.
    (album, (first, second), _, _) = table[0]
    joined = source[first["id"]][-(RATE // 2) * FRAME:] + source[second["id"]][:RATE * FRAME]
    kept_change = find(heard, joined)
    if kept_change is None:
        fail("the kept WavPack album's change was not heard bit for bit: its last half second and the next "
             "track's first second do not follow each other unchanged anywhere in the %.1f s recorded" % seconds(total))
    kept_change += RATE // 2
    seek_near_end = next(at for at, name in events if name == "seek near the end")
    origin = seek_near_end + NEAR_END - seconds(kept_change)

    def frame_at(wall):
        return int((wall - origin) * RATE)

    def act_near(frame):
        wall = origin + seconds(frame)
        at, name = min(events, key=lambda event: abs(event[0] - wall))
        return "%s %+.0f ms" % (name, (wall - at) * 1000)

    # Every change between two tracks of an album.
    for album, (first, second), name, exact in table:
        tail, head = source[first["id"]], source[second["id"]]
        # The last 0.6 s of the first track, then the first 0.5 s of the second, unchanged: the
        # change itself inserted or lost nothing (what silence there is belongs to the sources).
        if find(heard, tail[-int(0.6 * RATE) * FRAME:] + head[:int(0.5 * RATE) * FRAME]) is not None:
            report.append("%-32s joined bit for bit" % name)
            continue
        if exact:
            end_seen = find(heard, tail[-int(0.5 * RATE) * FRAME:-int(0.4 * RATE) * FRAME])
            start_seen = find(heard, head[int(0.3 * RATE) * FRAME:int(0.4 * RATE) * FRAME])
            if end_seen is None or start_seen is None:
                problems.append("%s: %s was not heard bit for bit" % (
                    name, "the first track's end" if end_seen is None else "the second track's start"))
            else:
                apart = (start_seen - int(0.3 * RATE)) - (end_seen + int(0.5 * RATE))
                problems.append("%s: the second track began %.2f ms %s the first one's end" % (
                    name, abs(seconds(apart)) * 1000, "after" if apart > 0 else "before"))
            continue
        # Decoded or resampled otherwise than here: the silence within half a second of when the
        # first track, sought to 1.5 s before its end, had to end.
        change = frame_at(next(at for at, act in events if act == "seek " + name) + 1.5)
        silence = longest_silence(heard, max(change - RATE // 2, 0), min(change + RATE // 2, total))
        if silence > RATE // 1000:
            problems.append("%s: %.2f ms of silence where the first track runs into the second (near %.2f s)" % (
                name, seconds(silence) * 1000, seconds(change)))
        report.append("%-32s the longest silence at the change %.2f ms" % (name, seconds(silence) * 1000))

    # Steps on the kept album's chords: from its first sound to the skip away from it.
    next_start = find(heard, source[table[1][1][0]["id"]][int(0.1 * RATE) * FRAME:int(0.2 * RATE) * FRAME])
    if next_start is None:
        problems.append("the WAV album's first track, after the skip, was not heard bit for bit")
        next_start = frame_at(next(at for at, act in events if act.startswith("skip to ")) + 0.3)
    else:
        next_start -= int(0.1 * RATE)
    frames = levels(heard, 0, next_start)
    onset = next((i for i, level in enumerate(frames) if level > SILENT), None)
    if onset is None:
        fail("nothing was heard before the skip to the second album")
    samples = array.array("f")
    samples.frombytes(heard[onset * FRAME:(next_start + RATE // 10) * FRAME])
    step, where = 0.0, 0
    for channel in (0, 1):
        wave = samples[channel::2]
        for i in range(2, len(wave)):
            bend = abs(wave[i] - 2 * wave[i - 1] + wave[i - 2])
            if bend > step:
                step, where = bend, onset + i
    if step > STEP:
        problems.append("a step of %.1f dBFS at %.3f s (%s)" % (20 * math.log10(step), seconds(where),
                                                               act_near(where)))
    pauses = 0
    run = 0
    for level in frames[onset:]:
        run = run + 1 if level < SILENT else 0
        if run == RATE // 4:
            pauses += 1
    if pauses < 1:
        problems.append("the pause was not heard as silence")
    report.append("pause, resume, volume steps, seeks and skip on the kept album: the largest step %.1f dBFS"
                  % (20 * math.log10(max(step, 1e-9))))
    print("\n".join(report))
    if problems:
        fail("\n  ".join(problems))


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "prepare" and len(sys.argv) == 4:
        prepare(sys.argv[2], sys.argv[3])
    elif command == "listen" and len(sys.argv) == 4:
        listen(sys.argv[2], sys.argv[3])
    elif command == "judge" and len(sys.argv) == 5:
        judge(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
