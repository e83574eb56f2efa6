#!/usr/bin/env python3
"""Puts the web site together: one page per program from site/program.html.in, the index, and the files they load.

    make_site.py PROGRAMS_DIR SITE_DIR

PROGRAMS_DIR holds the built NAME.js and NAME.wasm of the four programs; SITE_DIR is made afresh.
"""

import html
import json
import os
import shutil
import sys

SITE_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
SHARED_FILES = ["style.css", "worm_host.js", "worm_page.js", "worm_audio.js", "worm_audio_capture.js"]

DUTCH = {
    "lang": "nl",
    "start": "Klik of druk op een toets om te beginnen",
    "keys_label": "Toetsen",
    "fullscreen": "Volledig scherm (Alt+Enter)",
    "others": "Andere programma's",
    "texts": {"endedNormally": "Het programma is beëindigd.",
              "endedWithStatus": "Het programma is beëindigd met afsluitstatus %d.",
              "endedByBreak": "Het programma is beëindigd met de breektoets."},
    "break_help": "Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock of Ctrl+C) op het scherm stopt het programma. "
                  "Toetsen die de browser voor zichzelf houdt (F11, Ctrl+W) staan in de rij onder het scherm.",
    "help": [("Links, Rechts", "aantal wormringen"), ("Omhoog, Omlaag", "grootte wormringen"),
             ("Insert, Delete", "afstand tussen wormringen"), ("Home, End", "snelheid worm"),
             ("Page Up, Page Down", "grootte wormkop"), ("+, -", "wendbaarheid worm"),
             ("0, .", "kleur wormringen en -kop"), ("F10", "tonen wormpad"), ("F11", "cyclen wormkleur"),
             ("F12", "wissen wormringen"), ("Esc", "default instellingen"), ("Spatie", "nieuw scherm"),
             ("Enter", "STOP")],
}
ENGLISH = {
    "lang": "en",
    "start": "Click or press a key to start",
    "keys_label": "Keys",
    "fullscreen": "Full screen (Alt+Enter)",
    "others": "Other programs",
    "texts": {"endedNormally": "The program has ended.",
              "endedWithStatus": "The program has ended with exit status %d.",
              "endedByBreak": "The program was ended by the break key."},
    "break_help": "Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock or Ctrl+C) on the screen stops the program. "
                  "Keys the browser keeps for itself (F11, Ctrl+W) are in the row under the screen.",
    "help": [("Left, Right", "number of worm rings"), ("Up, Down", "size of rings"),
             ("Insert, Delete", "distance between rings"), ("Home, End", "general speed"),
             ("Page Up, Page Down", "size of worm head"), ("+, -", "flexibility of worm"),
             ("0, .", "color worm rings & head"), ("F10", "leave worm path"), ("F11", "cycle worm color"),
             ("F12", "clear worm rings"), ("Esc", "defaults"), ("Space", "new screen"), ("Enter", "STOP")],
}
PROGRAMS = [("worm", DUTCH, "Nederlands, eerste variant"), ("kevrin", ENGLISH, "English, first variant"),
            ("worm2", DUTCH, "Nederlands, tweede variant"), ("kevrin2", ENGLISH, "English, second variant")]


def program_page(template, name, edition):
    rows = "\n".join(f"<tr><td>{html.escape(keys)}</td><td>{html.escape(what)}</td></tr>"
                     for keys, what in edition["help"])
    texts = json.dumps(edition["texts"], ensure_ascii=False).replace("</", "<\\/")
    fields = {"@LANG@": edition["lang"], "@PROGRAM@": name, "@TEXTS_JSON@": texts,
              "@START@": html.escape(edition["start"]), "@KEYS_LABEL@": html.escape(edition["keys_label"]),
              "@FULLSCREEN@": html.escape(edition["fullscreen"]), "@OTHERS@": html.escape(edition["others"]),
              "@HELP_ROWS@": rows, "@BREAK_HELP@": html.escape(edition["break_help"])}
    for field, value in fields.items():
        template = template.replace(field, value)
    return template


def index_page():
    items = "\n".join(f'<li><a href="{name}.html">{name}</a> — {html.escape(about)}</li>'
                      for name, _, about in PROGRAMS)
    return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>worm</title>
<link rel="stylesheet" href="style.css">
</head>
<body>
<main>
<h1>worm</h1>
<p>A worm of circle rings crawling over a 640x480, 16-colour screen. Choose a program:</p>
<ul class="programs">
{items}
</ul>
</main>
</body>
</html>
"""


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    programs_dir, site_dir = argv
    missing = [f"{name}{suffix}" for name, _, _ in PROGRAMS for suffix in (".js", ".wasm")
               if not os.path.isfile(os.path.join(programs_dir, name + suffix))]
    if missing:
        print(f"make_site.py: not built in {programs_dir}: {', '.join(missing)}", file=sys.stderr)
        return 1
    if os.path.isdir(site_dir):
        shutil.rmtree(site_dir)
    os.makedirs(site_dir)
    with open(os.path.join(SITE_SOURCES, "program.html.in"), encoding="utf-8") as source:
        template = source.read()
    for name, edition, _ in PROGRAMS:
        with open(os.path.join(site_dir, name + ".html"), "w", encoding="utf-8") as page:
            page.write(program_page(template, name, edition))
        for suffix in (".js", ".wasm"):
            shutil.copyfile(os.path.join(programs_dir, name + suffix), os.path.join(site_dir, name + suffix))
    with open(os.path.join(site_dir, "index.html"), "w", encoding="utf-8") as page:
        page.write(index_page())
    for name in SHARED_FILES:
        shutil.copyfile(os.path.join(SITE_SOURCES, name), os.path.join(site_dir, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
