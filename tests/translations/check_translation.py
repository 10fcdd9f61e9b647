#!/usr/bin/env python3
"""Every text the program shows has an English translation in translations/zelto_en.ts.

usage: check_translation.py SOURCE_TREE LUPDATE

Collects the texts of the sources with the same lupdate run that updates the .ts
(scripts/update-translation.sh) into a file of its own, then looks each up in the shipped .ts:
missing there, without a translation, marked unfinished, or marked obsolete (lrelease leaves those
out, so the program would show the Bulgarian) fail the check, and so does a translation whose %1
placeholders or & accelerator differ from its source's. The failing texts are named.
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(path):
    """(context, source, comment) -> (type of the translation, its text)."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            key = (name, message.findtext("source", ""), message.findtext("comment", ""))
            translation = message.find("translation")
            kind = translation.get("type", "") if translation is not None else "unfinished"
            text = "".join(translation.itertext()) if translation is not None else ""
            found[key] = (kind, text)
    return found


def placeholders(text):
    return sorted(set(re.findall(r"%\d+", text)))


def accelerator(text):
    return re.search(r"&(?!&)\S", text.replace("&&", "")) is not None


def problems(used, shipped):
    for key in sorted(used):
        context, source, _ = key
        where = f"{context}: {source!r}"
        if key not in shipped:
            yield f"{where}: not in the .ts"
            continue
        kind, text = shipped[key]
        if kind in ("obsolete", "vanished"):
            yield f"{where}: marked {kind}, but the sources use it"
        elif kind == "unfinished" or not text:
            yield f"{where}: no English translation"
        elif placeholders(source) != placeholders(text):
            yield f"{where}: placeholders {placeholders(source)} became {placeholders(text)} in {text!r}"
        elif accelerator(source) != accelerator(text):
            yield f"{where}: the & accelerator differs in {text!r}"


def main():
    tree, lupdate = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="zelto-ts-") as folder:
        collected = os.path.join(folder, "used.ts")
        subprocess.run(["bash", os.path.join(tree, "scripts", "update-translation.sh"), collected],
                       check=True, env=dict(os.environ, LUPDATE=lupdate))
        used = messages(collected)
    shipped = messages(os.path.join(tree, "translations", "zelto_en.ts"))
    found = list(problems(used, shipped))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} texts lack a usable English translation; README says how to add them.")
        return 1
    print(f"All {len(used)} texts of the program have an English translation.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
