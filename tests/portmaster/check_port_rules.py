#!/usr/bin/env python3
"""Checks a PortMaster port folder against PortMaster-New's rules for a port,
as their CI and their packaging checker check a port before it is taken in
(what the checker only warns of or notes counts as broken here), and prints
what it found.

  check_port_rules.py PORT_DIR [--zip ZIP] [--key-map FACTS_JSON]

PORT_DIR is the port's folder (ports/<name>/ in PortMaster-New's tree). With
--zip, the zip PortMaster installs is checked against it; with --key-map, the
program's own key map (its "key_map" rows in the facts that the build's
tests/show-facts --json prints), every key of the gptokeyb mapping must be one
of the map's keys, and each pad button named like a GP2X button must press
that button.
Exit status 0 when every rule holds; 1 with one line per broken rule.
"""
import argparse
import json
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile
from pathlib import Path

NAME_PATTERN = re.compile(r"^[a-z0-9][a-z0-9._]*$")
GENRES = {"action", "adventure", "arcade", "casino/card", "fps", "platformer", "puzzle",
          "racing", "rhythm", "rpg", "simulation", "sports", "strategy", "visual novel", "other"}
# e_machine and ELF class of each architecture's programs. PortMaster starts
# the aarch64 program wherever the device has a 64-bit loader, which every
# ARM device it supports has (several have no 32-bit userland at all), so an
# armhf program is never started.
ARCHITECTURES = {"aarch64": (183, 2), "x86_64": (62, 2)}
# The C library every firmware PortMaster supports has: min_glibc is left
# empty below it and names the need above it.
BASELINE_GLIBC = (2, 30)
# What a port may take from the firmware besides the libraries it brings: the
# C library's parts (libdl and libpthread are libc's own from glibc 2.34 on,
# and remain there as names for programs linked against an older one).
FIRMWARE_LIBRARIES = re.compile(
    r"^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|ld-linux[-a-z0-9_]*\.so\.\d+)$")
REQUIRED_ATTRS = ["title", "porter", "desc", "inst", "genres", "rtr", "runtime", "arch", "reqs",
                  "min_glibc", "availability"]
TOP_FILES = {"port.json", "README.md", "screenshot.png", "cover.png", "gameinfo.xml"}
GAMEINFO_FIELDS = ["path", "name", "desc", "releasedate", "developer", "genre", "image"]
# The pad's buttons as gptokeyb names them; each needs a GP2X button.
PAD_BUTTONS = ["a", "b", "x", "y", "l1", "l2", "l3", "r1", "r2", "r3", "start", "back", "guide",
               "up", "down", "left", "right",
               "left_analog_up", "left_analog_down", "left_analog_left", "left_analog_right",
               "right_analog_up", "right_analog_down", "right_analog_left", "right_analog_right"]
# gptokeyb's key names and the program's key map's names for the same keys.
KEY_NAMES = {"up": "arrow up", "down": "arrow down", "left": "arrow left", "right": "arrow right",
             "enter": "Return", "rightshift": "right Shift", "space": "Space",
             **{letter: letter for letter in "abcdefghijklmnopqrstuvwxyz"}}
# The pad's buttons that have a GP2X button of the same name or place, and
# that button's name in the key map; the other pad buttons may press any.
PAD_TO_GP2X = {"a": "A", "b": "B", "x": "X", "y": "Y", "l1": "L", "r1": "R", "start": "START",
               "back": "SELECT", "up": "UP", "down": "DOWN", "left": "LEFT", "right": "RIGHT",
               **{f"{stick}_analog_{way}": way.upper() for stick in ("left", "right")
                  for way in ("up", "down", "left", "right")}}
# Licences that must be there whatever the link, by a phrase of their text.
REQUIRED_LICENCES = {"orbitrak": "Permission is hereby granted", "font": "SIL OPEN FONT LICENSE",
                     "sdl12-compat": "zlib", "SDL_ttf": "", "SDL_image": "", "SDL_mixer": "",
                     "GCC-runtime": "GCC RUNTIME LIBRARY EXCEPTION", "glibc": "GNU C Library"}
# Font files named for a commercial font, which the port's README must say
# what they really are.
FONT_NAMES = {"arial.ttf": "Liberation Sans"}
# The launch script's standard form, in order: (what, pattern). PortMaster's
# installer writes its own signature line after the first; in the
# repository nothing comes between "#!/bin/bash", a blank line and the header.
LAUNCH_STEPS = [
    ("bash, a blank line, then the PortMaster header: nothing may come before the header",
     r'\A#!/bin/bash\n\n(XDG_DATA_HOME=\$\{XDG_DATA_HOME:-\$HOME/\.local/share\}\n|'
     r'if \[ -d "/opt/system/Tools/PortMaster/" \])'),
    ("control folder /opt/system/Tools/PortMaster", r'controlfolder="/opt/system/Tools/PortMaster"'),
    ("control folder /opt/tools/PortMaster", r'controlfolder="/opt/tools/PortMaster"'),
    ("control folder $XDG_DATA_HOME/PortMaster", r'controlfolder="\$XDG_DATA_HOME/PortMaster"'),
    ("control folder /roms/ports/PortMaster", r'controlfolder="/roms/ports/PortMaster"'),
    ("control.txt sourced", r"source \$controlfolder/control\.txt"),
    ("the firmware's mod file", r'\[ -f "\$\{controlfolder\}/mod_\$\{CFW_NAME\}\.txt" \] && '
                                r'source "\$\{controlfolder\}/mod_\$\{CFW_NAME\}\.txt"'),
    ("get_controls", r"^get_controls$"),
    ("GAMEDIR", r'^GAMEDIR="/\$directory/ports/{name}"$'),
    ("cd to GAMEDIR", r'^cd "\$GAMEDIR"$'),
    ("log.txt emptied and written through tee, as the template writes it",
     r'^> "\$GAMEDIR/log\.txt" && exec > >\(tee "\$GAMEDIR/log\.txt"\) 2>&1$'),
    ("libs.${DEVICE_ARCH} first in LD_LIBRARY_PATH",
     r'export LD_LIBRARY_PATH="\$GAMEDIR/libs\.\$\{DEVICE_ARCH\}:\$LD_LIBRARY_PATH"'),
    ("SDL_GAMECONTROLLERCONFIG", r'export SDL_GAMECONTROLLERCONFIG="\$sdl_controllerconfig"'),
    ("gptokeyb in the background", r'^\$GPTOKEYB "{exe}" -c "\./{name}\.gptk" &$'),
    ("pm_platform_helper", r'^pm_platform_helper "\$GAMEDIR/{exe}"$'),
    ("the program", r"^\./{exe}( .*)?$"),
    ("pm_finish last", r"^pm_finish\s*\Z"),
]


class Check:
    def __init__(self):
        self.failures = []
        self.count = 0

    def that(self, condition, message):
        self.count += 1
        if not condition:
            self.failures.append(message)
        return condition


def read_elf(path):
    """(e_machine, class) of an ELF file, or None."""
    data = path.read_bytes()[:64]
    if len(data) < 52 or data[:4] != b"\x7fELF":
        return None
    return struct.unpack_from("<H", data, 18)[0], data[4]


def dynamic_needs(path):
    """The libraries an ELF file needs and the GLIBC versions it references."""
    output = subprocess.run(["readelf", "--dynamic", "--version-info", "--wide", str(path)],
                            capture_output=True, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", output)
    versions = {tuple(int(part) for part in version.split("."))
                for version in re.findall(r"Name: GLIBC_([0-9.]+)", output)}
    return needed, versions


def version_text(version):
    return ".".join(str(part) for part in version)


def check_launch_script(check, script, name, exe):
    text = script.read_text()
    position = 0
    for what, pattern in LAUNCH_STEPS:
        pattern = pattern.replace("{name}", re.escape(name)).replace("{exe}", re.escape(exe))
        found = re.compile(pattern, re.MULTILINE).search(text, position)
        if check.that(found, f"{script.name}: {what} missing or out of the standard order"):
            position = found.end()
    # Lines for tools (shellcheck's directives, the installer's signature)
    # are the reviewers' to ask away: the port's own checks are configured
    # outside the script.
    for number, line in enumerate(text.splitlines(), 1):
        check.that(not re.match(r"\s*#\s*(shellcheck|PORTMASTER:)", line, re.IGNORECASE),
                   f"{script.name}:{number}: a tool directive: {line.strip()}")
    check.that(script.stat().st_mode & 0o111, f"{script.name} is not executable")


def check_gptk(check, gptk, key_map):
    mapping = {}
    for number, line in enumerate(gptk.read_text().splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        match = re.fullmatch(r"\s*(\w+)\s*=\s*(\S+)\s*", line)
        if check.that(match, f"{gptk.name}:{number}: not 'button = key'"):
            check.that(match[1] not in mapping, f"{gptk.name}: {match[1]} mapped twice")
            mapping[match[1]] = match[2]
    for button in PAD_BUTTONS:
        if not check.that(button in mapping, f"{gptk.name}: the pad's {button} has no key"):
            continue
        key = mapping[button]
        check.that(key != "esc", f"{gptk.name}: {button} = esc would end the show")
        if key_map is None:
            continue
        pressed = key_map.get(KEY_NAMES.get(key))
        if check.that(pressed, f"{gptk.name}: {button} = {key}, not a key of the program's key map"):
            wanted = PAD_TO_GP2X.get(button, pressed)
            check.that(pressed == wanted,
                       f"{gptk.name}: {button} = {key} presses {pressed}, not {wanted}")
    return mapping


def read_key_map(facts):
    """The program's key map, {key name: GP2X button name}, from the rows of the
    show's facts (show-facts --json): {"arrow up": "UP", "a": "X", ...}."""
    rows = json.loads(facts.read_text()).get("key_map", [])
    # A key's first row wins, as in the program's lookup.
    return dict(reversed([(row["key"], row["button_name"]) for row in rows]))


def check_port(check, port, zip_path, key_map):
    name = port.name
    check.that(NAME_PATTERN.match(name), f"port name '{name}' is not [a-z0-9][a-z0-9._]*")
    scripts = sorted(path.name for path in port.iterdir() if path.suffix == ".sh")
    check.that(len(scripts) == 1, f"not one launch script at the top: {scripts}")
    script = scripts[0] if scripts else ""
    check.that(script[:1].isupper(), f"the launch script '{script}' is not named with a capital")
    for path in sorted(port.iterdir()):
        known = (path.name in TOP_FILES | {script} and path.is_file()) or \
                (path.name == name and path.is_dir())
        check.that(known, f"unknown file at the top: {path.name}")
    for required in sorted(TOP_FILES):
        check.that((port / required).is_file(), f"{required} missing")
    game = port / name
    if not check.that(game.is_dir(), f"the game folder {name}/ is missing"):
        return

    # port.json
    info = json.loads((port / "port.json").read_text())
    check.that(info.get("name") == f"{name}.zip", f"port.json name is not {name}.zip")
    check.that(info.get("items") == [script, name], f"port.json items are not [{script}, {name}]")
    attr = info.get("attr", {})
    for field in REQUIRED_ATTRS:
        check.that(field in attr, f"port.json attr.{field} missing")
    check.that(isinstance(attr.get("title"), str) and attr["title"], "attr.title empty")
    check.that(isinstance(attr.get("porter"), list) and attr["porter"] and
               all(isinstance(porter, str) and porter for porter in attr["porter"]),
               "attr.porter is not a list of names")
    for field in ("desc", "inst", "availability"):
        check.that(isinstance(attr.get(field), str) and attr[field], f"attr.{field} empty")
    genres = attr.get("genres")
    check.that(isinstance(genres, list) and genres and set(genres) <= GENRES,
               f"attr.genres {genres} not from {sorted(GENRES)}")
    check.that(attr.get("rtr") is True, "attr.rtr is not true")
    check.that(attr.get("image") == {}, f"attr.image is {attr.get('image')!r}, not {{}} as merged ports write it")
    check.that(isinstance(attr.get("runtime"), list),
               f"attr.runtime is {attr.get('runtime')!r}, not a list as merged ports write it")
    check.that(isinstance(attr.get("reqs"), list), "attr.reqs is not a list")
    arches = attr.get("arch") if isinstance(attr.get("arch"), list) else []
    check.that("armhf" not in arches,
               "attr.arch lists armhf: PortMaster starts the aarch64 program on every device with a "
               "64-bit loader, and several have no 32-bit userland")
    check.that(arches and set(arches) <= set(ARCHITECTURES), f"attr.arch {arches} unknown")
    # min_glibc: empty where the programs need no more than the baseline,
    # else the version they need.
    min_glibc_text = str(attr.get("min_glibc", ""))
    if check.that(min_glibc_text == "" or re.fullmatch(r"\d+\.\d+", min_glibc_text),
                  f"attr.min_glibc '{min_glibc_text}' is neither empty nor a version"):
        min_glibc = tuple(int(part) for part in min_glibc_text.split(".")) if min_glibc_text \
            else BASELINE_GLIBC
    else:
        min_glibc = (0, 0)
    check.that(min_glibc_text == "" or min_glibc > BASELINE_GLIBC,
               f"attr.min_glibc {min_glibc_text} is set, but not above PortMaster's baseline "
               f"{version_text(BASELINE_GLIBC)}: leave it empty")

    # README.md: Notes, a Controls table, Build
    readme = (port / "README.md").read_text()
    for section in ("Notes", "Thanks", "Controls", "Build"):
        check.that(re.search(rf"^#+ {section}\s*$", readme, re.MULTILINE),
                   f"README.md has no {section} section")
    controls = re.split(r"^#+ Controls\s*$", readme, flags=re.MULTILINE)[-1]
    check.that(re.search(r"^\|.*\|\s*$\n^\|[-:| ]+\|\s*$", controls, re.MULTILINE),
               "README.md's Controls section has no table")

    for font, real_name in FONT_NAMES.items():
        if (port / name / font).exists():
            check.that(font in readme and real_name in readme,
                       f"README.md does not say that {font} is {real_name}")

    # screenshot.png and cover.png: 4:3, at least 640x480
    for image in ("screenshot.png", "cover.png"):
        png = (port / image).read_bytes() if (port / image).is_file() else b""
        if check.that(png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR",
                      f"{image} is not a PNG"):
            width, height = struct.unpack(">II", png[16:24])
            check.that(width >= 640 and height >= 480 and width * 3 == height * 4,
                       f"{image} is {width}x{height}, not 4:3 and at least 640x480")

    # gameinfo.xml
    tree = ElementTree.parse(port / "gameinfo.xml").getroot()
    games = tree.findall("game")
    if check.that(tree.tag == "gameList" and len(games) == 1, "gameinfo.xml: not one game"):
        for field in GAMEINFO_FIELDS:
            check.that((games[0].findtext(field) or "").strip(), f"gameinfo.xml: no {field}")
        check.that(games[0].findtext("path") == f"./{script}", "gameinfo.xml: path is not the script")
        image = games[0].findtext("image") or ""
        check.that(image == f"./{name}/screenshot.png", f"gameinfo.xml: image '{image}'")

    # The launch script, for the program of the device's architecture.
    check_launch_script(check, port / script, name, f"{name}.${{DEVICE_ARCH}}")

    # The programs and the libraries they bring, each for its architecture,
    # needing of the firmware only its C library (libc, libm, libdl,
    # libpthread, the loader) and of glibc no version above min_glibc (when
    # empty, the baseline).
    gptk = game / f"{name}.gptk"
    if check.that(gptk.is_file(), f"{name}/{name}.gptk missing"):
        check_gptk(check, gptk, key_map)
    glibc_needs = {}
    for arch in [arch for arch in arches if arch in ARCHITECTURES]:
        machine, elf_class = ARCHITECTURES[arch]
        program = game / f"{name}.{arch}"
        libs = game / f"libs.{arch}"
        binaries = [program] + sorted(libs.iterdir() if libs.is_dir() else [])
        check.that(program.is_file() and program.stat().st_mode & 0o111,
                   f"{name}/{program.name} missing or not executable")
        check.that((libs / "libSDL-1.2.so.0").is_file() and not (libs / "libSDL-1.2.so.0").is_symlink(),
                   f"{name}/libs.{arch}/libSDL-1.2.so.0 is not a real file")
        bundled = {path.name for path in binaries[1:]}
        for binary in binaries:
            if not binary.is_file():
                continue
            relative = binary.relative_to(port)
            check.that(not binary.is_symlink(), f"{relative} is a symbolic link")
            header = read_elf(binary)
            if not check.that(header == (machine, elf_class),
                              f"{relative} is not an {arch} ELF file"):
                continue
            needed, versions = dynamic_needs(binary)
            for library in needed:
                check.that(library in bundled or FIRMWARE_LIBRARIES.match(library),
                           f"{relative} needs {library}, which the firmware may lack")
            highest = max(versions) if versions else (0, 0)
            glibc_needs[str(relative)] = version_text(highest)
            check.that(highest <= min_glibc,
                       f"{relative} needs GLIBC_{version_text(highest)}, above min_glibc "
                       f"{min_glibc_text or version_text(BASELINE_GLIBC) + ' (empty: the baseline)'}")
    for arch in set(ARCHITECTURES) | {"armhf"}:
        if arch not in arches:
            check.that(not (game / f"{name}.{arch}").exists(), f"{name}.{arch} not in attr.arch")

    # The licences: the program's, the font's, and each library's it brings.
    licences = game / "licenses"
    if check.that(licences.is_dir(), f"{name}/licenses/ missing"):
        for licence, phrase in REQUIRED_LICENCES.items():
            files = [path for path in licences.iterdir() if path.stem == licence or
                     (licence == "font" and path.name.endswith(".ttf.LICENSE"))]
            if check.that(files, f"no licence for {licence} in licenses/"):
                text = files[0].read_text(errors="replace")
                check.that(text.strip() and phrase.lower() in text.lower(),
                           f"licenses/{files[0].name} is not {licence}'s licence")

    # The zip: the launch script and the game folder at its top, the game
    # folder as here with the port's files in it, executables executable.
    if zip_path is not None:
        with zipfile.ZipFile(zip_path) as archive:
            entries = {info.filename.rstrip("/"): info for info in archive.infolist()}
        tops = {entry.split("/")[0] for entry in entries}
        check.that(tops == {script, name}, f"the zip's top holds {sorted(tops)}")
        expected = {str(path.relative_to(port)) for path in game.rglob("*") if path.is_file()}
        expected |= {f"{name}/{file}" for file in TOP_FILES} | {script}
        files = {entry for entry, info in entries.items() if not info.is_dir()}
        check.that(files == expected,
                   f"the zip's files differ from the folder's: {sorted(files ^ expected)}")
        for entry in [script] + [f"{name}/{name}.{arch}" for arch in arches]:
            mode = entries[entry].external_attr >> 16 if entry in entries else 0
            check.that(mode & 0o111, f"{entry} is not executable in the zip")
    return glibc_needs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("port", type=Path)
    parser.add_argument("--zip", type=Path)
    parser.add_argument("--key-map", type=Path)
    arguments = parser.parse_args()
    if arguments.key_map and not arguments.key_map.is_file():
        parser.error(f"no key map at {arguments.key_map}")
    check = Check()
    try:
        key_map = read_key_map(arguments.key_map) if arguments.key_map else None
    except (ValueError, KeyError, TypeError, AttributeError) as error:
        parser.error(f"{arguments.key_map}: not the show's facts: {error!r}")
    if key_map is not None:
        check.that(key_map, f"{arguments.key_map}: no rows in the facts' key_map")
    glibc_needs = check_port(check, arguments.port.resolve(), arguments.zip, key_map) or {}
    for binary, version in sorted(glibc_needs.items()):
        print(f"  {binary}: GLIBC {version} at most")
    for failure in check.failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    print(f"port rules: {check.count - len(check.failures)} of {check.count} checks hold")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
