#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference images of the game's windows: shoots them, compares them, renews them.

    reference_images.py compare SHOTS_BINARY WORKDIR
    reference_images.py write   SHOTS_BINARY WORKDIR
    reference_images.py shoot   SHOTS_BINARY WORKDIR [SCALE ...]

Each scale runs the scripted game (reference_shots) on a private Xvfb of its own, once with each
set of fonts in FONT_SETS: the fonts the game's package depends on alone, as on a bare machine,
and those with the fonts a Debian desktop commonly has. Fontconfig picks fallbacks among the
latter for characters the game's own fonts lack, and none of them may change a window. Each run
sees only its own set, through a private fontconfig configuration whatever the machine has
installed. `compare` checks every shot against the one set of references,
images/NAME-PERCENT.png, and for each one that differs writes
WORKDIR/SET/diff/NAME-PERCENT.png: the reference faded to grey with every differing pixel in
magenta. `write` replaces the files in images/ with new shots taken with the game's own fonts;
`shoot` only takes shots (at any scales, such as 1.25) into WORKDIR/SET/PERCENT/ to look at.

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
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "program"))

from PIL import Image, ImageChops  # noqa: E402

from desktop import Desktop  # noqa: E402

IMAGES = os.path.join(HERE, "images")
ALTERNATES = os.path.join(IMAGES, "alternates")
CONTROL = os.path.join(HERE, "..", "..", "debian", "control")
NAMES = ("title", "start", "rules", "about", "name", "round", "finale")
REFERENCE_SCALES = (1, 2)
TOLERANCE = 16

# The font packages a Debian desktop commonly has beside the game's own: GNOME's and KDE's bring
# Noto, printing and ImageMagick bring Noto Sans Mono, Droid and URW (through Ghostscript).
DESKTOP_FONTS = ("fonts-noto-core", "fonts-noto-mono", "fonts-droid-fallback",
                 "fonts-urw-base35", "fonts-cantarell", "fonts-dejavu-extra")
FONT_FILE = re.compile(r"\.(ttf|otf|ttc|otc|pfb|pfa|t1|pcf|pcf\.gz)$", re.IGNORECASE)
SYSTEM_FONTS_CONF = "/etc/fonts/fonts.conf"
FONTS_FOLDER = "/usr/share/fonts"


def game_fonts():
    """The font packages the game's package depends on."""
    with open(CONTROL, encoding="utf-8") as control:
        text = control.read()
    depends = re.search(r"^Depends:(.*(?:\n[ \t].*)*)", text, re.MULTILINE).group(1)
    return tuple(sorted(set(re.findall(r"\b(fonts-[a-z0-9.+-]+)", depends))))


FONT_SETS = (("game", game_fonts), ("desktop", lambda: game_fonts() + DESKTOP_FONTS))


def dpkg_query(*args):
    return subprocess.run(["dpkg-query", *args], capture_output=True, text=True, check=False)


def font_files(packages):
    """The font files that the packages install where fontconfig looks, and those of the font
    packages they depend on (a transitional package holds none of its own)."""
    files, seen, pending = set(), set(), list(packages)
    while pending:
        package = pending.pop()
        if package in seen:
            continue
        seen.add(package)
        status = dpkg_query("-W", "-f=${db:Status-Status}\n${Depends}", package)
        lines = status.stdout.split("\n", 1)
        if status.returncode != 0 or lines[0] != "installed":
            raise SystemExit(f"the font package {package} is not installed "
                             "(scripts/install-deps installs it)")
        for alternatives in lines[1].split(","):
            for name in re.findall(r"^\s*(fonts-[a-z0-9.+-]+)|\|\s*(fonts-[a-z0-9.+-]+)",
                                   alternatives):
                name = name[0] or name[1]
                if dpkg_query("-W", "-f=${db:Status-Status}", name).stdout == "installed":
                    pending.append(name)
                    break
        for path in dpkg_query("-L", package).stdout.splitlines():
            if path.startswith(FONTS_FOLDER + os.sep) and FONT_FILE.search(path) \
                    and os.path.isfile(path):
                files.add(path)
    return sorted(files)


def private_fonts(packages, folder):
    """The environment that shows a program the fonts of these packages and no others: a
    fontconfig configuration of its own, with the machine's rules, a folder of links to the
    font files and a cache of its own, and no user's configuration."""
    shutil.rmtree(folder, ignore_errors=True)
    linked = os.path.join(folder, "fonts")
    os.makedirs(linked)
    for path in font_files(packages):
        # Where the machine has it, so that fontconfig finds the fonts in the same order.
        link = os.path.join(linked, os.path.relpath(path, FONTS_FOLDER))
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(path, link)
    with open(SYSTEM_FONTS_CONF, encoding="utf-8") as system:
        conf = system.read()
    # The machine's rules and aliases stay; its folders of fonts and caches go.
    conf = re.sub(r"<(dir|cachedir)\b[^>]*>[^<]*</\1>", "", conf)
    conf = re.sub(r"(<include\b[^>]*>)\s*([^/~<][^<]*?)\s*(</include>)",
                  lambda m: m[1] + os.path.join(os.path.dirname(SYSTEM_FONTS_CONF), m[2]) + m[3],
                  conf)
    conf = conf.replace("</fontconfig>",
                        f"<dir>{linked}</dir>\n"
                        f"<cachedir>{os.path.join(folder, 'cache')}</cachedir>\n</fontconfig>")
    path = os.path.join(folder, "fonts.conf")
    with open(path, "w", encoding="utf-8") as out:
        out.write(conf)
    home = os.path.join(folder, "home")
    os.makedirs(home)
    env = dict(FONTCONFIG_FILE=path, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"))
    # Whatever the machine's rules include, fontconfig sees these fonts alone.
    check_env = dict(os.environ, **env)
    check_env.pop("FONTCONFIG_PATH", None)
    listed = subprocess.run(["fc-list", "--format", "%{file}\n"], capture_output=True, text=True,
                            check=True, env=check_env).stdout.split()
    strays = [f for f in listed if not f.startswith(linked + os.sep)]
    if strays or not listed:
        raise SystemExit(f"the private font configuration in {path} shows other fonts: "
                         f"{strays[:5]}" if strays else f"{path} shows no font")
    return env


def percent(scale):
    return str(round(scale * 100))


def shoot(binary, folder, scale, fonts):
    """Runs the scripted game at one display scale with the fonts environment `fonts` and returns
    the folder of its shots."""
    os.makedirs(folder, exist_ok=True)
    for name in NAMES:
        path = os.path.join(folder, name + ".png")
        if os.path.exists(path):
            os.remove(path)
    # Large enough that the title window fits whole at 200 %.
    desktop = Desktop(width=2048, height=1536)
    try:
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_ENABLE_HIGHDPI_SCALING="1",
                   QT_SCALE_FACTOR=str(scale), LC_ALL="C.UTF-8", **fonts)
        # Qt 6 passes a fractional scale (1.25) through unrounded by default; a rounding named
        # in the environment would change that (and Qt 6.8 warns of it).
        for name in ("QT_SCALE_FACTOR_ROUNDING_POLICY",
                     "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                     "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME", "QT_ACCESSIBILITY",
                     "FONTCONFIG_PATH"):
            env.pop(name, None)
        run = subprocess.run([binary, folder], env=env, capture_output=True, text=True,
                             timeout=300)
        if run.returncode != 0:
            raise SystemExit(f"reference_shots failed at {percent(scale)} % in {folder}:\n"
                             f"{run.stderr}")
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
    failures = []
    for fonts, packages in FONT_SETS:
        folder = os.path.join(work, fonts)
        env = private_fonts(packages(), os.path.join(folder, "fontconfig"))
        diff_folder = os.path.join(folder, "diff")
        shutil.rmtree(diff_folder, ignore_errors=True)
        for scale in REFERENCE_SCALES:
            shots = shoot(binary, os.path.join(folder, percent(scale)), scale, env)
            for name in NAMES:
                label = f"{name}-{percent(scale)}"
                reference = Image.open(os.path.join(IMAGES, label + ".png")).convert("RGB")
                shot = Image.open(os.path.join(shots, name + ".png")).convert("RGB")
                found = difference(reference, shot)
                if found is None:
                    print(f"ok   {label} ({fonts} fonts)")
                    continue
                if matches_alternate(label, shot):
                    print(f"ok   {label} ({fonts} fonts, its alternate)")
                    continue
                count, picture = found
                if picture is None:
                    failures.append(f"{label} ({fonts} fonts): shot is "
                                    f"{shot.size[0]}x{shot.size[1]}, reference "
                                    f"{reference.size[0]}x{reference.size[1]}; shot in {shots}")
                    print(f"FAIL {label} ({fonts} fonts): size differs")
                    continue
                os.makedirs(diff_folder, exist_ok=True)
                target = os.path.join(diff_folder, label + ".png")
                picture.save(target)
                failures.append(f"{label} ({fonts} fonts): {count} pixels differ; differences "
                                f"in {target}, shot in {os.path.join(shots, name + '.png')}")
                print(f"FAIL {label} ({fonts} fonts): {count} pixels differ, see {target}")
    if failures:
        print("\nThe windows no longer look like the reference images:\n  " +
              "\n  ".join(failures) +
              "\nIf the change is meant, renew them with `make reference-images` and look at "
              "the new images before committing them. The images are the same with every set "
              "of fonts: a difference in the desktop's alone is a fault of the windows.")
        return 1
    return 0


def write(binary, work):
    os.makedirs(IMAGES, exist_ok=True)
    fonts, packages = FONT_SETS[0]
    folder = os.path.join(work, fonts)
    env = private_fonts(packages(), os.path.join(folder, "fontconfig"))
    for scale in REFERENCE_SCALES:
        shots = shoot(binary, os.path.join(folder, percent(scale)), scale, env)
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
    for fonts, packages in FONT_SETS:
        env = private_fonts(packages(), os.path.join(work, fonts, "fontconfig"))
        for scale in [float(s) for s in argv[4:]] or REFERENCE_SCALES:
            folder = shoot(binary, os.path.join(work, fonts, percent(scale)), scale, env)
            print(f"shots at {percent(scale)} % with the {fonts} fonts in {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
