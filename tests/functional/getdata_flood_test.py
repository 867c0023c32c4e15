"""Peers that ask for block after block and never read the answers, against one node.

Each flooding peer asks for 50,000 copies of the smallest fixture block in one "getdata" and then
reads nothing, while the node may queue up to 10 MB for each of them. Meanwhile an honest peer
must still complete its handshake and have its ping answered, and a JSON-RPC caller must still get
its block count: the node serves the flooders in bounded turns instead of one after the other.
"""

import os
import threading

from framework import CHAIN_DIR, TestFailure, check, run_tests, wait_until
from rawpeer import RawPeer, fixture_blocks, inv_list

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
FLOODERS = 4
COPIES = 50000
# Generous bounds for an answer while the flood goes on, on a loaded machine and in the sanitized
# build; serving one flooder's whole request at once took far longer than this.
ANSWER_BOUND_S = 30.0


def rpc_within(node, seconds, method, *params):
    """The result of the command, which must come within the time."""
    result, failure = [], []

    def call():
        try:
            result.append(node.rpc(method, *params))
        except Exception as e:  # reported below
            failure.append(e)

    caller = threading.Thread(target=call, daemon=True)
    caller.start()
    caller.join(seconds)
    if caller.is_alive():
        raise TestFailure("%s not answered within %.0f s" % (method, seconds))
    if failure:
        raise failure[0]
    return result[0]


def test_an_honest_peer_and_rpc_are_served_while_peers_flood_getdata(env):
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE, "-maxsendbuffer=10000"])
    wait_until(lambda: node.rpc("getblockcount") == 90, 30, what="the fixture chain to load")
    block_hash, _ = min(fixture_blocks(), key=lambda b: len(b[1]))

    flooders = []
    for _ in range(FLOODERS):
        peer = RawPeer(node)
        peer.handshake()
        flooders.append(peer)
    for peer in flooders:
        peer.send("getdata", inv_list([(2, block_hash)] * COPIES))
    wait_until(lambda: "received getdata (%d invsz)" % COPIES in node.read_log(), 30,
               what="a flood to reach the node")

    honest = RawPeer(node)
    honest.handshake()
    honest.ping(timeout=ANSWER_BOUND_S)
    check(rpc_within(node, ANSWER_BOUND_S, "getblockcount") == 90, "the block count during the flood")
    # Every flooder was handed part of what it asked for: they took turns.
    for peer in flooders:
        check(peer.wait_for("block", ANSWER_BOUND_S) is not None, "a flooder was never served")

    for peer in flooders:
        peer.close()
    honest.close()
    node.stop(timeout=60)


if __name__ == "__main__":
    run_tests(globals())
