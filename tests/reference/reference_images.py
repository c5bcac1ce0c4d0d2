#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference images of the game's windows: shoots them, compares them, renews them.

    reference_images.py compare SHOTS_BINARY WORKDIR
    reference_images.py write   SHOTS_BINARY WORKDIR
    reference_images.py shoot   SHOTS_BINARY WORKDIR [SCALE ...]

Each scale runs the scripted game (reference_shots) on a private Xvfb of its own. `compare`
checks the shots at 100 % and 200 % against images/NAME-PERCENT.png and, for each one that
differs, writes WORKDIR/diff/NAME-PERCENT.png: the reference faded to grey with every
differing pixel in magenta. `write` replaces the files in images/ with new shots; `shoot`
only takes shots (at any scales, such as 1.25) into WORKDIR/PERCENT/ to look at.

A pixel counts as different when one of its channels differs by more than TOLERANCE. The same
display, fonts and scale give identical pixels; the tolerance only lets another FreeType or Qt
shade a glyph's edge a little differently. One set serves Qt 6.4 (Debian 12) and Qt 6.8
(Debian 13) alike: the game draws its own faces and frames, so Qt 6.8's shots differ from these
in a few dozen glyph-edge pixels, by at most 6 of 255. Anything a player could notice -- a
caption, a control moved by one pixel, another colour -- changes hundreds of pixels by far more.

A newer release's text rendering may place a single mark a pixel apart, which the tolerance
does not cover: Debian's unstable draws the ring of "å" in "Föregående" one pixel higher at
100 % (12 pixels of the round and the finale pictures; every other pixel matches). Such a
picture has a second reference, images/alternates/NAME-PERCENT.png, reviewed as the first, and
a shot passes when it matches either. `write` leaves a reference alone when the new shot matches
its alternate, so that renewing them on a newer release keeps the older release's picture.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "program"))

from PIL import Image, ImageChops  # noqa: E402

from desktop import Desktop  # noqa: E402

IMAGES = os.path.join(HERE, "images")
ALTERNATES = os.path.join(IMAGES, "alternates")
NAMES = ("title", "start", "rules", "about", "round", "finale")
REFERENCE_SCALES = (1, 2)
TOLERANCE = 16


def percent(scale):
    return str(round(scale * 100))


def shoot(binary, folder, scale):
    """Runs the scripted game at one display scale and returns the folder of its shots."""
    os.makedirs(folder, exist_ok=True)
    for name in NAMES:
        path = os.path.join(folder, name + ".png")
        if os.path.exists(path):
            os.remove(path)
    # Large enough that the title window fits whole at 200 %.
    desktop = Desktop(width=2048, height=1536)
    try:
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_ENABLE_HIGHDPI_SCALING="1",
                   QT_SCALE_FACTOR=str(scale), LC_ALL="C.UTF-8")
        # Qt 6 passes a fractional scale (1.25) through unrounded by default; a rounding named
        # in the environment would change that (and Qt 6.8 warns of it).
        for name in ("QT_SCALE_FACTOR_ROUNDING_POLICY",
                     "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                     "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME", "QT_ACCESSIBILITY"):
            env.pop(name, None)
        run = subprocess.run([binary, folder], env=env, capture_output=True, text=True,
                             timeout=300)
        if run.returncode != 0:
            raise SystemExit(f"reference_shots failed at {percent(scale)} %:\n{run.stderr}")
    finally:
        desktop.close()
    return folder


def difference(reference, shot):
    """None when the pictures match; otherwise (count, picture of the differences)."""
    if reference.size != shot.size:
        return -1, None
    delta = ImageChops.difference(reference, shot)
    channels = [band.point(lambda v: 255 if v > TOLERANCE else 0) for band in delta.split()]
    mask = ImageChops.lighter(ImageChops.lighter(channels[0], channels[1]), channels[2])
    count = sum(1 for v in mask.getdata() if v)
    if count == 0:
        return None
    faded = Image.blend(reference.convert("L").convert("RGB"), Image.new("RGB", reference.size,
                                                                          (255, 255, 255)), 0.6)
    faded.paste((255, 0, 255), mask=mask)
    return count, faded


def matches_alternate(label, shot):
    """Whether the shot matches the picture's alternate reference, where it has one."""
    path = os.path.join(ALTERNATES, label + ".png")
    return os.path.exists(path) and \
        difference(Image.open(path).convert("RGB"), shot) is None


def compare(binary, work):
    diff_folder = os.path.join(work, "diff")
    shutil.rmtree(diff_folder, ignore_errors=True)
    failures = []
    for scale in REFERENCE_SCALES:
        shots = shoot(binary, os.path.join(work, percent(scale)), scale)
        for name in NAMES:
            label = f"{name}-{percent(scale)}"
            reference = Image.open(os.path.join(IMAGES, label + ".png")).convert("RGB")
            shot = Image.open(os.path.join(shots, name + ".png")).convert("RGB")
            found = difference(reference, shot)
            if found is None:
                print(f"ok   {label}")
                continue
            if matches_alternate(label, shot):
                print(f"ok   {label} (its alternate)")
                continue
            count, picture = found
            if picture is None:
                failures.append(f"{label}: shot is {shot.size[0]}x{shot.size[1]}, reference "
                                f"{reference.size[0]}x{reference.size[1]}; shot in {shots}")
                print(f"FAIL {label}: size differs")
                continue
            os.makedirs(diff_folder, exist_ok=True)
            target = os.path.join(diff_folder, label + ".png")
            picture.save(target)
            failures.append(f"{label}: {count} pixels differ; differences in {target}, "
                            f"shot in {os.path.join(shots, name + '.png')}")
            print(f"FAIL {label}: {count} pixels differ, see {target}")
    if failures:
        print("\nThe windows no longer look like the reference images:\n  " +
              "\n  ".join(failures) +
              "\nIf the change is meant, renew them with `make reference-images` and look at "
              "the new images before committing them.")
        return 1
    return 0


def write(binary, work):
    os.makedirs(IMAGES, exist_ok=True)
    for scale in REFERENCE_SCALES:
        shots = shoot(binary, os.path.join(work, percent(scale)), scale)
        for name in NAMES:
            label = f"{name}-{percent(scale)}"
            target = os.path.join(IMAGES, label + ".png")
            shot = os.path.join(shots, name + ".png")
            if matches_alternate(label, Image.open(shot).convert("RGB")):
                print(f"kept {os.path.relpath(target)}: the shot matches its alternate")
                continue
            shutil.copyfile(shot, target)
            print(f"wrote {os.path.relpath(target)}")
    return 0


def main(argv):
    if len(argv) < 4 or argv[1] not in ("compare", "write", "shoot"):
        sys.stderr.write(__doc__)
        return 2
    command, binary, work = argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3])
    if command == "compare":
        return compare(binary, work)
    if command == "write":
        return write(binary, work)
    for scale in [float(s) for s in argv[4:]] or REFERENCE_SCALES:
        folder = shoot(binary, os.path.join(work, percent(scale)), scale)
        print(f"shots at {percent(scale)} % in {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
