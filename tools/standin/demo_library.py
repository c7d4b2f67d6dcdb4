#!/usr/bin/env python3
"""Writes the demo library into a folder: short tagged tracks, covers, lyrics and a manifest.

    demo_library.py FOLDER [--albums 60] [--seed 7] [--jobs 4] [--long-names]

Everything is made with ffmpeg from a seed, so two runs give the same library. The stand-in server
serves the folder with --demo FOLDER. With --long-names every artist, label, album, track and
playlist has a name of a hundred characters or so, for looking at how the pages cut them.
"""

import argparse
import functools
import json
import os
import random
import subprocess
import sys
import unicodedata
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from catalog import make_id  # noqa: E402
from font_metrics import FontMetrics, fit, squeeze  # noqa: E402

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
COVER = 600
# The dark band at the foot of a cover that holds the title and the artist, and its inner margin.
BAND_TOP, MARGIN = 440, 32

FIRST = ["Aster", "Bram", "Cleo", "Dara", "Elio", "Fen", "Greta", "Hollis", "Ines", "Jory", "Kaia", "Lior",
         "Mina", "Nico", "Orla", "Pim", "Quill", "Rhea", "Sol", "Tove", "Ula", "Vesna", "Wren", "Yara"]
LAST = ["Vale", "Marrow", "Quist", "Okafor", "Lindqvist", "Ferreira", "Halloran", "Moreau", "Kaplan",
        "Sato", "Brandt", "Delacroix", "Oyelaran", "Novak", "Reyes", "Aalto"]
BANDS = ["The Quiet Engines", "Low Meadow", "Copper Saints", "Night Atlas", "Paper Harbour", "Glass Fern",
         "Velvet Circuit", "Salt & Ember", "The Long Weekend", "Orbit Choir", "Kite Theory", "Hollow Pines"]
LABELS = [("Driftwood Records", "DRIFT"), ("Sable Tone", "SBL"), ("Meridian Audio", "MER"),
          ("Lantern House", "LNTN"), ("Nine Winters", "NW"), ("Cobalt Press", "CBLT"),
          ("Fieldnote", "FN"), ("Parallel Sound", "PAR"), ("Tidewater", "TIDE")]
GENRES = ["Ambient", "Electronic", "Jazz", "Folk", "Techno", "Soul", "Classical", "Dub", "Downtempo",
          "Post-Rock", "House", "Experimental"]
WORDS = ("after amber arc blue borrowed bright calm cinder city coast cold dawn drift echo ember field "
         "forty glass gold harbour hollow hour island kite lantern late light long low meadow midnight "
         "mirror morning night north ocean paper quiet rain river salt second signal silver slow small "
         "snow static still summer tide velvet violet water weather west wild winter").split()
# A compilation without an album artist of its own is credited as the server's scanner credits it,
# also in its participants, under the id the server gives that name.
VARIOUS_ARTISTS = ("63sqASlAfjbGMuLP4JhnZU", "Various Artists")
TYPES = ["album"] * 6 + ["ep", "ep", "single", "compilation", "live"]
# Suffix, codec arguments, bit rate (kbit/s), bit depth, sample rate.
FORMATS = [
    ("flac", ["-c:a", "flac", "-sample_fmt", "s16"], 900, 16, 44100),
    ("flac", ["-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24"], 2400, 24, 96000),
    ("mp3", ["-c:a", "libmp3lame", "-b:a", "320k", "-id3v2_version", "3"], 320, 0, 44100),
    ("mp3", ["-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3"], 128, 0, 44100),
    ("m4a", ["-c:a", "aac", "-b:a", "256k"], 256, 0, 44100),
    ("m4a", ["-c:a", "alac", "-sample_fmt", "s16p"], 1000, 16, 44100),
    ("wav", ["-c:a", "pcm_s16le"], 1411, 16, 44100),
    ("opus", ["-c:a", "libopus", "-b:a", "160k"], 160, 0, 48000),
]
# Kept by some for its lossless compression; servers without a transcoder for it send it as it is.
WAVPACK = ("wv", ["-c:a", "wavpack", "-sample_fmt", "s16p"], 850, 16, 44100)
SCALE = [261.63, 293.66, 329.63, 349.23, 392.0, 440.0, 493.88, 523.25, 587.33, 659.25]


def title(rng, low=1, high=3):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high))).title()


def person(rng):
    return "%s %s" % (rng.choice(FIRST), rng.choice(LAST))


def waveform(rng, seconds):
    """An aevalsrc expression: one of a few kinds of sound, from a seeded chord."""
    root = rng.choice(SCALE) / rng.choice([1, 2])
    third, fifth = root * rng.choice([1.26, 1.19]), root * 1.498
    beat = rng.choice([2, 3, 4, 6])
    fade = "min(1,t*2)*min(1,(%.2f-t)*2)" % seconds
    kind = rng.randrange(5)
    if kind == 0:  # a soft chord
        body = "0.25*sin(2*PI*%.2f*t)+0.18*sin(2*PI*%.2f*t)+0.15*sin(2*PI*%.2f*t)" % (root, third, fifth)
    elif kind == 1:  # plucked notes
        body = "0.5*sin(2*PI*%.2f*t*(1+0.5*(mod(floor(t*%d),2))))*exp(-4*mod(t,1/%d)*%d)" % (root, beat, beat, beat)
    elif kind == 2:  # a square lead under a tremolo
        body = "0.18*(2*gt(sin(2*PI*%.2f*t),0)-1)*(0.6+0.4*sin(2*PI*%d*t))" % (root, beat)
    elif kind == 3:  # a slow sweep
        body = "0.4*sin(2*PI*(%.2f+%.2f*t)*t)" % (root / 2, root / (4 * seconds))
    else:  # kick and hat
        body = ("0.6*sin(2*PI*60*t)*exp(-18*mod(t,0.5))+0.08*(random(0)*2-1)*exp(-40*mod(t+0.25,0.5))"
                "+0.15*sin(2*PI*%.2f*t)" % root)
    right = body.replace("sin(2*PI*%.2f*t)" % root, "sin(2*PI*%.2f*t+0.3)" % root)
    return "(%s)*%s|(%s)*%s" % (body, fade, right, fade)


def cover_filter(rng, album, artist):
    hue = rng.randrange(360)
    kind = rng.randrange(5)
    if kind == 0:
        colours = ["0x%06x" % rng.randrange(0x1000000) for _ in range(4)]
        source = "gradients=s=600x600:c0=%s:c1=%s:c2=%s:c3=%s:nb_colors=4:seed=%d" % (
            *colours, rng.randrange(1000))
    elif kind == 1:
        source = "mandelbrot=s=600x600:start_x=%.4f:start_y=%.4f:start_scale=%.3f:end_pts=1" % (
            rng.uniform(-0.8, -0.7), rng.uniform(0.05, 0.15), rng.uniform(0.01, 0.3))
    elif kind == 2:
        tint = [rng.uniform(0.2, 1.0) for _ in range(3)]
        source = "cellauto=s=600x600:rule=%d:random_seed=%d,format=rgb24,lutrgb=r=val*%.2f:g=val*%.2f:b=val*%.2f" % (
            rng.choice([18, 30, 90, 110, 150]), rng.randrange(1000), *tint)
    elif kind == 3:
        source = "sierpinski=s=600x600:seed=%d:type=%s,hue=h=%d" % (rng.randrange(1000), rng.choice(["carpet", "triangle"]), hue)
    else:
        source = "life=s=150x150:mold=10:ratio=0.%d:seed=%d:life_color=#%06x:death_color=#%06x,scale=600:600:flags=neighbor" % (
            rng.randint(1, 6), rng.randrange(1000), rng.randrange(0x1000000), rng.randrange(0x1000000))
    return "%s,format=rgb24,vignette,drawbox=y=%d:w=iw:h=ih-%d:color=black@0.55:t=fill,%s" % (
        source, BAND_TOP, BAND_TOP, cover_text(album, artist))


@functools.cache
def font_metrics():
    return FontMetrics(FONT)


def cover_text(album, artist):
    """drawtext filters that set the title (shrunk a little, then wrapped onto two lines) and the
    artist inside the band, so that neither runs past the cover's edge."""
    metrics = font_metrics()
    width = COVER - 2 * MARGIN
    size, lines = (fit(metrics, album, width, range(44, 35, -2), 1) or fit(metrics, album, width, range(40, 19, -2), 2)
                   or squeeze(metrics, album, width, 20, 2))
    artist_size, artist_lines = fit(metrics, artist, width, range(28, 15, -2), 1) or squeeze(metrics, artist, width, 16, 1)
    line_height, gap = round(size * 1.2), 12
    block = len(lines) * line_height + gap + artist_size
    top = BAND_TOP + (COVER - BAND_TOP - block) // 2
    placed = [(line, size, top + i * line_height, "white") for i, line in enumerate(lines)]
    placed.append((artist_lines[0], artist_size, top + len(lines) * line_height + gap, "white@0.8"))
    escape = lambda t: t.replace("\\", "").replace(":", "\\:").replace("'", "").replace("%", "")  # noqa: E731
    return ",".join("drawtext=fontfile=%s:text='%s':x=%d:y=%d:fontsize=%d:fontcolor=%s" % (
        FONT, escape(line), MARGIN, y, line_size, colour) for line, line_size, y, colour in placed)


def run(arguments):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y"] + arguments, check=True, stdin=subprocess.DEVNULL)


def lengthen(rng, name):
    return "%s %s" % (name, title(rng, 12, 14))


def plan(rng, count, long_names=False):
    artists = [[make_id(rng), name] for name in BANDS] + [[make_id(rng), person(rng)] for _ in range(14)]
    labels = LABELS
    if long_names:
        artists = [[artist_id, lengthen(rng, name)] for artist_id, name in artists]
        labels = [(lengthen(rng, label), prefix) for label, prefix in LABELS]
    name_words = (12, 16) if long_names else (1, 4)
    albums, songs, jobs = [], [], []
    for index in range(count):
        artist = rng.choice(artists)
        label, prefix = rng.choice(labels)
        release_type = rng.choice(TYPES)
        year = rng.randint(1968, 2025)
        month, day = rng.randint(1, 12), rng.randint(1, 28)
        discs = 1 if rng.random() < 0.85 else rng.randint(2, 3)
        per_disc = {"single": 2, "ep": 4}.get(release_type, rng.randint(4, 7))
        fmt = rng.choice(FORMATS)
        if index == 3:
            fmt = WAVPACK
        album = {
            "id": make_id(rng),
            "name": title(rng, *name_words) + (" (Live)" if release_type == "live" else ""),
            "artist": VARIOUS_ARTISTS[1] if release_type == "compilation" else artist[1],
            "artist_id": VARIOUS_ARTISTS[0] if release_type == "compilation" else artist[0],
            "artists": [list(VARIOUS_ARTISTS)] if release_type == "compilation" else [artist],
            "labels": [label] if rng.random() < 0.9 else [],
            "catalog": "%s-%03d" % (prefix, rng.randint(1, 240)) if rng.random() < 0.85 else "",
            "genres": rng.sample(GENRES, rng.randint(1, 2)),
            "release_type": release_type,
            "year": year,
            "date": "%04d-%02d-%02d" % (year, month, day) if rng.random() < 0.7 else "%04d" % year,
            "original_date": "%04d" % (year - rng.randint(1, 20)) if rng.random() < 0.1 else "",
            "created_at": 1_600_000_000 + index * 86_400 + rng.randrange(86_400),
            "library_id": 2 if index % 5 == 4 else 1,
            "discs": {str(d): ("Side %s" % "ABC"[d - 1] if discs > 1 and rng.random() < 0.6 else "")
                      for d in range(1, discs + 1)},
            "disc_count": discs,
            "comment": "",
            "cover": "covers/%02d.png" % index if index % 17 != 11 else None,  # a few have no art
        }
        albums.append(album)
        folder = "%s/%s" % (album["artist"], album["name"])
        gain = round(rng.uniform(-11, -2), 2)
        for disc in range(1, discs + 1):
            for number in range(1, per_disc + 1):
                performer = rng.choice(artists) if release_type == "compilation" else artist
                credits = [performer] + ([rng.choice(artists)] if rng.random() < 0.12 else [])
                seconds = rng.randint(5, 12)
                suffix, codec, bitrate, depth, rate = fmt
                name = "%s%02d - %s.%s" % ("%d-" % disc if discs > 1 else "", number, title(rng, *name_words), suffix)
                song = {
                    "id": make_id(rng),
                    "album_id": album["id"],
                    "album": album["name"],
                    "title": name.split(" - ", 1)[1].rsplit(".", 1)[0],
                    "artist": " • ".join(c[1] for c in credits),
                    "artists": credits,
                    "remixers": [rng.choice(artists)] if rng.random() < 0.05 else [],
                    "track": number,
                    "disc": disc,
                    "duration": float(seconds),
                    "suffix": suffix,
                    "bitrate": bitrate,
                    "samplerate": rate,
                    "bitdepth": depth,
                    "channels": 2,
                    "path": "%s/%s" % (folder, name),
                    "library_id": album["library_id"],
                    "bpm": rng.choice([0, 0, rng.randint(80, 170)]),
                    "comment": "Recorded live" if release_type == "live" and number == 1 else "",
                    "rg": {"track_gain": round(rng.uniform(-12, 0), 2), "album_gain": gain,
                           "track_peak": round(rng.uniform(0.6, 1.0), 6), "album_peak": 0.998} if rng.random() < 0.8 else None,
                    "genres": album["genres"],
                    "year": year,
                    "created_at": album["created_at"],
                    "file": "audio/%s/%s" % (album["id"], name.replace("/", "_")),
                }
                if song["remixers"]:
                    song["title"] += " (%s Remix)" % song["remixers"][0][1]
                lyrics = lyrics_for(rng, seconds)
                if lyrics:
                    song["lyrics"] = lyrics
                    song["lyrics_text"] = "\n".join(text for _, text in lyrics[0]["lines"])
                songs.append(song)
                jobs.append((song, codec, rate, waveform(rng, seconds), seconds, album, disc, discs, per_disc))
    decompose_some(albums, songs)
    if len(songs) > 7:
        # A mistagged file: its tag value passes through the server unchecked.
        songs[7]["bpm"] = 70_000
        # A file that went missing from disk: listed by the server only without missing=false.
        songs[-1]["missing"] = True
    return albums, songs, jobs


def decompose_some(albums, songs):
    """Names with accents, some written decomposed, as files tagged on a Mac often hold them, and one
    composed, so that a search for either finds both. Draws nothing from the seed."""
    names = {2: ("NFD", "Café Lumière"), 9: ("NFD", "Déjà Vu"), 14: ("NFC", "Café Society")}
    for index, (form, name) in names.items():
        if index >= len(albums):
            continue
        album = albums[index]
        album["name"] = unicodedata.normalize(form, name)
        for song in songs:
            if song["album_id"] == album["id"]:
                song["album"] = album["name"]
    if len(songs) > 12:
        songs[12]["title"] = unicodedata.normalize("NFD", "Señorita Élan")


def lyrics_for(rng, seconds):
    kind = rng.random()
    if kind < 0.55:
        return None
    lines = [title(rng, 3, 6).capitalize() for _ in range(max(2, seconds // 3))]
    plain = {"synced": False, "lang": "eng", "lines": [[None, line] for line in lines]}
    if kind < 0.8:
        return [plain]
    step = seconds * 1000 // (len(lines) + 1)
    synced = {"synced": True, "lang": "eng", "lines": [[step * (i + 1), line] for i, line in enumerate(lines)]}
    return [plain, synced] if kind < 0.9 else [synced]


def encode(folder, job):
    song, codec, rate, expression, seconds, album, disc, discs, per_disc = job
    target = os.path.join(folder, song["file"])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    tags = {"title": song["title"], "artist": song["artist"], "album": album["name"],
            "album_artist": album["artist"], "track": "%d/%d" % (song["track"], per_disc),
            "disc": "%d/%d" % (disc, discs), "date": album["date"], "genre": ";".join(album["genres"])}
    if album["labels"]:
        tags["publisher"] = album["labels"][0]
    if album["catalog"]:
        tags["CATALOGNUMBER"] = album["catalog"]
    if song["bpm"]:
        tags["TBPM" if song["suffix"] == "mp3" else "BPM"] = str(song["bpm"])
    arguments = ["-f", "lavfi", "-i", "aevalsrc=exprs='%s':s=%d:d=%d" % (expression, rate, seconds)]
    for key, value in tags.items():
        arguments += ["-metadata", "%s=%s" % (key, value)]
    run(arguments + codec + [target])
    song["size"] = os.path.getsize(target)


def draw_cover(folder, rng_seed, album):
    if not album["cover"]:
        return
    target = os.path.join(folder, album["cover"])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    rng = random.Random(rng_seed)
    run(["-f", "lavfi", "-i", cover_filter(rng, album["name"], album["artist"]), "-frames:v", "1", target])


def playlists(rng, songs, long_names=False):
    if not songs:
        return []
    present = [s for s in songs if not s.get("missing")]

    def pick(count):
        return [s["id"] for s in rng.sample(present, min(count, len(present)))]

    made = [
        {"id": make_id(rng), "name": "Late night", "comment": "Quiet things", "owner": "demo",
         "entries": pick(14)},
        {"id": make_id(rng), "name": "Road trip", "owner": "demo",
         "entries": pick(22) + [songs[-1]["id"]]},
        {"id": make_id(rng), "name": "Sunday morning", "owner": "demo", "public": True,
         "entries": pick(9)},
        {"id": make_id(rng), "name": "Most played", "owner": "demo", "readonly": True,
         "entries": [s["id"] for s in present[:12]]},
        {"id": make_id(rng), "name": "Guest mix", "owner": "guest", "public": True,
         "entries": pick(6)},
    ]
    # An entry whose file went missing, in the middle, where removing its neighbours shows how the
    # server counts.
    made[0]["entries"].insert(5, songs[-1]["id"])
    if long_names:
        for playlist in made:
            playlist["name"] = lengthen(rng, playlist["name"])
    return made


def generate(folder, albums=60, seed=7, jobs=4, long_names=False):
    rng = random.Random(seed)
    planned_albums, songs, encodings = plan(rng, albums, long_names)
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        work = [pool.submit(encode, folder, job) for job in encodings]
        work += [pool.submit(draw_cover, folder, seed * 1000 + i, album) for i, album in enumerate(planned_albums)]
        for done in work:
            done.result()
    manifest = {"libraries": {"1": "Music", "2": "Archive"}, "albums": planned_albums, "songs": songs,
                "playlists": playlists(rng, songs, long_names)}
    with open(os.path.join(folder, "manifest.json.tmp"), "w", encoding="utf-8") as out:
        json.dump(manifest, out, ensure_ascii=False, indent=1)
    os.replace(os.path.join(folder, "manifest.json.tmp"), os.path.join(folder, "manifest.json"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--albums", type=int, default=60)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--long-names", action="store_true")
    options = parser.parse_args()
    os.makedirs(options.folder, exist_ok=True)
    generate(options.folder, options.albums, options.seed, options.jobs, options.long_names)
    print("demo library written to %s" % options.folder)


if __name__ == "__main__":
    main()
