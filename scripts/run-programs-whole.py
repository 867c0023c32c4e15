#!/usr/bin/env python3
"""Runs every GoogleTest program of a build once as a whole, all its tests in one process.

CTest runs each test in a process of its own; a test that leans on what another left behind (or
that leaves something behind) only shows when the tests of a program share one process. Each
program runs in a shuffled order under a seed of its own (printed, so that a failure can be run
again with --gtest_shuffle --gtest_random_seed=N), with the environment, working directory and
launcher CTest gives its tests.

    scripts/run-programs-whole.py <build-dir> [--jobs N] [--only REGEX] [--skip REGEX] [--no-shuffle]
                                  [--env NAME=VALUE]... [--timeout SECONDS] [--logs DIR]

Each program's whole output goes to DIR/<program>.log (default <build-dir>/whole-runs). Exits 0
when every program passed, 1 otherwise.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import subprocess
import sys
import time


def programs(build, only, skip):
    """The programs CTest runs, each with its command (without the test filter) and properties."""
    text = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True,
                          text=True).stdout
    found = {}
    for test in json.loads(text)["tests"]:
        command = test.get("command") or []
        filters = [a for a in command if a.startswith("--gtest_filter=")]
        if not filters:
            continue
        base = [a for a in command if a not in filters and a != "--gtest_also_run_disabled_tests"]
        name = os.path.basename(next(a for a in base if "test_" in os.path.basename(a)))
        if name in found or (only and not re.search(only, name)) or (skip and re.search(skip, name)):
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        found[name] = (base, props)
    return found


def run(name, base, props, shuffle, extra_env, timeout):
    env = dict(os.environ)
    for item in props.get("ENVIRONMENT", []):
        key, _, value = item.partition("=")
        env[key] = value
    env.update(extra_env)
    command = list(base)
    seed = None
    if shuffle:
        seed = random.randint(1, 99999)
        command += ["--gtest_shuffle", "--gtest_random_seed=%d" % seed]
    start = time.monotonic()
    try:
        result = subprocess.run(command, cwd=props.get("WORKING_DIRECTORY"), env=env, capture_output=True,
                                text=True, errors="replace", timeout=timeout, stdin=subprocess.DEVNULL)
        status, output = result.returncode, result.stdout + result.stderr
    except subprocess.TimeoutExpired as e:
        status = "timed out after %d s" % timeout
        output = (e.stdout or b"").decode("utf-8", "replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
    return name, seed, status, time.monotonic() - start, output


def report_failure(output):
    """The lines that tell what failed: each failure with its message, and the summary."""
    lines = output.splitlines()
    keep = []
    for i, line in enumerate(lines):
        if ": Failure" in line or line.startswith("[  FAILED  ]") or "what():" in line:
            keep.extend(lines[i:i + 6] if ": Failure" in line else [line])
    return "\n".join(keep[-80:] if keep else lines[-40:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--only", help="only the programs whose name matches this expression")
    parser.add_argument("--skip", help="leaves out the programs whose name matches this expression")
    parser.add_argument("--no-shuffle", action="store_true")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--timeout", type=int, default=1800)
    parser.add_argument("--logs")
    args = parser.parse_args()
    logs = args.logs or os.path.join(args.build, "whole-runs")
    os.makedirs(logs, exist_ok=True)
    extra_env = dict(item.split("=", 1) for item in args.env)
    found = programs(os.path.abspath(args.build), args.only, args.skip)
    if not found:
        print("no test program found in %s" % args.build, file=sys.stderr)
        return 1
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run, name, base, props, not args.no_shuffle, extra_env, args.timeout)
                   for name, (base, props) in sorted(found.items())]
        for future in concurrent.futures.as_completed(futures):
            name, seed, status, seconds, output = future.result()
            log = os.path.join(logs, name + ".log")
            with open(log, "w") as f:
                f.write(output)
            how = "whole" + (", shuffled with seed %d" % seed if seed is not None else "")
            if status == 0:
                print("%-28s passed  (%s, %.0f s)" % (name, how, seconds), flush=True)
            else:
                print("%-28s FAILED  (%s, %.0f s, status %s; output in %s)" % (name, how, seconds, status, log),
                      flush=True)
                print(report_failure(output), flush=True)
                failed.append(name)
    if failed:
        print("%d of %d programs failed run whole: %s" % (len(failed), len(found), " ".join(sorted(failed))))
        return 1
    print("all %d programs passed run whole" % len(found))
    return 0


if __name__ == "__main__":
    sys.exit(main())
