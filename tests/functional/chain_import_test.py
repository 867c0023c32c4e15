"""Block import with -loadblock, -rescan, and a kill during an import."""

import os
import signal
import time

from framework import CHAIN_DIR, chain_manifest, check, check_in_order, run_tests

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")


def test_loadblock_imports_the_fixture_chain_and_rescan_walks_it(env):
    blocks = chain_manifest()["testnet-chain.dat"]
    tip = max(blocks)
    node = env.add_node()
    missing = os.path.join(env.tmpdir, "no-such-file.dat")
    # A file that does not open is skipped; the next one is still imported.
    node.start(["-loadblock=" + missing, "-loadblock=" + CHAIN_FILE])
    check(node.rpc("getblockcount") == tip, "tip %r after the import" % node.rpc("getblockcount"))
    check(node.rpc("getblockhash", tip) == blocks[tip], "another tip block")
    check("nBestHeight = %d\n" % tip in node.read_log(), "the figures were logged before the import ended")
    node.stop()

    node.start(["-rescan"])
    check(node.rpc("getblockcount") == tip, "the chain was not kept")
    node.stop()
    log = node.read_log()
    second = log[log.rfind("Solvenar version "):]
    check_in_order(second, ["Loading wallet...\n", "Rescanning last %d blocks (from block 0)...\n" % tip,
                            " rescan      ", "Done loading\n"])

    # The inspection options print and end start-up before the wallet is loaded.
    prefix = blocks[tip][:10]
    for args, expected in ((["-printblock=" + prefix], "CBlock(hash=" + prefix),
                           (["-printblock=" + prefix.upper()], "No blocks matching %s were found\n" % prefix.upper()),
                           (["-printblocktree", "-printblock=" + prefix], "")):
        status, err = node.run_to_end(args)
        check(status == 1, "%s: status %d" % (args, status))
        log = node.read_log()
        last = log[log.rfind("Solvenar version "):]
        check(expected in last, "%s: %r not logged" % (args, expected))
        check("Loading wallet" not in last, "%s: the wallet was loaded" % (args,))
        if not expected:
            check("CBlock(hash=" not in last, "-printblocktree printed blocks too")


def test_a_node_killed_during_an_import_restarts_and_reaches_the_same_tip(env):
    blocks = chain_manifest()["testnet-chain.dat"]
    tip = max(blocks)
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE], wait=False)
    # Kill it once the import has begun (the block index is open and blocks are being written).
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and "Loading addresses" not in node.read_log():
        if "SetBestChain: new best=" in node.read_log() and "height=5 " in node.read_log():
            break
        time.sleep(0.01)
    node.process.send_signal(signal.SIGKILL)
    node.wait_for_exit()

    node.start(["-loadblock=" + CHAIN_FILE])
    check(node.rpc("getblockcount") == tip, "tip %r after the restart" % node.rpc("getblockcount"))
    check(node.rpc("getblockhash", tip) == blocks[tip], "another tip block after the restart")
    node.stop()

    node.start()
    check(node.rpc("getblockhash", tip) == blocks[tip], "the tip was not kept")
    node.stop()


if __name__ == "__main__":
    run_tests(globals())
