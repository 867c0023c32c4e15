"""A wallet file that does not load stops start-up and is left as it was."""

import hashlib
import os

from framework import check, run_tests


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


if __name__ == "__main__":
    run_tests(globals())
