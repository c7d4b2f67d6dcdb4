#!/usr/bin/env python3
"""The edges of a track through a real sound server, for edges_bench.sh.

    edges.py library DEMO OUT         a library of the stand-in's shape in OUT, made of DEMO's records,
                                      whose albums are cut for listening at the edges (SETS below)
    edges.py prepare OUT URL SET      the account and a queue of that album's tracks
    edges.py joins SINK OUT SET       Play over the media remote and record the album to its end;
                                      prints the longest silence after its first sound, the largest
                                      step at a change of track and whether it was heard bit for bit
    edges.py waits SINK OUT SET       Play, then a skip and a seek over the media remote; prints the
                                      milliseconds from each to the first sound of the new place
    edges.py cut SINK OUT SET         Play and record the album, whose second track is cut off in its
                                      sound; prints whether the first two were heard bit for bit to
                                      the cut's last frame, the milliseconds from there to the third
                                      track's first sound, and whether the third was heard bit for bit

The albums of joins are one 440 Hz tone cut into tracks, so that a listener who hears them one after
another hears one tone: any silence or step in it is the player's. Those of waits hold silence
wherever the listener is before a key, and sound where the key takes them.
"""

import array
import copy
import json
import math
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idle_output  # noqa: E402 (the recording of the sink, and the media remote)
import listening  # noqa: E402 (the journeys' queue entries and account)

RATE = 44100
SILENT = 1e-5  # -100 dBFS
TONE = "0.5*sin(2*PI*440*(t+%f))"
# Suffix and codec arguments of each kind of file; "opus" is what the server sends converted to MP3.
CODECS = {
    "flac16": ("flac", ["-c:a", "flac", "-sample_fmt", "s16"], 16),
    "flac24": ("flac", ["-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24"], 24),
    "opus": ("opus", ["-c:a", "libopus", "-b:a", "160k"], 0),
}
# Set: (kind, sample rate, channels, track lengths in seconds, or for waits None).
SETS = {
    "short": ("flac16", 44100, 2, [1.5, 0.01, 1.5, 0.03, 1.5, 0.06, 1.5]),
    "short-converted": ("opus", 48000, 2, [1.5, 0.01, 1.5, 0.03, 1.5, 0.06, 1.5]),
    "mono": ("flac16", 44100, 1, [1.5, 1.5]),
    "24bit-44k": ("flac24", 44100, 2, [1.5, 1.5]),
    "24bit-48k": ("flac24", 48000, 2, [1.5, 1.5]),
    "waits": ("flac16", 44100, 2, None),
    "waits-converted": ("opus", 48000, 2, None),
    "cut": ("flac16", 44100, 2, [1.5, 3.0, 1.5]),
}
# The tracks of a set kept to the first 60 % of their bytes, as a download that stopped leaves them.
CUT = {"cut": [1]}
# The waits' tracks: silent for their first six seconds, then the tone; the second all tone.
QUIET_SECS, WAIT_SECS, SEEK_TO = 6.0, 10.0, 6.0


def run(arguments):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-nostdin"] + arguments, check=True)


def tracks_of(name):
    kind, rate, channels, lengths = SETS[name]
    if lengths is not None:
        starts = [sum(lengths[:i]) for i in range(len(lengths))]
        return [("%s-%d" % (name, i), length, TONE % start) for i, (length, start) in enumerate(zip(lengths, starts))]
    waiting = "if(lt(t,%f),0,%s)" % (QUIET_SECS, TONE % 0)
    return [("%s-0" % name, WAIT_SECS, waiting), ("%s-1" % name, 3.0, TONE % 0), ("%s-2" % name, WAIT_SECS, waiting)]


def library(demo, out):
    manifest = json.load(open(os.path.join(demo, "manifest.json")))
    template_album = manifest["albums"][4]
    template_song = next(s for s in manifest["songs"] if s["album_id"] == template_album["id"])
    albums, songs = [], []
    for index, name in enumerate(SETS):
        kind, rate, channels, _ = SETS[name]
        suffix, codec, depth = CODECS[kind]
        album = dict(copy.deepcopy(template_album), id="edges%02d" % index, name="Edges %s" % name, cover=None,
                     discs={"1": ""}, disc_count=1)
        albums.append(album)
        for number, (song_id, seconds, expression) in enumerate(tracks_of(name), 1):
            file = "audio/%s/%02d.%s" % (album["id"], number, suffix)
            os.makedirs(os.path.dirname(os.path.join(out, file)), exist_ok=True)
            run(["-f", "lavfi", "-i", "aevalsrc=exprs='%s':s=%d:d=%f" % (expression, rate, seconds),
                 "-ac", str(channels)] + codec + [os.path.join(out, file)])
            if number - 1 in CUT.get(name, []):
                with open(os.path.join(out, file), "rb+") as cut:
                    cut.truncate(os.path.getsize(os.path.join(out, file)) * 6 // 10)
            song = dict(copy.deepcopy(template_song), id=song_id, album_id=album["id"], album=album["name"],
                        title="%s %d" % (name, number), track=number, disc=1, duration=seconds, suffix=suffix,
                        samplerate=rate, bitdepth=depth, channels=channels, file=file, rg=None, remixers=[],
                        path="Edges/%s/%02d.%s" % (name, number, suffix), size=os.path.getsize(os.path.join(out, file)))
            for key in ("lyrics", "lyrics_text", "missing"):
                song.pop(key, None)
            songs.append(song)
    with open(os.path.join(out, "manifest.json"), "w") as target:
        json.dump({"libraries": manifest["libraries"], "albums": albums, "songs": songs, "playlists": []}, target)


def album_of(out, name):
    manifest = json.load(open(os.path.join(out, "manifest.json")))
    album = next(a for a in manifest["albums"] if a["name"] == "Edges %s" % name)
    return album, sorted((s for s in manifest["songs"] if s["album_id"] == album["id"]), key=lambda s: s["track"])


def prepare(out, url, name):
    idle_output.prepare_queue(url, *album_of(out, name))


def record(recorder, seconds):
    """What the sink takes over `seconds`, as interleaved stereo floats."""
    pa, heard = recorder.pa, array.array("f")
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        recorder.turn()
        while pa.pa_stream_readable_size(recorder.stream) > 0:
            data, size = idle_output.ctypes.c_void_p(), idle_output.ctypes.c_size_t()
            pa.pa_stream_peek(recorder.stream, idle_output.ctypes.byref(data), idle_output.ctypes.byref(size))
            if size.value == 0:
                break
            if data.value is not None:
                heard.frombytes(idle_output.ctypes.string_at(data.value, size.value))
            else:
                heard.extend([0.0] * (size.value // 4))
            pa.pa_stream_drop(recorder.stream)
    return heard


def stereo(path):
    """The file decoded as the player plays it: a mono track on both channels at its own level."""
    channels = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-of", "json", path],
                                         check=True, capture_output=True).stdout)["streams"][0]["channels"]
    if channels != 1:
        return listening.decoded(path)
    mono = array.array("f")
    mono.frombytes(subprocess.run(["ffmpeg", "-loglevel", "error", "-i", path, "-f", "f32le", "-"], check=True,
                                  stdout=subprocess.PIPE).stdout)
    both = array.array("f", bytes(8 * len(mono)))
    both[0::2] = mono
    both[1::2] = mono
    return both.tobytes()


def joins(sink, out, name):
    _, rate, _, lengths = SETS[name]
    recorder = idle_output.Recorder(sink, inhibit_suspend=True)
    recorder.drain()
    idle_output.mpris().Play()
    heard = record(recorder, sum(lengths) + 2.5)
    frames = len(heard) // 2
    level = [max(abs(heard[2 * i]), abs(heard[2 * i + 1])) for i in range(frames)]
    onset = next((i for i, x in enumerate(level) if x > SILENT), None)
    if onset is None:
        idle_output.fail("nothing was heard of %s" % name)
    # The album's own length from its first sound: what the queue goes on with after it is not its.
    end = min(onset + int(sum(lengths) * RATE), frames)
    longest = run_ = 0
    for x in level[onset:end]:
        run_ = run_ + 1 if x <= SILENT else 0
        longest = max(longest, run_)
    # The tone bends by 0.0025 a sample at most; a step at a change of track bends it by more.
    step = 0.0
    for change in (sum(lengths[:i + 1]) for i in range(len(lengths) - 1)):
        at = onset + int(change * RATE)
        for channel in (0, 1):
            wave = heard[2 * max(at - 441, onset) + channel:2 * min(at + 441, end) + channel:2]
            for i in range(2, len(wave)):
                step = max(step, abs(wave[i] - 2 * wave[i - 1] + wave[i - 2]))
    if os.environ.get("EDGES_RECORDING"):
        with open(os.environ["EDGES_RECORDING"], "wb") as target:
            heard.tofile(target)
    exact = "resampled"
    if rate == RATE:
        _, songs = album_of(out, name)
        whole = b"".join(stereo(os.path.join(out, s["file"])) for s in songs)
        exact = "bit for bit" if listening.find(heard.tobytes(), whole) is not None else "changed"
    print("%.2f %.1f %s" % (longest / RATE * 1000, 20 * math.log10(max(step, 1e-9)), exact))


def waits(sink, out, name):
    _, songs = album_of(out, name)
    remote = idle_output.mpris()
    recorder = idle_output.Recorder(sink, inhibit_suspend=True)
    remote.Play()
    listening.wait_until("Play started nothing", lambda: listening.position() > 1.0, 20)
    # What the sink took while the listener waited is read first: the sound after a key is the key's.
    record(recorder, 0.2)
    idle_output.key_to(recorder, remote.Next, recorder.first_sound, "nothing was heard after the skip")
    listening.wait_until("the skip's track did not run into the next", listening.playing(songs[2]), 10)
    listening.wait_until("the third track did not play", lambda: listening.position() > 1.0, 10)
    path = listening.track_path(songs[2]["id"])
    record(recorder, 0.2)
    idle_output.key_to(recorder, lambda: remote.SetPosition(path, int(SEEK_TO * 1e6)), recorder.first_sound,
                       "nothing was heard after the seek")


def cut(sink, out, name):
    _, songs = album_of(out, name)
    _, _, _, lengths = SETS[name]
    recorder = idle_output.Recorder(sink, inhibit_suspend=True)
    recorder.drain()
    idle_output.mpris().Play()
    heard = record(recorder, sum(lengths) + 4).tobytes()
    held = b"".join(stereo(os.path.join(out, s["file"])) for s in songs[:2])
    at = listening.find(heard, held)
    if at is None:
        print("changed - -")
        return
    end = at + len(held) // listening.FRAME
    last = stereo(os.path.join(out, songs[2]["file"]))
    following = listening.find(heard, last, end)
    if following is None:
        print("whole - changed")
        return
    print("whole %.2f exact" % ((following - end) / RATE * 1000))


if __name__ == "__main__":
    command, arguments = (sys.argv[1] if len(sys.argv) > 1 else ""), sys.argv[2:]
    if command == "library" and len(arguments) == 2:
        library(*arguments)
    elif command == "prepare" and len(arguments) == 3:
        prepare(*arguments)
    elif command == "joins" and len(arguments) == 3:
        joins(*arguments)
    elif command == "waits" and len(arguments) == 3:
        waits(*arguments)
    elif command == "cut" and len(arguments) == 3:
        cut(*arguments)
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
