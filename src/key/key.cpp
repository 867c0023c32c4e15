#include "key/key.h"

#include "crypto/hash.h"

#include <openssl/bn.h>
#include <openssl/obj_mac.h>

#include <algorithm>
#include <memory>

namespace {
// secp256k1
const int CURVE_NID = NID_secp256k1;

struct ECDSASigDeleter
{
    void operator()(ECDSA_SIG* sig) const { ECDSA_SIG_free(sig); }
};
typedef std::unique_ptr<ECDSA_SIG, ECDSASigDeleter> ECDSASigPtr;

struct ECKeyDeleter
{
    void operator()(EC_KEY* key) const { EC_KEY_free(key); }
};
typedef std::unique_ptr<EC_KEY, ECKeyDeleter> ECKeyPtr;

struct BNClearDeleter
{
    void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
typedef std::unique_ptr<BIGNUM, BNClearDeleter> BNPtr;

struct BNCtxDeleter
{
    void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
typedef std::unique_ptr<BN_CTX, BNCtxDeleter> BNCtxPtr;

// The order n of secp256k1, big-endian.
const unsigned char CURVE_ORDER[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xBA, 0xAE, 0xDC, 0xE6, 0xAF, 0x48,
                                       0xA0, 0x3B, 0xBF, 0xD2, 0x5E, 0x8C, 0xD0, 0x36, 0x41, 0x41};

// The curve's group, built once and then only read: a new EC key takes a copy of it, which costs a
// tenth of building the group again from the curve's numbers (a wallet load makes several keys for
// each stored key). Null if the library cannot build it.
const EC_GROUP* CurveGroup()
{
    static const EC_GROUP* const pgroup = EC_GROUP_new_by_curve_name(CURVE_NID);
    return pgroup;
}

// A new EC key on the curve with no key material, as EC_KEY_new_by_curve_name makes it; null on
// failure.
EC_KEY* NewCurveKey()
{
    const EC_GROUP* group = CurveGroup();
    if (group == nullptr) return nullptr;
    ECKeyPtr pkey(EC_KEY_new());
    if (pkey == nullptr || EC_KEY_set_group(pkey.get(), group) != 1) return nullptr;
    return pkey.release();
}

// An OpenSSL decoder of key bytes into an existing EC key (d2i_ECPrivateKey, o2i_ECPublicKey).
typedef EC_KEY* (*ECKeyDecoder)(EC_KEY**, const unsigned char**, long);

// Decodes the bytes into a copy of eckey, so that bytes which fail halfway (a point that fails its
// curve check may already have been written) leave eckey as it was. Null when decoding fails.
ECKeyPtr DecodeIntoCopy(const EC_KEY* eckey, ECKeyDecoder decode, const unsigned char* pdata, size_t nSize)
{
    ECKeyPtr pnew(EC_KEY_dup(eckey));
    if (pnew == nullptr) return nullptr;
    EC_KEY* pdecoded = pnew.get();
    if (decode(&pdecoded, &pdata, static_cast<long>(nSize)) != pnew.get()) return nullptr;
    return pnew;
}
} // namespace

bool IsValidSecret(const CKeySecret& vchSecret)
{
    if (vchSecret.size() != 32) return false;
    // Big-endian compare against the order, without branching on the secret's bytes.
    bool fNonZero = false;
    int nCmp = 0; // sign of secret - order, decided by the first byte that differs
    for (size_t i = 0; i < 32; i++) {
        fNonZero |= vchSecret[i] != 0;
        const int nDiff = (int)vchSecret[i] - (int)CURVE_ORDER[i];
        nCmp = nCmp != 0 ? nCmp : nDiff;
    }
    return fNonZero && nCmp < 0;
}

CKeyID GetKeyID(const CPublicKey& vchPubKey)
{
    return CKeyID(Hash160(vchPubKey.begin(), vchPubKey.end()));
}

int EC_KEY_regenerate_key(EC_KEY* eckey, const BIGNUM* priv_key)
{
    if (eckey == nullptr || priv_key == nullptr) return 0;
    const EC_GROUP* group = EC_KEY_get0_group(eckey);
    if (group == nullptr) return 0;

    int ok = 0;
    BN_CTX* ctx = BN_CTX_new();
    EC_POINT* pub_key = ctx != nullptr ? EC_POINT_new(group) : nullptr;
    if (pub_key != nullptr && EC_POINT_mul(group, pub_key, priv_key, nullptr, nullptr, ctx) &&
        EC_KEY_set_private_key(eckey, priv_key) && EC_KEY_set_public_key(eckey, pub_key))
        ok = 1;
    EC_POINT_free(pub_key);
    BN_CTX_free(ctx);
    return ok;
}

int RecoverPubKeyFromSig(EC_KEY* eckey, const ECDSA_SIG* ecsig, const unsigned char* msg, int msglen,
                         int recid, int fCheck)
{
    if (eckey == nullptr || ecsig == nullptr || recid < 0) return 0;

    int ret = 0;
    const BIGNUM* sig_r = nullptr;
    const BIGNUM* sig_s = nullptr;
    ECDSA_SIG_get0(ecsig, &sig_r, &sig_s);
    const EC_GROUP* group = EC_KEY_get0_group(eckey);
    BN_CTX* ctx = nullptr;
    EC_POINT* R = nullptr;
    EC_POINT* O = nullptr;
    EC_POINT* Q = nullptr;
    BIGNUM *order, *x, *field, *e, *zero, *rr, *sor, *eor;
    int nDegree;

    if (sig_r == nullptr || sig_s == nullptr || group == nullptr) {
        ret = -1;
        goto done;
    }
    if ((ctx = BN_CTX_new()) == nullptr) {
        ret = -1;
        goto done;
    }
    BN_CTX_start(ctx);
    order = BN_CTX_get(ctx);
    if (order == nullptr) {
        ret = -1;
        goto done;
    }
    if (!EC_GROUP_get_order(group, order, ctx)) {
        ret = -2;
        goto done;
    }
    // x = r + (recid / 2) * n
    x = BN_CTX_get(ctx);
    if (x == nullptr || !BN_copy(x, order) || !BN_mul_word(x, recid / 2) || !BN_add(x, x, sig_r)) {
        ret = -1;
        goto done;
    }
    field = BN_CTX_get(ctx);
    if (field == nullptr) {
        ret = -1;
        goto done;
    }
    if (!EC_GROUP_get_curve_GFp(group, field, nullptr, nullptr, ctx)) {
        ret = -2;
        goto done;
    }
    if (BN_cmp(x, field) >= 0) {
        ret = 0;
        goto done;
    }
    if ((R = EC_POINT_new(group)) == nullptr) {
        ret = -2;
        goto done;
    }
    if (!EC_POINT_set_compressed_coordinates_GFp(group, R, x, recid % 2, ctx)) {
        ret = 0;
        goto done;
    }
    if (fCheck) {
        // R must have the group order: n * R is the point at infinity.
        if ((O = EC_POINT_new(group)) == nullptr) {
            ret = -2;
            goto done;
        }
        if (!EC_POINT_mul(group, O, nullptr, R, order, ctx)) {
            ret = -2;
            goto done;
        }
        if (!EC_POINT_is_at_infinity(group, O)) {
            ret = 0;
            goto done;
        }
    }
    if ((Q = EC_POINT_new(group)) == nullptr) {
        ret = -2;
        goto done;
    }
    // e = the message as a big-endian number, cut to the bit length of the group order
    nDegree = EC_GROUP_get_degree(group);
    e = BN_CTX_get(ctx);
    if (e == nullptr || !BN_bin2bn(msg, msglen, e)) {
        ret = -1;
        goto done;
    }
    if (8 * msglen > nDegree) BN_rshift(e, e, 8 - (nDegree & 7));
    // e' = -e mod n, then Q = (e' / r) * G + (s / r) * R
    zero = BN_CTX_get(ctx);
    rr = BN_CTX_get(ctx);
    sor = BN_CTX_get(ctx);
    eor = BN_CTX_get(ctx);
    if (zero == nullptr || rr == nullptr || sor == nullptr || eor == nullptr || !BN_set_word(zero, 0) ||
        !BN_mod_sub(e, zero, e, order, ctx) || !BN_mod_inverse(rr, sig_r, order, ctx) ||
        !BN_mod_mul(sor, sig_s, rr, order, ctx) || !BN_mod_mul(eor, e, rr, order, ctx)) {
        ret = -1;
        goto done;
    }
    if (!EC_POINT_mul(group, Q, eor, R, sor, ctx)) {
        ret = -2;
        goto done;
    }
    if (!EC_KEY_set_public_key(eckey, Q)) {
        ret = -2;
        goto done;
    }
    ret = 1;

done:
    if (ctx != nullptr) {
        BN_CTX_end(ctx);
        BN_CTX_free(ctx);
    }
    EC_POINT_free(R);
    EC_POINT_free(O);
    EC_POINT_free(Q);
    return ret;
}

CKey::CKey() : pkey(nullptr), fSet(false), fCompressed(false)
{
    Clear();
}

CKey::CKey(const CKey& other) : pkey(nullptr), fSet(other.fSet), fCompressed(other.fCompressed)
{
    pkey = EC_KEY_dup(other.pkey);
    if (pkey == nullptr) throw key_error("CKey::CKey(const CKey&) : EC_KEY_dup failed");
}

CKey& CKey::operator=(const CKey& other)
{
    if (this == &other) return *this;
    // Copy into a fresh EC key: copying over the existing one would keep its private scalar when
    // the source holds a public key only.
    ECKeyPtr pnew(NewCurveKey());
    if (pnew == nullptr || EC_KEY_copy(pnew.get(), other.pkey) == nullptr)
        throw key_error("CKey::operator=(const CKey&) : EC_KEY_copy failed");
    EC_KEY_free(pkey);
    pkey = pnew.release();
    fSet = other.fSet;
    // The flag follows the conversion form that was copied with the EC key.
    fCompressed = other.fCompressed;
    return *this;
}

CKey::~CKey()
{
    EC_KEY_free(pkey);
}

void CKey::Clear()
{
    fCompressed = false;
    EC_KEY_free(pkey);
    pkey = NewCurveKey();
    if (pkey == nullptr) throw key_error("CKey::CKey() : EC_KEY_new_by_curve_name failed");
    fSet = false;
}

void CKey::MakeNewKey(bool fCompressedIn)
{
    if (!EC_KEY_generate_key(pkey)) throw key_error("CKey::MakeNewKey() : EC_KEY_generate_key failed");
    if (fCompressedIn) UseCompressedPubKey();
    fSet = true;
}

void CKey::UseCompressedPubKey()
{
    EC_KEY_set_conv_form(pkey, POINT_CONVERSION_COMPRESSED);
    fCompressed = true;
}

bool CKey::SetPrivKey(const CPrivKey& vchPrivKey)
{
    ECKeyPtr pnew = DecodeIntoCopy(pkey, d2i_ECPrivateKey, vchPrivKey.data(), vchPrivKey.size());
    if (pnew == nullptr) return false;
    // The structure may carry its curve's parameters in full (older encoders wrote them so);
    // accept them only when they are those of secp256k1.
    if (EC_GROUP_cmp(EC_KEY_get0_group(pnew.get()), EC_KEY_get0_group(pkey), nullptr) != 0) return false;
    EC_KEY_free(pkey);
    pkey = pnew.release();
    fSet = true;
    return true;
}

CPrivKey CKey::GetPrivKey() const
{
    int nSize = i2d_ECPrivateKey(pkey, nullptr);
    if (nSize <= 0) throw key_error("CKey::GetPrivKey() : i2d_ECPrivateKey failed");
    CPrivKey vchPrivKey(nSize, 0);
    unsigned char* pbegin = vchPrivKey.data();
    if (i2d_ECPrivateKey(pkey, &pbegin) != nSize)
        throw key_error("CKey::GetPrivKey() : i2d_ECPrivateKey returned unexpected size");
    return vchPrivKey;
}

bool CKey::SetSecret(const CKeySecret& vchSecret, bool fCompressedIn)
{
    // Built in a key of its own and swapped in at the end, so that a failure leaves this key as
    // it was.
    ECKeyPtr pnew(NewCurveKey());
    if (pnew == nullptr) throw key_error("CKey::SetSecret() : EC_KEY_new_by_curve_name failed");
    if (vchSecret.size() != 32) throw key_error("CKey::SetSecret() : secret must be 32 bytes");
    // 0 and the numbers from the order on name no key: 0 has no public point, and a larger number
    // would be a second text of a smaller secret.
    if (!IsValidSecret(vchSecret)) return false;
    BIGNUM* bn = BN_bin2bn(vchSecret.data(), 32, BN_new());
    if (bn == nullptr) throw key_error("CKey::SetSecret() : BN_bin2bn failed");
    if (!EC_KEY_regenerate_key(pnew.get(), bn)) {
        BN_clear_free(bn);
        throw key_error("CKey::SetSecret() : EC_KEY_regenerate_key failed");
    }
    BN_clear_free(bn);
    EC_KEY_free(pkey);
    pkey = pnew.release();
    fSet = true;
    if (fCompressedIn || fCompressed) UseCompressedPubKey();
    return true;
}

CKeySecret CKey::GetSecret(bool& fCompressedOut) const
{
    CKeySecret vchSecret(32, 0);
    const BIGNUM* bnStored = EC_KEY_get0_private_key(pkey);
    if (bnStored == nullptr) throw key_error("CKey::GetSecret() : EC_KEY_get0_private_key failed");
    // A scalar at or above the order (an older wallet may have stored one) is the same key as its
    // remainder, which is what is given out.
    const BIGNUM* pbnOrder = EC_GROUP_get0_order(EC_KEY_get0_group(pkey));
    BNPtr bnReduced;
    const BIGNUM* bn = bnStored;
    if (pbnOrder != nullptr && BN_cmp(bnStored, pbnOrder) >= 0) {
        bnReduced.reset(BN_secure_new());
        BNCtxPtr ctx(BN_CTX_new());
        if (bnReduced == nullptr || ctx == nullptr || !BN_nnmod(bnReduced.get(), bnStored, pbnOrder, ctx.get()))
            throw key_error("CKey::GetSecret(): BN_bn2bin failed");
        bn = bnReduced.get();
    }
    int nBytes = BN_num_bytes(bn);
    if (nBytes > 32 || BN_bn2bin(bn, vchSecret.data() + (32 - nBytes)) != nBytes)
        throw key_error("CKey::GetSecret(): BN_bn2bin failed");
    fCompressedOut = fCompressed;
    return vchSecret;
}

bool CKey::SetPubKey(const CPublicKey& vchPubKey)
{
    ECKeyPtr pnew = DecodeIntoCopy(pkey, o2i_ECPublicKey, vchPubKey.data(), vchPubKey.size());
    if (pnew == nullptr) return false;
    EC_KEY_free(pkey);
    pkey = pnew.release();
    fSet = true;
    if (vchPubKey.size() == 33) UseCompressedPubKey();
    return true;
}

CPublicKey CKey::GetPubKey() const
{
    int nSize = i2o_ECPublicKey(pkey, nullptr);
    if (nSize <= 0) throw key_error("CKey::GetPubKey() : i2o_ECPublicKey failed");
    CPublicKey vchPubKey(nSize, 0);
    unsigned char* pbegin = vchPubKey.data();
    if (i2o_ECPublicKey(pkey, &pbegin) != nSize)
        throw key_error("CKey::GetPubKey() : i2o_ECPublicKey returned unexpected size");
    return vchPubKey;
}

bool CKey::Sign(const uint256& hash, std::vector<unsigned char>& vchSig) const
{
    int nMaxSize = ECDSA_size(pkey);
    if (nMaxSize <= 0) {
        vchSig.clear();
        return false;
    }
    vchSig.assign(nMaxSize, 0);
    unsigned int nSize = 0;
    if (!ECDSA_sign(0, hash.begin(), 32, vchSig.data(), &nSize, pkey)) {
        vchSig.clear();
        return false;
    }
    vchSig.resize(nSize);
    return true;
}

bool CKey::Verify(const uint256& hash, const std::vector<unsigned char>& vchSig) const
{
    // ECDSA_verify gives -1 for bytes that are not the exact DER encoding of a signature.
    return ECDSA_verify(0, hash.begin(), 32, vchSig.data(), static_cast<int>(vchSig.size()), pkey) == 1;
}

bool CKey::SignCompact(const uint256& hash, std::vector<unsigned char>& vchSig) const
{
    ECDSASigPtr sig(ECDSA_do_sign(hash.begin(), 32, pkey));
    if (sig == nullptr) return false;
    vchSig.clear();
    vchSig.resize(65, 0);
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    ECDSA_SIG_get0(sig.get(), &r, &s);
    int nBitsR = BN_num_bits(r);
    int nBitsS = BN_num_bits(s);
    if (nBitsR > 256 || nBitsS > 256) return false;

    const CPublicKey vchPubKey = GetPubKey();
    int nRecId = -1;
    for (int i = 0; i < 4; i++) {
        CKey keyRec;
        keyRec.fSet = true;
        if (fCompressed) keyRec.UseCompressedPubKey();
        if (RecoverPubKeyFromSig(keyRec.pkey, sig.get(), hash.begin(), 32, i, 1) == 1 &&
            keyRec.GetPubKey() == vchPubKey) {
            nRecId = i;
            break;
        }
    }
    if (nRecId == -1) throw key_error("CKey::SignCompact() : unable to construct recoverable key");

    vchSig[0] = static_cast<unsigned char>(27 + nRecId + (fCompressed ? 4 : 0));
    BN_bn2bin(r, &vchSig[33 - (nBitsR + 7) / 8]);
    BN_bn2bin(s, &vchSig[65 - (nBitsS + 7) / 8]);
    return true;
}

bool CKey::RecoverCompact(const uint256& hash, const std::vector<unsigned char>& vchSig)
{
    if (vchSig.size() != 65) return false;
    int nHeader = vchSig[0];
    if (nHeader < 27 || nHeader > 34) return false;

    ECDSASigPtr sig(ECDSA_SIG_new());
    if (sig == nullptr) return false;
    BIGNUM* r = BN_bin2bn(&vchSig[1], 32, nullptr);
    BIGNUM* s = BN_bin2bn(&vchSig[33], 32, nullptr);
    if (r == nullptr || s == nullptr || !ECDSA_SIG_set0(sig.get(), r, s)) {
        BN_free(r);
        BN_free(s);
        return false;
    }

    // Recovered into a key of its own, so that a signature that gives no key leaves this key as
    // it was.
    ECKeyPtr pnew(NewCurveKey());
    if (pnew == nullptr) throw key_error("CKey::CKey() : EC_KEY_new_by_curve_name failed");
    int nRecId = nHeader - 27;
    const bool fCompressedSig = nHeader >= 31;
    if (fCompressedSig) {
        EC_KEY_set_conv_form(pnew.get(), POINT_CONVERSION_COMPRESSED);
        nRecId = nHeader - 31;
    }
    if (RecoverPubKeyFromSig(pnew.get(), sig.get(), hash.begin(), 32, nRecId, 0) != 1) return false;
    EC_KEY_free(pkey);
    pkey = pnew.release();
    fSet = true;
    if (fCompressedSig) fCompressed = true;
    return true;
}

bool CKey::VerifyCompact(const uint256& hash, const std::vector<unsigned char>& vchSig) const
{
    CKey key;
    if (!key.RecoverCompact(hash, vchSig)) return false;
    return GetPubKey() == key.GetPubKey();
}

bool CKey::IsValid() const
{
    if (!fSet) return false;
    // A public key alone has no private key to check it against.
    if (EC_KEY_get0_private_key(pkey) == nullptr) return false;
    bool fCompr = false;
    CKeySecret vchSecret = GetSecret(fCompr);
    CKey key;
    // A multiple of the order has no public point to compare.
    if (!key.SetSecret(vchSecret, fCompr)) return false;
    return GetPubKey() == key.GetPubKey();
}
