"""A wallet file that does not load stops start-up and is left as it was; one whose records fail
their check loads, and the user is told."""

import hashlib
import os

from framework import CHAIN_DIR, check, run_tests, secret_text

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")


def test_a_damaged_wallet_stops_start_up_and_keeps_its_bytes(env):
    node = env.add_node()
    node.start()
    node.stop()
    wallet = os.path.join(node.netdir, "wallet.dat")
    with open(wallet, "r+b") as f:
        data = bytearray(f.read())
        # Overwrite the records in the middle of the file; the file's own header stays.
        for i in range(len(data) // 4, len(data) * 3 // 4):
            data[i] ^= 0x5A
        f.seek(0)
        f.write(data)
    before = hashlib.sha256(open(wallet, "rb").read()).hexdigest()

    status, err = node.run_to_end()
    check(status == 1, "start-up with a damaged wallet ended with status %d" % status)
    check("Error loading wallet.dat" in err, "no wallet error shown: %r" % err)
    check(hashlib.sha256(open(wallet, "rb").read()).hexdigest() == before, "the wallet file was changed")
    log = node.read_log()
    last = log[log.rfind("Solvenar version "):]
    check("Done loading" not in last, "start-up went on after the wallet error")
    check(last.endswith("Solvenar exited\n\n"), "no orderly end after the failed start-up")


def test_upgradewallet_below_the_wallet_version_is_collected_and_shown_after_done_loading(env):
    node = env.add_node()
    node.start()
    node.stop()
    status, err = node.run_to_end(["-upgradewallet=50000"])
    check(status == 1, "status %d" % status)
    check("Cannot downgrade wallet" in err, "no downgrade error: %r" % err)
    log = node.read_log()
    last = log[log.rfind("Solvenar version "):]
    check("Allowing wallet upgrade up to 50000\n" in last, "no allowing line")
    check(last.find("Done loading") < last.rfind("Cannot downgrade wallet"), "the error was not shown at the end")


def test_records_that_fail_their_check_load_and_are_warned_of(env):
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE])
    check(node.rpc("importprivkey", secret_text("K1"), "mined") is None, "importprivkey")
    check(node.rpc("getinfo")["errors"] == "", "a warning before the damage")
    txids = sorted({e["txid"] for e in node.rpc("listtransactions", "*", 1000)})[:2]
    raws = [bytes.fromhex(node.rpc("getrawtransaction", txid)) for txid in txids]
    node.stop()

    # One byte of each transaction's last output script changes: the records still decode. A
    # record written again leaves its old bytes in the page's free room: every copy changes.
    wallet = os.path.join(node.netdir, "wallet.dat")
    with open(wallet, "r+b") as f:
        data = bytearray(f.read())
        for raw in raws:
            at = data.find(raw)
            check(at >= 0, "the transaction is not in the file")
            while at >= 0:
                data[at + len(raw) - 8] ^= 0x01
                at = data.find(raw, at + 1)
        f.seek(0)
        f.write(data)

    node.start()
    text = "Warning: 2 records of wallet.dat failed their check; the wallet may show wrong amounts."
    errors = node.rpc("getinfo")["errors"]
    node.stop()
    check(text in errors, "getinfo errors: %r" % errors)
    check(text in node.read_stderr(), "no start-up warning: %r" % node.read_stderr())
    log = node.read_log()
    last = log[log.rfind("Solvenar version "):]
    check(last.count("Error in wallet.dat, hash mismatch\n") == 2, "the mismatches were not logged")
    check(last.find(text) < last.find("Done loading"), "the warning came after the load")


if __name__ == "__main__":
    run_tests(globals())
