"""A payment from one node's wallet travels to every pool of a line of three nodes, and a block the
built-in miner finds on top of the fixture chain confirms it everywhere. The only test that mines:
at the test network's lowest difficulty a block takes about a million scrypt hashes."""

import os

from framework import CHAIN_DIR, best_block, chain_manifest, check, run_tests, secret_text, wait_until

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
# Generous: the search is a lottery, and other tests share the processors. The miner takes every
# processor, but its threads run at the lowest priority: beside work of normal priority on every
# core (scripts/stress-tests.sh) they get a few percent of each, and a block took up to 11 minutes.
MINING_TIMEOUT = float(os.environ.get("MINING_TIMEOUT", "2280"))


def test_a_payment_reaches_every_pool_and_a_mined_block_confirms_it(env):
    main = chain_manifest()["testnet-chain.dat"]
    tip = max(main)
    payer, miner, payee = env.add_node("payer"), env.add_node("miner"), env.add_node("payee")
    miner.start()
    payer.start(["-loadblock=" + CHAIN_FILE, "-connect=" + miner.p2p_address])
    payee.start(["-connect=" + miner.p2p_address])
    nodes = (payer, miner, payee)
    wait_until(lambda: all(best_block(n) == (tip, main[tip]) for n in nodes), 60, what="the same chain")

    payer.rpc("importprivkey", secret_text("K1"), "mined")
    address = payee.rpc("getnewaddress", "incoming")
    check(payee.rpc("getbalance") == 0, "the payee starts with coins")
    txid = payer.rpc("sendtoaddress", address, 4.75)
    # The payee hears of it through the miner only.
    wait_until(lambda: all(txid in n.rpc("getrawmempool") for n in nodes), 30, what="the payment in every pool")
    check(payee.rpc("getbalance") == 0, "an unconfirmed payment counted in the confirmed balance")
    check(payee.rpc("getbalance", "*", 0) == 4.75, "the pending payment: %r" % payee.rpc("getbalance", "*", 0))
    fee = -payer.rpc("gettransaction", txid)["fee"]

    miner.rpc("setgenerate", True, -1)
    try:
        wait_until(lambda: miner.rpc("getblockcount") > tip, MINING_TIMEOUT, interval=0.5, what="a mined block")
    finally:
        miner.rpc("setgenerate", False)
    height, block_hash = best_block(miner)
    first = miner.rpc("getblock", miner.rpc("getblockhash", tip + 1))
    check(first["previousblockhash"] == main[tip], "the mined block is not on the fixture's tip")
    check(txid in first["tx"] and len(first["tx"]) == 2, "the mined block holds %r" % first["tx"])
    wait_until(lambda: all(best_block(n) == (height, block_hash) for n in nodes), 60, what="the mined block everywhere")

    for node in nodes:
        check(txid not in node.rpc("getrawmempool"), "%s: the payment stayed in the pool" % node.name)
    received = payee.rpc("gettransaction", txid)
    check(received["confirmations"] == height - tip and received["blockhash"] == first["hash"],
          "the payee's view: %r" % received)
    check(payee.rpc("getbalance") == 4.75, "the payee's balance: %r" % payee.rpc("getbalance"))
    check(payee.rpc("getreceivedbyaddress", address) == 4.75, "received by the address")
    sent = payer.rpc("gettransaction", txid)
    check(sent["confirmations"] == height - tip and sent["amount"] == -4.75 and -sent["fee"] == fee,
          "the payer's view: %r" % sent)
    for node in nodes:
        node.stop()


if __name__ == "__main__":
    run_tests(globals())
