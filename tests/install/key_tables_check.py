#!/usr/bin/env python3
"""Checks the keys the documents list against the program's own key map.

  key_tables_check.py FACTS_JSON README MANPAGE INDEX_HTML

FACTS_JSON is what the build's tests/show-facts --json prints: its "key_map"
rows (a key's name, its button's number and name) and the button any other
key presses. Each document is read as it writes its keys: README's table
("key | NAME NUMBER"), the man page's KEYS section (.TP entries: keys, then
what they press) and the page's help line (#key-map: "keys: buttons", parted
by " · "). In each, every key of the map must be there with its button, any
other key must press the map's button for other input, and no other key may
press a button. Escape and F11 are the desktop's own keys, not buttons.
Exit status 0 when every document agrees; 1 with one line per fault, naming
the document and its row.
"""
import html
import json
import re
import shlex
import sys
from html.parser import HTMLParser

# The desktop's own keys: they leave and switch to fullscreen, pressing no
# button, and are not in the key map.
OWN_KEYS = {"Escape", "F11"}
# How the documents name a group of the map's keys.
KEY_GROUPS = {"arrow keys": "arrow ", "arrows": "arrow "}


class KeyMap:
    def __init__(self, facts):
        # A key's first row wins, as in the program's lookup.
        self.button_of = {}
        for row in facts["key_map"]:
            self.button_of.setdefault(row["key"], (row["button_name"], row["button"]))
        self.buttons = facts["buttons"]
        self.other = (facts["other_input_button_name"], facts["other_input_button"])
        # The stick's eight directions, named from UP, DOWN, LEFT and RIGHT.
        self.directions = {name for name in self.buttons
                           if re.fullmatch(r"(UP|DOWN)?(LEFT|RIGHT)?", name) and name}


class Document:
    """One document's faults, each a line naming it and the row."""

    def __init__(self, path, faults):
        self.path = path
        self.faults = faults
        self.seen = {}

    def fault(self, row, text):
        where = f'"{row}": ' if row else ""
        self.faults.append(f"{self.path}: {where}{text}")

    def saw(self, row, key):
        if key in self.seen:
            self.fault(row, f'{key} is in another row too ("{self.seen[key]}")')
        self.seen[key] = row

    def missing(self, key_map, said_other):
        for key, (name, number) in key_map.button_of.items():
            if key not in self.seen:
                self.fault("", f"the key {key} ({name} {number}) is in no row")
        if not said_other:
            self.fault("", f"no row says that any other key presses {key_map.other[0]}")


def read_keys(text, key_map):
    """The keys a list names: "q, w", "keypad 7, 1, 3, 9" (keypad 1, 3 and 9 by
    the first's word), "Arrow keys" (the map's arrow keys)."""
    keys = []
    prefix = ""
    for item in re.split(r",\s*|\s+and\s+", text.strip().rstrip(".")):
        item = item.strip()
        if not item:
            continue
        group = KEY_GROUPS.get(item.lower())
        if group:
            keys += [key for key in key_map.button_of if key.startswith(group)]
            continue
        if item.isdigit() and prefix:
            item = prefix + item
        words = item.rsplit(" ", 1)
        prefix = words[0] + " " if len(words) == 2 and words[1].isdigit() else ""
        keys.append(item)
    return keys


def read_buttons(text, key_map):
    """The buttons a description names, in order, as the documents write them:
    by name ("L and R", "START."), the volume in words ("volume up and down",
    "volume up, down"), the click in words ("the stick's click"), and the
    stick's directions together ("the pad", "the handheld's stick: ...").
    Returns (buttons, together): together when the text names a set, not an
    order."""
    names = sorted(key_map.buttons, key=len, reverse=True)
    pattern = re.compile(
        r"(?P<volume>\b[Vv]olume (?P<first>up|down)(?:(?:,| and) (?P<second>up|down))?\b)"
        r"|(?P<click>\b[Tt]he stick's click\b)"
        r"|(?P<stick>\b[Tt]he (?:handheld's )?(?:stick|pad)\b(?!'s))"
        r"|\b(?P<name>" + "|".join(map(re.escape, names)) + r")\b")
    buttons = []
    together = False
    for match in pattern.finditer(text):
        if match["volume"]:
            buttons += ["VOL" + word.upper() for word in (match["first"], match["second"]) if word]
        elif match["click"]:
            buttons.append("CLICK")
        elif match["stick"]:
            buttons += sorted(key_map.directions)
            together = True
        else:
            buttons.append(match["name"])
    return buttons, together


def check_entry(document, key_map, row, keys_text, buttons_text):
    """One entry of "keys: what they press"; True when it is the one for any
    other key."""
    buttons, together = read_buttons(buttons_text, key_map)
    if re.match(r"any other key\b", keys_text.strip(), re.IGNORECASE):
        if buttons != [key_map.other[0]]:
            document.fault(row, f"any other key presses {key_map.other[0]} in the key map, "
                                f"not {', '.join(buttons) or 'nothing'}")
        return True
    keys = read_keys(keys_text, key_map)
    own = [key for key in keys if key in OWN_KEYS]
    for key in own:
        document.saw(row, key)
    if own:
        if buttons or len(own) != len(keys):
            document.fault(row, f"{', '.join(own)} press no button: they are the desktop's own keys")
        return False
    for key in keys:
        document.saw(row, key)
        if key not in key_map.button_of:
            document.fault(row, f"{key} is not a key of the program's key map")
    if any(key not in key_map.button_of for key in keys):
        return False
    pressed = [key_map.button_of[key][0] for key in keys]
    if together:
        if sorted(pressed) != sorted(buttons):
            document.fault(row, f"{', '.join(keys)} press {', '.join(pressed)} in the key map, "
                                f"not {', '.join(buttons)}")
    elif len(buttons) != len(keys):
        document.fault(row, f"{len(keys)} keys but {len(buttons)} buttons ({', '.join(buttons) or 'none'})")
    else:
        for key, button, wanted in zip(keys, buttons, pressed):
            if button != wanted:
                document.fault(row, f"{key} presses {wanted} in the key map, not {button}")
    return False


def check_readme(path, key_map, faults):
    """README's table: "| key | GP2X button | | key | GP2X button |", each
    button as NAME NUMBER, the desktop's own keys with what they do in
    parentheses."""
    document = Document(path, faults)
    lines = open(path, encoding="utf-8").read().splitlines()
    header = [i for i, line in enumerate(lines) if re.match(r"\|\s*key\s*\|\s*GP2X button\s*\|", line)]
    if len(header) != 1:
        document.fault("", "not one table of keys and GP2X buttons")
        return
    said_other = False
    for line in lines[header[0] + 2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        for key, button in zip(cells[0::3], cells[1::3]):
            if not key and not button:
                continue
            row = f"{key} | {button}"
            if re.match(r"any other key\b", key, re.IGNORECASE):
                said_other = True
                wanted = f"{key_map.other[0]} {key_map.other[1]}"
                if button != wanted:
                    document.fault(row, f"any other key presses {wanted} in the key map, not {button}")
                continue
            document.saw(row, key)
            if key in OWN_KEYS:
                if not re.fullmatch(r"\(.*\)", button):
                    document.fault(row, f"{key} presses no button: it is the desktop's own key")
            elif key not in key_map.button_of:
                document.fault(row, f"{key} is not a key of the program's key map")
            else:
                wanted = "{} {}".format(*key_map.button_of[key])
                if button != wanted:
                    document.fault(row, f"{key} presses {wanted} in the key map, not {button}")
    document.missing(key_map, said_other)


def roff_text(line):
    """A man page line as it reads: font macros (.B, .BR, ...) joined, the
    escapes for a minus, a times sign and a fixed space undone."""
    macro = re.match(r"\.(B|I|R|BR|RB|BI|IB|IR|RI)\s+(.*)", line)
    if macro:
        words = shlex.split(macro[2])
        line = "".join(words) if len(macro[1]) == 2 else " ".join(words)
    for escape, text in (("\\-", "-"), ("\\(mu", "x"), ("\\ ", " "), ("\\&", ""), ("\\e", "\\")):
        line = line.replace(escape, text)
    return line.strip()


def check_man_page(path, key_map, faults):
    """The KEYS section's .TP entries: the line after .TP names the keys, the
    lines below it what they press."""
    document = Document(path, faults)
    lines = open(path, encoding="utf-8").read().splitlines()
    start = next((i for i, line in enumerate(lines) if line.strip() == ".SH KEYS"), None)
    if start is None:
        document.fault("", "no KEYS section")
        return
    entries = []
    i = start + 1
    while i < len(lines) and not lines[i].startswith(".SH"):
        if lines[i].startswith(".TP") and i + 1 < len(lines):
            tag = roff_text(lines[i + 1])
            i += 2
            text = []
            while i < len(lines) and not re.match(r"\.(TP|PP|P|LP|SH)\b", lines[i]):
                text.append(roff_text(lines[i]))
                i += 1
            entries.append((tag, " ".join(text)))
        else:
            i += 1
    said_other = False
    for tag, text in entries:
        said_other |= check_entry(document, key_map, f"{tag}: {text}", tag, text)
    document.missing(key_map, said_other)


class Paragraph(HTMLParser):
    """The text of the element with one id."""

    def __init__(self, wanted):
        super().__init__(convert_charrefs=True)
        self.wanted = wanted
        self.depth = 0
        self.text = None

    def handle_starttag(self, tag, attributes):
        if self.depth:
            self.depth += 1
        elif dict(attributes).get("id") == self.wanted:
            self.depth = 1
            self.text = ""

    def handle_endtag(self, tag):
        if self.depth:
            self.depth -= 1

    def handle_data(self, data):
        if self.depth:
            self.text += data


def check_page(path, key_map, faults):
    """The help line #key-map: "keys: buttons" parted by " · "."""
    document = Document(path, faults)
    paragraph = Paragraph("key-map")
    paragraph.feed(open(path, encoding="utf-8").read())
    if paragraph.text is None:
        document.fault("", "no element #key-map")
        return
    said_other = False
    for part in html.unescape(" ".join(paragraph.text.split())).split(" · "):
        keys, colon, buttons = part.partition(": ")
        if not colon:
            document.fault(part, "not 'keys: buttons'")
            continue
        said_other |= check_entry(document, key_map, part, keys, buttons)
    document.missing(key_map, said_other)


def main(argv):
    if len(argv) != 5:
        print("usage: key_tables_check.py FACTS_JSON README MANPAGE INDEX_HTML", file=sys.stderr)
        return 2
    facts_path, readme, man_page, page = argv[1:]
    try:
        with open(facts_path, encoding="utf-8") as facts:
            key_map = KeyMap(json.load(facts))
    except (OSError, ValueError, KeyError) as error:
        print(f"FAIL: {facts_path}: not the show's facts (show-facts --json): {error}", file=sys.stderr)
        return 1
    faults = []
    for check, path in ((check_readme, readme), (check_man_page, man_page), (check_page, page)):
        try:
            check(path, key_map, faults)
        except OSError as error:
            faults.append(f"{path}: {error.strerror}")
    for fault in faults:
        print(f"FAIL: {fault}", file=sys.stderr)
    if faults:
        return 1
    print(f"the keys in {readme}, {man_page} and {page} are the key map's")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
