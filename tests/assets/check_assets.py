#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Redraws the pictures and the application icon and checks them against the committed
ones under assets/ and data/icons/.

    check_assets.py SOURCE_DIR

Beyond byte equality it checks what the windows rely on: each picture's size at 1x and 2x,
no transparency, a 2x file that is really drawn at 2x, the white ground under the title
window's button, and dice whose pips sit symmetrically; and what the desktop relies on:
an icon of each theme size, with an alpha channel, and an SVG that needs no other file.
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from PIL import Image

# name -> 1x size; each also exists as name@2x.png at twice the size.
EXPECTED = {"title": (480, 432), "logo": (32, 32), "arena_icon": (32, 32), "lamp": (14, 14)}
for k in range(1, 7):
    EXPECTED[f"design{k}"] = (32, 32)
    EXPECTED[f"face{k}"] = (32, 32)

ICON = "se.vorlen.Vorlen"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICON_FILES = sorted([f"hicolor/{n}x{n}/apps/{ICON}.png" for n in ICON_SIZES] +
                    [f"hicolor/scalable/apps/{ICON}.svg"])

# The title window puts its 113 x 25 button "Till spel" at (352, 112); the rules text keeps
# left of x = 346 from the banner down to the table, so this strip must be bare white ground.
BUTTON_STRIP = (346, 80, 480, 190)

results = []


def check(name, ok, detail=""):
    results.append(ok)
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else ": " + detail))


def pngs(folder):
    return sorted(f for f in os.listdir(folder) if f.endswith(".png"))


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(top, f), folder)
                  for top, _, names in os.walk(folder) for f in names)


def same_bytes(a, b):
    return os.path.exists(b) and open(a, "rb").read() == open(b, "rb").read()


def check_redrawn(what, where, fresh, committed, wanted, listing):
    """The generator draws exactly the wanted files, the committed folder holds exactly them,
    and each drawn file is the committed one byte for byte."""
    check(f"generator draws exactly the {what}", listing(fresh) == wanted,
          f"got {listing(fresh)}")
    check(f"{where} holds exactly the {what}", listing(committed) == wanted,
          f"got {listing(committed)}")
    for f in wanted:
        check(f"{f} redraws byte for byte",
              same_bytes(os.path.join(fresh, f), os.path.join(committed, f)),
              "differs from the committed file; run make assets")


def check_icons(fresh, committed):
    check_redrawn("icon files", "data/icons", fresh, committed, ICON_FILES, files_under)
    for n in ICON_SIZES:
        pic = Image.open(os.path.join(fresh, f"hicolor/{n}x{n}/apps/{ICON}.png"))
        check(f"icon {n}x{n} is {n}x{n}, RGBA with a clear corner",
              pic.size == (n, n) and pic.mode == "RGBA" and pic.getpixel((0, 0))[3] == 0,
              f"{pic.size} {pic.mode}")
    # Plain SVG: it must parse, and no link may point outside the file.
    svg = ElementTree.parse(os.path.join(fresh, f"hicolor/scalable/apps/{ICON}.svg")).getroot()
    links = [v for e in svg.iter() for k, v in e.attrib.items()
             if k.endswith("href") or v.startswith("url(")]
    check("icon SVG is an svg element whose links stay inside it",
          svg.tag == "{http://www.w3.org/2000/svg}svg" and
          all(v.startswith(("#", "url(#")) for v in links), f"{svg.tag} {links}")


def main(source):
    committed = os.path.join(source, "assets")
    with tempfile.TemporaryDirectory() as fresh:
        icons = os.path.join(fresh, "icons")
        fresh = os.path.join(fresh, "assets")
        run = subprocess.run([sys.executable, os.path.join(source, "tools", "draw_assets.py"),
                              fresh, icons], capture_output=True, text=True)
        check("generator runs", run.returncode == 0, run.stderr)
        if run.returncode != 0:
            return 1
        check_icons(icons, os.path.join(source, "data", "icons"))

        wanted = sorted(f"{n}{s}.png" for n in EXPECTED for s in ("", "@2x"))
        check_redrawn("listed pictures", "assets/", fresh, committed, wanted, pngs)

        for name, (w, h) in EXPECTED.items():
            one = Image.open(os.path.join(fresh, f"{name}.png"))
            two = Image.open(os.path.join(fresh, f"{name}@2x.png"))
            check(f"{name} is {w}x{h}, RGB", one.size == (w, h) and one.mode == "RGB",
                  f"{one.size} {one.mode}")
            check(f"{name}@2x is {2 * w}x{2 * h}, RGB",
                  two.size == (2 * w, 2 * h) and two.mode == "RGB", f"{two.size} {two.mode}")
            if two.size == (2 * w, 2 * h):
                blown_up = one.resize(two.size, Image.NEAREST)
                check(f"{name}@2x is drawn, not enlarged",
                      blown_up.tobytes() != two.tobytes(), "equals the 1x picture doubled")

        for suffix, scale in (("", 1), ("@2x", 2)):
            pic = Image.open(os.path.join(fresh, f"title{suffix}.png"))
            strip = pic.crop(tuple(v * scale for v in BUTTON_STRIP))
            colours = strip.getcolors(1 << 16) or []
            check(f"title{suffix}: nothing drawn beside the button",
                  colours == [(strip.width * strip.height, (255, 255, 255))],
                  f"{len(colours)} colours in {BUTTON_STRIP}")

        # A die face turned half a turn shows the same pips; the plain white design faces
        # must therefore come out unchanged, which fails for a pip placed off by a pixel.
        for k in range(1, 7):
            for suffix in ("", "@2x"):
                pic = Image.open(os.path.join(fresh, f"design{k}{suffix}.png"))
                turned = pic.transpose(Image.ROTATE_180)
                check(f"design{k}{suffix} is point-symmetric", pic.tobytes() == turned.tobytes())

        # The navy faces share their pips: the centre pip of face 1 is the one of faces 3
        # and 5, the corner pips of face 4 are those of faces 2, 3, 5 and 6.
        for suffix, scale in (("", 1), ("@2x", 2)):
            faces = {k: Image.open(os.path.join(fresh, f"face{k}{suffix}.png")) for k in
                     range(1, 7)}
            centre = tuple(v * scale for v in (12, 12, 20, 20))
            for k in (3, 5):
                check(f"face{k}{suffix} centre pip as face1",
                      faces[k].crop(centre).tobytes() == faces[1].crop(centre).tobytes())
            for box in ((4, 4, 12, 12), (20, 20, 28, 28)):
                area = tuple(v * scale for v in box)
                for k in (2, 3, 5, 6):
                    check(f"face{k}{suffix} corner pip {box} as face4",
                          faces[k].crop(area).tobytes() == faces[4].crop(area).tobytes())

    failed = results.count(False)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_assets.py SOURCE_DIR\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
