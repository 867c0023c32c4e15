#!/usr/bin/env python3
"""How long honest handshakes take while loopback peers flood a node with "addr" or "inv".

Starts a solvenard (SOLVENARD, else build/src/init/solvenard) on a loopback address with the
process-test framework, floods it from 10 peers (addr: 1,000 messages of 1,000 entries each; inv:
2 messages of 50,000 hashes each), starts an honest handshake every 100 ms meanwhile, and prints
the share of handshakes that finished within 1 s, the slowest ones and how long the flood took.
Run it inside scripts/loopback-only.sh. Usage: handshake-flood-probe.py [addr|inv ...]
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "functional"))

from framework import TestEnv  # noqa: E402
from floodpeers import run_flood, start_flood_node  # noqa: E402

HANDSHAKES = 65
BOUND_S = 1.0


def probe(kind):
    env = TestEnv("probe-" + kind)
    passed = False
    try:
        node = start_flood_node(env)
        times, flood_s = run_flood(node, kind, handshakes=HANDSHAKES, spacing=0.1, timeout=1200.0)
        node.stop(timeout=120)
        within = sum(1 for t in times if t <= BOUND_S)
        ordered = sorted(times)
        print("%s flood: %d of %d honest handshakes within %.0f s (%.0f%%); median %.3f s, 95th %.3f s, "
              "slowest %.3f s; whole flood handled in %.1f s; load average %s"
              % (kind, within, len(times), BOUND_S, 100.0 * within / len(times), ordered[len(ordered) // 2],
                 ordered[int(len(ordered) * 0.95) - 1], ordered[-1], flood_s,
                 " ".join(open("/proc/loadavg").read().split()[:3])))
        passed = True
    finally:
        env.cleanup(passed)


if __name__ == "__main__":
    for kind in sys.argv[1:] or ["addr", "inv"]:
        probe(kind)
