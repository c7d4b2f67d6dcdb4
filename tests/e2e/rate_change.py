#!/usr/bin/env python3
"""A queue that changes sample rate, for rate_change_journey.sh.

    rate_change.py prepare DEMO URL    the account, the preferences and the queue
    rate_change.py listen DEMO         plays it through the media remote
    rate_change.py judge DEMO HEARD    compares what the sink heard with the decoded sources

The queue holds the first tracks of the demo's 96 kHz album, of its 44.1 kHz FLAC album, the
second of the 96 kHz one and the first of the 48 kHz Opus album, which the server sends converted.
The listener skips from the first to the second, which needs an output of its own, and lets the
second run into the third and the third into the fourth, which the player converts for the same
output. The judge asks that the second was heard bit for bit from its first sample, with nothing of
the first under it, and that neither change after it holds a silence above 1 ms.
"""

import array
import json
import os
import sys
import time

import listening

RATE = listening.RATE
SILENT = listening.SILENT


def queue(demo):
    by_index = {index: (album, songs)
                for (index, _, _), (album, songs, _, _) in zip(listening.ALBUMS, listening.album_tracks(demo))}
    (high, high_songs), (flac, flac_songs), (opus, opus_songs) = by_index[8], by_index[4], by_index[12]
    return [(high, high_songs[0]), (flac, flac_songs[0]), (high, high_songs[1]), (opus, opus_songs[0])]


def prepare(demo, url):
    os.makedirs(listening.SUPPORT, exist_ok=True)
    with open(os.path.join(listening.SUPPORT, "config.json"), "w") as out:
        json.dump({"server_url": url, "username": "demo"}, out)
    with open(os.path.join(listening.SUPPORT, "prefs.json"), "w") as out:
        json.dump({"replay_gain": "off"}, out)
    items = [listening.queue_item(album, song) for album, song in queue(demo)]
    with open(os.path.join(listening.SUPPORT, "queue.json"), "w") as out:
        json.dump({"version": 1, "items": items, "current": 0, "volume": 1.0}, out)


def listen(demo):
    first, second, third, fourth = (song for _, song in queue(demo))
    listening.remote("play")
    listening.wait_until("Play started nothing", listening.playing(first), 20)
    listening.wait_until("the sound did not start", lambda: listening.position() > 1.5, 10)
    listening.remote("next")
    listening.wait_until("the skip started nothing", listening.playing(second), 10)
    time.sleep(1.0)
    listening.remote("position", "%.1f" % (second["duration"] - 1.5))
    listening.wait_until("the second track did not run into the third", listening.playing(third), 5)
    time.sleep(1.0)
    listening.remote("position", "%.1f" % (third["duration"] - 1.5))
    listening.wait_until("the third track did not run into the fourth", listening.playing(fourth), 5)
    time.sleep(1.0)


def judge(demo, heard_path):
    _, second, _, _ = (song for _, song in queue(demo))
    heard = open(heard_path, "rb").read()
    heard = heard[:len(heard) // listening.FRAME * listening.FRAME]
    head = listening.decoded(os.path.join(demo, second["file"]))
    problems = []
    opening = listening.find(heard, head[:int(0.1 * RATE) * listening.FRAME])
    if opening is None:
        # How much of its start was lost: the first frame from which a tenth of a second is heard as it is.
        lost = next((k for k in range(0, RATE // 10, 10)
                     if listening.find(heard, head[k * listening.FRAME:(k + RATE // 10) * listening.FRAME])), None)
        problems.append("the track reached by the skip was not heard from its first sample (%s)" % (
            "its first %.2f ms were lost" % (lost / RATE * 1000) if lost is not None else "nor later"))
    else:
        # The silence before it: the first track faded out, then nothing until the new output sounds.
        frames = listening.levels(heard, max(opening - RATE, 0), opening)
        quiet = 0
        while quiet < len(frames) and frames[-1 - quiet] < SILENT:
            quiet += 1
        print("the 44.1 kHz track reached by a skip from the 96 kHz one: heard bit for bit from its first "
              "sample, %.1f ms of silence before it" % (quiet / RATE * 1000))
        # From the last half second of the 44.1 kHz track to the end of the recording, which stops
        # while the fourth track still plays: both joins, and the seek between them.
        end = opening + len(head) // listening.FRAME
        silence = listening.longest_silence(heard, end - RATE // 2, len(heard) // listening.FRAME)
        print("its end running into the 96 kHz track, and that one into the 48 kHz one: the longest "
              "silence %.2f ms" % (silence / RATE * 1000))
        if silence > RATE // 1000:
            problems.append("%.2f ms of silence where the 44.1 kHz track runs into the 96 kHz one, or that "
                            "one into the 48 kHz one" % (silence / RATE * 1000))
    if problems:
        listening.fail("\n  ".join(problems))


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "prepare" and len(sys.argv) == 4:
        prepare(sys.argv[2], sys.argv[3])
    elif command == "listen" and len(sys.argv) == 3:
        listen(sys.argv[2])
    elif command == "judge" and len(sys.argv) == 4:
        judge(sys.argv[2], sys.argv[3])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
