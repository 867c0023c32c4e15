#include "rpc/jsonread.h"

#include "util/lockedmemory.h"

#include <boost/container/small_vector.hpp>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <malloc.h>

namespace {

// Whether the number text (of the JSON form, checked by the reader) has a magnitude below one:
// its first significant digit stands after the decimal point once the exponent is applied.
bool IsBelowOne(const std::string& str)
{
    const size_t nStart = str[0] == '-' ? 1 : 0;
    const size_t nExponentMark = std::min(str.find_first_of("eE"), str.size());
    const size_t nPoint = std::min(str.find('.'), nExponentMark);
    // The power of ten of the first significant digit, before the exponent.
    int64_t nOrder = static_cast<int64_t>(nPoint - nStart) - 1;
    size_t i = nStart;
    for (; i < nExponentMark && (str[i] == '0' || str[i] == '.'); i++)
        if (str[i] == '0') nOrder--;
    if (i == nExponentMark) return true; // all zeros
    if (nExponentMark < str.size()) {
        size_t j = nExponentMark + 1;
        const bool fNegative = str[j] == '-';
        if (str[j] == '-' || str[j] == '+') j++;
        int64_t nExponent = 0;
        for (; j < str.size(); j++)
            nExponent = std::min<int64_t>(nExponent * 10 + (str[j] - '0'), 1000000000);
        nOrder += fNegative ? -nExponent : nExponent;
    }
    return nOrder < 0;
}

// The reader's own stack holds each text as it is read, passphrases too: its memory is wiped
// before it goes back.
class CWipingAllocator
{
public:
    [[maybe_unused]] static const bool kNeedFree = true; // the allocator concept asks for it
    void* Malloc(size_t nSize) { return nSize ? std::malloc(nSize) : nullptr; }
    void* Realloc(void* pOld, size_t nOldSize, size_t nNewSize)
    {
        void* pNew = Malloc(nNewSize);
        if (pOld) {
            if (pNew) std::memcpy(pNew, pOld, std::min(nOldSize, nNewSize));
            Free(pOld);
        }
        return pNew;
    }
    static void Free(void* p)
    {
        if (!p) return;
        WipeMemory(p, malloc_usable_size(p));
        std::free(p);
    }
};

// Builds the value from the reader's events with a stack of open containers.
class CValueBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CValueBuilder>
{
public:
    CJsonValue valueRoot;

    bool Null() { return Add(CJsonValue()); }
    bool Bool(bool f) { return Add(CJsonValue(f)); }
    bool Int(int n) { return Add(CJsonValue(static_cast<int64_t>(n))); }
    bool Uint(unsigned n) { return Add(CJsonValue(static_cast<int64_t>(n))); }
    bool Int64(int64_t n) { return Add(CJsonValue(n)); }
    bool Uint64(uint64_t n)
    {
        if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return Add(CJsonValue(static_cast<double>(n)));
        return Add(CJsonValue(static_cast<int64_t>(n)));
    }
    bool Double(double d) { return Add(CJsonValue(d)); }
    // Numbers come as their checked text: the reader's own conversion of a real with a zero
    // significand ("0e308") is undefined behaviour, so the C library converts them instead
    // (correctly rounded, as full precision was). An integer that fits 64 signed bits is an int;
    // any other number a real, refused when it is too big for a double, as before.
    bool RawNumber(const char* psz, rapidjson::SizeType nLength, bool)
    {
        const std::string str(psz, nLength);
        if (str.find_first_of(".eE") == std::string::npos) {
            int64_t n = 0;
            const auto result = std::from_chars(str.data(), str.data() + str.size(), n);
            if (result.ec == std::errc() && result.ptr == str.data() + str.size()) return Add(CJsonValue(n));
        }
        // Converted without the locale, whose decimal mark may be a comma.
        double d = 0.0;
        const auto result = std::from_chars(str.data(), str.data() + str.size(), d);
        if (result.ec == std::errc::result_out_of_range) {
            // Too small a magnitude rounds to a zero of its sign; too big a one is refused.
            if (!IsBelowOne(str)) return false;
            d = str[0] == '-' ? -0.0 : 0.0;
        } else if (result.ec != std::errc() || result.ptr != str.data() + str.size()) {
            return false;
        }
        return Add(CJsonValue(d));
    }
    bool String(const char* psz, rapidjson::SizeType nLength, bool)
    {
        return Add(CJsonValue(std::string(psz, nLength)));
    }
    bool Key(const char* psz, rapidjson::SizeType nLength, bool)
    {
        vOpen.back().strKey.assign(psz, nLength);
        return true;
    }
    bool StartObject()
    {
        // Room for the members of a request (method, params, id and a version) at once.
        CJsonObject members;
        members.reserve(4);
        return Open(CJsonValue(std::move(members)));
    }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(CJsonValue::EmptyArray()); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    struct COpen
    {
        CJsonValue value;
        std::string strKey;
    };
    // A request nests two deep: its containers stay in the builder itself.
    boost::container::small_vector<COpen, 4> vOpen;

    bool Add(CJsonValue value)
    {
        if (vOpen.empty()) {
            valueRoot = std::move(value);
            return true;
        }
        COpen& open = vOpen.back();
        if (open.value.type() == JSON_OBJ)
            open.value.PushMember(std::move(open.strKey), std::move(value));
        else
            open.value.PushBack(std::move(value));
        return true;
    }

    bool Open(CJsonValue value)
    {
        if (vOpen.size() >= MAX_JSON_NESTING) return false;
        vOpen.push_back(COpen{std::move(value), std::string()});
        return true;
    }

    bool Close()
    {
        CJsonValue value = std::move(vOpen.back().value);
        vOpen.pop_back();
        return Add(std::move(value));
    }
};

// Reads the first complete value of the text into valueOut; the length read, or npos when the
// text holds no complete value or nests too deep.
size_t ReadFirstValue(const std::string& strText, CJsonValue& valueOut)
{
    CValueBuilder builder;
    CWipingAllocator allocator;
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, CWipingAllocator> reader(&allocator);
    // The text is handed over with its length, so a zero byte inside it is an error, not its end.
    rapidjson::MemoryStream is(strText.data(), strText.size());
    constexpr unsigned nFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    if (reader.Parse<nFlags>(is, builder).IsError()) return std::string::npos;
    valueOut = std::move(builder.valueRoot);
    return is.Tell();
}

} // namespace

bool ParseJsonValue(const std::string& strText, CJsonValue& valueOut)
{
    return ReadFirstValue(strText, valueOut) != std::string::npos;
}

bool ParseJsonText(const std::string& strText, CJsonValue& valueOut)
{
    CJsonValue value;
    const size_t nRead = ReadFirstValue(strText, value);
    if (nRead == std::string::npos) return false;
    if (strText.find_first_not_of(" \t\n\r", nRead) != std::string::npos) return false;
    valueOut = std::move(value);
    return true;
}
