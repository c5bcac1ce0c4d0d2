#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the tune file that the chunk table spells with mido, an independent MIDI reader.

    check_tune_file.py TUNE_CHUNKS_CPP

The table is decoded straight from the C++ source, so this checks what the game carries, not
what the generator would write today (the table-matches-score test covers that). When
VORLEN_BUILT_TUNE names the tune file written at build time for installation, it must be exactly
the bytes the table spells.
"""

import io
import os
import re
import sys
import unittest

import mido

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else "tune/tune_chunks.cpp"
BUILT = os.environ.get("VORLEN_BUILT_TUNE", "")

# (data length, channel, program) of each track; the conductor and the two empty tracks have
# neither channel nor program.
TRACKS = [
    (761, None, None), (1300, 9, 115), (638, 1, 26), (1801, 2, 26), (365, 3, 26),
    (439, 4, 38), (775, 5, 27), (422, 6, 71), (426, 7, 71), (107, 8, 4), (448, 10, 72),
    (4, None, None), (4, None, None),
]
SETUP_CONTROLLERS = {7, 10, 120, 121, 1, 64, 11, 91, 93, 101, 100, 6}


def decode_table(path):
    with open(path, encoding="ascii") as f:
        chunks = re.findall(r'"([0-9A-F]*)"', f.read())
    assert len(chunks) == 761 and all(len(c) == 20 for c in chunks), "761 chunks of 20 digits"
    return bytes.fromhex("".join(chunks))


def absolute(track):
    tick = 0
    for message in track:
        tick += message.time
        yield tick, message


class TuneFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = decode_table(SOURCE)
        cls.midi = mido.MidiFile(file=io.BytesIO(cls.data))

    def test_layout(self):
        self.assertEqual(len(self.data), 7610)
        self.assertEqual(self.data[-2:], b"\0\0")
        self.assertEqual(self.data[:14], b"MThd\0\0\0\6\0\1\0\x0d\x01\x80")
        offset = 14
        for length, _, _ in TRACKS:
            self.assertEqual(self.data[offset:offset + 4], b"MTrk", offset)
            self.assertEqual(int.from_bytes(self.data[offset + 4:offset + 8], "big"), length)
            offset += 8 + length
        self.assertEqual(offset, 7608)
        self.assertEqual((self.midi.type, len(self.midi.tracks)), (1, 13))
        self.assertEqual(self.midi.ticks_per_beat, 384)

    @unittest.skipUnless(BUILT, "VORLEN_BUILT_TUNE names no built tune file")
    def test_built_file_is_the_table(self):
        with open(BUILT, "rb") as f:
            self.assertEqual(f.read(), self.data)

    def test_length_is_a_short_finale(self):
        self.assertGreaterEqual(self.midi.length, 15)
        self.assertLessEqual(self.midi.length, 30)

    def test_instrument_tracks(self):
        for track, (_, channel, program) in zip(self.midi.tracks, TRACKS):
            with self.subTest(track=track.name or channel):
                voices = [m for m in track if not m.is_meta]
                if channel is None:
                    self.assertTrue(all(m.type != "note_on" for m in track))
                    continue
                self.assertTrue(all(m.channel == channel for m in voices))
                self.assertEqual(voices[0].type, "program_change")
                self.assertEqual([m.program for m in voices if m.type == "program_change"],
                                 [program])
                notes = [i for i, m in enumerate(voices) if m.type == "note_on"]
                setup = voices[:notes[0]]
                self.assertEqual({m.control for m in setup if m.type == "control_change"}
                                 & SETUP_CONTROLLERS, SETUP_CONTROLLERS)
                self.assertEqual(sum(m.type == "pitchwheel" for m in setup), 1)
                # Only note-ons after the set-up, and every note ends with a velocity of 0.
                self.assertTrue(all(m.type == "note_on" for m in voices[notes[0]:]))
                sounding = {}
                for m in voices[notes[0]:]:
                    sounding[m.note] = sounding.get(m.note, 0) + (1 if m.velocity else -1)
                    self.assertGreaterEqual(sounding[m.note], 0)
                self.assertFalse(any(sounding.values()), "a note is left sounding")

    def test_conductor(self):
        events = list(absolute(self.midi.tracks[0]))
        kinds = [m.type for _, m in events]
        self.assertEqual(kinds[:14], ["track_name", "copyright"] + ["text"] * 12)
        self.assertEqual(events[0][1].name, "Congratulations")
        self.assertEqual(len(events[1][1].text), 40)
        for _, m in events[2:14]:
            self.assertRegex(m.text, r"^[ -~]{8}\n$")

        resets = events[14:26]
        self.assertEqual([t for t, _ in resets], list(range(12)))
        self.assertTrue(all(m.type == "sysex" for _, m in resets))
        gm_on = (0x7E, 0x7F, 0x09, 0x01)
        self.assertEqual((resets[0][1].data, resets[11][1].data), (gm_on, gm_on))
        self.assertEqual(resets[1][1].data, (0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41))
        for _, m in resets[1:11]:
            # Roland data set: address + data + checksum is a multiple of 128.
            self.assertEqual(m.data[:2] + m.data[3:4], (0x41, 0x10, 0x12))
            self.assertEqual(sum(m.data[4:]) % 128, 0)
        self.assertEqual([m.data[4:7] for _, m in resets[2:5]],
                         [(0x40, 0x01, 0x10), (0x40, 0x01, 0x33), (0x40, 0x01, 0x3A)])
        # The display messages (model 45): 25 characters of text, then five 64-byte pictures.
        text = resets[5][1].data
        self.assertEqual((text[2], text[4:7]), (0x45, (0x10, 0x00, 0x00)))
        self.assertEqual(len(text), 4 + 3 + 25 + 1)
        for _, m in resets[6:11]:
            self.assertEqual((m.data[2], m.data[4:7], len(m.data)), (0x45, (0x10, 0x01, 0x00), 72))
            self.assertTrue(all(b < 0x20 for b in m.data[7:71]))

        rest = events[26:]
        self.assertEqual([(t, m.type) for t, m in rest[:3]],
                         [(11, "time_signature"), (11, "key_signature"), (11, "set_tempo")])
        self.assertEqual((rest[0][1].numerator, rest[0][1].denominator), (4, 4))
        self.assertEqual(rest[1][1].key, "C")
        tempi = [m.tempo for _, m in rest if m.type == "set_tempo"]
        self.assertEqual(tempi[0], 500000)
        self.assertEqual(len(tempi), 3)
        self.assertTrue(tempi[0] < tempi[1] < tempi[2], "the close slows down")
        self.assertEqual(kinds[-1], "end_of_track")
        self.assertTrue(all(m.is_meta or m.type == "sysex" for _, m in events),
                        "no channel messages")
        # The slowing down comes at the very end, not in the middle of the march.
        first_slow = next(t for t, m in rest if m.type == "set_tempo" and m.tempo > 500000)
        self.assertGreater(first_slow / 384 * 0.5, self.midi.length - 8)


if __name__ == "__main__":
    unittest.main(verbosity=2)
