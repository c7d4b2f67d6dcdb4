#!/usr/bin/python3
"""The shipped player in a real window under Xvfb, against the stand-in's reference library, as a
listener meets it: the start while a sync runs, the memory it keeps, a track playing in an untouched
window with either renderer, and a word typed into the search field.

    window_bench.py VANTOR STANDIN_FOLDER [--runs 5] [--only NAMES] [--before OLD_VANTOR]

Each figure is the median of the runs, printed beside its target and beside the figure the player
gave before these were mended; with --before, that figure is measured again on an older build, its
lives taken in turns with the new one's. The window's drawing is watched through the X server's
damage reports, so a frame counts only when the window's pixels were really drawn again; where a
figure says "settled", the window is captured after each drawing until it draws no more, and the
figure is the time of the first capture equal to the last, as a person sees the window stop
changing (a blinking text cursor and the sidebar's footer, which says what the player is busy
with, left out). WINDOW_BENCH_DEBUG=1 prints each capture's time and whether it was the settled
one; WINDOW_BENCH_FRAMES=<folder> keeps every capture's pixels there, and WINDOW_BENCH_SMAPS=<folder>
the player's mappings (/proc/PID/smaps) wherever its memory is measured.
"""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display
from Xlib.ext import damage, xtest

WIDTH, HEIGHT = 1280, 800
# A word that nothing in the reference library holds, and one that many of its names hold.
NO_HIT = "zqxv"
HITS = "ember"
# The sidebar's width, the height of its footer and that of the transport bar, in the window.
SIDEBAR_WIDTH, FOOTER_HEIGHT, TRANSPORT_HEIGHT = 148, 40, 88
# The time between two keys of a word typed at a typist's pace (xdotool's own).
TYPING_GAP = 0.012
# Reports closer together than this are parts of one frame.
FRAME_GAP = 0.004

# (name, what, unit, target, figure before): the figures before are medians of three runs of the
# build before these were mended, taken in turns with the new one on the same machine.
FIGURES = [
    ("start", "start to the albums drawn, a sync running", "ms", 705, 2174),
    ("start_settled", "start to the settled window, its frames captured, a sync running", "ms", 550, 764),
    ("start_offline", "the same with no server", "ms", 705, 2055),
    ("start_offline_settled", "start to the settled window with no server", "ms", 550, 697),
    ("memory", "memory 30 s after the start, a sync run (PSS)", "MB", 200, 585),
    ("memory_software", "the same with the software renderer (PSS)", "MB", 135, 161),
    ("memory_offline", "memory 30 s after the start, no server (PSS)", "MB", 300, 296),
    ("memory_resync", "memory 30 s after a resync of the same library (PSS)", "MB", 300, 636),
    # The memory that is the player's alone whatever else runs: its heap and its other anonymous pages.
    ("memory_anonymous", "memory 30 s after the start, a sync run, anonymous pages", "MB", None, None),
    ("memory_offline_anonymous", "the same with no server, anonymous pages", "MB", None, None),
    ("memory_resync_anonymous", "the same after a resync, anonymous pages", "MB", None, None),
    ("memory_software_anonymous", "the same with the software renderer, anonymous pages", "MB", None, None),
    ("playing_gl", "playing for 60 s, OpenGL on the processor: share of a core", "%", 5, 10.4),
    ("frames_gl", "the same: frames drawn a second", "frames", 5, 2.7),
    ("playing_software", "playing for 60 s, the software renderer: share of a core", "%", 5, 3.5),
    ("frames_software", "the same: frames drawn a second", "frames", 5, 2.7),
    ("search_first", "the first letter of a word in the search field, opening its page, to the results settled",
     "ms", 30, 162),
    ("search_second", "the second letter, from the first one's many hits to none, to the results settled", "ms", 30,
     40),
    ("search", "each letter after the second, to the results settled", "ms", 30, 8.3),
    ("search_word_none_whole", "a word with no hit typed at 12 ms a key, its first key to the settled window", "ms",
     None, 57.7),
    ("search_word_none", "the same, its last key to the settled window", "ms", 20, 6.7),
    ("search_word_hits_whole", "a word with hits typed the same way, its first key to the settled window", "ms",
     None, 79.8),
    ("search_word_hits", "the same, its last key to the settled window", "ms", 20, 7.0),
    ("filter_menu_first", "the browse toolbar's filter menu, its first opening in a life, to the settled window",
     "ms", 33, 46),
    ("filter_menu", "the same menu opened again", "ms", 33, 46),
    ("filter_labels_first", "its label submenu, opened the first time, to the settled window", "ms", None, None),
]
SEARCH_FIGURES = {"search", "search_first", "search_second", "search_word_none", "search_word_hits"}
FILTER_FIGURES = {"filter_menu_first", "filter_menu", "filter_labels_first"}
# Places in the window, which is 1160 by 760 under this screen: the sidebar's "Albums", the browse
# toolbar's "+ Filter" with no filter set and the grid in its default shape, and the filter menu's
# "Label", the last of its four sections.
ALBUMS_ENTRY = (36, 125)
FILTER_BUTTON = (697, 70)
LABEL_SECTION = (720, 178)


class Failed(Exception):
    pass


def wait_for(seconds, check, what):
    end = time.time() + seconds
    while time.time() < end:
        found = check()
        if found:
            return found
        time.sleep(0.02)
    raise Failed(what)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def settle(player, most=60):
    """Waits, for `most` seconds at the most, until the player has done what its start set going:
    two seconds together in which it used less than a twentieth of a core. A sync may still be
    under way long after the albums were drawn, where the stand-in makes its pages anew after an
    earlier life's counted play."""
    end = time.time() + most
    while time.time() < end:
        before = cpu_seconds(player.pid)
        player.watch(2)
        if cpu_seconds(player.pid) - before < 0.1:
            return


def memory_mb(pid):
    """The process's proportional set size and its anonymous pages. The pages of a shared library
    count towards the first in part when other processes map it too, so it drops when programs of
    the same libraries run beside; the heap and the other anonymous pages don't depend on them."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            name, _, rest = line.partition(":")
            if name in ("Pss", "Anonymous"):
                fields[name] = int(rest.split()[0]) / 1024
    if len(fields) < 2:
        raise Failed("no PSS")
    return fields["Pss"], fields["Anonymous"]


def measure_memory(pid, results, name):
    pss, anonymous = memory_mb(pid)
    if folder := os.environ.get("WINDOW_BENCH_SMAPS"):
        os.makedirs(folder, exist_ok=True)
        shutil.copyfile(f"/proc/{pid}/smaps", os.path.join(folder, f"{name}-{pid}.smaps"))
    results[name].append(pss)
    results[f"{name}_anonymous"].append(anonymous)


class Desktop:
    """Xvfb, a sound server with a null sink, and a session bus with an unlocked keyring."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        read, write = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                   pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as told:
            number = told.readline().strip()
        if not number:
            raise Failed("Xvfb did not start")
        self.display_name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display_name, XDG_RUNTIME_DIR=os.path.join(work, "run"),
                        PULSE_RUNTIME_PATH=os.path.join(work, "pulse"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.env.pop("PULSE_SERVER", None)
        subprocess.run(["pulseaudio", "-n", "--daemonize=yes", "--exit-idle-time=-1", "--disallow-exit",
                        "-L", "module-null-sink sink_name=heard", "-L", "module-native-protocol-unix"],
                       env=self.env, check=True, stderr=subprocess.DEVNULL)
        subprocess.run(["pactl", "set-default-sink", "heard"], env=self.env, check=True)
        self.x = display.Display(self.display_name)
        # The extension answers nothing before its version was asked.
        self.x.damage_query_version()
        # The pointer rests outside every window, so that nothing under it lights up as it would
        # under a hand that rests on the mouse.
        xtest.fake_input(self.x, X.MotionNotify, x=WIDTH - 1, y=HEIGHT - 1)
        self.x.sync()

    def spawn(self, command, **options):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True, **options)
        self.processes.append(process)
        return process

    def close(self):
        subprocess.run(["pulseaudio", "--kill"], env=self.env, stderr=subprocess.DEVNULL)
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait()


class Player:
    """One life of the player in a home of its own, its window's damage watched."""

    def __init__(self, desktop, program, home, renderer="opengl"):
        self.desktop = desktop
        env = dict(desktop.env, HOME=home)
        if renderer == "software":
            env["QT_QUICK_BACKEND"] = "software"
        script = ("echo unlock | gnome-keyring-daemon --foreground --unlock --components=secrets "
                  ">/dev/null 2>&1 & "
                  "for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                  "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets "
                  "2>/dev/null | grep -q 'boolean true' && break; sleep 0.05; done; "
                  "printf demo | base64 | tr -d '\\n' | secret-tool store --label=vantor xdg:schema "
                  "org.qt.keychain user demo server vantor type base64; "
                  "date +%s.%N > \"$HOME/started\"; exec \"$0\"")
        self.started_file = os.path.join(home, "started")
        self.shell = subprocess.Popen(["dbus-run-session", "--", "sh", "-c", script, program], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      start_new_session=True)
        self.started = float(wait_for(20, self.read_started, "the keyring did not start"))
        self.pid = wait_for(20, lambda: self.find_pid(program), "the player did not start")
        self.window = wait_for(30, self.find_window, "no window")
        # The window's drawing, and that of the small windows it lays over its moving parts.
        self.window.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.window.damage_create(damage.DamageReportRawRectangles)
        for child in self.window.query_tree().children:
            child.damage_create(damage.DamageReportRawRectangles)
        self.desktop.x.sync()
        geometry = self.window.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        # The sidebar's footer, which says what the player is busy with (a sync, say) and is left
        # out of every capture: it is no part of the page the person waits for.
        self.footer = (0, self.height - TRANSPORT_HEIGHT - FOOTER_HEIGHT, SIDEBAR_WIDTH, FOOTER_HEIGHT)
        self.reports = []
        # (time of the drawing, a digest of the whole window) after each drawing, while `capturing`;
        # and the places where a text cursor blinked.
        self.capturing = False
        self.frames = []
        self.blinks = set()

    def read_started(self):
        try:
            with open(self.started_file) as started:
                return started.read().strip()
        except FileNotFoundError:
            return None

    def find_pid(self, program):
        found = subprocess.run(["pgrep", "-s", str(self.shell.pid), "-x", os.path.basename(program)[:15]],
                               capture_output=True, text=True).stdout.split()
        return int(found[0]) if found else None

    def find_window(self):
        x = self.desktop.x
        for child in x.screen().root.query_tree().children:
            try:
                pid = child.get_full_property(x.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
                name = child.get_wm_name()
            except Exception:
                continue
            if pid and pid.value[0] == self.pid and name == "vantor":
                return child
        return None

    def watch(self, seconds):
        """Gathers the damage reports for `seconds`, and while `capturing` captures the window after
        each drawing; returns the reports' times."""
        x = self.desktop.x
        end = time.time() + seconds
        while time.time() < end:
            drawn = False
            while x.pending_events():
                event = x.next_event()
                if event.type == X.CreateNotify:
                    event.window.damage_create(damage.DamageReportRawRectangles)
                    continue
                if event.__class__.__name__ != "DamageNotify":
                    continue
                area = event.area
                # A text cursor's blink is no result settling: its place is left out of every capture.
                if area.width > 4 and area.height > 4:
                    self.reports.append(time.time())
                    drawn = True
                else:
                    self.blinks.add((area.x, area.y, area.width, area.height))
            if drawn and self.capturing:
                self.frames.append((self.reports[-1], self.capture()))
            time.sleep(0.001)
        return self.reports

    def capture(self):
        """The window's pixels as the X server holds them, or None."""
        try:
            pixels = self.window.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xFFFFFFFF).data
        except Exception:
            return None
        if os.environ.get("WINDOW_BENCH_FRAMES"):
            # Each capture's raw pixels, for ffmpeg -f rawvideo -pix_fmt bgr0 -s WxH to turn into pictures.
            with open(os.path.join(os.environ["WINDOW_BENCH_FRAMES"], f"{time.time() - self.started:.3f}-"
                                   f"{self.width}x{self.height}.raw"), "wb") as out:
                out.write(pixels)
        return pixels

    def digest(self, pixels):
        """A digest of captured pixels with the places of the text cursor and the footer blanked."""
        if pixels is None:
            return None
        pixels = bytearray(pixels)
        stride = len(pixels) // self.height
        for left, top, width, height in self.blinks | {self.footer}:
            for row in range(max(0, top), min(self.height, top + height)):
                start = row * stride + max(0, left) * 4
                stop = row * stride + min(self.width, left + width) * 4
                if stop > start:
                    pixels[start:stop] = bytes(stop - start)
        return hash(bytes(pixels))

    def middle_digest(self, pixels):
        """A digest of the middle of captured pixels, where the first albums are."""
        if pixels is None:
            return None
        stride = len(pixels) // self.height
        return hash(b"".join(pixels[row * stride + self.width // 4 * 4:row * stride + self.width * 3 // 4 * 4]
                             for row in range(self.height // 4, self.height * 3 // 4)))

    def settled_frame(self, start, quiet=0.5, least=0.0, most=30.0):
        """The time from `start` to the first captured frame that equals the last one, once the window
        drew nothing for `quiet` seconds (and at least `least` seconds passed): the window as the
        person sees it once it stops changing. Captures the frames meanwhile."""
        self.capturing = True
        try:
            while True:
                self.watch(0.02)
                now = time.time()
                after = [at for at in self.reports if at >= start]
                last = after[-1] if after else start
                if now - start >= least and now - last >= quiet or now - start >= most:
                    break
            final = self.digest(self.capture())
        finally:
            self.capturing = False
        digests = [(at, self.digest(pixels)) for at, pixels in self.frames if at >= start]
        if os.environ.get("WINDOW_BENCH_DEBUG"):
            print([(round((at - start) * 1000, 1), digest == final) for at, digest in digests], file=sys.stderr)
        settled = [at for at, digest in digests if digest == final]
        if not settled:
            # Nothing was drawn after `start`, or the frame that settled came before it.
            return 0.0
        return settled[0] - start

    def frames_between(self, start, end):
        frames, last = 0, None
        for at in self.reports:
            if start <= at <= end and (last is None or at - last > FRAME_GAP):
                frames += 1
            last = at
        return frames

    def press(self, name):
        """One key pressed and released at once through the X server's test extension, with the
        keyboard's focus on the window: no program is started between the time taken and the key."""
        x = self.desktop.x
        code = x.keysym_to_keycode(XK.string_to_keysym(name))
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        xtest.fake_input(x, X.KeyPress, code)
        xtest.fake_input(x, X.KeyRelease, code)
        x.flush()

    def click(self, place, rest=True):
        """A press and release of the first button at `place` in the window, sent as `press` sends a
        key; returns the time it was sent. With `rest` the pointer goes there first and rests a
        moment, so that what lights up under it has drawn before the time is taken; without, the
        time includes the pointer's arrival (a menu's entry that opens its submenu when the pointer
        rests on it)."""
        x = self.desktop.x
        left, top = place
        origin = self.window.translate_coords(self.desktop.x.screen().root, 0, 0)
        start = time.time()
        xtest.fake_input(x, X.MotionNotify, x=-origin.x + left, y=-origin.y + top)
        x.flush()
        if rest:
            self.watch(0.5)
            start = time.time()
        xtest.fake_input(x, X.ButtonPress, 1)
        xtest.fake_input(x, X.ButtonRelease, 1)
        x.flush()
        return start

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--window", str(self.window.id), *keys], env=self.desktop.env,
                       check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "40", text], env=self.desktop.env, check=True)

    def close(self):
        if self.shell.poll() is None:
            os.killpg(self.shell.pid, signal.SIGTERM)
            try:
                self.shell.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.shell.pid, signal.SIGKILL)
                self.shell.wait()


def make_home(work, url, name):
    home = os.path.join(work, name)
    support = os.path.join(home, "Library", "Application Support", "vantor")
    os.makedirs(support, exist_ok=True)
    with open(os.path.join(support, "config.json"), "w") as config:
        json.dump({"server_url": url, "username": "demo"}, config)
    return home


def copy_home(source, work, name):
    home = os.path.join(work, name)
    shutil.rmtree(home, ignore_errors=True)
    shutil.copytree(source, home, symlinks=True, ignore=shutil.ignore_patterns("started"))
    return home


def synced_home(desktop, program, url, work):
    """A home whose caches hold the reference library, as the last run left them."""
    home = make_home(work, url, "synced")
    player = Player(desktop, program, home)

    def written():
        return any("tracks.json" in files for _, _, files in os.walk(home))

    try:
        wait_for(180, written, "the first sync wrote no cache")
        player.watch(5)
    finally:
        player.close()
    return home


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("standin")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="", help="names of the figures, separated by commas")
    parser.add_argument("--before", help="an older build, measured in turns with the program")
    options = parser.parse_args()
    wanted = set(filter(None, options.only.split(","))) or {name for name, *_ in FIGURES}

    work = tempfile.mkdtemp(prefix="vantor-window-bench.")
    desktop = Desktop(work)
    processes = []
    programs = [options.program] + ([options.before] if options.before else [])
    results = {program: {name: [] for name, *_ in FIGURES} for program in programs}
    try:
        flac = os.path.join(work, "track.flac")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                        "aevalsrc=0.2*sin(2*PI*220*t)|0.2*sin(2*PI*330*t):s=44100:d=200", "-c:a", "flac",
                        "-sample_fmt", "s16", flac], check=True)
        log = os.path.join(work, "standin.log")
        with open(log, "w") as out:
            processes.append(subprocess.Popen(
                [sys.executable, os.path.join(options.standin, "standin.py"), "--reference", "--reference-audio",
                 flac, "--port", "0", "--login-limit", "1000"], stdout=out, stderr=subprocess.STDOUT,
                start_new_session=True))
        url = wait_for(300, lambda: re.search(r"http://127\.0\.0\.1:\d+", open(log).read()),
                       "the stand-in server did not start").group(0)
        synced = synced_home(desktop, options.program, url, work)
        offline = copy_home(synced, work, "offline-template")
        with open(os.path.join(offline, "Library", "Application Support", "vantor", "config.json"), "w") as c:
            json.dump({"server_url": "http://127.0.0.1:9", "username": "demo"}, c)

        for run in range(options.runs):
            print(f"run {run + 1} of {options.runs}", file=sys.stderr, flush=True)
            # Each life of one program beside the same life of the other, the first to go in turns.
            turn = programs[run % len(programs):] + programs[:run % len(programs)]
            if wanted & {"start", "start_settled", "memory", "memory_resync", "playing_gl", "frames_gl"}:
                for program in turn:
                    one_life(desktop, program, copy_home(synced, work, "life"), wanted, results[program], "gl")
            if wanted & ({"playing_software", "frames_software", "memory_software"} | SEARCH_FIGURES | FILTER_FIGURES):
                for program in turn:
                    one_life(desktop, program, copy_home(synced, work, "life"), wanted, results[program],
                             "software")
            if wanted & {"start_offline", "start_offline_settled", "memory_offline"}:
                for program in turn:
                    one_life(desktop, program, copy_home(offline, work, "life"), wanted, results[program],
                             "offline")
    finally:
        for process in processes:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait()
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)

    with open("/proc/loadavg") as load:
        print(f"load average at the end: {' '.join(load.read().split()[:3])} on {os.cpu_count()} cores")
    for name, what, unit, target, before in FIGURES:
        now = results[options.program][name]
        if not now:
            continue
        median = statistics.median(now)
        verdict = "" if target is None or median <= target else "  MISSED"
        if options.before:
            before = statistics.median(results[options.before][name])
        runs = ", ".join(f"{value:.1f}" for value in now)
        beside = ([f"before {before:.1f} {unit}"] if before is not None else []) + (
            [f"target {target} {unit}"] if target is not None else [])
        told = f" ({', '.join(beside)})" if beside else ""
        print(f"{what}: {median:.1f} {unit}{told}{verdict}  [{runs}]")
        if options.before:
            print(f"    before: [{', '.join(f'{value:.1f}' for value in results[options.before][name])}]")


def start_frames(player):
    """The times from the start to the first frame whose middle shows the albums as they are once
    everything settled, and to the first frame that is the whole window as it is once its frames
    stopped changing: covers drawn, what the sync brought applied, whatever redraws after the first."""
    settled = player.settled_frame(player.started, quiet=2, least=6) * 1000
    final = player.middle_digest(player.capture())
    shown = [at for at, pixels in player.frames if player.middle_digest(pixels) == final]
    player.frames.clear()
    if not shown:
        raise Failed("the albums were never drawn")
    return (shown[0] - player.started) * 1000, settled


def one_life(desktop, program, home, wanted, results, renderer):
    player = Player(desktop, program, home, "software" if renderer == "software" else "opengl")
    try:
        # The albums that the caches hold, and the whole window, drawn as they are once settled.
        drawn, settled = start_frames(player)
        if renderer == "offline":
            results["start_offline"].append(drawn)
            results["start_offline_settled"].append(settled)
            player.watch(max(0, 30 - (time.time() - player.started)))
            measure_memory(player.pid, results, "memory_offline")
            return
        if renderer == "gl":
            results["start"].append(drawn)
            results["start_settled"].append(settled)
            if "memory" in wanted or "memory_resync" in wanted:
                player.watch(max(0, 30 - (time.time() - player.started)))
                measure_memory(player.pid, results, "memory")
            if "memory_resync" in wanted:
                player.key("ctrl+k")
                player.watch(0.5)
                player.type("Resync Library")
                player.watch(0.3)
                player.key("Return")
                player.watch(30)
                measure_memory(player.pid, results, "memory_resync")
        elif "memory_software" in wanted:
            player.watch(max(0, 30 - (time.time() - player.started)))
            measure_memory(player.pid, results, "memory_software")
        playing = bool(wanted & {f"playing_{renderer}", f"frames_{renderer}"})
        searching = renderer == "software" and bool(wanted & SEARCH_FIGURES)
        filtering = renderer == "software" and bool(wanted & FILTER_FIGURES)
        if not playing and not searching and not filtering:
            return
        settle(player)
        # The pointer is away from the window, and nothing else is touched.
        subprocess.run(["xdotool", "mousemove", str(WIDTH - 1), str(HEIGHT - 1)], env=desktop.env, check=True)
        player.key("Escape")
        if playing:
            # A random album plays.
            player.key("shift+d")
            player.watch(5)
            start, cpu = time.time(), cpu_seconds(player.pid)
            player.watch(60)
            share = (cpu_seconds(player.pid) - cpu) / (time.time() - start) * 100
            frames = player.frames_between(start, time.time()) / (time.time() - start)
            results[f"playing_{renderer}"].append(share)
            results[f"frames_{renderer}"].append(frames)
        if searching:
            if playing:
                player.key("space")
            player.watch(1)
            player.key("ctrl+f")
            player.watch(1)
            # Every letter of the word: the first one opens the search page, the others narrow it.
            for place, letter in enumerate(NO_HIT):
                start = time.time()
                player.press(letter)
                figure = ("search_first", "search_second")[place] if place < 2 else "search"
                results[figure].append(player.settled_frame(start) * 1000)
                player.frames.clear()
            # Whole words typed at a typist's pace into the emptied field, each from its last key.
            for word, figure in ((HITS, "search_word_hits"), (NO_HIT, "search_word_none")):
                player.key("ctrl+a", "BackSpace")
                player.watch(1)
                player.capturing = True
                first = time.time()
                for letter in word:
                    start = time.time()
                    player.press(letter)
                    player.watch(TYPING_GAP)
                results[figure].append(player.settled_frame(start) * 1000)
                results[f"{figure}_whole"].append((start - first) * 1000 + results[figure][-1])
                player.frames.clear()
        if filtering:
            player.click(ALBUMS_ENTRY)
            player.watch(1)
            for figure in ("filter_menu_first", "filter_menu"):
                start = player.click(FILTER_BUTTON)
                results[figure].append(player.settled_frame(start) * 1000)
                player.frames.clear()
                if figure == "filter_menu":
                    start = player.click(LABEL_SECTION, rest=False)
                    results["filter_labels_first"].append(player.settled_frame(start) * 1000)
                    player.frames.clear()
                    player.key("Escape")
                player.key("Escape")
                player.watch(1)
    finally:
        player.close()


if __name__ == "__main__":
    try:
        main()
    except Failed as failure:
        print(f"window bench: {failure}", file=sys.stderr)
        sys.exit(1)
