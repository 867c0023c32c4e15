"""Texts from a caller that no address or key can be: one of a million characters, or an address
with a NUL and more after it. They are refused at once by their length or their NUL, and the node
serves other callers meanwhile; reading such a text digit by digit took minutes under the locks
that every other call waits for."""

import threading
import time

from framework import check, expect_error, fixture_address, run_tests, secret_text

INVALID_ADDRESS = "Invalid Solvenar address"


def test_overlong_and_nul_texts_are_refused_at_once(env):
    node = env.add_node()
    node.start()
    address = fixture_address("K1")
    check(node.rpc("validateaddress", address)["isvalid"] is True, "the fixture address is not valid")

    long_text = "z" * 1000000
    for text in (address + "\0junk", address + "\0", long_text, address + long_text):
        start = time.monotonic()
        check(node.rpc("validateaddress", text) == {"isvalid": False}, "validateaddress accepted %r" % text[:40])
        expect_error(node, -5, INVALID_ADDRESS, "sendtoaddress", text, 1)
        expect_error(node, -5, INVALID_ADDRESS, "getreceivedbyaddress", text)
        print("%d characters refused in %.3f s" % (len(text), time.monotonic() - start))
    expect_error(node, -5, "Invalid private key", "importprivkey", secret_text("K1") + "\0")
    expect_error(node, -5, "Invalid private key", "importprivkey", long_text)

    # While one caller sends such texts in a loop, another is answered.
    stop = threading.Event()
    errors = []

    def flood():
        try:
            while not stop.is_set():
                node.rpc("validateaddress", long_text)
        except Exception as e:  # reported below, by the main thread
            errors.append(e)

    flooder = threading.Thread(target=flood)
    flooder.start()
    try:
        for _ in range(20):
            check(node.rpc("getblockcount") == 0, "another caller was not served")
    finally:
        stop.set()
        flooder.join()
    check(not errors, "the flooding caller failed: %r" % errors)
    node.stop()


if __name__ == "__main__":
    run_tests(globals())
