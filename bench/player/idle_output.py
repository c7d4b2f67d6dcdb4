#!/usr/bin/env python3
"""The first sample after an idle output, for idle_output_bench.sh.

    idle_output.py prepare DEMO URL ALBUM      the account and a queue of the album's first two tracks
    idle_output.py play SINK SUSPENDED         Play over the media remote; prints the milliseconds until
                                               the sink took the first sample that is not silence
    idle_output.py paplay SINK SUSPENDED WAV   the same for PulseAudio's own player starting WAV: the
                                               part of the wait that is the sound server's
    idle_output.py flac DEMO                   the path of the FLAC album's first file
    idle_output.py share PLAYER SERVER SECONDS [remote]
                                               the share of a core, in percent, that the processes
                                               PLAYER and SERVER take over SECONDS of playing, once
                                               the sound has settled; with "remote", Play over the
                                               media remote first
    idle_output.py pause SINK                  Pause over the media remote while the player plays;
                                               prints the milliseconds until the sink took silence
    idle_output.py resume SINK                 Play over the media remote while the player is paused;
                                               prints the milliseconds until the sink took sound again

The sink is recorded by a stream of our own rather than by parec: any recording of a sink's monitor
keeps the sink awake, unless it says that it must not, which parec can't. With SUSPENDED 1 the
recording says so, and the sink stays suspended until the player's stream wakes it; with 0 it keeps
the sink awake (idle, not suspended), as parec would.

The time a sample reached the sink is when its block arrived, less the frames after it in that
block: the recording asks for blocks of 2 ms, so the figure is late by about that much.
"""

import ctypes
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import listening  # noqa: E402 (the journeys' queue entries and account)

RATE = 44100
SILENT = 1e-5  # -100 dBFS

# libpulse's values.
FLOAT32LE = 5
CONTEXT_READY, CONTEXT_FAILED, CONTEXT_TERMINATED = 4, 5, 6
STREAM_READY, STREAM_FAILED, STREAM_TERMINATED = 2, 3, 4
ADJUST_LATENCY = 0x2000
DONT_INHIBIT_AUTO_SUSPEND = 0x8000


class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class BufferAttr(ctypes.Structure):
    _fields_ = [(name, ctypes.c_uint32) for name in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


class Recorder:
    """A recording of the sink's monitor, read on this thread."""

    def __init__(self, sink, inhibit_suspend):
        pa = ctypes.CDLL("libpulse.so.0")
        for name, result in (("pa_mainloop_new", ctypes.c_void_p), ("pa_mainloop_get_api", ctypes.c_void_p),
                             ("pa_context_new", ctypes.c_void_p), ("pa_stream_new", ctypes.c_void_p),
                             ("pa_stream_readable_size", ctypes.c_size_t)):
            getattr(pa, name).restype = result
        pa.pa_mainloop_get_api.argtypes = [ctypes.c_void_p]
        pa.pa_mainloop_prepare.argtypes = [ctypes.c_void_p, ctypes.c_int]
        pa.pa_mainloop_poll.argtypes = [ctypes.c_void_p]
        pa.pa_mainloop_dispatch.argtypes = [ctypes.c_void_p]
        pa.pa_context_new.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        pa.pa_context_connect.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]
        pa.pa_context_get_state.argtypes = [ctypes.c_void_p]
        pa.pa_stream_new.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]
        pa.pa_stream_connect_record.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int]
        pa.pa_stream_get_state.argtypes = [ctypes.c_void_p]
        pa.pa_stream_readable_size.argtypes = [ctypes.c_void_p]
        pa.pa_stream_peek.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p),
                                      ctypes.POINTER(ctypes.c_size_t)]
        pa.pa_stream_drop.argtypes = [ctypes.c_void_p]
        self.pa = pa
        self.loop = pa.pa_mainloop_new()
        self.context = pa.pa_context_new(pa.pa_mainloop_get_api(self.loop), b"idle output bench")
        pa.pa_context_connect(self.context, None, 0, None)
        self.wait(lambda: pa.pa_context_get_state(self.context), CONTEXT_READY,
                  (CONTEXT_FAILED, CONTEXT_TERMINATED), "no sound server")
        self.spec = SampleSpec(FLOAT32LE, RATE, 2)
        self.stream = pa.pa_stream_new(self.context, b"recorded", ctypes.byref(self.spec), None)
        fragment = RATE * 8 * 2 // 1000
        attr = BufferAttr(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, fragment)
        flags = ADJUST_LATENCY | (0 if inhibit_suspend else DONT_INHIBIT_AUTO_SUSPEND)
        pa.pa_stream_connect_record(self.stream, (sink + ".monitor").encode(), ctypes.byref(attr), flags)
        self.wait(lambda: pa.pa_stream_get_state(self.stream), STREAM_READY,
                  (STREAM_FAILED, STREAM_TERMINATED), "the recording did not start")

    def wait(self, state, ready, failed, message):
        deadline = time.monotonic() + 10
        while (now := state()) != ready:
            if now in failed or time.monotonic() > deadline:
                fail(message)
            self.turn()

    def turn(self):
        """Runs the loop once, waiting 5 ms at most."""
        self.pa.pa_mainloop_prepare(self.loop, 5000)
        self.pa.pa_mainloop_poll(self.loop)
        self.pa.pa_mainloop_dispatch(self.loop)

    def drain(self):
        """Drops what has arrived."""
        pa = self.pa
        self.turn()
        while pa.pa_stream_readable_size(self.stream) > 0:
            data, size = ctypes.c_void_p(), ctypes.c_size_t()
            pa.pa_stream_peek(self.stream, ctypes.byref(data), ctypes.byref(size))
            if size.value == 0:
                break
            pa.pa_stream_drop(self.stream)

    def first_silence(self, seconds):
        """The monotonic time at which the sink took the first of 2 ms of silence."""
        pa = self.pa
        deadline = time.monotonic() + seconds
        quiet = 0
        while time.monotonic() < deadline:
            self.turn()
            while pa.pa_stream_readable_size(self.stream) > 0:
                data, size = ctypes.c_void_p(), ctypes.c_size_t()
                pa.pa_stream_peek(self.stream, ctypes.byref(data), ctypes.byref(size))
                arrived = time.monotonic()
                if size.value == 0:
                    break
                if data.value is not None:
                    samples = (ctypes.c_float * (size.value // 4)).from_address(data.value)
                    for i in range(0, len(samples) - 1, 2):
                        quiet = quiet + 1 if abs(samples[i]) <= SILENT and abs(samples[i + 1]) <= SILENT else 0
                        if quiet == RATE // 500:
                            frames_after = (len(samples) - i) // 2 + quiet - 1
                            pa.pa_stream_drop(self.stream)
                            return arrived - frames_after / RATE
                pa.pa_stream_drop(self.stream)
        return None

    def first_sound(self, seconds):
        """The monotonic time at which the first sample above silence reached the sink."""
        pa = self.pa
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.turn()
            while pa.pa_stream_readable_size(self.stream) > 0:
                data, size = ctypes.c_void_p(), ctypes.c_size_t()
                pa.pa_stream_peek(self.stream, ctypes.byref(data), ctypes.byref(size))
                arrived = time.monotonic()
                if size.value == 0:
                    break
                if data.value is not None:
                    samples = (ctypes.c_float * (size.value // 4)).from_address(data.value)
                    for i, x in enumerate(samples):
                        if abs(x) > SILENT:
                            frames_after = (len(samples) - i) // 2
                            pa.pa_stream_drop(self.stream)
                            return arrived - frames_after / RATE
                pa.pa_stream_drop(self.stream)
        return None


def sink_state(sink):
    listed = subprocess.run(["pactl", "list", "sinks", "short"], capture_output=True, text=True).stdout
    for line in listed.splitlines():
        fields = line.split("\t")
        if len(fields) >= 5 and fields[1] == sink:
            return fields[4]
    return ""


def play(sink, suspended, wav=None):
    recorder = Recorder(sink, inhibit_suspend=not suspended)
    wanted = "SUSPENDED" if suspended else "IDLE"
    deadline = time.monotonic() + 10
    while sink_state(sink) != wanted:
        if time.monotonic() > deadline:
            fail("the sink is %s where it should be %s" % (sink_state(sink), wanted))
        recorder.turn()
        time.sleep(0.05)
    if wav:
        start = time.monotonic()
        paplay = subprocess.Popen(["paplay", "-d", sink, "--latency-msec=50", wav])
    else:
        import dbus  # Debian's, which ./dev installs

        remote = dbus.Interface(dbus.SessionBus().get_object("org.mpris.MediaPlayer2.vantor",
                                                             "/org/mpris/MediaPlayer2"), "org.mpris.MediaPlayer2.Player")
        start = time.monotonic()
        remote.Play()
    heard = recorder.first_sound(10)
    if wav:
        paplay.kill()
    if heard is None:
        fail("nothing was heard within 10 s of Play")
    print("%.1f" % ((heard - start) * 1000))


def cpu_seconds(pid):
    """The processor time of the process and all its threads so far."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def mpris():
    import dbus  # Debian's, which ./dev installs

    return dbus.Interface(dbus.SessionBus().get_object("org.mpris.MediaPlayer2.vantor", "/org/mpris/MediaPlayer2"),
                          "org.mpris.MediaPlayer2.Player")


def share(player, server, seconds, remote):
    if remote:
        mpris().Play()
    # The start costs what a start costs; what is measured is the steady playing after it.
    time.sleep(2)
    before = (cpu_seconds(player), cpu_seconds(server), time.monotonic())
    time.sleep(seconds)
    after = (cpu_seconds(player), cpu_seconds(server), time.monotonic())
    wall = after[2] - before[2]
    print("%.2f %.2f" % ((after[0] - before[0]) / wall * 100, (after[1] - before[1]) / wall * 100))


def key_to(recorder, press, until, failure):
    """Prints the milliseconds from `press` to the time `until` finds at the sink."""
    # Everything the sink took up to now is read, so that what follows is after the key.
    recorder.drain()
    start = time.monotonic()
    press()
    at = until(5)
    if at is None:
        fail(failure)
    print("%.1f" % ((at - start) * 1000))


def pause(sink):
    """The milliseconds from Pause to the first silence at the sink: the fade's start, and its 5 ms."""
    recorder = Recorder(sink, inhibit_suspend=True)
    deadline = time.monotonic() + 10
    while recorder.first_sound(0.05) is None:
        if time.monotonic() > deadline:
            fail("nothing plays before the pause")
    key_to(recorder, lambda: mpris().Pause(), recorder.first_silence, "the sound went on for 5 s after Pause")


def resume(sink):
    """The milliseconds from Play after a pause to the first sample heard again: the sink stays
    awake, so this is the player's own wait."""
    recorder = Recorder(sink, inhibit_suspend=True)
    key_to(recorder, lambda: mpris().Play(), recorder.first_sound,
           "nothing was heard within 5 s of Play after a pause")


def flac(demo):
    album, songs = next((album, songs) for (index, _, _), (album, songs, _, _)
                        in zip(listening.ALBUMS, listening.album_tracks(demo)) if index == 4)
    print(os.path.join(demo, songs[0]["file"]))


def prepare(demo, url, album_index):
    album, songs = next((album, songs) for (index, _, _), (album, songs, _, _)
                        in zip(listening.ALBUMS, listening.album_tracks(demo)) if index == album_index)
    prepare_queue(url, album, songs)


def prepare_queue(url, album, songs):
    """The account, untouched sound, and a queue of the album's `songs`."""
    os.makedirs(listening.SUPPORT, exist_ok=True)
    with open(os.path.join(listening.SUPPORT, "config.json"), "w") as out:
        json.dump({"server_url": url, "username": "demo"}, out)
    with open(os.path.join(listening.SUPPORT, "prefs.json"), "w") as out:
        json.dump({"replay_gain": "off"}, out)
    items = [listening.queue_item(album, song) for song in songs]
    with open(os.path.join(listening.SUPPORT, "queue.json"), "w") as out:
        json.dump({"version": 1, "items": items, "current": 0, "volume": 1.0}, out)


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "prepare" and len(sys.argv) == 5:
        prepare(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif command == "play" and len(sys.argv) == 4:
        play(sys.argv[2], sys.argv[3] == "1")
    elif command == "paplay" and len(sys.argv) == 5:
        play(sys.argv[2], sys.argv[3] == "1", sys.argv[4])
    elif command == "flac" and len(sys.argv) == 3:
        flac(sys.argv[2])
    elif command == "share" and len(sys.argv) in (5, 6):
        share(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5:] == ["remote"])
    elif command == "pause" and len(sys.argv) == 3:
        pause(sys.argv[2])
    elif command == "resume" and len(sys.argv) == 3:
        resume(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
