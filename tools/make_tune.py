#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds Vorlen's finale tune from its score (tools/tune_score.py).

    tools/make_tune.py --midi PATH      write the tune file, 7610 bytes
    tools/make_tune.py --chunks PATH    write the chunk table the game carries (C++ source)
    tools/make_tune.py --check PATH     fail, with a summary, unless PATH is the table as built now

The game writes its tune file from the chunk table, and the file's layout is fixed: the
header, thirteen track chunks at fixed offsets with fixed data lengths, the channel and
program of every part, and two zero bytes after the last chunk. The build asserts every one
of those numbers, so a score change that would shift a single byte fails here, loudly, and
says which track is off by how much. Output depends on nothing but the two files.
"""

import argparse
import os
import re
import sys

# The score sits beside this file; reading it leaves no bytecode behind in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tune_score  # noqa: E402

DIVISION = 384
BAR = 4 * DIVISION
MIDI_SIZE = 7608
FILE_SIZE = 7610
CHUNK_BYTES = 10
CHUNK_COUNT = FILE_SIZE // CHUNK_BYTES

# (offset of "MTrk", data length, channel, program) per track; None where the track has none.
LAYOUT = [
    (14, 761, None, None),
    (783, 1300, 9, 115),
    (2091, 638, 1, 26),
    (2737, 1801, 2, 26),
    (4546, 365, 3, 26),
    (4919, 439, 4, 38),
    (5366, 775, 5, 27),
    (6149, 422, 6, 71),
    (6579, 426, 7, 71),
    (7013, 107, 8, 4),
    (7128, 448, 10, 72),
    (7584, 4, None, None),
    (7596, 4, None, None),
]

TRACK_NAME = "Congratulations"
COPYRIGHT = "Copyright (C) 2026 The Vorlen developers"
SECTION_LABELS = ["GS reset", "Channels"]

# Every part sets its channel up once the conductor's resets have gone out (they end at tick 11).
SETUP_TICK = 48

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
ACCENT = 16


# ---------------------------------------------------------------------------------------------
# Bytes


def vlq(value):
    assert 0 <= value < 1 << 28, value
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def meta(kind, data):
    return bytes([0xFF, kind]) + vlq(len(data)) + data


def sysex(body):
    """A stored system-exclusive event: F0, the length, then the message after its F0."""
    assert body[0] == 0xF0 and body[-1] == 0xF7 and all(b < 0x80 for b in body[1:-1])
    return bytes([0xF0]) + vlq(len(body) - 1) + body[1:]


def roland_dt1(model, address, data):
    """Roland "data set": the checksum makes address + data + checksum a multiple of 128."""
    payload = bytes(address) + bytes(data)
    checksum = (128 - sum(payload) % 128) % 128
    return bytes([0xF0, 0x41, 0x10, model, 0x12]) + payload + bytes([checksum, 0xF7])


def track_chunk(data):
    return b"MTrk" + len(data).to_bytes(4, "big") + data


def events_to_track(events):
    """(tick, bytes) pairs, already in order, as delta-timed track data."""
    out = bytearray()
    now = 0
    for tick, data in events:
        assert tick >= now, (tick, now)
        out += vlq(tick - now) + data
        now = tick
    return bytes(out)


# ---------------------------------------------------------------------------------------------
# Reading the score


def note_number(name):
    letter, rest = name[0], name[1:]
    value = NOTE_NAMES[letter]
    while rest and rest[0] in "#b":
        value += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    number = 12 * (int(rest) + 1) + value
    assert 0 <= number < 128, name
    return number


TOKEN = re.compile(r"(?P<head>[^:]+):(?P<value>\d+)(?P<kind>[.t]?)(?P<marks>(?:[>'~]|@\d+)*)")


def parse_token(token, part):
    """One token of a bar: (pitches, ticks, sounding ticks, velocity); no pitches for a rest."""
    match = TOKEN.fullmatch(token)
    assert match, f"{part['name']}: cannot read {token!r}"
    value = int(match["value"])
    assert value in (1, 2, 4, 8, 16, 32), f"{part['name']}: no note value {value} in {token!r}"
    ticks = BAR // value
    ticks = {"": ticks, ".": ticks * 3 // 2, "t": ticks * 2 // 3}[match["kind"]]
    if match["head"] == "r":
        return [], ticks, 0, 0

    velocity = part["velocity"]
    sounding = max(1, round(ticks * part["gate"]))
    for mark in re.findall(r"[>'~]|@\d+", match["marks"]):
        if mark == ">":
            velocity += ACCENT
        elif mark == "'":
            sounding = ticks // 2
        elif mark == "~":
            sounding = ticks
        else:
            velocity = int(mark[1:])
    assert 1 <= velocity <= 127, f"{part['name']}: velocity {velocity} in {token!r}"
    names = match["head"].split("+")
    if part.get("drums"):
        pitches = [tune_score.DRUMS[name] for name in names]
    else:
        pitches = [note_number(name) for name in names]
    return pitches, ticks, sounding, velocity


def part_notes(part):
    """Every note of a part as (start, end, pitch, velocity), bars checked for full length."""
    notes = []
    for bar, text in enumerate(part["bars"]):
        tick = bar * BAR
        for token in text.split():
            pitches, ticks, sounding, velocity = parse_token(token, part)
            for pitch in pitches:
                notes.append((tick, tick + sounding, pitch, velocity))
            tick += ticks
        assert tick == (bar + 1) * BAR, f"{part['name']}: bar {bar} has {tick - bar * BAR} ticks"
    assert notes and min(start for start, _, _, _ in notes) > SETUP_TICK, part["name"]
    return notes


# ---------------------------------------------------------------------------------------------
# Tracks


def setup_group(part, explicit, fine_range, rpn_close):
    """The channel set-up a part starts with.

    Controllers run on running status except for the first `explicit` of them after the first,
    which repeat the status byte; that, the data-entry fine byte and closing the parameter
    selection are the free choices that bring a track to its fixed length without any filler.
    """
    ch = part["channel"]
    cc = 0xB0 | ch
    controllers = [
        (7, part["volume"]),
        (10, part["pan"]),
        (120, 0),  # all sound off
        (121, 0),  # reset all controllers
        (1, 0),  # modulation
        (64, 0),  # sustain
        (11, 127),  # expression
        (91, part["reverb"]),
        (93, part["chorus"]),
    ]
    out = bytearray()
    out += vlq(SETUP_TICK) + bytes([0xC0 | ch, part["program"]])
    for i, (number, value) in enumerate(controllers):
        status = bytes([cc]) if i == 0 or i <= explicit else b""
        out += b"\x00" + status + bytes([number, value])
    out += b"\x00" + bytes([0xE0 | ch, 0x00, 0x40])  # pitch bend centred
    # Pitch-bend range: two semitones, as every General MIDI player expects.
    rpn = [(101, 0), (100, 0), (6, 2)]
    if fine_range:
        rpn.append((38, 0))
    if rpn_close:
        rpn += [(101, 127), (100, 127)]
    for i, (number, value) in enumerate(rpn):
        out += b"\x00" + (bytes([cc]) if i == 0 else b"") + bytes([number, value])
    return bytes(out)


def note_data(part, notes):
    """The notes after the set-up: note-ons on running status, velocity 0 ending a note."""
    events = []
    last_end = {}
    for start, end, pitch, velocity in sorted(notes):
        # A pitch struck again while it sounds would pair its ends wrongly in any player.
        assert start >= last_end.get(pitch, 0), f"{part['name']}: {pitch} overlaps at {start}"
        last_end[pitch] = end
        events.append((start, 1, pitch, velocity))
        events.append((end, 0, pitch, 0))
    # At one tick, notes end before new ones start, so a repeated pitch is struck again.
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    out = bytearray()
    now = SETUP_TICK
    status = bytes([0x90 | part["channel"]])
    for tick, _, pitch, velocity in events:
        out += vlq(tick - now) + status + bytes([pitch, velocity])
        status = b""
        now = tick
    return bytes(out)


END_OF_TRACK = b"\x00" + meta(0x2F, b"")


def instrument_track(part, length):
    notes = note_data(part, part_notes(part))
    tried = []
    for rpn_close in (False, True):
        for fine_range in (False, True):
            for explicit in range(9):
                data = setup_group(part, explicit, fine_range, rpn_close) + notes + END_OF_TRACK
                if len(data) == length:
                    return data
                tried.append(len(data))
    raise AssertionError(
        f"{part['name']}: the track comes to {min(tried)}..{max(tried)} bytes, it must be "
        f"{length}; change the score by {length - min(tried)} bytes"
    )


def tempo_event(bpm):
    return meta(0x51, (60_000_000 // bpm).to_bytes(3, "big"))


def display_bitmap(picture):
    """The 64 bytes of the module's 16 x 16 dot screen: columns in fives, top row first."""
    assert len(picture) == 16 and all(len(row) == 16 for row in picture)
    data = []
    for first in (0, 5, 10, 15):
        for row in picture:
            bits = 0
            for column in range(first, first + 5):
                bits <<= 1
                if column < 16 and row[column] == "#":
                    bits |= 1
            data.append(bits)
    return data


def conductor_track():
    events = [(0, meta(0x03, TRACK_NAME.encode("ascii"))),
              (0, meta(0x02, COPYRIGHT.encode("ascii")))]
    labels = [part["name"] for part in tune_score.PARTS] + SECTION_LABELS
    for label in labels:
        assert len(label) <= 8, label
        events.append((0, meta(0x01, (label.ljust(8) + "\n").encode("ascii"))))

    # GS voice reserve, part 10 (the drums) first, then parts 1-9 and 11-16.
    reserve = [0] * 16
    for part in tune_score.PARTS:
        part_number = part["channel"] + 1
        index = 0 if part_number == 10 else part_number if part_number < 10 else part_number - 1
        reserve[index] = 4 if part.get("drums") else 2
    assert sum(reserve) <= 24
    resets = [
        bytes([0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7]),  # General MIDI System On
        roland_dt1(0x42, [0x40, 0x00, 0x7F], [0x00]),  # GS Reset
        roland_dt1(0x42, [0x40, 0x01, 0x10], reserve),
        roland_dt1(0x42, [0x40, 0x01, 0x33], [0x48]),  # reverb level
        roland_dt1(0x42, [0x40, 0x01, 0x3A], [0x30]),  # chorus level
        roland_dt1(0x45, [0x10, 0x00, 0x00], list(tune_score.DISPLAY_TEXT.encode("ascii"))),
    ]
    resets += [roland_dt1(0x45, [0x10, 0x01, 0x00], display_bitmap(picture))
               for picture in tune_score.DISPLAY_PICTURES]
    resets.append(bytes([0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7]))  # and once more, for GM players
    for tick, body in enumerate(resets):
        events.append((tick, sysex(body)))
    last = len(resets) - 1

    events.append((last, meta(0x58, bytes([4, 2, 24, 8]))))  # 4/4
    events.append((last, meta(0x59, bytes([0, 0]))))  # C major
    events.append((last, tempo_event(tune_score.TEMPO_BPM)))
    slowing = [tune_score.TEMPO_BPM] + [bpm for _, _, bpm in tune_score.RITARDANDO]
    assert tune_score.TEMPO_BPM == 120 and len(slowing) == 3
    assert slowing[0] > slowing[1] > slowing[2], "the close slows down"
    for bar, beat, bpm in tune_score.RITARDANDO:
        events.append((bar * BAR + beat * DIVISION, tempo_event(bpm)))
    # The conductor's length is fixed, and it comes out exactly when the track ends with its
    # last tempo change; the parts play on at that tempo to the end of the final chord.
    events.append((events[-1][0], meta(0x2F, b"")))

    assert len(tune_score.DISPLAY_TEXT) == 25 and len(tune_score.DISPLAY_PICTURES) == 5
    assert len(TRACK_NAME) == 15 and len(COPYRIGHT) == 40 and len(labels) == 12
    assert len(resets) == 12 and all(len(sysex(body)) == 75 for body in resets[6:11])
    return events_to_track(events)


# ---------------------------------------------------------------------------------------------
# The file


def check_track(data, channel, program):
    """Walks a finished instrument track: every channel message on its channel, one program."""
    i = 0
    running = None
    programs = []
    while i < len(data):
        while data[i] & 0x80:
            i += 1
        i += 1
        if data[i] == 0xFF:
            kind, i = data[i + 1], i + 2
            length = data[i]
            assert kind == 0x2F and length == 0 and i + 1 == len(data), "only End of Track, last"
            i += 1
            continue
        if data[i] & 0x80:
            running = data[i]
            i += 1
        assert running is not None and running & 0x0F == channel, f"channel {channel}"
        size = 1 if running & 0xF0 in (0xC0, 0xD0) else 2
        if running & 0xF0 == 0xC0:
            programs.append(data[i])
        assert all(b < 0x80 for b in data[i:i + size])
        i += size
    assert programs == [program], f"program {program}"


def build_midi():
    parts = tune_score.PARTS
    assert [p["channel"] for p in parts] == [row[2] for row in LAYOUT[1:11]]
    assert [p["program"] for p in parts] == [row[3] for row in LAYOUT[1:11]]

    tracks = [conductor_track()]
    for part, (_, length, channel, program) in zip(parts, LAYOUT[1:11]):
        data = instrument_track(part, length)
        check_track(data, channel, program)
        tracks.append(data)
    tracks += [END_OF_TRACK, END_OF_TRACK]

    midi = bytearray(b"MThd" + (6).to_bytes(4, "big"))
    midi += (1).to_bytes(2, "big") + len(tracks).to_bytes(2, "big") + DIVISION.to_bytes(2, "big")
    for data, (offset, length, _, _) in zip(tracks, LAYOUT, strict=True):
        assert len(midi) == offset, f"track at {len(midi)}, must be at {offset}"
        assert len(data) == length, f"track at {offset} is {len(data)} bytes, must be {length}"
        midi += track_chunk(data)
    assert len(midi) == MIDI_SIZE, len(midi)
    midi += bytes(FILE_SIZE - MIDI_SIZE)
    assert len(midi) == FILE_SIZE and len(midi) == CHUNK_COUNT * CHUNK_BYTES
    return bytes(midi)


def chunk_source(midi):
    chunks = [midi[k * CHUNK_BYTES:(k + 1) * CHUNK_BYTES].hex().upper()
              for k in range(CHUNK_COUNT)]
    assert len(chunks) == 761 and all(len(c) == 20 for c in chunks)
    lines = [
        "// SPDX-License-Identifier: GPL-3.0-or-later",
        "// The finale tune, ten bytes of the tune file to a chunk, in file order.",
        "// Generated by tools/make_tune.py from tools/tune_score.py: do not edit by hand.",
        "// Change the score and run `make tune` instead.",
        "",
        '#include "tune/tune_chunks.h"',
        "",
        "namespace vorlen {",
        "",
        "// One chunk a line, in file order, as the table is read.",
        "// clang-format off",
        "const std::array<std::string_view, TuneChunkCount> TuneChunks{{",
    ]
    lines += [f'    "{chunk}",' for chunk in chunks]
    lines += ["}};", "// clang-format on", "", "} // namespace vorlen", ""]
    return "\n".join(lines)


def check(path, expected):
    try:
        with open(path, encoding="ascii") as f:
            actual = f.read()
    except (OSError, UnicodeDecodeError) as error:
        print(f"{path}: cannot be read: {error}", file=sys.stderr)
        return 1
    if actual == expected:
        return 0
    want, have = expected.splitlines(), actual.splitlines()
    differing = [i + 1 for i in range(max(len(want), len(have)))
                 if i >= len(want) or i >= len(have) or want[i] != have[i]]
    print(f"{path} is not the table the score gives: {len(differing)} of {len(want)} lines "
          f"differ ({len(have)} lines in the file), first at line(s) "
          f"{', '.join(map(str, differing[:8]))}", file=sys.stderr)
    for line in differing[:3]:
        print(f"  line {line}: file {have[line - 1] if line <= len(have) else '(none)'!r}, "
              f"score {want[line - 1] if line <= len(want) else '(none)'!r}", file=sys.stderr)
    print("Run `make tune` to write it again from the score.", file=sys.stderr)
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--midi", metavar="PATH", help="write the tune file")
    parser.add_argument("--chunks", metavar="PATH", help="write the chunk table source")
    parser.add_argument("--check", metavar="PATH", help="compare PATH with the chunk table")
    args = parser.parse_args()
    if not (args.midi or args.chunks or args.check):
        parser.error("nothing to do: give --midi, --chunks or --check")

    midi = build_midi()
    source = chunk_source(midi)
    if args.midi:
        with open(args.midi, "wb") as f:
            f.write(midi)
    if args.chunks:
        with open(args.chunks, "w", encoding="ascii", newline="\n") as f:
            f.write(source)
    if args.check:
        return check(args.check, source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
