#!/usr/bin/env python3
"""Refreshes the translations of the interface (src/qt/locale/solvenar_*.ts) from the sources:
first the list of the node's texts (scripts/update-core-strings.py), then lupdate over
src/qt/*.cpp, *.h and *.ui, which adds new texts (unfinished) and marks the vanished ones. The
English file holds only the plural forms (lupdate -pluralonly); English texts are their own
translation. `cmake --build build --target update_translations` runs it.

With --check nothing is written; it fails (exit status 1) and says why when
  - the list of the node's texts is not current;
  - a source file read alone, without its headers, puts a text in another context than the
    whole run does (the contexts then depend on which headers lupdate happens to find, and a
    refresh that does not find them drops the texts);
  - a refresh would change a shipped file (a text with no entry, an entry whose text is gone);
  - an entry of a shipped file has no finished translation.

    update-translations.py [--check] [--lupdate PATH]
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent
QT = ROOT / "src" / "qt"
LOCALE = QT / "locale"
SOURCE_LANGUAGE = "en"


def find_lupdate(argv):
    if "--lupdate" in argv:
        return argv[argv.index("--lupdate") + 1]
    for candidate in (shutil.which("lupdate6"), "/usr/lib/qt6/bin/lupdate", shutil.which("lupdate")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("update-translations.py: lupdate not found (give it with --lupdate PATH)")


def sources():
    return sorted(str(p) for pattern in ("*.cpp", "*.h", "*.ui") for p in QT.glob(pattern))


def shipped():
    return sorted(LOCALE.glob("solvenar_*.ts"))


def language(ts_path):
    return ts_path.stem[len("solvenar_"):]


def run_lupdate(lupdate, files, ts_path, plural_only=False, include=True):
    argv = [lupdate, "-silent", "-locations", "none"] + (["-I", str(ROOT / "src")] if include else [])
    if plural_only:
        argv.append("-pluralonly")
    result = subprocess.run(argv + list(files) + ["-ts", str(ts_path)], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("lupdate failed on %s:\n%s%s" % (ts_path.name, result.stdout, result.stderr))


def messages(ts_path):
    """(context, source) -> the message element, of every entry in the file."""
    found = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found[(name, message.findtext("source"))] = message
    return found


def unfinished(message):
    translation = message.find("translation")
    if translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete"):
        return True
    forms = translation.findall("numerusform")
    texts = [f.text for f in forms] if forms else [translation.text]
    return any(not t for t in texts)


def describe(key):
    return "%s: %r" % (key[0], key[1][:70])


def refresh(lupdate, ts_path):
    run_lupdate(lupdate, sources(), ts_path, plural_only=language(ts_path) == SOURCE_LANGUAGE)


def check(lupdate):
    problems = []
    core = subprocess.run([sys.executable, str(ROOT / "scripts" / "update-core-strings.py"), "--check"],
                          capture_output=True, text=True)
    if core.returncode != 0:
        problems.append(core.stdout.strip() or "the list of the node's texts is not current")

    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        whole = tmp / "whole.ts"
        run_lupdate(lupdate, sources(), whole)
        extracted = messages(whole)
        for source in sources():
            if not source.endswith(".cpp"):
                continue
            alone = tmp / "alone.ts"
            run_lupdate(lupdate, [source], alone, include=False)
            for key in messages(alone):
                if key not in extracted:
                    problems.append("%s read alone puts a text in another context (%s): name the class in full where it is defined" %
                                    (os.path.relpath(source, ROOT), describe(key)))
            alone.unlink()

        for ts_path in shipped():
            copy = tmp / ts_path.name
            shutil.copyfile(ts_path, copy)
            refresh(lupdate, copy)
            if copy.read_bytes() != ts_path.read_bytes():
                have = messages(ts_path)
                now = messages(copy)
                changes = ["no entry for " + describe(k) for k in now if k not in have]
                changes += ["the entry has no text left in the sources: " + describe(k) for k in have
                            if k not in now or now[k].find("translation").get("type") in ("vanished", "obsolete")]
                problems.append("%s is not current (run scripts/update-translations.py): %s" %
                                (ts_path.name, "; ".join(changes) or "its layout differs"))
            entries = messages(ts_path)
            if language(ts_path) != SOURCE_LANGUAGE:
                for key in extracted:
                    if key not in entries:
                        problems.append("%s has no translation of %s" % (ts_path.name, describe(key)))
            for key, message in entries.items():
                if unfinished(message):
                    problems.append("%s has no finished translation of %s" % (ts_path.name, describe(key)))

    for problem in problems:
        print(problem)
    if problems:
        print("%d problem(s) with the translations" % len(problems))
        return 1
    print("the translations are current and complete")
    return 0


def main(argv):
    lupdate = find_lupdate(argv)
    if "--check" in argv:
        return check(lupdate)
    subprocess.run([sys.executable, str(ROOT / "scripts" / "update-core-strings.py")], check=True)
    for ts_path in shipped():
        refresh(lupdate, ts_path)
        print("refreshed %s" % ts_path.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
