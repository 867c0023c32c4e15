#!/usr/bin/env python3
"""Runs clang's thread-safety analysis over what the clang build of scripts/fuzz.sh leaves out: the
window (src/qt), the tests (tests/, but for tests/fuzz, which that build compiles) and the
benchmarks (bench/).

Usage: thread-safety-check.py <build dir> [jobs]

Each source file is checked once with `clang++ -fsyntax-only -Wthread-safety
-Werror=thread-safety`, with the definitions, include paths and flags that the build's
compile_commands.json gives it (the build must have run: the window's files include the headers
its user-interface compiler generates). Nothing is compiled or linked, so the check costs a
fraction of a clang build of these targets. Exits 1 when any file fails, printing clang's
diagnostics; a file that fails for another reason (an unknown flag, a missing header) fails the
check too, so that the check cannot pass by checking nothing. With THREAD_SAFETY_CHECK_ONLY set to
a regular expression, only the files whose path (from the source folder) it finds are checked, for
a quick look at a few.
"""

import concurrent.futures
import json
import os
import re
import resource
import shlex
import subprocess
import sys
import time

CLANG = os.environ.get("CLANGXX", "clang++")
TSA_FLAGS = ["-fsyntax-only", "-ferror-limit=0", "-Wthread-safety", "-Werror=thread-safety"]
THREAD_SAFETY_DIAGNOSTIC = re.compile(r"\[-W(?:error,-W)?thread-safety[a-z-]*\]")
# What gcc accepts but clang does not, or what makes no sense without an object file.
DROPPED_FLAGS = {"-c", "-MD", "-MMD"}
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}


def checked_roots(source_dir):
    return [os.path.join(source_dir, "src", "qt") + os.sep,
            os.path.join(source_dir, "tests") + os.sep,
            os.path.join(source_dir, "bench") + os.sep]


def clang_command(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    out = [CLANG]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in DROPPED_WITH_VALUE:
            skip = True
            continue
        if arg in DROPPED_FLAGS or arg == entry["file"]:
            continue
        out.append(arg)
    return out + TSA_FLAGS + [entry["file"]]


def main():
    if len(sys.argv) not in (2, 3):
        print(next(line for line in __doc__.splitlines() if line.startswith("Usage")), file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else os.cpu_count() or 1
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    database = os.path.join(build, "compile_commands.json")
    try:
        with open(database, encoding="utf-8") as f:
            entries = json.load(f)
    except OSError as error:
        print(f"thread-safety-check: cannot read {database}: {error}", file=sys.stderr)
        return 2
    roots = checked_roots(source_dir)
    fuzz_root = os.path.join(source_dir, "tests", "fuzz") + os.sep
    only = re.compile(os.environ.get("THREAD_SAFETY_CHECK_ONLY", ""))
    chosen = {}
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if not any(path.startswith(root) for root in roots) or path.startswith(fuzz_root):
            continue
        if not only.search(os.path.relpath(path, source_dir)):
            continue
        if path.endswith((".cpp", ".cc", ".cxx")):
            # A file compiled into several targets is checked once.
            chosen.setdefault(path, dict(entry, file=path))
    if not chosen:
        print(f"thread-safety-check: no file of src/qt, tests or bench in {database}", file=sys.stderr)
        return 2

    def check(entry):
        result = subprocess.run(clang_command(entry), cwd=entry["directory"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        return entry["file"], result.returncode, result.stdout

    start = time.monotonic()
    failed = []
    warned = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, status, output in pool.map(check, sorted(chosen.values(), key=lambda e: e["file"])):
            if output:
                sys.stdout.write(output)
                warned += len(THREAD_SAFETY_DIAGNOSTIC.findall(output))
            if status != 0:
                failed.append(os.path.relpath(path, source_dir))
    seconds = time.monotonic() - start
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(f"thread-safety-check: {len(chosen)} files of src/qt, tests and bench in {seconds:.0f} s "
          f"({children.ru_utime + children.ru_stime:.0f} processor-seconds, {jobs} at a time), "
          f"{len(failed)} failed, {warned} thread-safety diagnostics")
    for path in failed:
        print(f"thread-safety-check: failed: {path}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
