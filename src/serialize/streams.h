// Serialization streams: CDataStream, a byte buffer written at its end and read from its front, and
// CAutoFile, a stream over a C FILE handle that it owns.
//
// Both carry a type (SERIAL_* flags) and a version that are handed to every reader and writer, a
// state of the standard stream bits and an exception mask of badbit | failbit. A failure is thrown
// as a CStreamFailure (a std::ios_base::failure) with exactly the texts below.
#ifndef SOLVENAR_SERIALIZE_STREAMS_H
#define SOLVENAR_SERIALIZE_STREAMS_H

#include "serialize/serialize.h"
#include "serialize/wipeonfree.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ios>
#include <string>
#include <vector>

// What both streams share: the type and version handed to every reader and writer, and the state
// bits with the exception mask that turns a failure into a thrown CStreamFailure.
class CStreamState
{
protected:
    short state = 0;
    short exceptmask = std::ios::badbit | std::ios::failbit;
    int nType;
    int nVersion;

    CStreamState(int nTypeIn, int nVersionIn) : nType(nTypeIn), nVersion(nVersionIn) {}

public:
    void setstate(short bits, const char* psz)
    {
        state |= bits;
        if (state & exceptmask) throw CStreamFailure(psz);
    }
    bool fail() const { return (state & (std::ios::badbit | std::ios::failbit)) != 0; }
    short rdstate() const { return state; }
    short exceptions() const { return exceptmask; }
    void SetType(int n) { nType = n; }
    int GetType() const { return nType; }
    void SetVersion(int n) { nVersion = n; }
    int GetVersion() const { return nVersion; }

    template <typename T> unsigned int GetSerializeSize(const T& obj) const
    {
        return SerializedSize(obj, nType, nVersion);
    }
};

// A stream whose read position has passed this many bytes, and at least as many bytes as are still
// unread, drops the read bytes at the next erase from the read position: a buffer written at its
// end while it is read from its front then holds at most about twice its unread bytes.
inline constexpr size_t DATASTREAM_COMPACT_SIZE = 65536;
// A stream emptied by an erase or a compaction gives back storage above this many bytes.
inline constexpr size_t DATASTREAM_KEPT_CAPACITY = 65536;

class CDataStream : public CStreamState
{
public:
    typedef std::vector<char, WipeOnFreeAllocator<char>> vector_type;
    typedef vector_type::allocator_type allocator_type;
    typedef vector_type::size_type size_type;
    typedef vector_type::difference_type difference_type;
    typedef vector_type::reference reference;
    typedef vector_type::const_reference const_reference;
    typedef vector_type::value_type value_type;
    typedef vector_type::iterator iterator;
    typedef vector_type::const_iterator const_iterator;
    typedef vector_type::reverse_iterator reverse_iterator;

protected:
    vector_type vch;
    size_type nReadPos;

public:
    CDataStream(int nTypeIn, int nVersionIn) : CStreamState(nTypeIn, nVersionIn), nReadPos(0) {}

    // A copy of the bytes of [first, last).
    template <typename InputIt>
    CDataStream(InputIt first, InputIt last, int nTypeIn, int nVersionIn)
        : CStreamState(nTypeIn, nVersionIn), vch(first, last), nReadPos(0)
    {
    }

    CDataStream(const std::vector<unsigned char>& vchIn, int nTypeIn, int nVersionIn)
        : CDataStream(vchIn.begin(), vchIn.end(), nTypeIn, nVersionIn)
    {
    }

    CDataStream(const std::vector<char>& vchIn, int nTypeIn, int nVersionIn)
        : CDataStream(vchIn.begin(), vchIn.end(), nTypeIn, nVersionIn)
    {
    }

    CDataStream(const vector_type& vchIn, int nTypeIn, int nVersionIn)
        : CDataStream(vchIn.begin(), vchIn.end(), nTypeIn, nVersionIn)
    {
    }

    // The unread bytes as a string.
    std::string str() const { return std::string(begin(), end()); }

    //
    // The unread bytes, as a container
    //
    const_iterator begin() const { return vch.begin() + nReadPos; }
    iterator begin() { return vch.begin() + nReadPos; }
    const_iterator end() const { return vch.end(); }
    iterator end() { return vch.end(); }
    const char* data() const { return vch.data() + nReadPos; }
    char* data() { return vch.data() + nReadPos; }
    size_type size() const { return vch.size() - nReadPos; }
    bool empty() const { return vch.size() == nReadPos; }
    // Cuts (or extends) the unread bytes to n.
    void resize(size_type n, value_type c = 0) { vch.resize(n + nReadPos, c); }
    void reserve(size_type n) { vch.reserve(n + nReadPos); }
    const_reference operator[](size_type pos) const { return vch[pos + nReadPos]; }
    reference operator[](size_type pos) { return vch[pos + nReadPos]; }
    void clear()
    {
        vch.clear();
        nReadPos = 0;
    }

    iterator insert(iterator it, const value_type& x) { return vch.insert(it, x); }
    void insert(iterator it, size_type n, const value_type& x) { vch.insert(it, n, x); }

    // Inserting at the read position a range no longer than the bytes already read copies it into
    // the read space just before the read position, which moves back: a header put back this way
    // does not grow the buffer.
    template <typename InputIt> void insert(iterator it, InputIt first, InputIt last)
    {
        difference_type n = last - first;
        ALWAYS_ASSERT(last - first >= 0);
        if (it == vch.begin() + nReadPos && static_cast<size_type>(n) <= nReadPos) {
            nReadPos -= static_cast<size_type>(n);
            std::copy(first, last, vch.begin() + nReadPos);
        } else {
            vch.insert(it, first, last);
        }
    }

    // Erasing from the read position moves the read position; the skipped bytes stay in the buffer
    // until they are many (DATASTREAM_COMPACT_SIZE and at least the unread bytes), when they are
    // dropped. An erase that reaches the end empties the buffer and gives back large storage.
    iterator erase(iterator it)
    {
        if (it == vch.begin() + nReadPos) return erase(it, it + 1);
        return vch.erase(it);
    }

    iterator erase(iterator first, iterator last)
    {
        if (first == vch.begin() + nReadPos) {
            if (last == vch.end()) {
                clear();
                ReleaseExcessCapacity();
                return vch.end();
            }
            nReadPos = static_cast<size_type>(last - vch.begin());
            if (nReadPos >= DATASTREAM_COMPACT_SIZE && nReadPos >= vch.size() - nReadPos) {
                Compact();
                return vch.begin();
            }
            return vch.begin() + nReadPos;
        }
        return vch.erase(first, last);
    }

    // Drops the bytes already read; an empty buffer gives back large storage.
    void Compact()
    {
        vch.erase(vch.begin(), vch.begin() + static_cast<difference_type>(nReadPos));
        nReadPos = 0;
        if (vch.empty()) ReleaseExcessCapacity();
    }

    // Empties the stream and gives back all of its storage.
    void ReleaseStorage()
    {
        vector_type().swap(vch);
        nReadPos = 0;
    }

    // The bytes the buffer holds, read ones included, and the storage it has (for reports and
    // tests of its bounds).
    size_type StoredSize() const { return vch.size(); }
    size_type StoredCapacity() const { return vch.capacity(); }

    //
    // Stream state
    //
    bool eof() const { return size() == 0; }
    bool good() const { return !eof() && (state == 0); }

    //
    // Raw bytes
    //

    // Reads n bytes. Reading up to the end empties the stream (read position 0, buffer cleared).
    // Reading past the end throws "CDataStream::read() : end of data" and leaves the stream empty.
    void read(char* pch, std::ptrdiff_t nSize)
    {
        ALWAYS_ASSERT(nSize >= 0);
        size_t nReadPosNext = nReadPos + static_cast<size_t>(nSize);
        if (nReadPosNext < vch.size()) {
            std::memcpy(pch, vch.data() + nReadPos, static_cast<size_t>(nSize));
            nReadPos = nReadPosNext;
            return;
        }
        if (nReadPosNext == vch.size()) {
            if (nSize != 0) std::memcpy(pch, vch.data() + nReadPos, static_cast<size_t>(nSize));
            nReadPos = 0;
            vch.clear();
            return;
        }
        // Past the end: nothing of the failed read stays in the stream or, when thrown, in the
        // destination.
        size_t nRemaining = vch.size() - nReadPos;
        std::memset(pch, 0, static_cast<size_t>(nSize));
        bool fThrow = ((state | std::ios::failbit) & exceptmask) != 0;
        if (!fThrow && nRemaining != 0) std::memcpy(pch, vch.data() + nReadPos, nRemaining);
        nReadPos = 0;
        vch.clear();
        setstate(std::ios::failbit, "CDataStream::read() : end of data");
    }

    // Skips n bytes by the same rules as read.
    void ignore(std::ptrdiff_t nSize)
    {
        ALWAYS_ASSERT(nSize >= 0);
        size_t nReadPosNext = nReadPos + static_cast<size_t>(nSize);
        if (nReadPosNext < vch.size()) {
            nReadPos = nReadPosNext;
            return;
        }
        bool fPastEnd = nReadPosNext > vch.size();
        nReadPos = 0;
        vch.clear();
        if (fPastEnd) setstate(std::ios::failbit, "CDataStream::ignore() : end of data");
    }

    // Appends n bytes.
    void write(const char* pch, std::ptrdiff_t nSize)
    {
        ALWAYS_ASSERT(nSize >= 0);
        if (nSize == 0) return;
        size_t nOld = vch.size();
        vch.resize(nOld + static_cast<size_t>(nSize));
        std::memcpy(vch.data() + nOld, pch, static_cast<size_t>(nSize));
    }

    template <typename T> CDataStream& operator<<(const T& obj)
    {
        ::Serialize(*this, obj, nType, nVersion);
        return *this;
    }

    template <typename T> CDataStream& operator>>(T& obj)
    {
        ::Unserialize(*this, obj, nType, nVersion);
        return *this;
    }

private:
    // An empty buffer whose storage is above DATASTREAM_KEPT_CAPACITY gives it back.
    void ReleaseExcessCapacity()
    {
        if (vch.empty() && vch.capacity() > DATASTREAM_KEPT_CAPACITY) vector_type().swap(vch);
    }
};

// A stream over a C FILE handle that it owns and closes (unless it is one of the standard streams).
class CAutoFile : public CStreamState
{
protected:
    FILE* file;

public:
    CAutoFile(FILE* filenew, int nTypeIn, int nVersionIn) : CStreamState(nTypeIn, nVersionIn), file(filenew)
    {
    }

    // A writer that must know whether its data reached the file closes it itself, with fclose().
    ~CAutoFile() { fclose(); }

    CAutoFile(const CAutoFile&) = delete;
    CAutoFile& operator=(const CAutoFile&) = delete;

    // Closes the handle; false when closing it failed (buffered data may then be lost). Without a
    // handle, or for a standard stream, which stays open, true.
    bool fclose()
    {
        bool fOk = true;
        if (file != nullptr && file != stdin && file != stdout && file != stderr) fOk = ::fclose(file) == 0;
        file = nullptr;
        return fOk;
    }

    // Gives up ownership of the handle.
    FILE* release()
    {
        FILE* ret = file;
        file = nullptr;
        return ret;
    }
    // The handle, for callers that position the file around a record; it stays owned.
    FILE* Get() const { return file; }
    bool operator!() const { return file == nullptr; }
    bool IsNull() const { return file == nullptr; }

    bool good() const { return state == 0; }

    void read(char* pch, std::ptrdiff_t nSize)
    {
        if (file == nullptr) throw CStreamFailure("CAutoFile::read : file handle is NULL");
        ALWAYS_ASSERT(nSize >= 0);
        if (fread(pch, 1, static_cast<size_t>(nSize), file) != static_cast<size_t>(nSize))
            setstate(std::ios::failbit,
                     feof(file) ? "CAutoFile::read : end of file" : "CAutoFile::read : fread failed");
    }

    void write(const char* pch, std::ptrdiff_t nSize)
    {
        if (file == nullptr) throw CStreamFailure("CAutoFile::write : file handle is NULL");
        ALWAYS_ASSERT(nSize >= 0);
        if (fwrite(pch, 1, static_cast<size_t>(nSize), file) != static_cast<size_t>(nSize))
            setstate(std::ios::failbit, "CAutoFile::write : write failed");
    }

    template <typename T> CAutoFile& operator<<(const T& obj)
    {
        if (file == nullptr) throw CStreamFailure("CAutoFile::operator<< : file handle is NULL");
        ::Serialize(*this, obj, nType, nVersion);
        return *this;
    }

    template <typename T> CAutoFile& operator>>(T& obj)
    {
        if (file == nullptr) throw CStreamFailure("CAutoFile::operator>> : file handle is NULL");
        ::Unserialize(*this, obj, nType, nVersion);
        return *this;
    }
};

#endif // SOLVENAR_SERIALIZE_STREAMS_H
