"""Several nodes on loopback: the chain one node imports reaches the others over the peer protocol,
a heavier branch brought in later reorganises them all, and a node restarted keeps its chain, its
wallet and the peer addresses it had learned."""

import os
import time

from framework import CHAIN_DIR, best_block, chain_manifest, check, run_tests, secret_text, wait_until
from rawpeer import RawPeer, address_record, compact_size, fixture_blocks

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
SIDE_FILE = os.path.join(CHAIN_DIR, "testnet-side.dat")


def wait_for_tip(nodes, height, block_hash, timeout=60):
    wait_until(lambda: all(best_block(n) == (height, block_hash) for n in nodes), timeout,
               what="the tip %d %s on %s" % (height, block_hash[:16], ", ".join(n.name for n in nodes)))


def tell_addresses(node, addresses, seen):
    """Connects to the node as a peer and sends one "addr" message with the addresses, each last
    seen at the given time."""
    peer = RawPeer(node)
    peer.handshake()
    peer.send("addr", compact_size(len(addresses)) + b"".join(address_record(ip, port, seen=seen)
                                                            for ip, port in addresses))
    wait_until(lambda: "Added %d addresses from 127.0.0.1" % len(addresses) in node.read_log(), 20,
               what="the addresses in the address table")
    peer.close()


def check_reorganised(nodes, main, side):
    """Every node is on the side branch, with the old branch's transactions back in its pool except
    those the side branch holds too."""
    main_tip, side_tip = max(main), max(side)
    fork = min(side) - 1
    for node in nodes:
        check(node.rpc("getblockhash", fork) == main[fork], "%s: the fork block changed" % node.name)
        check([node.rpc("getblockhash", h) for h in range(fork + 1, side_tip + 1)]
              == [side[h] for h in range(fork + 1, side_tip + 1)], "%s: not the side branch" % node.name)
        old = node.rpc("getblock", main[main_tip])
        check(old.get("nextblockhash") is None and old["confirmations"] <= 0, "%s: the old tip %r" % (node.name, old))
        # The old branch's spend at its tip is offered to the pool again; the one at height 88 is in
        # the side branch as well, so it stays out.
        resurrected = node.rpc("getblock", main[main_tip])["tx"][1]
        in_both = node.rpc("getblock", main[fork + 2])["tx"][1]
        check(node.rpc("getblock", side[fork + 2])["tx"][1] == in_both, "the fixture's shared spend moved")
        pool = node.rpc("getrawmempool")
        check(resurrected in pool and in_both not in pool, "%s: the pool after the reorganisation %r"
              % (node.name, pool))


def test_three_nodes_sync_the_imported_chain_and_reorganise_to_a_heavier_branch(env):
    main = chain_manifest()["testnet-chain.dat"]
    side = chain_manifest()["testnet-side.dat"]
    main_tip, side_tip = max(main), max(side)
    fork = min(side) - 1
    # A line: left and right know only the hub, so whatever reaches one end passes the hub.
    left, hub, right = env.add_node("left"), env.add_node("hub"), env.add_node("right")
    hub.start()
    left.start(["-loadblock=" + CHAIN_FILE, "-connect=" + hub.p2p_address])
    right.start(["-connect=" + hub.p2p_address])
    check(best_block(left) == (main_tip, main[main_tip]), "the import did not reach the fixture's tip")
    wait_for_tip([hub, right], main_tip, main[main_tip])
    check(hub.rpc("getconnectioncount") == 2, "the hub has %d peers" % hub.rpc("getconnectioncount"))
    for height in (1, fork, main_tip):
        hashes = {n.rpc("getblockhash", height) for n in (left, hub, right)}
        check(hashes == {main[height]}, "block %d differs: %r" % (height, hashes))

    # The hub comes back with the side branch, one block of work ahead: the ends follow it, and the
    # blocks of the old branch above the fork are no longer on anyone's chain.
    hub.stop()
    hub.start(["-loadblock=" + SIDE_FILE])
    check(best_block(hub) == (side_tip, side[side_tip]), "the hub did not take the side branch: %r"
          % (best_block(hub),))
    wait_for_tip([left, right], side_tip, side[side_tip])
    check_reorganised([left, hub, right], main, side)
    for node in (left, hub, right):
        node.stop()


def test_a_heavier_branch_sent_to_one_running_node_is_relayed_to_the_others(env):
    main = chain_manifest()["testnet-chain.dat"]
    side = chain_manifest()["testnet-side.dat"]
    main_tip, side_tip = max(main), max(side)
    left, hub, right = env.add_node("left"), env.add_node("hub"), env.add_node("right")
    hub.start()
    left.start(["-loadblock=" + CHAIN_FILE, "-connect=" + hub.p2p_address])
    right.start(["-connect=" + hub.p2p_address])
    wait_for_tip([left, hub, right], main_tip, main[main_tip])

    # An outside peer hands the side branch to one end while every node runs: the end reorganises
    # and announces its new tip, the hub fetches it and announces it in turn.
    peer = RawPeer(left)
    peer.handshake()
    for _, block in fixture_blocks("testnet-side.dat"):
        peer.send("block", block)
    wait_for_tip([left], side_tip, side[side_tip], 30)
    peer.close()
    wait_for_tip([hub, right], side_tip, side[side_tip], 30)
    check_reorganised([left, hub, right], main, side)
    for node in (left, hub, right):
        node.stop()


def test_a_restarted_node_keeps_its_chain_wallet_and_peer_addresses(env):
    main = chain_manifest()["testnet-chain.dat"]
    tip = max(main)
    payer, payee = env.add_node("payer"), env.add_node("payee")
    payer.start(["-loadblock=" + CHAIN_FILE])
    # -connect keeps the node from ever dialling the addresses it is told about below; an own
    # public address (from the documentation range) makes it take IPv4 addresses at all.
    payee_args = ["-connect=" + payer.p2p_address, "-externalip=203.0.113.1"]
    payee.start(payee_args)
    wait_for_tip([payee], tip, main[tip])

    payer.rpc("importprivkey", secret_text("K1"), "mined")
    address = payee.rpc("getnewaddress", "incoming")
    txid = payer.rpc("sendtoaddress", address, 3.25)
    wait_until(lambda: txid in payee.rpc("getrawmempool"), 20, what="the payment in the payee's pool")
    # Addresses from the documentation range, last seen an hour ago (so they are not relayed on).
    addresses = [("203.0.113.%d" % i, 32112) for i in (7, 8, 9)]
    tell_addresses(payee, addresses, int(time.time()) - 3600)
    wallet_before = {
        "balance": payee.rpc("getbalance", "*", 0),
        "account": payee.rpc("getaccount", address),
        "transaction": payee.rpc("gettransaction", txid),
        "keys": payee.rpc("getaddressesbyaccount", "incoming"),
    }
    check(wallet_before["balance"] == 3.25, "the unconfirmed payment: %r" % wallet_before)

    payee.stop()
    check(os.path.exists(os.path.join(payee.netdir, "peers.dat")), "no peers.dat")
    payee.start(payee_args)
    check(best_block(payee) == (tip, main[tip]), "the chain was not kept: %r" % (best_block(payee),))
    wallet_after = {
        "balance": payee.rpc("getbalance", "*", 0),
        "account": payee.rpc("getaccount", address),
        "transaction": payee.rpc("gettransaction", txid),
        "keys": payee.rpc("getaddressesbyaccount", "incoming"),
    }
    check(wallet_after == wallet_before, "the wallet changed: %r then %r" % (wallet_before, wallet_after))
    log = payee.read_log()
    check("Loaded %d addresses from peers.dat" % len(addresses) in log[log.rfind("Solvenar version "):],
          "the addresses were not kept")
    # Back on the network the node is still the payer's peer and its payment still pending.
    wait_until(lambda: payee.rpc("getconnectioncount") >= 1, 20, what="the reconnection")
    check(txid in payee.rpc("getrawmempool"), "the payment left the pool")
    check("trying connection 203.0.113." not in payee.read_log(), "the node dialled an address it was told")
    payee.stop()
    payer.stop()


if __name__ == "__main__":
    run_tests(globals())
