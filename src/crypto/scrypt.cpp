#include "crypto/scrypt.h"

#include "util/endian.h"

#include <cstring>

#include <openssl/crypto.h>

namespace {

constexpr int SCRYPT_N = 1024;
constexpr size_t SCRYPT_BLOCK_BYTES = 128;

} // namespace

void HmacSha256Init(HmacSha256Context* ctx, const void* key, size_t nKeyLen)
{
    unsigned char pad[64];
    unsigned char khash[32];
    const unsigned char* K = static_cast<const unsigned char*>(key);

    // A key longer than the block is replaced by its digest.
    if (nKeyLen > 64) {
        SHA256_Init(&ctx->ictx);
        SHA256_Update(&ctx->ictx, K, nKeyLen);
        SHA256_Final(khash, &ctx->ictx);
        K = khash;
        nKeyLen = 32;
    }

    SHA256_Init(&ctx->ictx);
    std::memset(pad, 0x36, 64);
    for (size_t i = 0; i < nKeyLen; i++)
        pad[i] ^= K[i];
    SHA256_Update(&ctx->ictx, pad, 64);

    SHA256_Init(&ctx->octx);
    std::memset(pad, 0x5c, 64);
    for (size_t i = 0; i < nKeyLen; i++)
        pad[i] ^= K[i];
    SHA256_Update(&ctx->octx, pad, 64);

    OPENSSL_cleanse(khash, sizeof(khash));
    OPENSSL_cleanse(pad, sizeof(pad));
}

void HmacSha256Update(HmacSha256Context* ctx, const void* data, size_t nLen)
{
    SHA256_Update(&ctx->ictx, data, nLen);
}

void HmacSha256Final(unsigned char digest[32], HmacSha256Context* ctx)
{
    unsigned char ihash[32];
    SHA256_Final(ihash, &ctx->ictx);
    SHA256_Update(&ctx->octx, ihash, 32);
    SHA256_Final(digest, &ctx->octx);
    OPENSSL_cleanse(ihash, sizeof(ihash));
}

void Pbkdf2HmacSha256(const unsigned char* pPassword, size_t nPasswordLen, const unsigned char* pSalt,
                      size_t nSaltLen, uint64_t nIterations, unsigned char* pOut, size_t nOutLen)
{
    HmacSha256Context saltState, blockState;
    unsigned char ivec[4];
    unsigned char U[32];
    unsigned char T[32];

    // The keyed state that has seen the salt serves every output block.
    HmacSha256Init(&saltState, pPassword, nPasswordLen);
    HmacSha256Update(&saltState, pSalt, nSaltLen);

    for (size_t i = 0; i * 32 < nOutLen; i++) {
        WriteBigEndian32(ivec, static_cast<uint32_t>(i + 1));

        std::memcpy(&blockState, &saltState, sizeof(HmacSha256Context));
        HmacSha256Update(&blockState, ivec, 4);
        HmacSha256Final(U, &blockState);
        std::memcpy(T, U, 32);

        for (uint64_t j = 2; j <= nIterations; j++) {
            HmacSha256Init(&blockState, pPassword, nPasswordLen);
            HmacSha256Update(&blockState, U, 32);
            HmacSha256Final(U, &blockState);
            for (int k = 0; k < 32; k++)
                T[k] ^= U[k];
        }

        size_t nCopy = nOutLen - i * 32;
        if (nCopy > 32) nCopy = 32;
        std::memcpy(pOut + i * 32, T, nCopy);
    }

    OPENSSL_cleanse(&saltState, sizeof(saltState));
    OPENSSL_cleanse(&blockState, sizeof(blockState));
    OPENSSL_cleanse(U, sizeof(U));
    OPENSSL_cleanse(T, sizeof(T));
}

void Pbkdf2HmacSha256OneIteration(const HmacSha256Context& keyed, const unsigned char* pSalt, size_t nSaltLen,
                                  unsigned char* pOut, size_t nOutLen)
{
    HmacSha256Context saltState = keyed;
    HmacSha256Context blockState;
    unsigned char ivec[4];
    unsigned char U[32];
    HmacSha256Update(&saltState, pSalt, nSaltLen);
    for (size_t i = 0; i * 32 < nOutLen; i++) {
        WriteBigEndian32(ivec, static_cast<uint32_t>(i + 1));
        std::memcpy(&blockState, &saltState, sizeof(HmacSha256Context));
        HmacSha256Update(&blockState, ivec, 4);
        HmacSha256Final(U, &blockState);
        size_t nCopy = nOutLen - i * 32;
        if (nCopy > 32) nCopy = 32;
        std::memcpy(pOut + i * 32, U, nCopy);
    }
    OPENSSL_cleanse(&saltState, sizeof(saltState));
    OPENSSL_cleanse(&blockState, sizeof(blockState));
    OPENSSL_cleanse(U, sizeof(U));
}

// The portable Salsa20/8 core and ROMix.
namespace {

inline uint32_t Rotl(uint32_t a, int b)
{
    return (a << b) | (a >> (32 - b));
}

// B = Salsa20/8(B XOR C).
void Salsa208Xor(uint32_t B[16], const uint32_t C[16])
{
    uint32_t x[16];
    for (int k = 0; k < 16; k++)
        x[k] = (B[k] ^= C[k]);

    for (int i = 0; i < 8; i += 2) {
        // Columns.
        x[4] ^= Rotl(x[0] + x[12], 7);
        x[8] ^= Rotl(x[4] + x[0], 9);
        x[12] ^= Rotl(x[8] + x[4], 13);
        x[0] ^= Rotl(x[12] + x[8], 18);
        x[9] ^= Rotl(x[5] + x[1], 7);
        x[13] ^= Rotl(x[9] + x[5], 9);
        x[1] ^= Rotl(x[13] + x[9], 13);
        x[5] ^= Rotl(x[1] + x[13], 18);
        x[14] ^= Rotl(x[10] + x[6], 7);
        x[2] ^= Rotl(x[14] + x[10], 9);
        x[6] ^= Rotl(x[2] + x[14], 13);
        x[10] ^= Rotl(x[6] + x[2], 18);
        x[3] ^= Rotl(x[15] + x[11], 7);
        x[7] ^= Rotl(x[3] + x[15], 9);
        x[11] ^= Rotl(x[7] + x[3], 13);
        x[15] ^= Rotl(x[11] + x[7], 18);

        // Rows.
        x[1] ^= Rotl(x[0] + x[3], 7);
        x[2] ^= Rotl(x[1] + x[0], 9);
        x[3] ^= Rotl(x[2] + x[1], 13);
        x[0] ^= Rotl(x[3] + x[2], 18);
        x[6] ^= Rotl(x[5] + x[4], 7);
        x[7] ^= Rotl(x[6] + x[5], 9);
        x[4] ^= Rotl(x[7] + x[6], 13);
        x[5] ^= Rotl(x[4] + x[7], 18);
        x[11] ^= Rotl(x[10] + x[9], 7);
        x[8] ^= Rotl(x[11] + x[10], 9);
        x[9] ^= Rotl(x[8] + x[11], 13);
        x[10] ^= Rotl(x[9] + x[8], 18);
        x[12] ^= Rotl(x[15] + x[14], 7);
        x[13] ^= Rotl(x[12] + x[15], 9);
        x[14] ^= Rotl(x[13] + x[12], 13);
        x[15] ^= Rotl(x[14] + x[13], 18);
    }

    for (int k = 0; k < 16; k++)
        B[k] += x[k];
}

} // namespace

// V[i] = X and X = BlockMix(X) 1024 times, then X = BlockMix(X XOR V[X[16] mod 1024]) 1024 times.
void ScryptRomixPortable(uint32_t X[32], uint32_t* V)
{
    for (int i = 0; i < SCRYPT_N; i++) {
        std::memcpy(&V[i * 32], X, SCRYPT_BLOCK_BYTES);
        Salsa208Xor(&X[0], &X[16]);
        Salsa208Xor(&X[16], &X[0]);
    }
    for (int i = 0; i < SCRYPT_N; i++) {
        const uint32_t* Vj = &V[(X[16] & (SCRYPT_N - 1)) * 32];
        for (int k = 0; k < 32; k++)
            X[k] ^= Vj[k];
        Salsa208Xor(&X[0], &X[16]);
        Salsa208Xor(&X[16], &X[0]);
    }
}

#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__)

// ROMix (N = 1024, r = 1) in x86-64 assembly.
//
// The hash is one long chain of dependent steps, so what counts is the latency of each step (add,
// rotate, xor: one cycle each in the integer units) and keeping the sixteen words of the Salsa20
// state in registers. Fourteen words live in registers, words 14 and 15 in two stack slots, and
// %r15d holds the sum being rotated. Compilers spill more and in worse places, and vector code pays
// two or more cycles a step for its rotates and shuffles.
//
// The 128-byte block X is copied into the stack frame so that every access is relative to %rsp and
// no register is needed for its address. Between block mixes the registers hold the second half of
// X, which the frame holds as well. Each Salsa20/8 step on a half P of the frame XORs the registers
// with P and keeps the result in P (the input of the rounds), runs the rounds, then adds P back to
// the registers and stores the sum in P.
//
// void SolvenarScryptRomix(uint32_t X[32], uint32_t* V): X in host order, V 64-byte aligned.
//
// Frame: 0..127 X; 128, 132 words 14 and 15; 136 double rounds left; 144 the caller's X; 152 V;
// 160 next V block (first loop) or blocks left (second loop); 168 end of V.
// clang-format off
#define SALSA_X00 "%eax"
#define SALSA_X01 "%ebx"
#define SALSA_X02 "%ecx"
#define SALSA_X03 "%edx"
#define SALSA_X04 "%esi"
#define SALSA_X05 "%edi"
#define SALSA_X06 "%ebp"
#define SALSA_X07 "%r8d"
#define SALSA_X08 "%r9d"
#define SALSA_X09 "%r10d"
#define SALSA_X10 "%r11d"
#define SALSA_X11 "%r12d"
#define SALSA_X12 "%r13d"
#define SALSA_X13 "%r14d"
#define SALSA_X14 "128(%rsp)"
#define SALSA_X15 "132(%rsp)"
// b ^= (a + d) <<< k
#define SALSA_QR(b, a, d, k) " salsa_qr " SALSA_##b ", " SALSA_##a ", " SALSA_##d ", " #k "\n"
// The register words in order 0..13, for the macros that walk all of them.
#define SALSA_REGS                                                                                           \
    SALSA_X00 ", " SALSA_X01 ", " SALSA_X02 ", " SALSA_X03 ", " SALSA_X04 ", " SALSA_X05 ", " SALSA_X06   \
              ", " SALSA_X07 ", " SALSA_X08 ", " SALSA_X09 ", " SALSA_X10 ", " SALSA_X11 ", " SALSA_X12 \
              ", " SALSA_X13

asm(".pushsection .text\n"
    ".macro salsa_qr b, a, d, k\n"
    " movl \\a, %r15d\n"
    " addl \\d, %r15d\n"
    " roll $\\k, %r15d\n"
    " xorl %r15d, \\b\n"
    ".endm\n"
    // Registers ^= frame half p; p = registers.
    ".macro salsa_pre p\n"
    " .set salsa_off, \\p\n"
    " .irp reg, " SALSA_REGS "\n"
    "  xorl salsa_off(%rsp), \\reg\n"
    "  movl \\reg, salsa_off(%rsp)\n"
    "  .set salsa_off, salsa_off + 4\n"
    " .endr\n"
    " movl " SALSA_X14 ", %r15d\n xorl \\p+56(%rsp), %r15d\n movl %r15d, \\p+56(%rsp)\n movl %r15d, " SALSA_X14 "\n"
    " movl " SALSA_X15 ", %r15d\n xorl \\p+60(%rsp), %r15d\n movl %r15d, \\p+60(%rsp)\n movl %r15d, " SALSA_X15 "\n"
    ".endm\n"
    // Registers += frame half p; p = registers.
    ".macro salsa_feed p\n"
    " .set salsa_off, \\p\n"
    " .irp reg, " SALSA_REGS "\n"
    "  addl salsa_off(%rsp), \\reg\n"
    "  movl \\reg, salsa_off(%rsp)\n"
    "  .set salsa_off, salsa_off + 4\n"
    " .endr\n"
    " movl " SALSA_X14 ", %r15d\n addl \\p+56(%rsp), %r15d\n movl %r15d, \\p+56(%rsp)\n movl %r15d, " SALSA_X14 "\n"
    " movl " SALSA_X15 ", %r15d\n addl \\p+60(%rsp), %r15d\n movl %r15d, \\p+60(%rsp)\n movl %r15d, " SALSA_X15 "\n"
    ".endm\n"
    // Registers = frame half p.
    ".macro salsa_load p\n"
    " .set salsa_off, \\p\n"
    " .irp reg, " SALSA_REGS "\n"
    "  movl salsa_off(%rsp), \\reg\n"
    "  .set salsa_off, salsa_off + 4\n"
    " .endr\n"
    " movl \\p+56(%rsp), %r15d\n movl %r15d, " SALSA_X14 "\n"
    " movl \\p+60(%rsp), %r15d\n movl %r15d, " SALSA_X15 "\n"
    ".endm\n"
    // Salsa20/8 of (registers XOR frame half p) into the registers and p.
    ".macro salsa_step p\n"
    " salsa_pre \\p\n"
    " movl $4, 136(%rsp)\n"
    " .p2align 4\n"
    "1:\n"
    // Columns.
    SALSA_QR(X04, X00, X12, 7) SALSA_QR(X09, X05, X01, 7) SALSA_QR(X14, X10, X06, 7) SALSA_QR(X03, X15, X11, 7)
    SALSA_QR(X08, X04, X00, 9) SALSA_QR(X13, X09, X05, 9) SALSA_QR(X02, X14, X10, 9) SALSA_QR(X07, X03, X15, 9)
    SALSA_QR(X12, X08, X04, 13) SALSA_QR(X01, X13, X09, 13) SALSA_QR(X06, X02, X14, 13) SALSA_QR(X11, X07, X03, 13)
    SALSA_QR(X00, X12, X08, 18) SALSA_QR(X05, X01, X13, 18) SALSA_QR(X10, X06, X02, 18) SALSA_QR(X15, X11, X07, 18)
    // Rows.
    SALSA_QR(X01, X00, X03, 7) SALSA_QR(X06, X05, X04, 7) SALSA_QR(X11, X10, X09, 7) SALSA_QR(X12, X15, X14, 7)
    SALSA_QR(X02, X01, X00, 9) SALSA_QR(X07, X06, X05, 9) SALSA_QR(X08, X11, X10, 9) SALSA_QR(X13, X12, X15, 9)
    SALSA_QR(X03, X02, X01, 13) SALSA_QR(X04, X07, X06, 13) SALSA_QR(X09, X08, X11, 13) SALSA_QR(X14, X13, X12, 13)
    SALSA_QR(X00, X03, X02, 18) SALSA_QR(X05, X04, X07, 18) SALSA_QR(X10, X09, X08, 18) SALSA_QR(X15, X14, X13, 18)
    " decl 136(%rsp)\n"
    " jnz 1b\n"
    " salsa_feed \\p\n"
    ".endm\n"
    // Copies 128 bytes from (src) to (dst) through %xmm0..%xmm7.
    ".macro salsa_copy128 src, dst\n"
    " .irp k, 0, 1, 2, 3, 4, 5, 6, 7\n"
    "  movdqu \\k*16(\\src), %xmm\\k\n"
    " .endr\n"
    " .irp k, 0, 1, 2, 3, 4, 5, 6, 7\n"
    "  movdqu %xmm\\k, \\k*16(\\dst)\n"
    " .endr\n"
    ".endm\n"

    ".p2align 5\n"
    ".globl SolvenarScryptRomix\n"
    ".hidden SolvenarScryptRomix\n"
    ".type SolvenarScryptRomix, @function\n"
    "SolvenarScryptRomix:\n"
    ".cfi_startproc\n"
    " pushq %rbx\n .cfi_adjust_cfa_offset 8\n .cfi_rel_offset %rbx, 0\n"
    " pushq %rbp\n .cfi_adjust_cfa_offset 8\n .cfi_rel_offset %rbp, 0\n"
    " pushq %r12\n .cfi_adjust_cfa_offset 8\n .cfi_rel_offset %r12, 0\n"
    " pushq %r13\n .cfi_adjust_cfa_offset 8\n .cfi_rel_offset %r13, 0\n"
    " pushq %r14\n .cfi_adjust_cfa_offset 8\n .cfi_rel_offset %r14, 0\n"
    " pushq %r15\n .cfi_adjust_cfa_offset 8\n .cfi_rel_offset %r15, 0\n"
    " subq $184, %rsp\n .cfi_adjust_cfa_offset 184\n"
    " movq %rdi, 144(%rsp)\n"
    " movq %rsi, 152(%rsp)\n"
    " movq %rsi, 160(%rsp)\n"
    " leaq 131072(%rsi), %rax\n"
    " movq %rax, 168(%rsp)\n"
    " salsa_copy128 %rdi, %rsp\n"
    " salsa_load 64\n"

    // V[i] = X; X = BlockMix(X) for i = 0 .. 1023.
    " .p2align 4\n"
    "2:\n"
    " movq 160(%rsp), %r15\n"
    " salsa_copy128 %rsp, %r15\n"
    " addq $128, %r15\n"
    " movq %r15, 160(%rsp)\n"
    " salsa_step 0\n"
    " salsa_step 64\n"
    " movq 160(%rsp), %r15\n"
    " cmpq 168(%rsp), %r15\n"
    " jne 2b\n"

    // X = BlockMix(X XOR V[j]) with j = X[16] mod 1024, 1024 times.
    " movl $1024, 160(%rsp)\n"
    " .p2align 4\n"
    "3:\n"
    " movl %eax, %r15d\n"
    " andl $1023, %r15d\n"
    " shlq $7, %r15\n"
    " addq 152(%rsp), %r15\n"
    " .irp k, 0, 1, 2, 3, 4, 5, 6, 7\n"
    "  movdqu \\k*16(%r15), %xmm\\k\n"
    "  movdqu \\k*16(%rsp), %xmm8\n"
    "  pxor %xmm8, %xmm\\k\n"
    "  movdqu %xmm\\k, \\k*16(%rsp)\n"
    " .endr\n"
    " salsa_load 64\n"
    " salsa_step 0\n"
    " salsa_step 64\n"
    " decl 160(%rsp)\n"
    " jnz 3b\n"

    " movq 144(%rsp), %r15\n"
    " salsa_copy128 %rsp, %r15\n"
    " addq $184, %rsp\n .cfi_adjust_cfa_offset -184\n"
    " popq %r15\n .cfi_adjust_cfa_offset -8\n .cfi_restore %r15\n"
    " popq %r14\n .cfi_adjust_cfa_offset -8\n .cfi_restore %r14\n"
    " popq %r13\n .cfi_adjust_cfa_offset -8\n .cfi_restore %r13\n"
    " popq %r12\n .cfi_adjust_cfa_offset -8\n .cfi_restore %r12\n"
    " popq %rbp\n .cfi_adjust_cfa_offset -8\n .cfi_restore %rbp\n"
    " popq %rbx\n .cfi_adjust_cfa_offset -8\n .cfi_restore %rbx\n"
    " ret\n"
    ".cfi_endproc\n"
    ".size SolvenarScryptRomix, .-SolvenarScryptRomix\n"
    ".purgem salsa_qr\n"
    ".purgem salsa_pre\n"
    ".purgem salsa_feed\n"
    ".purgem salsa_load\n"
    ".purgem salsa_step\n"
    ".purgem salsa_copy128\n"
    ".popsection\n");
// clang-format on

extern "C" void SolvenarScryptRomix(uint32_t X[32], uint32_t* V);

void ScryptRomix(uint32_t X[32], uint32_t* V)
{
    SolvenarScryptRomix(X, V);
}

#else

void ScryptRomix(uint32_t X[32], uint32_t* V)
{
    ScryptRomixPortable(X, V);
}

#endif

namespace {

// ROMix of scrypt with r = 1 on the 128 bytes B, the scratchpad V being 64-byte aligned.
void ScryptCore(unsigned char B[SCRYPT_BLOCK_BYTES], void* pAlignedV)
{
    alignas(64) uint32_t X[32];
    for (int k = 0; k < 32; k++)
        X[k] = ReadLittleEndian32(&B[k * 4]);
    ScryptRomix(X, static_cast<uint32_t*>(pAlignedV));
    for (int k = 0; k < 32; k++)
        WriteLittleEndian32(&B[k * 4], X[k]);
}

} // namespace

void ScryptHashWithScratchpad(const void* pInput80, unsigned char pOutput[32], void* pScratchpad)
{
    const unsigned char* input = static_cast<const unsigned char*>(pInput80);
    void* V = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(pScratchpad) + 63) & ~uintptr_t(63));
    unsigned char B[SCRYPT_BLOCK_BYTES];

    Pbkdf2HmacSha256(input, 80, input, 80, 1, B, SCRYPT_BLOCK_BYTES);
    ScryptCore(B, V);
    Pbkdf2HmacSha256(input, 80, B, SCRYPT_BLOCK_BYTES, 1, pOutput, 32);
}

void ScryptHash(const void* pInput80, unsigned char pOutput[32])
{
    unsigned char scratchpad[SCRYPT_SCRATCHPAD_SIZE + 15];
    ScryptHashWithScratchpad(pInput80, pOutput, AlignUp16(scratchpad));
}
