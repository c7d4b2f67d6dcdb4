#!/usr/bin/env python3
"""The soak's driver: started by soak.sh inside a display, a session bus, a keyring and a sound
server of its own. It signs the player in to the stand-in, keeps one album on this computer, then
drives both at random for the given minutes, and judges what is left.

Every random choice comes from one generator seeded with --seed, printed at the start."""

import argparse
import hashlib
import json
import os
import random
import signal
import statistics
import subprocess
import sys
import time
import urllib.request

KEYS = [
    "space", "q", "f", "s", "r", "t", "shift+t", "d", "shift+d", "question", "m", "Left", "Right",
    "shift+Left", "shift+Right", "1", "2", "3", "4", "bracketleft", "bracketright", "backslash",
    "Escape", "Up", "Down", "Return", "Tab", "Page_Down", "Page_Up", "Home", "End", "ctrl+bracketleft",
    "ctrl+bracketright", "ctrl+f", "ctrl+k", "ctrl+n", "ctrl+comma", "ctrl+l", "ctrl+shift+m",
    "ctrl+Right", "ctrl+Left", "ctrl+Up", "ctrl+Down", "ctrl+Return", "alt+Return", "ctrl+a", "Delete",
    "BackSpace", "ctrl+w", "ctrl+q",
]
WORDS = ["a", "label:", "year:1990..2000", "-live", '"the', "bpm:>120", "star", "zz", "ü", "%2", "<b>"]
REMOTE = [
    ["play-pause"], ["play"], ["pause"], ["next"], ["previous"], ["stop"], ["position", "10+"],
    ["position", "5-"], ["volume", "0.3"], ["volume", "1.0"], ["shuffle", "toggle"], ["loop", "Track"],
    ["loop", "None"], ["status"], ["metadata"],
]
FAULTS = [
    {"path": "/rest/stream", "action": "stall", "seconds": 12},
    {"path": "/rest/stream", "action": "stall", "after": 40000, "seconds": 20},
    {"path": "/rest/stream", "action": "cut", "after": 30000},
    {"path": "/rest/stream", "action": "drop"},
    {"path": "/rest/stream", "action": "status", "status": 500, "body": "boom"},
    {"path": "/rest/", "action": "status", "status": 503, "body": "busy", "times": 5},
    {"path": "/rest/getCoverArt", "action": "stall", "seconds": 8, "times": 4},
    {"path": "/api/", "action": "stall", "seconds": 10},
    {"path": "/api/", "action": "drop", "times": 2},
    {"path": "/auth/login", "action": "status", "status": 500, "body": "{}"},
]


class Failed(Exception):
    pass


class Soak:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.work = args.work
        self.home = os.environ["HOME"]
        self.support = os.path.join(self.home, "Library", "Application Support", "vantor")
        self.steps = open(os.path.join(self.work, "steps.txt"), "w")
        self.player_log = open(os.path.join(self.work, "vantor.log"), "ab")
        self.standin = None
        self.player = None
        self.port = 0
        self.url = ""
        self.started_at = 0.0
        self.lifetimes = []  # per start of the player: [(age in s, RSS in kB)]
        self.kills = 0
        self.quits = 0
        self.restarts = 0
        self.kept = {}
        self.steps_taken = 0
        self.watches = 0
        self.playing_watches = 0
        self.server_events = 0
        self.state_checks = 0
        self.hang_limit = 20 if args.asan else 8

    # -- what the driver starts ------------------------------------------------------------------

    def note(self, text):
        self.steps.write("%8.1f %s\n" % (time.monotonic() - self.t0, text))
        self.steps.flush()

    def serve(self):
        """Starts the stand-in, on the port of the last one once there was one."""
        path = os.path.join(self.work, "standin.log")
        heard = open(path).read().count("listening on") if os.path.exists(path) else 0
        for _ in range(20):
            self.standin = subprocess.Popen(
                [sys.executable, self.args.standin, "--demo", self.args.demo, "--port", str(self.port)],
                stdout=open(path, "a"), stderr=subprocess.STDOUT)
            for _ in range(2400):
                lines = [line for line in open(path).read().splitlines() if "listening on http" in line]
                if len(lines) > heard:
                    self.url = lines[-1].split()[-1]
                    self.port = int(self.url.rsplit(":", 1)[1])
                    return
                if self.standin.poll() is not None:
                    break  # the port may still be held for a moment
                time.sleep(0.25)
            time.sleep(1)
        raise Failed("the stand-in server did not start")

    def control(self, name, body=None):
        request = urllib.request.Request(self.url + "/__standin/" + name,
                                         data=None if body is None else json.dumps(body).encode(),
                                         method="GET" if body is None else "POST")
        return json.loads(urllib.request.urlopen(request, timeout=10).read())

    def start_player(self):
        # Nothing held down from the steps before, which would reach the new window as it opens.
        subprocess.run(["xdotool", "keyup", "ctrl", "shift", "alt", "super"], capture_output=True)
        subprocess.run(["xdotool", "mouseup", "1"], capture_output=True)
        environment = dict(os.environ, QT_QUICK_BACKEND="software")
        self.player = subprocess.Popen([self.args.vantor], stdout=self.player_log, stderr=subprocess.STDOUT,
                                       env=environment)
        self.started_at = time.monotonic()
        self.lifetimes.append([])
        self.restarts += 1
        self.note("player started, pid %d" % self.player.pid)
        deadline = time.monotonic() + (120 if self.args.asan else 40)
        while time.monotonic() < deadline:
            self.judge_exit()
            if self.window() and self.remote_answers():
                return
            time.sleep(0.5)
        raise Failed("the player showed no window on the session bus within its start")

    def window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^vantor$"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def remote(self, *words, timeout=None):
        return subprocess.run(["playerctl", "-p", "vantor", *words], capture_output=True, text=True,
                              timeout=timeout or self.hang_limit)

    def remote_answers(self):
        try:
            answer = self.remote("status")
        except subprocess.TimeoutExpired:
            return False
        self.watches += 1
        self.playing_watches += answer.stdout.strip() == "Playing"
        return answer.returncode == 0

    # -- judging ---------------------------------------------------------------------------------

    def sanitizer_report(self):
        self.player_log.flush()
        text = open(os.path.join(self.work, "vantor.log"), errors="replace").read()
        for mark in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "Segmentation fault"):
            if mark in text:
                at = text.index(mark)
                return text[max(0, at - 200): at + 3000]
        return None

    def judge_exit(self):
        """Raises when the player ended by itself other than by a quit of its own."""
        if self.player is None or self.player.poll() is None:
            return False
        status = self.player.returncode
        self.note("player ended by itself with status %d" % status)
        report = self.sanitizer_report()
        if report:
            raise Failed("the sanitizer reported:\n" + report)
        if status != 0:
            raise Failed("the player ended with status %d" % status)
        self.quits += 1
        self.player = None
        return True

    def sample_memory(self):
        try:
            for line in open("/proc/%d/status" % self.player.pid):
                if line.startswith("VmRSS:"):
                    self.lifetimes[-1].append((time.monotonic() - self.started_at, int(line.split()[1])))
        except OSError:
            pass

    def check_state(self, when):
        self.state_checks += 1
        result = subprocess.run([self.args.checker], capture_output=True, text=True, timeout=120)
        self.note("state check %s:\n%s" % (when, result.stdout.rstrip()))
        if result.returncode != 0:
            raise Failed("a state file no longer reads %s:\n%s%s" % (when, result.stdout, result.stderr))

    def index(self):
        root = os.path.join(self.support, "offline")
        for name in sorted(os.listdir(root)) if os.path.isdir(root) else []:
            path = os.path.join(root, name, "index.json")
            if os.path.isfile(path):
                return os.path.join(root, name), json.load(open(path))
        return None, None

    # -- the album kept before the soak ----------------------------------------------------------

    def click(self, x, y, button=1):
        window = self.window()
        if window:
            subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y)], capture_output=True)
            subprocess.run(["xdotool", "click", str(button)], capture_output=True)

    def keep_album(self):
        # The grid's first album, from its menu: "Keep on this computer…", then the question's confirm button.
        self.click(36, 125)
        time.sleep(2.5)
        self.click(250, 200, 3)
        time.sleep(1)
        self.click(334, 390)
        time.sleep(1.5)
        self.click(726, 260)
        settled, previous = None, -1
        for _ in range(60):
            folder, index = self.index()
            partial = folder and any(name.endswith(".part") for name in os.listdir(os.path.join(folder, "files")))
            count = len(index["files"]) if index and not partial else 0
            if count > 0 and count == previous:
                settled = count
                break
            previous = count
            time.sleep(3)
        if not settled:
            raise Failed("no album was kept before the soak")
        # What the server gives for each kept track, by the request that fetched it.
        fetched = {}
        for entry in self.control("log"):
            if entry["path"] == "/rest/stream" and "format=" in entry["query"]:
                track = dict(pair.split("=", 1) for pair in entry["query"].split("&") if "=" in pair).get("id")
                fetched[track] = entry["query"]
        folder, index = self.index()
        for track, kept in index["files"].items():
            if track not in fetched:
                raise Failed("the stand-in saw no download of kept track %s" % track)
            served = urllib.request.urlopen(self.url + "/rest/stream?" + fetched[track], timeout=30).read()
            self.kept[track] = (kept["name"], hashlib.sha256(served).hexdigest(), len(served))
        self.check_kept("before the soak")
        self.note("kept %d files" % len(self.kept))

    def check_kept(self, when):
        folder, index = self.index()
        if index is None:
            raise Failed("the offline index is gone %s" % when)
        for track, (name, digest, size) in self.kept.items():
            if track not in index["files"]:
                # The listener may have removed the album from this computer with a random click.
                self.note("kept track %s is no longer listed %s" % (track, when))
                continue
            path = os.path.join(folder, "files", index["files"][track]["name"])
            data = open(path, "rb").read() if os.path.isfile(path) else b""
            if hashlib.sha256(data).hexdigest() != digest:
                raise Failed("kept file %s differs from the server's %s (%d bytes, the server's %d)"
                             % (name, when, len(data), size))

    # -- the random steps ------------------------------------------------------------------------

    def point(self):
        window = self.window()
        if not window:
            return None, 0, 0
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                                  text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        width, height = int(values.get("WIDTH", 1160)), int(values.get("HEIGHT", 760))
        return window, self.rng.randrange(2, max(3, width - 2)), self.rng.randrange(2, max(3, height - 2))

    def xdotool(self, *words):
        subprocess.run(["xdotool", *words], capture_output=True, timeout=10)

    def step(self):
        kind = self.rng.choices(["key", "click", "menu", "double", "drag", "scroll", "type", "remote"],
                                weights=[30, 25, 6, 5, 8, 10, 6, 10])[0]
        window, x, y = self.point()
        if window is None:
            return
        if kind == "key":
            key = self.rng.choice(KEYS)
            # A quit now and then, not every time it comes up, and never in the first life of the
            # player, which is long so that a growth of memory can show.
            if key in ("ctrl+q", "ctrl+w") and (len(self.lifetimes) == 1 or self.rng.random() < 0.7):
                key = "Escape"
            self.note("key %s" % key)
            # Through the X server's test extension to whichever window has the focus, as a keyboard
            # does; an event sent to one window by name can leave keys held down when it fails.
            self.xdotool("key", key)
        elif kind in ("click", "menu", "double"):
            button = "3" if kind == "menu" else "1"
            repeat = "2" if kind == "double" else "1"
            self.note("%s at %d,%d" % (kind, x, y))
            self.xdotool("mousemove", "--window", window, str(x), str(y))
            self.xdotool("click", "--repeat", repeat, button)
        elif kind == "drag":
            _, x2, y2 = self.point()
            self.note("drag %d,%d to %d,%d" % (x, y, x2, y2))
            self.xdotool("mousemove", "--window", window, str(x), str(y), "mousedown", "1")
            for i in range(1, 6):
                self.xdotool("mousemove", "--window", window, str(x + (x2 - x) * i // 5), str(y + (y2 - y) * i // 5))
                time.sleep(0.05)
            self.xdotool("mouseup", "1")
        elif kind == "scroll":
            button = self.rng.choice(["4", "5", "6", "7"])
            count = str(self.rng.randrange(1, 15))
            self.note("scroll %s x%s at %d,%d" % (button, count, x, y))
            self.xdotool("mousemove", "--window", window, str(x), str(y))
            self.xdotool("click", "--repeat", count, "--delay", "20", button)
        elif kind == "type":
            word = self.rng.choice(WORDS)
            self.note("type %r" % word)
            self.xdotool("type", "--delay", "10", word)
        else:
            words = self.rng.choice(REMOTE)
            self.note("remote %s" % " ".join(words))
            try:
                self.remote(*words)
            except subprocess.TimeoutExpired:
                pass  # judged by the watch below

    def server_event(self):
        self.server_events += 1
        if self.rng.random() < 0.3:
            down = self.rng.uniform(1, 12)
            self.note("server restarts after %.1f s" % down)
            self.standin.terminate()
            self.standin.wait()
            time.sleep(down)
            self.serve()
        else:
            fault = dict(self.rng.choice(FAULTS))
            self.note("server fault %s" % json.dumps(fault))
            try:
                self.control("faults", [fault])
            except OSError as error:
                self.note("the stand-in refused the fault: %s" % error)

    def kill_player(self):
        how = self.rng.choice([signal.SIGKILL, signal.SIGTERM])
        self.note("player killed with %s" % how.name)
        self.player.send_signal(how)
        try:
            self.player.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failed("the player did not end within 30 s of SIGTERM")
        report = self.sanitizer_report()
        if report:
            raise Failed("the sanitizer reported:\n" + report)
        if how == signal.SIGTERM and self.player.returncode not in (0, -signal.SIGTERM):
            raise Failed("the player ended with status %d on SIGTERM" % self.player.returncode)
        self.player = None
        self.kills += 1

    # -- the whole soak --------------------------------------------------------------------------

    def run(self):
        self.t0 = time.monotonic()
        self.serve()
        with open(os.path.join(self.support, "config.json"), "w") as config:
            config.write('{\n  "server_url": "%s",\n  "username": "demo"\n}' % self.url)
        self.start_player()
        time.sleep(4)
        self.keep_album()
        self.remote("play")

        end = time.monotonic() + self.args.minutes * 60
        # The first life of the player is long, so that a growth of memory can show.
        next_kill = time.monotonic() + max(60.0, self.args.minutes * 60 * 0.45)
        next_server = time.monotonic() + self.rng.uniform(15, 45)
        next_watch = 0.0
        unanswered = 0
        while time.monotonic() < end:
            now = time.monotonic()
            if self.player is None or self.judge_exit():
                self.check_state("after the player quit")
                self.start_player()
                continue
            if now >= next_kill:
                self.kill_player()
                self.check_state("after a kill")
                self.start_player()
                next_kill = time.monotonic() + self.rng.uniform(30, 100)
                continue
            if now >= next_server:
                self.server_event()
                next_server = time.monotonic() + self.rng.uniform(15, 45)
            if now >= next_watch:
                self.sample_memory()
                started = time.monotonic()
                if self.remote_answers():
                    unanswered = 0
                else:
                    unanswered += 1
                    self.note("the player did not answer the remote (%d)" % unanswered)
                    self.judge_exit()
                    if unanswered >= 3:
                        raise Failed("the player hangs: the remote got no answer %d times in a row, %.0f s"
                                     % (unanswered, time.monotonic() - started))
                next_watch = time.monotonic() + 3
            self.step()
            self.steps_taken += 1
            time.sleep(self.rng.uniform(0.05, 0.6))

        if self.player is not None and not self.judge_exit():
            self.player.terminate()
            self.player.wait(timeout=30)
            report = self.sanitizer_report()
            if report:
                raise Failed("the sanitizer reported:\n" + report)
        self.check_state("at the end")
        self.check_kept("at the end")
        self.judge_memory()

    def warnings(self):
        """What the player printed that it should not have, each once, most frequent first."""
        self.player_log.flush()
        counts = {}
        for line in open(os.path.join(self.work, "vantor.log"), errors="replace"):
            line = line.strip()
            if line and not line.startswith("=="):
                counts[line] = counts.get(line, 0) + 1
        return sorted(counts.items(), key=lambda item: -item[1])

    def judge_memory(self):
        """Within each life of at least three minutes: the RSS of its last minute against the
        highest of its second minute, once the library, covers and stream are in."""
        for number, samples in enumerate(self.lifetimes):
            if not samples or samples[-1][0] < 180:
                continue
            warm = [rss for age, rss in samples if 60 <= age < 120]
            late = [rss for age, rss in samples if age >= samples[-1][0] - 60]
            baseline, final = max(warm), statistics.median(late)
            growth_mb = (final - baseline) / 1024
            allowed_mb = max(48.0, baseline / 1024 * (0.3 if self.args.asan else 0.15))
            print("memory: life %d of %.0f s, %.0f MB after warm-up, %.0f MB at its end (%+.0f MB, %.0f allowed)"
                  % (number + 1, samples[-1][0], baseline / 1024, final / 1024, growth_mb, allowed_mb))
            if growth_mb > allowed_mb:
                raise Failed("memory grew by %.0f MB in one life of the player" % growth_mb)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vantor", required=True)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--minutes", type=float, default=10)
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1, 2**31)
    args.asan = "ASAN_OPTIONS" in os.environ
    print("soak: seed %d, %g minutes%s" % (args.seed, args.minutes, ", under the address sanitizer" if args.asan else ""),
          flush=True)
    soak = Soak(args)
    try:
        soak.run()
    except Failed as failure:
        print("FAILED (seed %d): %s" % (args.seed, failure), file=sys.stderr)
        return 1
    finally:
        for process in (soak.player, soak.standin):
            if process is not None and process.poll() is None:
                process.kill()
    for line, count in soak.warnings():
        print("the player printed %d times: %s" % (count, line[:300]))
    print("soak passed: %d random steps, %d server faults and restarts, %d kills, %d quits of its own, "
          "%d starts, %d state checks, %d kept files intact; playing at %d of %d looks"
          % (soak.steps_taken, soak.server_events, soak.kills, soak.quits, soak.restarts, soak.state_checks,
             len(soak.kept), soak.playing_watches, soak.watches))
    return 0


if __name__ == "__main__":
    sys.exit(main())
