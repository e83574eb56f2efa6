#!/usr/bin/env python3
"""Puts the web site together; the web build (web/CMakeLists.txt) runs it after the programs are linked.

    make_site.py --check SITE_DIR
        status 0 when SITE_DIR may be written (missing, empty, or a site this script made), else one line, status 1
    make_site.py --programs DIR --site SITE_DIR --icons DIR --glyphs GLYPHS_INC --identity IDENTITY_TXT
                 --program-table PROGRAMS_JSON
        the site: one page per program of the build's table (BUILD/worm_programs.json) from site/program.html.in,
        the index, the files they load, the web app manifest, the icons, the service worker

The site folder is marked as this script's (the file .worm-site, listing what it wrote); a folder holding anything
else is refused and left as it is. In a marked folder only the files of the previous site are replaced or removed.
"""

import argparse
import hashlib
import html
import json
import os
import re
import sys

SITE_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
# The shared files copied as they are; the pages, the manifest, the service worker and the glyphs are written.
SHARED_FILES = ["style.css", "worm_host.js", "worm_page.js", "worm_audio.js", "status_reader.js", "site.js",
                "worm_clip.js", "worm_audio_capture.js"]
MARKER = ".worm-site"
MARKER_HEADING = "A web site made by scripts/build-web (web/make_site.py); it rewrites the files listed here.\n"

# The on-screen keys: the key-table name, the label shown, and in each language its name and what it does.
ON_SCREEN_KEYS = [
    ("Left", "\u2190", ("Links", "minder wormringen"), ("Left", "fewer worm rings")),
    ("Right", "\u2192", ("Rechts", "meer wormringen"), ("Right", "more worm rings")),
    ("Up", "\u2191", ("Omhoog", "grotere wormringen"), ("Up", "larger rings")),
    ("Down", "\u2193", ("Omlaag", "kleinere wormringen"), ("Down", "smaller rings")),
    ("Insert", "Ins", ("Insert", "wormringen verder uit elkaar"), ("Insert", "rings further apart")),
    ("Delete", "Del", ("Delete", "wormringen dichter bij elkaar"), ("Delete", "rings closer together")),
    ("Home", "Home", ("Home", "worm sneller"), ("Home", "faster")),
    ("End", "End", ("End", "worm langzamer"), ("End", "slower")),
    ("PageUp", "PgUp", ("Page Up", "grotere wormkop"), ("Page Up", "larger worm head")),
    ("PageDown", "PgDn", ("Page Down", "kleinere wormkop"), ("Page Down", "smaller worm head")),
    ("+", "+", ("Plus", "worm wendbaarder"), ("Plus", "more flexible worm")),
    ("-", "-", ("Min", "worm minder wendbaar"), ("Minus", "less flexible worm")),
    ("0", "0", ("Nul", "kleur wormringen"), ("Zero", "colour of the worm rings")),
    (".", ".", ("Punt", "kleur wormkop"), ("Full stop", "colour of the worm head")),
    ("F10", "F10", ("F10", "tonen wormpad"), ("F10", "leave worm path")),
    ("F11", "F11", ("F11", "cyclen wormkleur"), ("F11", "cycle worm colour")),
    ("F12", "F12", ("F12", "wissen wormringen"), ("F12", "clear worm rings")),
    ("Space", "Space", ("Spatie", "nieuw scherm"), ("Space", "new screen")),
    ("Esc", "Esc", ("Escape", "default instellingen"), ("Escape", "defaults")),
    ("Enter", "Enter", ("Enter", "stoppen"), ("Enter", "stop")),
    ("Ctrl+Break", "Ctrl+Break", ("Control Break", "programma afbreken"), ("Control Break", "break the program")),
]

DUTCH = {
    "lang": "nl",
    "language": 0,
    "variants": {"first": "Nederlands, eerste variant", "second": "Nederlands, tweede variant"},
    "start": "Klik of druk op een toets om te beginnen",
    "loading": "Het programma wordt geladen\u2026",
    "keys_label": "Toetsen",
    "screen_label": "Scherm van %s; de toetsen van het toetsenbord gaan naar het programma",
    "fullscreen": "Volledig scherm (Alt+Enter)",
    "fill_window": "Het venster vullen (Alt+Enter)",
    "mute": "Geluid uit",
    "others": "Andere programma's",
    "served": "Deze pagina moet door een webserver worden geopend: start scripts/run-web en open het adres dat "
              "het toont.",
    "texts": {"endedNormally": "Het programma is beëindigd.",
              "endedWithStatus": "Het programma is beëindigd met afsluitstatus %d.",
              "endedByBreak": "Het programma is beëindigd met de breektoets.",
              "notLoaded": "Het programma kon niet worden geladen: de bestanden ontbreken of zijn beschadigd. "
                           "Bouw de site opnieuw met scripts/build-web.",
              "escLeaves": "Esc verlaat het volledige scherm; de toets Esc op het scherm geeft het programma "
                           "zijn Esc."},
    "break_help": "Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock of Ctrl+C) op het scherm stopt het programma. "
                  "Toetsen die de browser voor zichzelf houdt (F11, Ctrl+W) staan in de rij bij het scherm; Tab gaat "
                  "naar de knoppen en de koppeling. "
                  "In het volledige scherm verlaat Esc het volledige scherm, behalve waar de browser het programma "
                  "de toets geeft; de toets Esc op het scherm gaat altijd naar het programma.",
    "help": [("Links, Rechts", "aantal wormringen"), ("Omhoog, Omlaag", "grootte wormringen"),
             ("Insert, Delete", "afstand tussen wormringen"), ("Home, End", "snelheid worm"),
             ("Page Up, Page Down", "grootte wormkop"), ("+, -", "wendbaarheid worm"),
             ("0, .", "kleur wormringen en -kop"), ("F10", "tonen wormpad"), ("F11", "cyclen wormkleur"),
             ("F12", "wissen wormringen"), ("Esc", "default instellingen"), ("Spatie", "nieuw scherm"),
             ("Enter", "STOP")],
}
ENGLISH = {
    "lang": "en",
    "language": 1,
    "variants": {"first": "English, first variant", "second": "English, second variant"},
    "start": "Click or press a key to start",
    "loading": "Loading the program\u2026",
    "keys_label": "Keys",
    "screen_label": "Screen of %s; the keyboard's keys go to the program",
    "fullscreen": "Full screen (Alt+Enter)",
    "fill_window": "Fill the window (Alt+Enter)",
    "mute": "Sound off",
    "others": "Other programs",
    "served": "This page must be opened from a web server: run scripts/run-web and open the address it prints.",
    "texts": {"endedNormally": "The program has ended.",
              "endedWithStatus": "The program has ended with exit status %d.",
              "endedByBreak": "The program was ended by the break key.",
              "notLoaded": "The program could not be loaded: its files are missing or damaged. "
                           "Build the site again with scripts/build-web.",
              "escLeaves": "Esc leaves full screen; the on-screen Esc gives the program its Esc."},
    "break_help": "Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock or Ctrl+C) on the screen stops the program. "
                  "Keys the browser keeps for itself (F11, Ctrl+W) are in the row beside the screen; Tab moves to the "
                  "buttons and the link. "
                  "In full screen Esc leaves full screen, except where the browser lets the program have the key; "
                  "the on-screen Esc always goes to the program.",
    "help": [("Left, Right", "number of worm rings"), ("Up, Down", "size of rings"),
             ("Insert, Delete", "distance between rings"), ("Home, End", "general speed"),
             ("Page Up, Page Down", "size of worm head"), ("+, -", "flexibility of worm"),
             ("0, .", "color worm rings & head"), ("F10", "leave worm path"), ("F11", "cycle worm color"),
             ("F12", "clear worm rings"), ("Esc", "defaults"), ("Space", "new screen"), ("Enter", "STOP")],
}
EDITIONS = {"dutch": DUTCH, "english": ENGLISH}
ICON_SIZES = [48, 192, 512]


class Refused(Exception):
    pass


def read_programs(path):
    """The programs of the build's table: (name, edition, what the index says of it), in the table's order."""
    try:
        with open(path, encoding="utf-8") as stream:
            rows = json.load(stream)["programs"]
        programs = []
        for row in rows:
            edition = EDITIONS[row["edition"]]
            programs.append((row["name"], edition, edition["variants"][row["variant"]]))
    except FileNotFoundError:
        raise Refused(f"no table of programs at {path}: configure the build first") from None
    except (OSError, UnicodeDecodeError, ValueError, KeyError, TypeError) as error:
        raise Refused(f"{path} is not a table of programs this script knows ({error!r})") from None
    if not programs:
        raise Refused(f"{path} names no program")
    return programs


def folder_problem(site_dir):
    """Why SITE_DIR may not be written, or None."""
    if not os.path.lexists(site_dir):
        return None
    if not os.path.isdir(site_dir):
        return f"{site_dir} is not a folder"
    entries = os.listdir(site_dir)
    if not entries:
        return None
    if MARKER in entries and marked_files(site_dir) is not None:
        return None
    return f"{site_dir} holds files this build did not make; give it a new or an empty folder"


def marked_files(site_dir):
    """The files the last site listed in its marker, or None when the marker is not this script's."""
    try:
        with open(os.path.join(site_dir, MARKER), encoding="utf-8") as stream:
            text = stream.read()
    except (OSError, UnicodeDecodeError):
        return None
    if not text.startswith(MARKER_HEADING):
        return None
    names = text[len(MARKER_HEADING):].splitlines()
    # Only plain names of the folder's own files: a marker never sends a removal outside the folder.
    return [name for name in names if name and "/" not in name and name not in (".", "..", MARKER)]


def write_marker(site_dir, names):
    with open(os.path.join(site_dir, MARKER), "w", encoding="utf-8") as stream:
        stream.write(MARKER_HEADING + "".join(name + "\n" for name in sorted(names)))


def escaped(text):
    return html.escape(text, quote=True)


def json_in_script(value):
    return json.dumps(value, ensure_ascii=False).replace("</", "<\\/")


def with_shortcut(text):
    """A button's text, its key ("(Alt+Enter)") marked so that a touch screen leaves it out."""
    return escaped(text).replace("(Alt+Enter)", '<span class="shortcut">(Alt+Enter)</span>')


def key_buttons(edition):
    buttons = []
    for name, label, *languages in ON_SCREEN_KEYS:
        spoken, action = languages[edition["language"]]
        buttons.append(f'<button type="button" tabindex="-1" data-key="{escaped(name)}" '
                       f'aria-label="{escaped(spoken)}: {escaped(action)}">{escaped(label)}</button>')
    return "\n".join(buttons)


def head_links(summary):
    return (f'<meta name="description" content="{escaped(summary)}.">\n'
            '<meta name="theme-color" content="#000000">\n'
            '<link rel="icon" href="favicon.ico" sizes="48x48">\n'
            '<link rel="icon" href="icon-192.png" sizes="192x192" type="image/png">\n'
            '<link rel="apple-touch-icon" href="icon-192.png">\n'
            '<link rel="manifest" href="manifest.webmanifest">')


def program_page(template, name, edition, identity):
    rows = "\n".join(f"<tr><td>{escaped(keys)}</td><td>{escaped(what)}</td></tr>" for keys, what in edition["help"])
    summary = identity["summary_nl"] if edition["lang"] == "nl" else identity["summary"]
    fields = {"@LANG@": edition["lang"], "@PROGRAM@": name, "@TEXTS_JSON@": json_in_script(edition["texts"]),
              "@HEAD_LINKS@": head_links(summary), "@START@": escaped(edition["start"]),
              "@LOADING@": escaped(edition["loading"]), "@KEYS_LABEL@": escaped(edition["keys_label"]),
              "@KEY_BUTTONS@": key_buttons(edition), "@SCREEN_LABEL@": escaped(edition["screen_label"] % name),
              "@FULLSCREEN@": with_shortcut(edition["fullscreen"]),
              "@FILL_WINDOW@": escaped(edition["fill_window"]),
              "@MUTE@": escaped(edition["mute"]), "@OTHERS@": escaped(edition["others"]),
              "@SERVED_JSON@": json_in_script(edition["served"]), "@HELP_ROWS@": rows,
              "@BREAK_HELP@": escaped(edition["break_help"])}
    page = template
    for field, value in fields.items():
        page = page.replace(field, value)
    left = re.search(r"@[A-Z_]+@", page)
    if left:
        raise ValueError(f"program.html.in: no value for {left.group(0)}")
    return page


def index_page(identity, programs):
    items = "\n".join(f'<li><a href="{name}.html">{name}</a> — {escaped(about)}</li>' for name, _, about in programs)
    return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{escaped(identity["name"])}</title>
{head_links(identity["summary"])}
<link rel="stylesheet" href="style.css">
<script type="module" src="site.js"></script>
</head>
<body class="index">
<main>
<h1>{escaped(identity["name"])}</h1>
<p>{escaped(identity["summary"])}. Choose a program:</p>
<ul class="programs">
{items}
</ul>
</main>
</body>
</html>
"""


def manifest(identity):
    icons = [{"src": f"icon-{size}.png", "sizes": f"{size}x{size}", "type": "image/png"} for size in (192, 512)]
    return json.dumps({"name": identity["name"], "short_name": identity["name"], "description": identity["summary"],
                       "start_url": "index.html", "scope": "./", "display": "standalone",
                       "background_color": "#000000", "theme_color": "#000000", "icons": icons},
                      ensure_ascii=False, indent=2) + "\n"


def glyphs_module(glyphs_inc):
    """The console's 8x16 glyphs as a JavaScript module: 4096 row bytes, 16 for each code page 437 character."""
    with open(glyphs_inc, encoding="utf-8") as stream:
        text = re.sub(r"//[^\n]*", "", stream.read())
    rows = [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]{2})", text)]
    if len(rows) != 256 * 16:
        raise ValueError(f"{glyphs_inc}: {len(rows)} glyph rows, not 4096")
    lines = [", ".join(str(row) for row in rows[at:at + 32]) for at in range(0, len(rows), 32)]
    return ("// Generated by web/make_site.py from the console's glyphs: 16 row bytes a character, code page 437,\n"
            "// the most significant bit the leftmost pixel.\n"
            "export const GLYPH_ROWS = new Uint8Array([\n" + ",\n".join(lines) + "]);\n")


def service_worker(cached_names, version):
    with open(os.path.join(SITE_SOURCES, "service_worker.js.in"), encoding="utf-8") as source:
        text = source.read()
    return (text.replace("@SITE_VERSION@", version)
            .replace("@SITE_FILES_JSON@", json.dumps(["./"] + sorted(cached_names))))


def ico_of_png(png):
    """A .ico holding one PNG picture (48x48)."""
    header = (0).to_bytes(2, "little") + (1).to_bytes(2, "little") + (1).to_bytes(2, "little")
    entry = bytes([48, 48, 0, 0]) + (1).to_bytes(2, "little") + (32).to_bytes(2, "little")
    entry += len(png).to_bytes(4, "little") + (6 + 16).to_bytes(4, "little")
    return header + entry + png


def write_file(site_dir, name, content):
    path = os.path.join(site_dir, name)
    data = content.encode("utf-8") if isinstance(content, str) else content
    try:
        with open(path, "rb") as stream:
            if stream.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as stream:
        stream.write(data)


def read_bytes(path):
    with open(path, "rb") as stream:
        return stream.read()


def site_files(options):
    """Every file of the site by name, as bytes or text."""
    identity = {}
    with open(options.identity, encoding="utf-8") as stream:
        for line in stream.read().splitlines():
            key, _, value = line.partition("=")
            identity[key] = value
    absent = [key for key in ("name", "summary", "summary_nl") if not identity.get(key)]
    if absent:
        raise ValueError(f"{options.identity}: no {', '.join(absent)}")
    programs = read_programs(options.program_table)
    files = {}
    with open(os.path.join(SITE_SOURCES, "program.html.in"), encoding="utf-8") as source:
        template = source.read()
    missing = [f"{name}{suffix}" for name, _, _ in programs for suffix in (".js", ".wasm")
               if not os.path.isfile(os.path.join(options.programs, name + suffix))]
    if missing:
        raise Refused(f"not built in {options.programs}: {', '.join(missing)}")
    for name, edition, _ in programs:
        files[name + ".html"] = program_page(template, name, edition, identity)
        for suffix in (".js", ".wasm"):
            files[name + suffix] = read_bytes(os.path.join(options.programs, name + suffix))
    files["index.html"] = index_page(identity, programs)
    for name in SHARED_FILES:
        files[name] = read_bytes(os.path.join(SITE_SOURCES, name))
    files["glyphs.js"] = glyphs_module(options.glyphs)
    files["manifest.webmanifest"] = manifest(identity)
    for size in ICON_SIZES:
        files[f"icon-{size}.png"] = read_bytes(os.path.join(options.icons, f"icon-{size}.png"))
    files["favicon.ico"] = ico_of_png(files["icon-48.png"])
    # The service worker's version is the site's content: any change to a file makes a new worker, which
    # fetches the new site.
    cached = list(files)
    digest = hashlib.sha256()
    for name in sorted(files):
        data = files[name].encode("utf-8") if isinstance(files[name], str) else files[name]
        digest.update(name.encode() + b"\0" + hashlib.sha256(data).digest())
    files["service_worker.js"] = service_worker(cached, digest.hexdigest()[:16])
    return files


def build_site(options):
    problem = folder_problem(options.site)
    if problem:
        raise Refused(problem)
    files = site_files(options)
    os.makedirs(options.site, exist_ok=True)
    previous = marked_files(options.site) or []
    # The marker first, naming the old files and the new: an interrupted build leaves a folder it can clean.
    write_marker(options.site, set(previous) | set(files))
    for name, content in files.items():
        write_file(options.site, name, content)
    for name in set(previous) - set(files):
        try:
            os.remove(os.path.join(options.site, name))
        except FileNotFoundError:
            pass
    write_marker(options.site, files)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", metavar="SITE_DIR")
    for option in ("--programs", "--site", "--icons", "--glyphs", "--identity", "--program-table"):
        parser.add_argument(option)
    options = parser.parse_args(argv)
    try:
        if options.check is not None:
            problem = folder_problem(options.check)
            if problem:
                raise Refused(problem)
            return 0
        needed = [name for name in ("programs", "site", "icons", "glyphs", "identity", "program_table")
                  if getattr(options, name) is None]
        if needed:
            parser.error("missing " + ", ".join("--" + name.replace("_", "-") for name in needed))
        build_site(options)
    except Refused as refusal:
        print(f"build-web: refused: {refusal}", file=sys.stderr)
        return 1
    except (OSError, ValueError) as error:
        print(f"build-web: the site could not be written: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
