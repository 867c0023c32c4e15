// The miner's hash loop against the scalar scrypt hash: every lane of every batch, both forms, and
// the nonce scan's first hit and its stop at the next multiple of 256.

#include "mining/scryptlanes.h"

#include "crypto/scrypt.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Headers of varied content: all zeros, all ones, counting bytes, and random ones.
std::vector<std::vector<unsigned char>> HeaderTable()
{
    std::vector<std::vector<unsigned char>> vHeaders;
    vHeaders.emplace_back(80, 0x00);
    vHeaders.emplace_back(80, 0xff);
    std::vector<unsigned char> counting(80);
    for (int i = 0; i < 80; i++)
        counting[i] = static_cast<unsigned char>(i);
    vHeaders.push_back(counting);
    std::mt19937 rng(20261226);
    for (int n = 0; n < 13; n++) {
        std::vector<unsigned char> header(80);
        for (auto& b : header)
            b = static_cast<unsigned char>(rng());
        vHeaders.push_back(header);
    }
    return vHeaders;
}

std::vector<unsigned char> ScalarHash(const unsigned char* pHeader)
{
    std::vector<unsigned char> out(32);
    ScryptHash(pHeader, out.data());
    return out;
}

uint256 HashAsNumber(const std::vector<unsigned char>& vch)
{
    uint256 hash;
    std::memcpy(hash.begin(), vch.data(), 32);
    return hash;
}

void SetNonce(std::vector<unsigned char>& header, uint32_t nNonce)
{
    std::memcpy(&header[76], &nNonce, 4);
}

} // namespace

class ScryptLanesFormTest : public testing::TestWithParam<ScryptLanesForm>
{
};

// Each batch size from 1 to 8 (a pass of the form, part of one, and more than one), in each form this
// processor runs (the others are skipped with a message), gives the scalar hash of every header in
// its lane, on a scratchpad that starts at an address not a multiple of 64.
TEST_P(ScryptLanesFormTest, EveryLaneEqualsTheScalarHash)
{
    const ScryptLanesForm form = GetParam();
    if (!ScryptLanesFormSupported(form))
        GTEST_SKIP() << "the " << ScryptLanesFormName(form) << " form does not run on this processor";
    const std::vector<std::vector<unsigned char>> vHeaders = HeaderTable();
    std::vector<unsigned char> vScratchpad(SCRYPT_LANES_SCRATCHPAD_SIZE + 128);
    void* pScratchpad = vScratchpad.data() + (64 - reinterpret_cast<uintptr_t>(vScratchpad.data()) % 64) + 8;

    for (int nHeaders = 1; nHeaders <= SCRYPT_LANES; nHeaders++) {
        for (size_t nFirst = 0; nFirst + nHeaders <= vHeaders.size(); nFirst += SCRYPT_LANES) {
            SCOPED_TRACE(testing::Message()
                         << ScryptLanesFormName(form) << ", " << nHeaders << " from " << nFirst);
            std::vector<unsigned char> in(80 * nHeaders), out(32 * nHeaders);
            for (int l = 0; l < nHeaders; l++)
                std::memcpy(&in[80 * l], vHeaders[nFirst + l].data(), 80);
            ScryptHashLanes(in.data(), out.data(), nHeaders, pScratchpad, form);
            for (int l = 0; l < nHeaders; l++)
                EXPECT_EQ(std::vector<unsigned char>(out.begin() + 32 * l, out.begin() + 32 * (l + 1)),
                          ScalarHash(vHeaders[nFirst + l].data()))
                    << "lane " << l;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ScryptLanesFormTest,
                         testing::Values(ScryptLanesForm::SCALAR, ScryptLanesForm::AVX2,
                                         ScryptLanesForm::AVX512VL),
                         [](const testing::TestParamInfo<ScryptLanesForm>& info) {
                             return std::string(ScryptLanesFormName(info.param));
                         });

// The scan stops at the first nonce whose hash is not above the target, counting the hashes before
// it; a target that no hash meets ends the scan at the next multiple of 256.
TEST(ScryptLanesTest, ScanFindsTheFirstHitAndStopsAtThePassEnd)
{
    CScryptLanesScratchpad scratchpad;
    std::vector<unsigned char> header = HeaderTable()[3];

    // The hashes of nonces 11 to 26 (two batches): the target is the smallest of those past the
    // first batch, so the scan must cross a batch and pick the earliest nonce at or below it.
    std::vector<uint256> vHashes;
    for (uint32_t n = 11; n < 27; n++) {
        SetNonce(header, n);
        vHashes.push_back(HashAsNumber(ScalarHash(header.data())));
    }
    uint256 hashTarget = vHashes[8];
    for (size_t i = 8; i < vHashes.size(); i++)
        if (vHashes[i] < hashTarget) hashTarget = vHashes[i];
    uint32_t nExpected = 0;
    for (size_t i = 0; i < vHashes.size(); i++)
        if (vHashes[i] <= hashTarget) {
            nExpected = 11 + static_cast<uint32_t>(i);
            break;
        }

    SetNonce(header, 11);
    CNonceScanResult result = ScanNonces(header.data(), hashTarget, scratchpad.get());
    EXPECT_TRUE(result.fFound);
    EXPECT_EQ(result.nNonce, nExpected);
    EXPECT_EQ(result.nHashes, nExpected - 11);

    // No hash is zero: from 250 the scan hashes 6 nonces and ends at 256; from 0x...ff one, wrapping.
    struct Case
    {
        uint32_t nStart, nEnd, nHashes;
    };
    for (const Case& c : {Case{250, 256, 6}, Case{0xffffffff, 0, 1}}) {
        SetNonce(header, c.nStart);
        result = ScanNonces(header.data(), uint256(), scratchpad.get());
        EXPECT_FALSE(result.fFound);
        EXPECT_EQ(result.nNonce, c.nEnd);
        EXPECT_EQ(result.nHashes, c.nHashes);
    }

    // The easiest target is met by the first nonce, which is not counted.
    SetNonce(header, 40);
    result = ScanNonces(header.data(), ~uint256(), scratchpad.get());
    EXPECT_TRUE(result.fFound);
    EXPECT_EQ(result.nNonce, 40u);
    EXPECT_EQ(result.nHashes, 0u);
}
