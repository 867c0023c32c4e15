"""A node that finds its stored chain damaged when it starts.

The node loads the fixture chain (height 90) and stops; then one byte of its files is changed and
it starts again. A flipped byte in a block-index record and a damaged transaction in a stored block
each move the best chain back below the damage, and the node says so: a line in debug.log, the
start-up warning (on standard error for solvenard) and the "errors" text of getinfo, all naming
the heights and the reason.
"""

import os
import struct

from framework import CHAIN_DIR, check, run_tests, wait_until
from rawpeer import fixture_blocks

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
# Inside a block with one transaction: header (80), transaction count (1), version (4), input
# count (1), previous output (36), script length (1), then the coinbase script.
COINBASE_SCRIPT_OFFSET = 80 + 1 + 4 + 1 + 36 + 1


def loaded_node(env):
    """A stopped node whose block files hold the fixture chain up to height 90; the place of each
    block in its first block file, by height."""
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE])
    wait_until(lambda: node.rpc("getblockcount") == 90, 30, what="the fixture chain to load")
    node.stop()
    with open(os.path.join(node.netdir, "blk0001.dat"), "rb") as f:
        data = f.read()
    places = {}
    for height, (_, block) in enumerate(fixture_blocks()[:91]):
        places[height] = data.find(block)
        check(places[height] >= 8, "block %d not found in the node's block file" % height)
    return node, places


def flip_byte(path, offset, mask):
    with open(path, "r+b") as f:
        f.seek(offset)
        byte = f.read(1)[0]
        f.seek(offset)
        f.write(bytes([byte ^ mask]))


def expect_moved_back(node, height_damaged, reason, height_back):
    notice = ("Warning: the stored block chain is damaged at height %d (%s). The best chain was moved back "
              "from height 90 to height %d." % (height_damaged, reason, height_back))
    node.start()
    check(node.rpc("getblockcount") == height_back, "the chain is at %d" % node.rpc("getblockcount"))
    check(notice in node.rpc("getinfo")["errors"], "getinfo errors: %r" % node.rpc("getinfo")["errors"])
    log = node.read_log()
    check("LoadBlockIndex() : " + notice + "\n" in log, "no line in debug.log for the damage")
    check("moving best chain pointer back to block %d\n" % height_back in log, "no move back in debug.log")
    node.stop()
    check("Solvenar: " + notice in node.read_stderr(), "no start-up warning on standard error")


def test_a_flipped_byte_in_a_block_index_record(env):
    node, places = loaded_node(env)
    # The record of block 73 holds, after the stream version and the next block's hash, the block
    # file number, the block's place and its height: flip a bit of the height.
    path = os.path.join(node.netdir, "blkindex.dat")
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.pack("<IIi", 1, places[73], 73)
    offset = data.find(fields)
    check(offset > 0 and data.find(fields, offset + 1) < 0, "the record of block 73 not found once")
    flip_byte(path, offset + 8, 0x40)
    expect_moved_back(node, 73, "its height is not one above its predecessor's", 72)


def test_a_flipped_bit_in_a_stored_header_is_repaired_from_the_block(env):
    node, places = loaded_node(env)
    # After the height come the block's version, its previous hash and merkle root, then its time:
    # flip a bit of the time of block 5, deep below the newest blocks.
    path = os.path.join(node.netdir, "blkindex.dat")
    with open(path, "rb") as f:
        data = f.read()
    # The database file may still hold an older copy of the record in a free page: flip the bit
    # in every copy.
    fields = struct.pack("<IIi", 1, places[5], 5)
    offsets = []
    offset = data.find(fields)
    while offset >= 0:
        offsets.append(offset)
        offset = data.find(fields, offset + 1)
    check(offsets, "the record of block 5 not found")
    for offset in offsets:
        flip_byte(path, offset + 12 + 4 + 32 + 32, 0x01)
    for start in ("repaired", "after the repair"):
        node.start()
        check(node.rpc("getblockcount") == 90, "%s: the chain is at %d" % (start, node.rpc("getblockcount")))
        errors = node.rpc("getinfo")["errors"]
        check("damaged" not in errors, "%s: getinfo errors: %r" % (start, errors))
        node.stop()
        check("damaged" not in node.read_stderr(), "%s: a start-up warning on standard error" % start)
    log = node.read_log()
    check(log.count("does not hash to it; the header of the block in its file is taken") == 1,
          "the header is not repaired exactly once")
    check("moving best chain pointer back" not in log, "the chain was moved back")


def test_a_damaged_transaction_in_a_stored_block(env):
    node, places = loaded_node(env)
    flip_byte(os.path.join(node.netdir, "blk0001.dat"), places[80] + COINBASE_SCRIPT_OFFSET, 0x01)
    expect_moved_back(node, 80, "its block fails the checks of level 1", 79)


if __name__ == "__main__":
    run_tests(globals())
