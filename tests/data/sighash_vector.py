#!/usr/bin/env python3
"""Signature-hash fixture, computed apart from the C++ code.

Builds one fixed transaction and one script code, serializes the transaction in its wire form and
prints, for every input and a set of hash types, the digest that a signature of that input signs.
Run by hand; the output is committed as sighash_vector.txt:

    python3 sighash_vector.py > sighash_vector.txt

Uses only the standard library (hashlib).
"""

import hashlib
import struct

OP_CODESEPARATOR = 0xAB


def compact_size(n):
    if n < 253:
        return bytes([n])
    if n <= 0xFFFF:
        return b"\xfd" + struct.pack("<H", n)
    if n <= 0xFFFFFFFF:
        return b"\xfe" + struct.pack("<I", n)
    return b"\xff" + struct.pack("<Q", n)


def var_bytes(b):
    return compact_size(len(b)) + b


def push(data):
    n = len(data)
    if n < 0x4C:
        return bytes([n]) + data
    if n <= 0xFF:
        return b"\x4c" + bytes([n]) + data
    if n <= 0xFFFF:
        return b"\x4d" + struct.pack("<H", n) + data
    return b"\x4e" + struct.pack("<I", n) + data


def operations(script):
    """Splits a script into its operations (opcode byte with its push data)."""
    ops = []
    i = 0
    while i < len(script):
        start = i
        op = script[i]
        i += 1
        if op <= 0x4E:
            if op < 0x4C:
                size = op
            elif op == 0x4C:
                size = script[i]
                i += 1
            elif op == 0x4D:
                size = struct.unpack("<H", script[i:i + 2])[0]
                i += 2
            else:
                size = struct.unpack("<I", script[i:i + 4])[0]
                i += 4
            i += size
            if i > len(script):
                raise ValueError("truncated push")
        ops.append(script[start:i])
    return ops


def without_codeseparators(script):
    return b"".join(op for op in operations(script) if op != bytes([OP_CODESEPARATOR]))


def serialize_tx(tx):
    out = struct.pack("<i", tx["version"])
    out += compact_size(len(tx["vin"]))
    for txin in tx["vin"]:
        out += txin["hash"] + struct.pack("<I", txin["n"])
        out += var_bytes(txin["script"])
        out += struct.pack("<I", txin["sequence"])
    out += compact_size(len(tx["vout"]))
    for txout in tx["vout"]:
        out += struct.pack("<q", txout["value"]) + var_bytes(txout["script"])
    out += struct.pack("<I", tx["locktime"])
    return out


def sha256d(b):
    return hashlib.sha256(hashlib.sha256(b).digest()).digest()


ONE = b"\x01" + b"\x00" * 31


def signature_hash(script_code, tx, n_in, hash_type):
    if n_in >= len(tx["vin"]):
        return ONE
    vin = [dict(txin, script=b"") for txin in tx["vin"]]
    vout = [dict(txout) for txout in tx["vout"]]
    vin[n_in]["script"] = without_codeseparators(script_code)
    mode = hash_type & 0x1F
    if mode == 2:
        vout = []
        for i, txin in enumerate(vin):
            if i != n_in:
                txin["sequence"] = 0
    elif mode == 3:
        if n_in >= len(vout):
            return ONE
        vout = [{"value": -1, "script": b""} for _ in range(n_in)] + [vout[n_in]]
        for i, txin in enumerate(vin):
            if i != n_in:
                txin["sequence"] = 0
    if hash_type & 0x80:
        vin = [vin[n_in]]
    copy = {"version": tx["version"], "vin": vin, "vout": vout, "locktime": tx["locktime"]}
    return sha256d(serialize_tx(copy) + struct.pack("<i", hash_type))


def main():
    key_hash = bytes.fromhex("0b1c2d3e4f5061728394a5b6c7d8e9fa0bab1c2d")  # holds an 0xab byte
    script_hash = bytes.fromhex("89abcdef0123456789abcdef0123456789abcdef")
    p2pkh = b"\x76\xa9" + push(key_hash) + b"\x88\xac"
    p2sh = b"\xa9" + push(script_hash) + b"\x87"

    tx = {
        "version": 1,
        "vin": [
            {"hash": hashlib.sha256(b"previous transaction 0").digest(), "n": 0,
             "script": push(bytes(range(0x30, 0x30 + 71))) + push(bytes([0x02]) + bytes(32)),
             "sequence": 0xFFFFFFFF},
            {"hash": hashlib.sha256(b"previous transaction 1").digest(), "n": 3,
             "script": b"\x00" + push(bytes([0xAB] * 10)), "sequence": 0xFFFFFFFE},
            {"hash": hashlib.sha256(b"previous transaction 2").digest(), "n": 1,
             "script": b"", "sequence": 5},
        ],
        "vout": [
            {"value": 50000000, "script": p2pkh},
            {"value": 1234567890, "script": p2sh},
        ],
        "locktime": 123456,
    }
    # Code separators as operations and one 0xab byte inside a push.
    script_code = bytes([OP_CODESEPARATOR]) + p2pkh[:-1] + bytes([OP_CODESEPARATOR]) + b"\xac" + \
        bytes([OP_CODESEPARATOR])

    print("# Signature hashes of one transaction; made by sighash_vector.py.")
    print("# tx: the serialized transaction; scriptcode: the script code given to every case;")
    print("# then per case: input index, hash type (hex), the 32 digest bytes in hash output order.")
    print("tx " + serialize_tx(tx).hex())
    print("scriptcode " + script_code.hex())
    for n_in in range(len(tx["vin"])):
        for hash_type in (0x01, 0x02, 0x03, 0x81, 0x82, 0x83, 0x41, 0x00, 0xC3):
            digest = signature_hash(script_code, tx, n_in, hash_type)
            print("%d %02x %s" % (n_in, hash_type, digest.hex()))
    # An input index past the last input.
    print("%d %02x %s" % (3, 0x01, signature_hash(script_code, tx, 3, 0x01).hex()))


if __name__ == "__main__":
    main()
