#ifndef SOLVENAR_CRYPTO_SCRYPTLANES_H
#define SOLVENAR_CRYPTO_SCRYPTLANES_H

// The scrypt proof-of-work hash (N = 1024, r = 1, p = 1) of several block headers at once, for the
// miner and the block import. The form is chosen once at run time from what the processor has: with
// AVX-512VL, eight headers side by side, one per 32-bit lane of the vector registers; with AVX2,
// pairs of headers, each 128-bit half of a vector holding four words of one header's state, several
// pairs interleaved and no gathers; elsewhere one header after the other with the scalar hash.
// Every form gives exactly ScryptHash of the same header.

#include <cstddef>
#include <cstdint>
#include <memory>

// Most headers hashed by one call of ScryptHashLanes.
inline constexpr int SCRYPT_LANES = 8;

// Bytes of the scratchpad of one call: 1024 blocks of 128 bytes for each lane, and room to align
// the start to 64.
inline constexpr size_t SCRYPT_LANES_SCRATCHPAD_SIZE = size_t(SCRYPT_LANES) * 131072 + 63;

// The forms of the lane loop: one header after the other; pairs of headers in 256-bit vectors with
// AVX2; or eight side by side with AVX2 and AVX-512VL (a rotate in one instruction and 32 vector
// registers), on 256-bit vectors too.
enum class ScryptLanesForm {
    SCALAR,
    AVX2,
    AVX512VL,
};

// Whether this processor and system run the form (checked at run time); SCALAR always.
bool ScryptLanesFormSupported(ScryptLanesForm form);
// The fastest form supported here, chosen on first use.
ScryptLanesForm ScryptLanesBestForm();
const char* ScryptLanesFormName(ScryptLanesForm form);
// Headers the form hashes side by side in one pass (at most SCRYPT_LANES): a call with more runs
// several passes, one with fewer costs nearly a whole pass.
int ScryptLanesBatch(ScryptLanesForm form);

// The scrypt hashes of nHeaders (1 to SCRYPT_LANES) consecutive 80-byte headers at pHeaders into
// consecutive 32-byte results at pOutputs, in the given form, which must be supported (an always-on
// check). pScratchpad is any area of at least SCRYPT_LANES_SCRATCHPAD_SIZE bytes.
void ScryptHashLanes(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders, void* pScratchpad,
                     ScryptLanesForm form);

// The same in the fastest form.
inline void ScryptHashLanes(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders,
                            void* pScratchpad)
{
    ScryptHashLanes(pHeaders, pOutputs, nHeaders, pScratchpad, ScryptLanesBestForm());
}

// Runs nCalls Salsa20/8 steps of BlockMix (each the XOR of one half of the block into the other and
// the eight rounds) on the blocks of one whole pass of the form, with no scratchpad reads or
// writes: the cost of the form's core alone, which bounds the rate of the whole hash. pBlocks holds
// ScryptLanesBatch(form) blocks of 32 words, any alignment; they are changed. False, with nothing
// run, for the scalar form, which has no core of its own here, or a form this processor lacks.
bool ScryptLanesRunCore(ScryptLanesForm form, int nCalls, uint32_t* pBlocks);

// A scratchpad for ScryptHashLanes, one per thread that hashes (each miner thread, the block
// import). Where the system allows it, the area is one 2 MiB page, aligned to it, so that the
// second loop's reads at random places of it do not miss the address translation caches; otherwise
// (or if mapping it fails) an ordinary heap area. Throws std::bad_alloc when no memory is left.
class CScryptLanesScratchpad
{
public:
    CScryptLanesScratchpad();
    ~CScryptLanesScratchpad();
    CScryptLanesScratchpad(const CScryptLanesScratchpad&) = delete;
    CScryptLanesScratchpad& operator=(const CScryptLanesScratchpad&) = delete;
    void* get() { return pArea; }

private:
    void* pArea = nullptr;
    // The mapping that holds the area, or null when it is on the heap.
    void* pMapping = nullptr;
    size_t nMappingSize = 0;
    std::unique_ptr<unsigned char[]> pHeapArea;
};

#endif // SOLVENAR_CRYPTO_SCRYPTLANES_H
