#!/usr/bin/env python3
"""Finds the program's texts that have no finished English translation.

lupdate reads the program's sources (not tests, benchmarks or fuzzers) into a
copy of the translation file; every entry it leaves unfinished is a text the
windows show in Polish only.

  texts.py <lupdate> <ts file> <source root>           lists them, fails if any
  texts.py <lupdate> <ts file> <source root> --update  adds them, unfinished

The update never removes or marks an entry: texts passed through helper
functions are invisible to lupdate but still in use.
"""
import html
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKIP_DIRS = {"tests", "test_kit", "bench", "fuzz", "testing", "tools", "cmake"}


def sources(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if not os.path.isdir(path) or top in SKIP_DIRS or top.startswith(("build", ".")):
            continue
        for folder, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS)
            for name in sorted(files):
                if name.endswith((".cpp", ".h", ".ui")):
                    yield os.path.join(folder, name)


def untranslated(lupdate, ts, root):
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "copy.ts")
        with open(ts, "rb") as src, open(copy, "wb") as dst:
            dst.write(src.read())
        listing = os.path.join(work, "sources.lst")
        with open(listing, "w", encoding="utf-8") as out:
            out.write("\n".join(sources(root)) + "\n")
        run = subprocess.run([lupdate, "-silent", "-locations", "none", "@" + listing, "-ts", copy],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(run.stdout + run.stderr)
        found = []
        for context in ET.parse(copy).getroot().iter("context"):
            for message in context.iter("message"):
                if message.find("translation").get("type") == "unfinished":
                    found.append((context.findtext("name"), message.findtext("source")))
        return found


def add_unfinished(ts, entries):
    text = open(ts, encoding="utf-8").read()
    for context, source in entries:
        message = ("        <message>\n"
                   f"            <source>{html.escape(source, quote=False)}</source>\n"
                   "            <translation type=\"unfinished\"></translation>\n"
                   "        </message>\n")
        key = f"        <name>{html.escape(context, quote=False)}</name>\n"
        if key in text:
            at = text.index(key) + len(key)
            text = text[:at] + message + text[at:]
        else:
            at = text.rindex("</TS>")
            text = text[:at] + "    <context>\n" + key + message + "    </context>\n" + text[at:]
    with open(ts, "w", encoding="utf-8") as out:
        out.write(text)


def main():
    lupdate, ts, root = sys.argv[1:4]
    entries = untranslated(lupdate, ts, root)
    if "--update" in sys.argv[4:]:
        add_unfinished(ts, [e for e in entries])
        print(f"{len(entries)} texts added; translate the entries marked unfinished")
        return 0
    for context, source in entries:
        print(f"no English text: {context}: {source}")
    return 1 if entries else 0


if __name__ == "__main__":
    sys.exit(main())
