"""Crash recovery: a node killed with SIGKILL at random moments, during a -loadblock import and
during a stream of wallet sends, restarts every time with a chain that is a prefix of the fixture
chain and with every transaction whose send had returned a txid before the kill.

CRASH_RECOVERY_ROUNDS sets the number of kills (20 by default, split between the two tests) and
CRASH_RECOVERY_SEED the random moments (printed, so that a failing run can be repeated)."""

import http.client
import os
import random
import signal
import threading
import time

from framework import (CHAIN_DIR, RPCError, TestFailure, chain_manifest, check, run_tests,
                       fixture_address, secret_text)

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
SIDE_FILE = os.path.join(CHAIN_DIR, "testnet-side.dat")
ROUNDS = max(2, int(os.environ.get("CRASH_RECOVERY_ROUNDS", "20")))
SEED = int(os.environ.get("CRASH_RECOVERY_SEED", str(random.randrange(1 << 32))))


# The debug log lines between which the import runs.
IMPORT_BEGINS = " wallet      "
IMPORT_ENDS = "blocks from external file\n"


def wait_for_log(node, text, since, timeout=30):
    """Waits for the text in the node's debug log after offset since; returns the moment it was seen."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if text in node.read_log()[since:]:
            return time.monotonic()
        check(node.running(), "%s ended while waiting for %r" % (node.name, text))
        time.sleep(0.002)
    raise TestFailure("%s: %r not logged within %d s" % (node.name, text, timeout))


def kill_hard(node):
    node.process.send_signal(signal.SIGKILL)
    status = node.wait_for_exit(20)
    check(status == -signal.SIGKILL, "%s ended with status %d before the kill" % (node.name, status))


def check_prefix(node, chains):
    """The node's chain is one of the given chains (lists of block hashes from the genesis block)
    up to its tip; returns the index of the first chain it fits and the tip's height."""
    height = node.rpc("getblockcount")
    check(0 <= height < max(len(c) for c in chains), "height %d beyond the fixture" % height)
    have = [node.rpc("getblockhash", h) for h in range(height + 1)]
    which = [i for i, chain in enumerate(chains) if chain[:height + 1] == have]
    check(which, "the chain up to height %d is none of the fixture's" % height)
    tip = node.rpc("getblock", have[-1])
    check(tip["height"] == height and "nextblockhash" not in tip, "the tip block %r" % tip)
    return which[0], height


def known_blocks(node, hashes):
    """Which of the blocks the node has stored (getblock finds any indexed block, on any branch)."""
    known = set()
    for block_hash in hashes:
        try:
            node.rpc("getblock", block_hash)
            known.add(block_hash)
        except RPCError:
            pass
    return known


def test_kills_during_an_import_leave_a_prefix_of_the_fixture_chain(env):
    rng = random.Random(SEED)
    print("seed %d" % SEED)
    main = chain_manifest()["testnet-chain.dat"]
    side = chain_manifest()["testnet-side.dat"]
    main_chain = [main[h] for h in range(max(main) + 1)]
    # The heavier chain: the main chain up to the fork, then the side branch.
    side_chain = main_chain[:min(side)] + [side[h] for h in range(min(side), max(side) + 1)]
    chains = [main_chain, side_chain]
    MAIN, SIDE = 0, 1

    # A first, whole import measures how long the import itself takes here: it begins once the
    # wallet is loaded and ends with the count of blocks loaded.
    node = env.add_node("import")
    node.start(["-loadblock=" + CHAIN_FILE], wait=False)
    begun = wait_for_log(node, IMPORT_BEGINS, 0)
    span = wait_for_log(node, IMPORT_ENDS, 0) - begun
    node.wait_for_rpc()
    check(check_prefix(node, chains) == (MAIN, len(main_chain) - 1), "the first import did not finish")
    node.stop()
    print("the import takes %.3f s" % span)

    # Each directory imports the main chain, kill after kill, and then the side branch, whose last
    # block moves the tip across the fork in one reorganisation.
    fresh = 0
    state = None
    for round_no in range(ROUNDS // 2):
        if state in (None, (SIDE, len(side_chain) - 1)):
            node = env.add_node("import%d" % fresh)
            fresh += 1
            state = (MAIN, 0)
        chain_file = SIDE_FILE if state == (MAIN, len(main_chain) - 1) else CHAIN_FILE
        # The side branch is five blocks: its import is over in a fraction of the time.
        delay = rng.uniform(0, span if chain_file == CHAIN_FILE else span / 4)
        since = len(node.read_log())
        node.start(["-loadblock=" + chain_file], wait=False)
        wait_for_log(node, IMPORT_BEGINS, since)
        time.sleep(delay)
        check(node.running(), "%s ended on its own: %s" % (node.name, node.read_stderr()[-2000:]))
        kill_hard(node)
        node.start()
        reached = check_prefix(node, chains)
        # What the previous start had committed is still there: the tip never goes back, nor
        # back across the fork.
        check(reached[1] >= state[1] and reached[0] >= state[0],
              "round %d: the tip went back from %r to %r" % (round_no, state, reached))
        # And the tip is the stored block with the most work, even when the kill came between
        # storing a block and moving the tip onto it.
        known = known_blocks(node, set(main_chain) | set(side_chain))
        heaviest = (SIDE, len(side_chain) - 1) if side_chain[-1] in known else \
            (MAIN, max(h for h, block_hash in enumerate(main_chain) if block_hash in known))
        check(reached == heaviest, "round %d: the tip %r, while %r is stored" % (round_no, reached, heaviest))
        print("round %d: killed %.3f s into the import of %s, tip %d on the %s chain"
              % (round_no, delay, os.path.basename(chain_file), reached[1], "side" if reached[0] else "main"))
        state = reached
        node.stop()

    # The last directory imports the rest as if nothing had happened.
    node.start(["-loadblock=" + CHAIN_FILE, "-loadblock=" + SIDE_FILE])
    check(check_prefix(node, chains) == (SIDE, len(side_chain) - 1), "the import did not complete after the kills")
    node.stop()


def node_owns(node, address):
    node.start()
    try:
        info = node.rpc("validateaddress", address)
        check(info["isvalid"], "%s is no address" % address)
        return info["ismine"]
    finally:
        node.stop()


class Sender(threading.Thread):
    """Sends small payments one after another until the node goes away; keeps every txid that
    the node returned."""

    def __init__(self, node, address, amount):
        super().__init__(daemon=True)
        self.node = node
        self.address = address
        self.amount = amount
        self.txids = []
        self.error = None

    def run(self):
        try:
            while True:
                self.txids.append(self.node.rpc("sendtoaddress", self.address, self.amount))
        except (OSError, http.client.HTTPException):
            pass  # the kill
        except RPCError as e:
            self.error = e


def test_kills_during_wallet_sends_lose_no_committed_transaction(env):
    rng = random.Random(SEED ^ 0x5eed)
    print("seed %d" % SEED)
    main = chain_manifest()["testnet-chain.dat"]
    tip = max(main)
    blocks = [main[h] for h in range(tip + 1)]
    node = env.add_node("wallet")
    node.start(["-loadblock=" + CHAIN_FILE])
    node.rpc("importprivkey", secret_text("K1"), "mined")
    own = node.rpc("getnewaddress", "own")
    node.stop()
    # Payments out of the wallet go to K3 of the fixture, whose key the wallet never holds.
    outside_address = fixture_address("K3")
    check(not node_owns(node, outside_address), "K3 is in the wallet")

    committed = []
    for round_no in range(ROUNDS - ROUNDS // 2):
        node.start()
        balance = node.rpc("getbalance", "*", 0)
        # Alternately out of the wallet and to one of its own addresses (change and payment both kept).
        address, amount = (outside_address, 0.01) if round_no % 2 == 0 else (own, 0.02)
        sender = Sender(node, address, amount)
        sender.start()
        delay = rng.uniform(0.05, 1.5)
        time.sleep(delay)
        kill_hard(node)
        sender.join(30)
        check(not sender.is_alive(), "the sender did not end after the kill")
        if sender.error is not None:
            raise TestFailure("round %d: a send failed before the kill: %r" % (round_no, sender.error.error))
        committed += sender.txids
        print("round %d: killed after %.3f s and %d sends (balance %s)" % (round_no, delay, len(sender.txids), balance))

        node.start()
        check(check_prefix(node, [blocks]) == (0, tip), "round %d: the chain changed" % round_no)
        known = {e["txid"] for e in node.rpc("listtransactions", "*", 100000)}
        lost = [txid for txid in committed if txid not in known]
        check(not lost, "round %d: %d committed transactions lost, first %s" % (round_no, len(lost), lost[:1]))
        for txid in sender.txids:
            check(node.rpc("gettransaction", txid)["confirmations"] == 0, "round %d: %s" % (round_no, txid))
        pool = set(node.rpc("getrawmempool"))
        check(set(committed) <= pool, "round %d: %d wallet transactions not back in the pool"
              % (round_no, len(set(committed) - pool)))
        node.stop()
    check(len(committed) > 0, "no send returned before any kill")


if __name__ == "__main__":
    run_tests(globals())
