"""Raw transactions between two test-network nodes on the fixture chain: create, sign and send a
spend of a fixture output and see it reach the other node's pool; the descriptions of fixture
transactions against their golden texts; the lookups and refusals of the raw-transaction commands;
listunspent's depth bounds; and the merge of two partial signatures of a multisig spend."""

import json
import os

from framework import (CHAIN_DIR, RPCError, chain_manifest, check, expect_error, fixture_secret_texts, run_tests,
                       wait_until)

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
GOLDEN_DIR = os.path.join(os.path.dirname(CHAIN_DIR), "rawtx")


def coinbase_of(node, height):
    """The txid and the described coinbase of the block at the height."""
    block = node.rpc("getblock", node.rpc("getblockhash", height))
    return node.rpc("getrawtransaction", block["tx"][0], 1)


def spend_of(node, height, address, keys):
    """A signed transaction spending the coinbase of the height to the address, one coin of fee."""
    coinbase = coinbase_of(node, height)
    value = round(coinbase["vout"][0]["value"] - 1, 8)
    unsigned = node.rpc("createrawtransaction", [{"txid": coinbase["txid"], "vout": 0}], {address: value})
    signed = node.rpc("signrawtransaction", unsigned, [], keys)
    check(signed["complete"] is True, "the spend of height %d is not completely signed" % height)
    return signed["hex"]


def start_pair(env):
    node0 = env.add_node()
    node0.start(["-loadblock=" + CHAIN_FILE])
    node1 = env.add_node()
    node1.start(["-loadblock=" + CHAIN_FILE, "-connect=%s:%d" % (node0.host, node0.p2p_port)])
    wait_until(lambda: node0.rpc("getconnectioncount") >= 1 and node1.rpc("getconnectioncount") >= 1,
               timeout=20, what="the two nodes to connect")
    return node0, node1


def test_a_signed_spend_reaches_the_other_nodes_pool(env):
    node0, node1 = start_pair(env)
    tip = max(chain_manifest()["testnet-chain.dat"])
    keys = fixture_secret_texts()
    # Height 25 pays K0; the coinbase of height 4 shows K4's address.
    address_k4 = coinbase_of(node0, 4)["vout"][0]["scriptPubKey"]["addresses"][0]
    signed = spend_of(node0, 25, address_k4, [keys["K0"]])

    txid = node0.rpc("sendrawtransaction", signed)
    wait_until(lambda: txid in node1.rpc("getrawmempool"), timeout=20, what="the spend in node1's pool")

    # In the pool: the description ends after "vout".
    pooled = node1.rpc("getrawtransaction", txid, 1)
    check(list(pooled) == ["hex", "txid", "version", "locktime", "vin", "vout"], "pool keys %r" % list(pooled))
    check(pooled["hex"] == signed and pooled["txid"] == txid, "another transaction in node1's pool")
    check(node1.rpc("getrawtransaction", txid) == signed, "the plain hex differs")

    # Sent again while in the pool: announced again, no error.
    check(node0.rpc("sendrawtransaction", signed) == txid, "a second send changed the answer")

    # In a block: the block's members follow.
    in_block = coinbase_of(node0, 88)
    block88 = chain_manifest()["testnet-chain.dat"][88]
    txid88 = node0.rpc("getblock", block88)["tx"][1]
    described = node0.rpc("getrawtransaction", txid88, 1)
    check(list(described)[-3:] == ["blockhash", "confirmations", "time"], "block keys %r" % list(described))
    check(described["blockhash"] == block88 and described["confirmations"] == tip - 88 + 1,
          "block members %r" % {k: described[k] for k in ("blockhash", "confirmations")})
    check(in_block["confirmations"] == tip - 88 + 1, "the coinbase's confirmations")
    expect_error(node0, -5, "transaction already in block " + block88, "sendrawtransaction", described["hex"])
    expect_error(node0, -5, "No information available about transaction", "getrawtransaction", "00" * 32)

    node1.stop()
    node0.stop()


def test_descriptions_of_fixture_transactions_match_their_golden_texts(env):
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE])
    blocks = chain_manifest()["testnet-chain.dat"]
    for height, index, golden in ((1, 0, "coinbase-height1.json"), (60, 0, "nonstandard-height60.json"),
                                  (52, 1, "multisig-height52.json")):
        txid = node.rpc("getblock", blocks[height])["tx"][index]
        hex_text = node.rpc("getrawtransaction", txid)
        with open(os.path.join(GOLDEN_DIR, golden)) as f:
            expected = json.load(f)
        decoded = node.rpc("decoderawtransaction", hex_text)
        # Dictionaries keep the members' order, so the texts compare the order too.
        check(json.dumps(decoded) == json.dumps(expected), "%s differs:\n%s" % (golden, json.dumps(decoded)[:2000]))

        # decoderawtransaction ignores what follows the transaction; signrawtransaction refuses it.
        check(node.rpc("decoderawtransaction", hex_text + "00ff") == decoded, "trailing bytes changed the decode")
        expect_error(node, -22, "TX decode failed", "signrawtransaction", hex_text + "00ff", [], [])
    expect_error(node, -22, "Missing transaction", "signrawtransaction", "", [], [])
    node.stop()


def test_listunspent_keeps_to_its_depth_bounds(env):
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE])
    try:
        address = node.rpc("getnewaddress")
    except RPCError as e:
        if e.error.get("code") != -32601:
            raise
        print("SKIP listunspent: this node has no getnewaddress to pay its wallet")
        node.stop()
        return
    keys = fixture_secret_texts()
    check(node.rpc("listunspent") == [], "a new wallet lists outputs")
    txid = node.rpc("sendrawtransaction", spend_of(node, 30, address, [keys["K0"]]))
    # In the pool: depth 0, listed only when the minimum allows it.
    check(node.rpc("listunspent") == [], "an unconfirmed output listed by default")
    check(node.rpc("listunspent", 1, 999999) == [], "an unconfirmed output listed from depth 1")
    for params in ((0,), (0, 0), (-1, 5)):
        listed = node.rpc("listunspent", *params)
        check(len(listed) == 1 and listed[0]["txid"] == txid and listed[0]["confirmations"] == 0,
              "listunspent%r: %r" % (params, listed))
        check(list(listed[0]) == ["txid", "vout", "scriptPubKey", "amount", "confirmations"], "keys %r" % listed)
    check(node.rpc("listunspent", 6, 5) == [], "a minimum above the maximum")
    expect_error(node, -3, "Expected type int, got str", "listunspent", "1")
    node.stop()


def test_partial_signatures_of_a_multisig_spend_merge(env):
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE])
    # Two copies of one spend of the 2-of-3 pay-to-script-hash output of height 31, each signed by
    # one key (K2, K3). The node finds the spent output in its chain; it adds no key of its own.
    parts = {}
    with open(os.path.join(GOLDEN_DIR, "multisig-partials.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, hex_text = line.split()
                parts[name] = hex_text
    for name in ("K2", "K3"):
        check(node.rpc("signrawtransaction", parts[name], [], [])["complete"] is False,
              "the copy signed by %s alone is complete" % name)
    for both in (parts["K2"] + parts["K3"], parts["K3"] + parts["K2"]):
        merged = node.rpc("signrawtransaction", both, [], [])
        check(merged["complete"] is True, "the two partial signatures did not merge into a complete one")
    # The merged spend is the fixture's: height 32 spends that output already.
    expect_error(node, -22, "TX rejected", "sendrawtransaction", merged["hex"])
    node.stop()


if __name__ == "__main__":
    run_tests(globals())
