# SPDX-License-Identifier: GPL-3.0-or-later
"""The score of Vorlen's finale tune: a festive march in C major, our own, for the winner.

Read by tools/make_tune.py, which turns it into the tune file and the chunk table.

Notation, one string per bar, tokens separated by spaces:
    C5:4        a note: name, octave (C4 is middle C), colon, note value
    C4+E4+G4:2  a chord: notes joined by "+"
    r:8         a rest
    values      1 whole, 2 half, 4 quarter, 8 eighth, 16 sixteenth, 32;
                "." after it dots it, "t" makes it a triplet value (two thirds)
    suffixes    ">" accent, "'" short (staccato), "~" held to its full value,
                "@NN" an exact velocity (1..127)
Drum parts name their sounds instead of pitches (see DRUMS). Every bar must add up to a full
4/4 bar; bar 0 opens with the channel set-up, so its music waits for the second beat.

Harmony, bar by bar (two chords in a bar split it in halves):
    0 pickup   1 C   2 F C   3 Dm7 G7   4 C G7   5 C C7   6 F Dm
    7 C/G G7   8 C C7   9 F Dm   10 C Dm7   11 F G7 (slowing down)   12 C (final chord)
"""

# Beats per minute: the march, then the two steps of the closing ritardando, by bar and beat.
# The final chord (bar 12) is held at the last, slowest tempo.
TEMPO_BPM = 120
RITARDANDO = [(11, 0, 100), (11, 2, 76)]

DRUMS = {
    "kick": 36, "stick": 37, "snare": 38, "clap": 39, "tomlo": 45, "hat": 42, "tommid": 47,
    "ohat": 46, "tomhi": 50, "crash": 49, "ride": 51, "tamb": 54, "splash": 55, "floor": 41,
}

# The rhythm guitar's chord shapes, and its bar: four eighths of one chord, four of the next.
C, F, Dm, Dm7 = "E4+G4+C5", "F4+A4+C5", "D4+F4+A4", "D4+F4+A4+C5"
G7, G7full, C7 = "D4+F4+B4", "D4+F4+G4+B4", "E4+G4+Bb4"


def strum(first, second):
    return " ".join([f"{first}:8> {first}:8"] * 2 + [f"{second}:8> {second}:8"] * 2)


# One instrument part per track, in file order. Volume, pan, reverb and chorus are the
# controller values the part sets up with; velocity is its normal note strength; gate is the
# share of each note value that sounds (the rest is the breath before the next note).
PARTS = [
    # The drum channel's program number is part of the file's fixed layout; players with no kit
    # under it fall back to the standard kit, which is the one this part is written for.
    dict(name="Drums", channel=9, program=115, volume=100, pan=64, reverb=40, chorus=0,
         velocity=92, gate=0.25, drums=True, bars=[
        # 0: a snare roll swells into the first bar
        "r:4 snare:16@40 snare:16@46 snare:16@52 snare:16@58 snare:16@64 snare:16@70 "
        "snare:16@76 snare:16@82 snare:16@88 snare:16@94 snare:16@100 snare:16@110",
        # 1-4: the march beat, with a fill into the second verse
        "kick+crash:8> hat:8 snare+hat:8 hat:8 kick+hat:8 hat:8 snare+hat:8 hat:8",
        "kick+hat:8 hat:8 snare+hat:8 hat:8 kick+hat:8 hat:8 snare+hat:8 kick+hat:16 hat:16",
        "kick+hat:8 hat:8 snare+hat:8 hat:8 kick+hat:8 hat:16 hat:16 snare+hat:8 hat:16 hat:16",
        "kick+hat:8 hat:8 snare+hat:8 hat:16 hat:16 kick:8 snare:16 snare:16 "
        "tomhi:16 tomhi:16 tommid:16 tomlo:16",
        # 5-8: the second verse rides on the open hat
        "kick+crash:8> ohat:8 snare+tamb+hat:8 hat:8 "
        "kick+ohat:8 hat:8 snare+tamb+hat:8 hat:16 hat:16",
        "kick+hat:8 hat:8 snare+tamb+hat:8 hat:8 "
        "kick+hat:8 kick+hat:8 snare+tamb+hat:8 hat:16 hat:16",
        "kick+ohat:8 hat:8 snare+tamb+hat:8 hat:8 kick+ohat:8 hat:8 snare+tamb+hat:8 hat:16 hat:16",
        "kick+hat:8 hat:8 snare+tamb+hat:8 hat:8 kick:16 snare:16 snare:16 snare:16 "
        "tomhi:16 tomhi:16 tomlo:16 floor:16",
        # 9-10: the refrain, claps on the back beat
        "kick+crash:8> tamb+hat:16 tamb:16 snare+clap+hat:8 tamb+hat:16 tamb:16 "
        "kick+hat:8 tamb+hat:16 tamb:16 snare+clap+hat:8 tamb+hat:16 tamb:16",
        "kick+hat:8 tamb+hat:16 tamb:16 snare+clap+hat:8 tamb+hat:16 tamb:16 "
        "kick+hat:8 snare:16 snare:16 snare:16 snare:16 tomhi:16 tomlo:16",
        # 11: the slowing cadence, on the toms
        "kick+crash:4> tomhi:8 tomhi:8 kick+tommid:8 tommid:8 tomlo:16 tomlo:16 floor:16 floor:16",
        # 12: the final chord
        "kick+crash:4~@118 snare:32@76 snare:32@74 snare:32@72 snare:32@70 snare:32@68 "
        "snare:32@66 snare:32@64 snare:32@62 snare:32@60 snare:32@58 snare:32@56 snare:32@54 "
        "snare:32@52 snare:32@50 snare:32@48 snare:32@46 r:4",
    ]),
    dict(name="Guitar 1", channel=1, program=26, volume=78, pan=40, reverb=50, chorus=20,
         velocity=76, gate=0.9, bars=[
        "r:1",
        # broken chords under the melody
        "C4:8 G4:8 E4:8 G4:8 C4:8 G4:8 E4:8 G4:8",
        "C4:8 A4:8 F4:8 A4:8 C4:8 G4:8 E4:8 G4:8",
        "D4:8 A4:8 F4:8 A4:8 B3:8 G4:8 F4:8 G4:8",
        "C4:8 G4:8 E4:8 G4:8 B3:8 G4:8 F4:8 G4:8",
        "C4:8 G4:8 E4:8 G4:8 C4:8 G4:8 E4:8 Bb4:8",
        "C4:8 A4:8 F4:8 A4:8 D4:8 A4:8 F4:8 A4:8",
        "G3:8 E4:8 C4:8 E4:8 B3:8 G4:8 F4:8 G4:8",
        "C4:8 G4:8 E4:8 G4:8 C4:8 G4:8 E4:8 Bb4:8",
        "C4:8 A4:8 F4:8 A4:8 D4:8 A4:8 F4:8 A4:8",
        "C4:8 G4:8 E4:8 G4:8 D4:8 A4:8 F4:8 C5:8",
        "C4:2 B3:2",
        "C4+C5:2.~ r:4",
    ]),
    dict(name="Guitar 2", channel=2, program=26, volume=64, pan=24, reverb=40, chorus=30,
         velocity=72, gate=0.5, bars=[
        f"r:4 r:8 {C}:8 {C}:8 {C}:8 {C}:8 {G7}:8",
        # the rhythm guitar: a chord on every eighth, leaning on the beats
        strum(C, C), strum(F, C), strum(F, G7), strum(C, G7),
        strum(C, C7), strum(F, Dm), strum(C, G7), strum(C, C7),
        strum(F, Dm), strum(C, Dm7), strum(F, G7full),
        f"{C}+E5:2.~ r:4",
    ]),
    dict(name="Guitar 3", channel=3, program=26, volume=64, pan=88, reverb=70, chorus=40,
         velocity=64, gate=0.96, bars=[
        "r:1", "r:1", "r:1", "r:1", "r:1",
        # held chords that fill out the second verse and the refrain
        "C3+G3+E4:2 C3+G3+Bb3+E4:2",
        "F3+C4+A4:2 D3+A3+F4:2",
        "G3+C4+E4:2 G3+B3+F4:2",
        "C3+G3+E4:2 C3+G3+Bb3+E4:2",
        "F3+C4+A4:2 D3+A3+F4:2",
        "C3+G3+E4:2 D3+A3+F4:2",
        "F3+C4+A4:2 G3+D4+F4+B4:2",
        "C3+G3+E4+C5:2.~ r:4",
    ]),
    dict(name="SynBass", channel=4, program=38, volume=92, pan=64, reverb=10, chorus=0,
         velocity=96, gate=0.8, bars=[
        "r:2 G2:4 B2:4",
        "C3:4> G2:8 C3:8 E2:4 G2:4",
        "F2:4> C3:8 F2:8 C3:4 G2:4",
        "D3:4> A2:8 D3:8 G2:4 B2:4",
        "C3:4> E3:4 G2:4 B2:8 D3:8",
        "C3:4> G2:4 C3:4 Bb2:4",
        "A2:4> C3:8 A2:8 D3:4 C3:4",
        "G2:4> C3:8 E3:8 G2:4 B2:4",
        "C3:4> E3:4 C3:4 Bb2:8 G2:8",
        "A2:4> C3:4 D3:4 A2:4",
        "C3:4> G2:8 C3:8 D3:4 A2:8 D3:8",
        "F2:4> A2:4 G2:2",
        "C2:2.~ r:4",
    ]),
    dict(name="Guitar 4", channel=5, program=27, volume=66, pan=100, reverb=40, chorus=50,
         velocity=70, gate=0.45, bars=[
        "r:2 r:8 G4+C5:8 r:8 F4+B4:8",
        # off-beat chops, high up the neck
        "r:8 G4+C5:8 r:8 G4+C5:8 r:8 G4+C5:8 r:8 G4+C5:8",
        "r:8 A4+C5:8 r:8 A4+C5:8 r:8 G4+C5:8 r:8 G4+C5:8",
        "r:8 A4+C5:8 r:8 A4+C5:8 r:8 G4+B4:8 r:8 F4+B4:8",
        "r:8 G4+C5:8 r:8 G4+C5:8 r:8 G4+B4:8 r:8 F4+B4:8",
        "r:8 G4+C5:8 r:8 G4+C5:8 r:8 G4+Bb4:8 r:8 G4+Bb4:8",
        "r:8 A4+C5:8 r:8 A4+C5:8 r:8 F4+A4:8 r:8 F4+A4:8",
        "r:8 G4+C5:8 r:8 G4+C5:8 r:8 G4+B4:8 r:8 F4+B4:8",
        "r:8 G4+C5:8 r:8 G4+C5:8 r:8 G4+Bb4:8 r:8 G4+Bb4:8",
        "r:8 A4+C5:16 A4+C5:16 r:8 A4+C5:16 A4+C5:16 r:8 F4+A4:16 F4+A4:16 r:8 F4+A4:16 F4+A4:16",
        "r:8 G4+C5:16 G4+C5:16 r:8 G4+C5:16 G4+C5:16 r:8 F4+A4:16 F4+A4:16 r:8 F4+C5:16 F4+C5:16",
        "r:8 A4+C5:8 r:8 A4+C5:8 r:8 G4+B4:8 r:8 F4+B4:8",
        "G4+C5+E5:2.~ r:4",
    ]),
    dict(name="Clarin 1", channel=6, program=71, volume=110, pan=58, reverb=50, chorus=0,
         velocity=96, gate=0.88, bars=[
        # the melody
        "r:2 G4:8 C5:8 E5:8 G5:8",
        "C6:4.> G5:8 E5:4 G5:4",
        "A5:4> C6:4 G5:2",
        "F5:4.> E5:8 D5:4 G5:4",
        "E5:4> C5:4 r:4 G4:8 B4:8",
        "C6:4.> G5:8 E5:4 Bb5:4",
        "A5:4> C6:8 A5:8 F5:4 A5:4",
        "G5:4> E5:8 C5:8 D5:4 F5:4",
        "E5:2> r:8 C5:8 E5:8 G5:8",
        "C6:4> A5:8 C6:8 F6:4 D6:4",
        "C6:4> G5:8 E5:8 F5:4 D5:4",
        "A5:4> C6:4 B5:4 D6:4",
        "C6:2.~> r:4",
    ]),
    dict(name="Clarin 2", channel=7, program=71, volume=86, pan=72, reverb=50, chorus=0,
         velocity=84, gate=0.88, bars=[
        # the second voice, mostly a third or a sixth under the melody
        "r:2 G4:8 G4:8 C5:8 E5:8",
        "E5:4.> E5:8 C5:4 E5:4",
        "F5:4> A5:4 E5:2",
        "D5:4.> C5:8 B4:4 D5:4",
        "C5:4> G4:4 r:4 D4:8 F4:8",
        "E5:4.> E5:8 C5:4 G5:4",
        "F5:4> A5:8 F5:8 D5:4 F5:4",
        "E5:4> C5:8 G4:8 B4:4 D5:4",
        "C5:2> r:8 G4:8 C5:8 E5:8",
        "A5:4> F5:8 A5:8 A5:4 F5:4",
        "E5:4> E5:8 C5:8 D5:4 A4:4",
        "F5:4> A5:4 G5:4 B5:4",
        "E5:2.~> r:4",
    ]),
    dict(name="E.Piano", channel=8, program=4, volume=84, pan=64, reverb=80, chorus=60,
         velocity=80, gate=0.97, bars=[
        "r:1", "r:1", "r:1", "r:1", "r:1", "r:1", "r:1", "r:1", "r:1", "r:1", "r:1",
        # bells on the last two chords
        "r:2 D5+F5+G5+B5:2",
        "C5+E5+G5+C6:2.~ r:4",
    ]),
    dict(name="Piccolo", channel=10, program=72, volume=80, pan=80, reverb=60, chorus=0,
         velocity=84, gate=0.85, bars=[
        "r:2 G5:8 C6:8 E6:8 G6:8",
        "C7:4.> G6:8 E6:4 G6:4",
        "A6:4> C7:4 G6:2",
        "F6:4.> E6:8 D6:4 G6:4",
        "E6:4> C6:4 r:4 G6:16 F6:16 E6:16 D6:16",
        "C7:4.> G6:8 E6:4 Bb6:4",
        "A6:4> C7:8 A6:8 F6:4 A6:4",
        "G6:4> E6:8 C6:8 D6:4 F6:4",
        "E6:2> r:8 C6:8 E6:8 G6:8",
        "C7:4> A6:8 C7:8 F7:4 D7:4",
        "C7:4> G6:8 E6:8 F6:4 D6:4",
        "A6:4> C7:4 B6:4 D7:4",
        "D7:16t B6:16t D7:16t C7:2.~> r:8",
    ]),
]

# The sound module's screen while the tune is set up: a line of text, then five 16 x 16
# pictures in turn, ending on the winner's cup.
DISPLAY_TEXT = "Vorlen: Grattis vinnaren!"

DISPLAY_PICTURES = [
    [
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        ".......##.......",
        "......####......",
        "......####......",
        ".......##.......",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
    ],
    [
        "................",
        "................",
        "................",
        ".......##.......",
        ".......##.......",
        "...#...##...#...",
        "....#.####.#....",
        "....########....",
        "...##########...",
        "....########....",
        "....#.####.#....",
        "...#...##...#...",
        ".......##.......",
        ".......##.......",
        "................",
        "................",
    ],
    [
        ".......##.......",
        ".......##.......",
        "......####......",
        "......####......",
        "##############..",
        ".############...",
        "..##########....",
        "...########.....",
        "...########.....",
        "..####..####....",
        "..###....###....",
        ".##........##...",
        ".#..........#...",
        "................",
        "................",
        "................",
    ],
    [
        "################",
        "#..............#",
        "#.##........##.#",
        "#.##........##.#",
        "#..............#",
        "#..............#",
        "#.##........##.#",
        "#.##........##.#",
        "#..............#",
        "#..............#",
        "#.##........##.#",
        "#.##........##.#",
        "#..............#",
        "#..............#",
        "################",
        "................",
    ],
    [
        "..############..",
        "###..........###",
        "#.#..........#.#",
        "#.#...##.....#.#",
        "#.#..###.....#.#",
        ".##...##.....##.",
        "..#...##.....#..",
        "...#..##....#...",
        "....#.##...#....",
        ".....####.#.....",
        "......####......",
        ".......##.......",
        ".......##.......",
        ".....######.....",
        "....########....",
        "....########....",
    ],
]
