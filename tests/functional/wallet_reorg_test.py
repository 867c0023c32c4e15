"""A wallet on the losing branch of a reorganisation: the fixture's side branch spends the coinbase
of height 21 to K3 where the main branch pays it to K2. What the wallet holds that the winning branch
contradicts leaves the pool and every balance, and the wallet ends where a wallet that only ever
saw the winning branch stands, after the reorganisation, after a restart and after -rescan."""

import os
import struct

from framework import CHAIN_DIR, best_block, chain_manifest, check, fixture_address, run_tests, secret_text
from rawpeer import MAGIC, fixture_blocks

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
SIDE_FILE = os.path.join(CHAIN_DIR, "testnet-side.dat")


def main_chain_file(node, top):
    """A block file of the main branch up to the height, in the node's directory."""
    path = os.path.join(node.datadir, "main-to-%d.dat" % top)
    with open(path, "wb") as f:
        for _, block in fixture_blocks("testnet-chain.dat")[:top + 1]:
            f.write(MAGIC + struct.pack("<I", len(block)) + block)
    return path


def coinbase_of(node, height):
    block = node.rpc("getblock", node.rpc("getblockhash", height))
    return node.rpc("getrawtransaction", block["tx"][0], 1)


def wallet_view(node):
    """What the wallet tells of its money: the spendable balance, every account's at depth 0 and
    1, and the coins it offers."""
    return {
        "balance": node.rpc("getbalance"),
        "all at 0": node.rpc("getbalance", "*", 0),
        "all at 1": node.rpc("getbalance", "*", 1),
        "default account": node.rpc("getbalance", "", 0),
        "coins": sorted((u["txid"], u["vout"]) for u in node.rpc("listunspent", 0)),
    }


def spend_in_block_89(node):
    """Main 89 pays K1's coinbase 21 to K2: the wallet holds it from its block."""
    return node.rpc("getblock", node.rpc("getblockhash", 89))["tx"][1]


def spend_in_the_pool(node):
    """The wallet's own spend of coinbases 21 and 16, to a stranger and to itself, sent while the
    tip is at 88: only the coin of 21 is spent by the side branch too."""
    inputs, outputs = [], {}
    for height, address in ((21, fixture_address("K3")), (16, node.rpc("getnewaddress"))):
        coinbase = coinbase_of(node, height)
        inputs.append({"txid": coinbase["txid"], "vout": 0})
        outputs[address] = coinbase["vout"][0]["value"]
    signed = node.rpc("signrawtransaction", node.rpc("createrawtransaction", inputs, outputs))
    check(signed["complete"] is True, "the spend is not completely signed")
    return node.rpc("sendrawtransaction", signed["hex"])


def fresh_view(env, key):
    """The wallet of the key on a node that only ever saw the winning branch in its wallet."""
    side = chain_manifest()["testnet-side.dat"]
    fresh = env.add_node("fresh-%s" % key)
    fresh.start(["-loadblock=" + CHAIN_FILE, "-loadblock=" + SIDE_FILE])
    check(best_block(fresh) == (max(side), side[max(side)]), "the fresh node is not on the side branch")
    fresh.rpc("importprivkey", secret_text(key), "")
    view = wallet_view(fresh)
    fresh.stop()
    return view


def test_what_the_winning_branch_contradicts_leaves_the_pool_and_every_balance(env):
    main = chain_manifest()["testnet-chain.dat"]
    side = chain_manifest()["testnet-side.dat"]
    side_tip = max(side)
    expected_k1 = fresh_view(env, "K1")
    cases = [
        # K1's wallet pays K2 in block 89 of the losing branch: the send is no more.
        ("K1 sends in a block", "K1", 90, spend_in_block_89, expected_k1),
        # K1's wallet has a spend of two coins pending when the side branch spends one of them.
        ("K1 sends in the pool", "K1", 88, spend_in_the_pool, expected_k1),
        # K2's wallet received in block 89: the receive is no more. (Its pool still holds main 90's
        # spend of K2's coinbase 22, which a fresh wallet would not know: the wallet is compared
        # with its own spendable balance instead.)
        ("K2 receives in a block", "K2", 90, spend_in_block_89, None),
    ]
    for name, key, height, make_spend, expected in cases:
        node = env.add_node(name.replace(" ", "-"))
        node.start(["-loadblock=" + main_chain_file(node, height)])
        check(best_block(node) == (height, main[height]), "%s: not at main %d" % (name, height))
        node.rpc("importprivkey", secret_text(key), "")
        txid = make_spend(node)
        check(node.rpc("gettransaction", txid)["txid"] == txid, "%s: the wallet does not hold the spend" % name)
        node.stop()

        for round_name, args in (("the reorganisation", ["-loadblock=" + SIDE_FILE]), ("a restart", []),
                                 ("-rescan", ["-rescan"])):
            node.start(args)
            what = "%s, after %s" % (name, round_name)
            check(best_block(node) == (side_tip, side[side_tip]), "%s: not on the side branch" % what)
            check(txid not in node.rpc("getrawmempool"), "%s: the double spend is in the pool" % what)
            view = wallet_view(node)
            if expected is not None:
                check(view == expected, "%s: the wallet says %r, one that saw only the winning branch %r"
                      % (what, view, expected))
            else:
                check(view["all at 0"] == view["balance"] and view["all at 1"] == view["balance"],
                      "%s: the accounts and the spendable balance differ: %r" % (what, view))
                check(all(coin[0] != txid for coin in view["coins"]), "%s: the receive is a coin: %r" % (what, view))
            node.stop()


if __name__ == "__main__":
    run_tests(globals())
