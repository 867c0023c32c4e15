"""Honest peers shake hands with a node while ten loopback peers flood it with "addr" or "inv".

Each flooder sends full messages (1000 addresses, or 50,000 hashes of transactions nobody has)
and a ping behind them. The node takes a bounded number of entries from each peer per turn,
carrying the rest of a large message over to the peer's next turns, so every honest handshake
completes while the flood goes on, and every flooder's ping is answered once all of its flood is
handled. How long the handshakes take under the full flood is measured by
scripts/handshake-flood-probe.py, not here. The flooded addresses are made up and only stored:
the node may connect only to its -connect address, a closed loopback port, and the test checks
that it tried nothing else.
"""

import re

from framework import check, run_tests, wait_until
from floodpeers import run_flood, start_flood_node

FLOODERS = 10
HANDSHAKES = 20
# Generous for a loaded machine and the sanitized build: a handshake or a flood that is not done
# within it is stuck, not slow.
BOUND_S = 150.0


def tried_addresses(node):
    return set(re.findall(r"trying connection (\S+) ", node.read_log()))


def only_the_connect_address_was_tried(node):
    # The closed -connect port is tried (so dials do show in the log), and nothing else is.
    wait_until(lambda: node.connect_address in tried_addresses(node), 60, what="the -connect address to be tried")
    tried = tried_addresses(node)
    check(tried == {node.connect_address}, "the node dialled %r" % sorted(tried - {node.connect_address}))


def test_honest_handshakes_complete_during_an_addr_flood(env):
    node = start_flood_node(env)
    times, _ = run_flood(node, "addr", flooders=FLOODERS, addr_messages=40, handshakes=HANDSHAKES,
                         timeout=BOUND_S)
    check(len(times) == HANDSHAKES, "handshakes %r" % times)
    # The addresses were stored, in parts of a message each turn.
    added = [int(n) for n in re.findall(r"Added (\d+) addresses from 127\.0\.0\.\d+: ", node.read_log())]
    check(sum(added) > 0, "no flooded address was stored")
    only_the_connect_address_was_tried(node)
    node.stop(timeout=60)


def test_honest_handshakes_complete_during_an_inv_flood(env):
    node = start_flood_node(env)
    times, _ = run_flood(node, "inv", flooders=FLOODERS, inv_messages=1, handshakes=HANDSHAKES, timeout=BOUND_S)
    check(len(times) == HANDSHAKES, "handshakes %r" % times)
    only_the_connect_address_was_tried(node)
    node.stop(timeout=60)


if __name__ == "__main__":
    run_tests(globals())
