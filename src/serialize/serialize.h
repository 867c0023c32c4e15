// The byte format of every record: stream type flags and versions, compact sizes, the readers and
// writers of the primitive and container types, and the machinery through which a record states its
// fields once for reading, writing and sizing.
//
// How a record serializes itself
// ------------------------------
// Inside the class body write
//
//     IMPLEMENT_SERIALIZE(
//         READWRITE(nVersion);              // members and local lvalues
//         READWRITE(vin);
//         if (!(nSerType & SERIAL_HASH))    // nSerType, nSerVersion: the stream's type and version
//             READWRITE(nTime);
//         READWRITE(FLATDATA(pchRaw));      // a fixed byte array, written as its bytes
//         if (fRead) Reset();               // fRead / fWrite / fGetSize tell which pass runs
//     )
//
// This defines the members
//     template <typename Stream> void Serialize(Stream& s, int nSerType, int nSerVersion) const;
//     template <typename Stream> void Unserialize(Stream& s, int nSerType, int nSerVersion);
//     unsigned int GetSerializeSize(int nSerType, int nSerVersion) const;
// The statements run in a non-const member function for all three passes (the writing and sizing
// passes must therefore only read the members); `s` is the stream, `nSerType` and `nSerVersion` are
// by-value copies of the stream's type and version that the statements may change for the members
// that follow (they are named so that members called nType or nVersion stay visible). A base class
// is written with READWRITE(*static_cast<Base*>(this)).
//
// Any type with such members (or hand-written ones of the same signatures) is then read and written
// by the free functions Serialize / Unserialize, by `stream << obj` / `stream >> obj`, and sized by
// SerializedSize(obj, nType, nVersion). Records declare members; free overloads of Serialize for
// further types are not seen by the templates here, which are looked up where they are defined.
// A class derived from a container (a script over a byte vector) writes its base explicitly:
// IMPLEMENT_SERIALIZE(READWRITE(static_cast<std::vector<unsigned char>&>(*this));).
//
// A stream is any object with write(const char*, n) (and read(char*, n) for reading), GetType() and
// GetVersion(), and operator<< / operator>> forwarding to ::Serialize / ::Unserialize.
#ifndef SOLVENAR_SERIALIZE_SERIALIZE_H
#define SOLVENAR_SERIALIZE_SERIALIZE_H

#include "util/check.h"
#include "util/uint256.h"
#include "util/version.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// A failure of a byte stream. what() is exactly the text it was made with: the standard
// library's own failure appends its error category's text, which callers and the log must not see.
class CStreamFailure : public std::ios_base::failure
{
public:
    explicit CStreamFailure(const std::string& strWhatIn) : std::ios_base::failure(strWhatIn), strWhat(strWhatIn) {}
    const char* what() const noexcept override { return strWhat.c_str(); }

private:
    std::string strWhat;
};

static_assert(std::endian::native == std::endian::little,
              "integers are written as their in-memory bytes, which must be little-endian");

// Stream type flags; they combine by OR.
inline constexpr int SERIAL_NETWORK = 1 << 0;      // peer protocol and the hex forms of RPC
inline constexpr int SERIAL_DISK = 1 << 1;         // files and databases
inline constexpr int SERIAL_HASH = 1 << 2;         // bytes that are only hashed
inline constexpr int SERIAL_HEADER_ONLY = 1 << 17; // a block is written as its 80-byte header only

// Version of a peer's streams before the version handshake. CLIENT_VERSION_NUMBER (disk streams)
// and PROTOCOL_VERSION_NUMBER (protocol and hashing streams) come from util/version.h.
inline constexpr int INITIAL_PROTOCOL_VERSION = 209;

// Largest count or length a compact size may carry.
inline constexpr unsigned int MAX_SIZE = 0x02000000;

// Vectors, byte vectors and strings read from a stream grow by about this many bytes per step, so
// that a forged count or length costs memory only as the data really arrives.
inline constexpr unsigned int VECTOR_READ_STEP_BYTES = 5000000;

//
// Compact size: the form of every count and length.
//

inline unsigned int GetSizeOfCompactSize(uint64_t n)
{
    if (n < 253) return 1;
    if (n <= 0xFFFF) return 3;
    if (n <= 0xFFFFFFFF) return 5;
    return 9;
}

template <typename Stream> void WriteCompactSize(Stream& os, uint64_t n)
{
    unsigned char buf[9];
    unsigned int len;
    if (n < 253) {
        buf[0] = static_cast<unsigned char>(n);
        len = 1;
    } else if (n <= 0xFFFF) {
        buf[0] = 253;
        uint16_t v = static_cast<uint16_t>(n);
        std::memcpy(buf + 1, &v, 2);
        len = 3;
    } else if (n <= 0xFFFFFFFF) {
        buf[0] = 254;
        uint32_t v = static_cast<uint32_t>(n);
        std::memcpy(buf + 1, &v, 4);
        len = 5;
    } else {
        buf[0] = 255;
        std::memcpy(buf + 1, &n, 8);
        len = 9;
    }
    os.write(reinterpret_cast<const char*>(buf), len);
}

// Accepts every form, also a longer one than needed; a value above MAX_SIZE throws
// "ReadCompactSize() : size too large" whatever the stream's exception mask.
template <typename Stream> uint64_t ReadCompactSize(Stream& is)
{
    unsigned char chSize;
    is.read(reinterpret_cast<char*>(&chSize), 1);
    uint64_t nSize;
    if (chSize < 253) {
        nSize = chSize;
    } else if (chSize == 253) {
        uint16_t v;
        is.read(reinterpret_cast<char*>(&v), 2);
        nSize = v;
    } else if (chSize == 254) {
        uint32_t v;
        is.read(reinterpret_cast<char*>(&v), 4);
        nSize = v;
    } else {
        uint64_t v;
        is.read(reinterpret_cast<char*>(&v), 8);
        nSize = v;
    }
    if (nSize > MAX_SIZE) throw CStreamFailure("ReadCompactSize() : size too large");
    return nSize;
}

//
// Fixed byte arrays (message start, command field, address bytes): their bytes, no prefix.
//

class CFlatData
{
    char* pbegin;
    char* pend;

public:
    CFlatData(void* pbeginIn, void* pendIn)
        : pbegin(static_cast<char*>(pbeginIn)), pend(static_cast<char*>(pendIn))
    {
    }
    template <typename T>
    explicit CFlatData(T& obj)
        : pbegin(reinterpret_cast<char*>(&obj)), pend(reinterpret_cast<char*>(&obj) + sizeof(obj))
    {
        static_assert(std::is_trivially_copyable_v<T>, "FLATDATA takes plain data only");
    }

    template <typename Stream> void Serialize(Stream& s, int, int) const { s.write(pbegin, pend - pbegin); }
    template <typename Stream> void Unserialize(Stream& s, int, int) { s.read(pbegin, pend - pbegin); }
};

#define FLATDATA(obj) CFlatData(obj)

//
// Readers and writers. Every overload is declared before any is defined, so that containers of
// containers find each other.
//

namespace serialize_detail {
template <typename T>
inline constexpr bool is_byte_v = std::is_integral_v<T> && sizeof(T) == 1 && !std::is_same_v<T, bool>;
}

// Integers (little-endian, fixed width), bool (one byte), and every type with Serialize /
// Unserialize members.
template <typename Stream, typename T> void Serialize(Stream& s, const T& obj, int nType, int nVersion);
template <typename Stream, typename T> void Unserialize(Stream& s, T& obj, int nType, int nVersion);

// std::string (also with another allocator): compact size of the length, then the bytes.
template <typename Stream, typename Tr, typename A>
void WriteString(Stream& os, const std::basic_string<char, Tr, A>& str);
template <typename Stream, typename Tr, typename A>
void ReadString(Stream& is, std::basic_string<char, Tr, A>& str);
template <typename Stream, typename Tr, typename A>
void Serialize(Stream& os, const std::basic_string<char, Tr, A>& str, int, int);
template <typename Stream, typename Tr, typename A>
void Unserialize(Stream& is, std::basic_string<char, Tr, A>& str, int, int);

// std::vector: compact size of the count, then the elements (the bytes, for byte vectors).
template <typename Stream, typename T, typename A>
void WriteVector(Stream& os, const std::vector<T, A>& v, int nType, int nVersion);
template <typename Stream, typename T, typename A>
void ReadVector(Stream& is, std::vector<T, A>& v, int nType, int nVersion);
template <typename Stream, typename T, typename A>
void Serialize(Stream& os, const std::vector<T, A>& v, int nType, int nVersion);
template <typename Stream, typename T, typename A>
void Unserialize(Stream& is, std::vector<T, A>& v, int nType, int nVersion);

// std::pair: first, then second, no prefix.
template <typename Stream, typename K, typename V>
void WritePair(Stream& os, const std::pair<K, V>& item, int nType, int nVersion);
template <typename Stream, typename K, typename V>
void ReadPair(Stream& is, std::pair<K, V>& item, int nType, int nVersion);
template <typename Stream, typename K, typename V>
void Serialize(Stream& os, const std::pair<K, V>& item, int nType, int nVersion);
template <typename Stream, typename K, typename V>
void Unserialize(Stream& is, std::pair<K, V>& item, int nType, int nVersion);

// std::map: compact size of the entry count, then the (key, value) pairs in ascending key order.
template <typename Stream, typename K, typename V, typename Pr, typename A>
void WriteMap(Stream& os, const std::map<K, V, Pr, A>& m, int nType, int nVersion);
template <typename Stream, typename K, typename V, typename Pr, typename A>
void ReadMap(Stream& is, std::map<K, V, Pr, A>& m, int nType, int nVersion);
template <typename Stream, typename K, typename V, typename Pr, typename A>
void Serialize(Stream& os, const std::map<K, V, Pr, A>& m, int nType, int nVersion);
template <typename Stream, typename K, typename V, typename Pr, typename A>
void Unserialize(Stream& is, std::map<K, V, Pr, A>& m, int nType, int nVersion);

//
// Integers, bool and records
//

template <typename Stream, typename T> inline void Serialize(Stream& s, const T& obj, int nType, int nVersion)
{
    if constexpr (std::is_same_v<T, bool>) {
        char c = obj ? 1 : 0;
        s.write(&c, 1);
    } else if constexpr (std::is_integral_v<T>) {
        s.write(reinterpret_cast<const char*>(&obj), sizeof(obj));
    } else {
        obj.Serialize(s, nType, nVersion);
    }
}

template <typename Stream, typename T> inline void Unserialize(Stream& s, T& obj, int nType, int nVersion)
{
    if constexpr (std::is_same_v<T, bool>) {
        char c;
        s.read(&c, 1);
        obj = (c != 0);
    } else if constexpr (std::is_integral_v<T>) {
        s.read(reinterpret_cast<char*>(&obj), sizeof(obj));
    } else {
        obj.Unserialize(s, nType, nVersion);
    }
}

//
// Strings
//

template <typename Stream, typename Tr, typename A>
void WriteString(Stream& os, const std::basic_string<char, Tr, A>& str)
{
    WriteCompactSize(os, str.size());
    if (!str.empty()) os.write(str.data(), static_cast<std::ptrdiff_t>(str.size()));
}

// The string is emptied, then grown by chunks of VECTOR_READ_STEP_BYTES as its bytes arrive, as a
// byte vector is: a forged length costs memory only as the data really arrives.
template <typename Stream, typename Tr, typename A>
void ReadString(Stream& is, std::basic_string<char, Tr, A>& str)
{
    str.clear();
    uint64_t nSize = ReadCompactSize(is);
    uint64_t nDone = 0;
    while (nDone < nSize) {
        uint64_t nChunk = std::min<uint64_t>(nSize - nDone, VECTOR_READ_STEP_BYTES);
        str.resize(nDone + nChunk);
        is.read(str.data() + nDone, static_cast<std::ptrdiff_t>(nChunk));
        nDone += nChunk;
    }
}

template <typename Stream, typename Tr, typename A>
inline void Serialize(Stream& os, const std::basic_string<char, Tr, A>& str, int, int)
{
    WriteString(os, str);
}

template <typename Stream, typename Tr, typename A>
inline void Unserialize(Stream& is, std::basic_string<char, Tr, A>& str, int, int)
{
    ReadString(is, str);
}

//
// Vectors
//

template <typename Stream, typename T, typename A>
void WriteVector(Stream& os, const std::vector<T, A>& v, int nType, int nVersion)
{
    WriteCompactSize(os, v.size());
    if constexpr (serialize_detail::is_byte_v<T>) {
        if (!v.empty())
            os.write(reinterpret_cast<const char*>(v.data()), static_cast<std::ptrdiff_t>(v.size()));
    } else {
        for (const T& item : v)
            ::Serialize(os, item, nType, nVersion);
    }
}

// The vector is emptied, then grown step by step as its elements arrive: byte vectors by chunks of
// VECTOR_READ_STEP_BYTES, other vectors by VECTOR_READ_STEP_BYTES / sizeof(T) elements, each new
// element default-constructed and then read.
template <typename Stream, typename T, typename A>
void ReadVector(Stream& is, std::vector<T, A>& v, int nType, int nVersion)
{
    v.clear();
    uint64_t nSize = ReadCompactSize(is);
    if constexpr (serialize_detail::is_byte_v<T>) {
        uint64_t nDone = 0;
        while (nDone < nSize) {
            uint64_t nChunk = std::min<uint64_t>(nSize - nDone, VECTOR_READ_STEP_BYTES);
            v.resize(nDone + nChunk);
            is.read(reinterpret_cast<char*>(v.data() + nDone), static_cast<std::ptrdiff_t>(nChunk));
            nDone += nChunk;
        }
    } else {
        constexpr uint64_t nStep = std::max<uint64_t>(1, VECTOR_READ_STEP_BYTES / sizeof(T));
        uint64_t nRead = 0;
        while (nRead < nSize) {
            uint64_t nTarget = std::min(nRead + nStep, nSize);
            v.resize(nTarget);
            for (; nRead < nTarget; nRead++)
                ::Unserialize(is, v[nRead], nType, nVersion);
        }
    }
}

template <typename Stream, typename T, typename A>
inline void Serialize(Stream& os, const std::vector<T, A>& v, int nType, int nVersion)
{
    WriteVector(os, v, nType, nVersion);
}

template <typename Stream, typename T, typename A>
inline void Unserialize(Stream& is, std::vector<T, A>& v, int nType, int nVersion)
{
    ReadVector(is, v, nType, nVersion);
}

//
// Pairs
//

template <typename Stream, typename K, typename V>
void WritePair(Stream& os, const std::pair<K, V>& item, int nType, int nVersion)
{
    ::Serialize(os, item.first, nType, nVersion);
    ::Serialize(os, item.second, nType, nVersion);
}

template <typename Stream, typename K, typename V>
void ReadPair(Stream& is, std::pair<K, V>& item, int nType, int nVersion)
{
    ::Unserialize(is, item.first, nType, nVersion);
    ::Unserialize(is, item.second, nType, nVersion);
}

template <typename Stream, typename K, typename V>
inline void Serialize(Stream& os, const std::pair<K, V>& item, int nType, int nVersion)
{
    WritePair(os, item, nType, nVersion);
}

template <typename Stream, typename K, typename V>
inline void Unserialize(Stream& is, std::pair<K, V>& item, int nType, int nVersion)
{
    ReadPair(is, item, nType, nVersion);
}

//
// Maps
//

template <typename Stream, typename K, typename V, typename Pr, typename A>
void WriteMap(Stream& os, const std::map<K, V, Pr, A>& m, int nType, int nVersion)
{
    WriteCompactSize(os, m.size());
    for (const auto& entry : m) {
        ::Serialize(os, entry.first, nType, nVersion);
        ::Serialize(os, entry.second, nType, nVersion);
    }
}

// Each entry is inserted with the previous insertion as the hint; of a key that occurs twice the
// value read first is kept.
template <typename Stream, typename K, typename V, typename Pr, typename A>
void ReadMap(Stream& is, std::map<K, V, Pr, A>& m, int nType, int nVersion)
{
    m.clear();
    uint64_t nSize = ReadCompactSize(is);
    auto mi = m.begin();
    for (uint64_t i = 0; i < nSize; i++) {
        std::pair<K, V> item;
        ReadPair(is, item, nType, nVersion);
        mi = m.insert(mi, std::move(item));
    }
}

template <typename Stream, typename K, typename V, typename Pr, typename A>
inline void Serialize(Stream& os, const std::map<K, V, Pr, A>& m, int nType, int nVersion)
{
    WriteMap(os, m, nType, nVersion);
}

template <typename Stream, typename K, typename V, typename Pr, typename A>
inline void Unserialize(Stream& is, std::map<K, V, Pr, A>& m, int nType, int nVersion)
{
    ReadMap(is, m, nType, nVersion);
}

//
// Sizes
//

// A write-only stream that only counts the bytes written to it.
class CSizeCounter
{
    size_t nSize;
    int nType;
    int nVersion;

public:
    CSizeCounter(int nTypeIn, int nVersionIn) : nSize(0), nType(nTypeIn), nVersion(nVersionIn) {}

    void write(const char*, std::ptrdiff_t n)
    {
        ALWAYS_ASSERT(n >= 0);
        nSize += static_cast<size_t>(n);
    }

    template <typename T> CSizeCounter& operator<<(const T& obj)
    {
        ::Serialize(*this, obj, nType, nVersion);
        return *this;
    }

    size_t size() const { return nSize; }
    int GetType() const { return nType; }
    int GetVersion() const { return nVersion; }
};

// Number of bytes of the value's form, counted without building them.
template <typename T>
unsigned int SerializedSize(const T& obj, int nType = SERIAL_NETWORK, int nVersion = PROTOCOL_VERSION_NUMBER)
{
    CSizeCounter s(nType, nVersion);
    ::Serialize(s, obj, nType, nVersion);
    return static_cast<unsigned int>(s.size());
}

//
// Record machinery (see the top of this file)
//

struct CSerActionSize
{
    static constexpr bool fGetSize = true;
    static constexpr bool fWrite = false;
    static constexpr bool fRead = false;
};
struct CSerActionWrite
{
    static constexpr bool fGetSize = false;
    static constexpr bool fWrite = true;
    static constexpr bool fRead = false;
};
struct CSerActionRead
{
    static constexpr bool fGetSize = false;
    static constexpr bool fWrite = false;
    static constexpr bool fRead = true;
};

template <typename Stream, typename T>
inline void SerReadWrite(Stream& s, const T& obj, int nType, int nVersion, CSerActionSize)
{
    ::Serialize(s, obj, nType, nVersion);
}
template <typename Stream, typename T>
inline void SerReadWrite(Stream& s, const T& obj, int nType, int nVersion, CSerActionWrite)
{
    ::Serialize(s, obj, nType, nVersion);
}
template <typename Stream, typename T>
inline void SerReadWrite(Stream& s, T&& obj, int nType, int nVersion, CSerActionRead)
{
    ::Unserialize(s, obj, nType, nVersion);
}

#define IMPLEMENT_SERIALIZE(...)                                                                             \
    unsigned int GetSerializeSize(int nSerType, int nSerVersion) const                                       \
    {                                                                                                        \
        CSizeCounter s(nSerType, nSerVersion);                                                               \
        const_cast<std::remove_cv_t<std::remove_reference_t<decltype(*this)>>*>(this)->SerializationOp(      \
            s, CSerActionSize(), nSerType, nSerVersion);                                                     \
        return static_cast<unsigned int>(s.size());                                                          \
    }                                                                                                        \
    template <typename Stream> void Serialize(Stream& s, int nSerType, int nSerVersion) const                \
    {                                                                                                        \
        const_cast<std::remove_cv_t<std::remove_reference_t<decltype(*this)>>*>(this)->SerializationOp(      \
            s, CSerActionWrite(), nSerType, nSerVersion);                                                    \
    }                                                                                                        \
    template <typename Stream> void Unserialize(Stream& s, int nSerType, int nSerVersion)                    \
    {                                                                                                        \
        SerializationOp(s, CSerActionRead(), nSerType, nSerVersion);                                         \
    }                                                                                                        \
    template <typename Stream, typename SerAction>                                                           \
    void SerializationOp([[maybe_unused]] Stream& s, [[maybe_unused]] SerAction ser_action,                  \
                         [[maybe_unused]] int nSerType, [[maybe_unused]] int nSerVersion)                    \
    {                                                                                                        \
        [[maybe_unused]] constexpr bool fGetSize = SerAction::fGetSize;                                      \
        [[maybe_unused]] constexpr bool fWrite = SerAction::fWrite;                                          \
        [[maybe_unused]] constexpr bool fRead = SerAction::fRead;                                            \
        __VA_ARGS__                                                                                          \
    }

#define READWRITE(obj) (::SerReadWrite(s, (obj), nSerType, nSerVersion, ser_action))

#endif // SOLVENAR_SERIALIZE_SERIALIZE_H
