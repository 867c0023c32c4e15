"""Which peer a node asks for the blocks it lacks, when it has more than one: a peer whose "version"
shows more blocks is asked whenever no other peer is delivering, and once the peer asked delivers
nothing for a while, the next one is asked."""

import os
import time

from framework import CHAIN_DIR, best_block, chain_manifest, check, run_tests, wait_until
from rawpeer import RawPeer

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
SIDE_FILE = os.path.join(CHAIN_DIR, "testnet-side.dat")
# A bound only a failing test reaches: the node waits for the silent peer for a fraction of it.
SYNC_TIMEOUT = 120


def wait_for_tip(nodes, height, block_hash, timeout):
    wait_until(lambda: all(best_block(n) == (height, block_hash) for n in nodes), timeout, interval=0.2,
               what="the tip %d %s on %s" % (height, block_hash[:16], ", ".join(n.name for n in nodes)))


def test_a_fresh_node_whose_first_peer_never_delivers_gets_the_chain_from_its_second(env):
    main = chain_manifest()["testnet-chain.dat"]
    tip = max(main)
    fresh, honest = env.add_node("fresh"), env.add_node("honest")
    fresh.start()

    # The first peer to finish its handshake claims the whole chain, is asked for it, and never
    # answers.
    silent = RawPeer(fresh)
    silent.handshake(start_height=tip)
    silent.wait_for("getblocks")
    start = time.monotonic()
    honest.start(["-loadblock=" + CHAIN_FILE, "-connect=" + fresh.p2p_address])
    check(best_block(honest) == (tip, main[tip]), "the import did not reach the fixture's tip")
    wait_until(lambda: fresh.rpc("getconnectioncount") == 2, 30, what="the honest peer's connection")

    wait_for_tip([fresh], tip, main[tip], SYNC_TIMEOUT)
    print("the fresh node reached height %d %.1f s after the honest peer started" % (tip, time.monotonic() - start))
    check("no block from the peer asked for blocks in " in fresh.read_log(), "the stall was not logged")
    # The silent peer stays: it is slow, not faulty.
    silent.ping()
    silent.close()
    for node in (fresh, honest):
        node.stop()


def test_a_node_with_two_peers_fetches_the_longer_branch_a_restarted_neighbour_comes_back_with(env):
    main = chain_manifest()["testnet-chain.dat"]
    side = chain_manifest()["testnet-side.dat"]
    main_tip, side_tip = max(main), max(side)
    # A line: the hub has two peers, each end only the hub.
    left, hub, right = env.add_node("left"), env.add_node("hub"), env.add_node("right")
    hub.start()
    left.start(["-loadblock=" + CHAIN_FILE, "-connect=" + hub.p2p_address])
    right.start(["-connect=" + hub.p2p_address])
    wait_for_tip([hub, right], main_tip, main[main_tip], SYNC_TIMEOUT)

    # One end comes back with the side branch, one block of work ahead, while the hub keeps its
    # other peer: nothing is mined, so only the hub's asking can bring the branch over.
    right.stop()
    right.start(["-loadblock=" + SIDE_FILE, "-connect=" + hub.p2p_address])
    check(best_block(right) == (side_tip, side[side_tip]), "the end did not take the side branch: %r"
          % (best_block(right),))
    wait_until(lambda: hub.rpc("getconnectioncount") == 2, 30, what="the end's reconnection")
    wait_for_tip([hub, left], side_tip, side[side_tip], SYNC_TIMEOUT)
    for node in (left, hub, right):
        node.stop()


if __name__ == "__main__":
    run_tests(globals())
