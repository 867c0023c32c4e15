#include "rpc/jsonread.h"

#include "util/lockedmemory.h"

#include <boost/container/small_vector.hpp>
#include <rapidjson/allocators.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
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

// The value of a number read as its checked text: the reader's own conversion of a real with a
// zero significand ("0e308") is undefined behaviour, so the C library converts them instead
// (correctly rounded, as full precision was). An integer that fits 64 signed bits is an int; any
// other number a real. False for one too big for a double.
bool NumberValue(const char* psz, size_t nLength, CJsonValue& valueOut)
{
    const std::string str(psz, nLength);
    if (str.find_first_of(".eE") == std::string::npos) {
        int64_t n = 0;
        const auto result = std::from_chars(str.data(), str.data() + str.size(), n);
        if (result.ec == std::errc() && result.ptr == str.data() + str.size()) {
            valueOut = CJsonValue(n);
            return true;
        }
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
    valueOut = CJsonValue(d);
    return true;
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

// Builds the value from the reader's events with a stack of open containers. What it still holds
// when it goes (the parts of a text that failed) is wiped.
class CValueBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CValueBuilder>
{
public:
    CJsonValue valueRoot;

    CValueBuilder() = default;
    CValueBuilder(const CValueBuilder&) = delete;
    CValueBuilder& operator=(const CValueBuilder&) = delete;
    ~CValueBuilder()
    {
        WipeJsonTexts(valueRoot);
        for (COpen& open : vOpen) {
            WipeJsonTexts(open.value);
            WipeMemory(open.strKey.data(), open.strKey.size());
        }
    }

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
    // Numbers come as their checked text (kParseNumbersAsStringsFlag).
    bool RawNumber(const char* psz, rapidjson::SizeType nLength, bool)
    {
        CJsonValue value;
        return NumberValue(psz, nLength, value) && Add(std::move(value));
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

    // Adds a value that is complete: the root, or the next member or element of the innermost open
    // container.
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

private:
    struct COpen
    {
        CJsonValue value;
        std::string strKey;
    };
    // A request nests two deep: its containers stay in the builder itself.
    boost::container::small_vector<COpen, 4> vOpen;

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

// Reads a request object into its members: the first "id", "method" and "params" are kept (a
// container among them built by the value builder); the other members are only followed (their
// depth counted, their numbers checked) as the builder would have read them. The text is known to
// start with an object.
class CRequestReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CRequestReader>
{
public:
    CJsonRequestMembers members;

    CRequestReader() = default;
    CRequestReader(const CRequestReader&) = delete;
    CRequestReader& operator=(const CRequestReader&) = delete;
    ~CRequestReader()
    {
        WipeJsonTexts(members.method);
        WipeJsonTexts(members.params);
    }

    bool Null()
    {
        return Scalar([](CJsonValue& value) {
            value = CJsonValue();
            return true;
        });
    }
    bool Bool(bool f)
    {
        return Scalar([f](CJsonValue& value) {
            value = CJsonValue(f);
            return true;
        });
    }
    bool RawNumber(const char* psz, rapidjson::SizeType nLength, bool)
    {
        return Scalar([=](CJsonValue& value) { return NumberValue(psz, nLength, value); }, true);
    }
    bool String(const char* psz, rapidjson::SizeType nLength, bool)
    {
        return Scalar([=](CJsonValue& value) {
            value = CJsonValue(std::string(psz, nLength));
            return true;
        });
    }
    bool Key(const char* psz, rapidjson::SizeType nLength, bool fCopy)
    {
        if (nDepth == 1) {
            pTarget = Target(std::string_view(psz, nLength));
            return true;
        }
        return !pTarget || builder.Key(psz, nLength, fCopy);
    }
    bool StartObject() { return Start([](CValueBuilder& builder) { return builder.StartObject(); }); }
    bool EndObject(rapidjson::SizeType n)
    {
        return End([n](CValueBuilder& builder) { return builder.EndObject(n); });
    }
    bool StartArray() { return Start([](CValueBuilder& builder) { return builder.StartArray(); }); }
    bool EndArray(rapidjson::SizeType n)
    {
        return End([n](CValueBuilder& builder) { return builder.EndArray(n); });
    }

private:
    CValueBuilder builder;
    // Containers open, the request itself included.
    size_t nDepth = 0;
    // The member whose value is being read, or nullptr for one that is not kept.
    CJsonValue* pTarget = nullptr;
    bool fHaveId = false, fHaveMethod = false, fHaveParams = false;

    // The place of the member named so, unless an earlier member of that name took it.
    CJsonValue* Target(std::string_view strName)
    {
        using namespace std::string_view_literals;
        for (auto [strKnown, pfHave, pvalue] : {std::tuple{"id"sv, &fHaveId, &members.id},
                                                std::tuple{"method"sv, &fHaveMethod, &members.method},
                                                std::tuple{"params"sv, &fHaveParams, &members.params}}) {
            if (strName != strKnown) continue;
            if (*pfHave) return nullptr;
            *pfHave = true;
            return pvalue;
        }
        return nullptr;
    }

    // A member's value is complete once the reader is back in the request itself.
    void TakeIfComplete()
    {
        if (nDepth != 1) return;
        *pTarget = std::move(builder.valueRoot);
        pTarget = nullptr;
    }

    // A value that is no container, made by make(value): false when make refuses it. In a member
    // that is not kept only a number is made, to be checked.
    template <typename Make>
    bool Scalar(Make make, bool fCheckedWhenDropped = false)
    {
        if (!pTarget) {
            if (!fCheckedWhenDropped) return true;
            CJsonValue value;
            return make(value);
        }
        if (nDepth == 1) {
            // The member's whole value: made in its place.
            const bool fMade = make(*pTarget);
            pTarget = nullptr;
            return fMade;
        }
        CJsonValue value;
        return make(value) && builder.Add(std::move(value));
    }

    template <typename Event>
    bool Start(Event event)
    {
        if (nDepth == 0) {
            nDepth = 1; // the request itself
            return true;
        }
        if (nDepth >= MAX_JSON_NESTING) return false;
        nDepth++;
        return !pTarget || event(builder);
    }

    template <typename Event>
    bool End(Event event)
    {
        nDepth--;
        if (nDepth == 0 || !pTarget) return true;
        if (!event(builder)) return false;
        TakeIfComplete();
        return true;
    }
};

// Runs the reader over the stream with the handler, its stack in the allocator's memory; false when
// the text holds no complete value or the handler stopped it.
template <unsigned nExtraFlags, typename Allocator, typename Stream, typename Handler>
bool ReadWith(Allocator& allocator, Stream& is, Handler& handler)
{
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, Allocator> reader(&allocator);
    constexpr unsigned nFlags = nExtraFlags | rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    return !reader.template Parse<nFlags>(is, handler).IsError();
}

// Reads the first complete value of the text into valueOut; the length read, or npos when the
// text holds no complete value or nests too deep.
size_t ReadFirstValue(const std::string& strText, CJsonValue& valueOut)
{
    CValueBuilder builder;
    CWipingAllocator allocator;
    // The text is handed over with its length, so a zero byte inside it is an error, not its end.
    rapidjson::MemoryStream is(strText.data(), strText.size());
    if (!ReadWith<0>(allocator, is, builder)) return std::string::npos;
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

JsonRequestRead ReadJsonRequest(std::string& strText, CJsonRequestMembers& membersOut)
{
    // Told apart before the reading, which changes the text: any other is read again whole.
    const size_t nStart = strText.find_first_not_of(" \t\n\r");
    if (nStart == std::string::npos || strText[nStart] != '{') return JsonRequestRead::NotAnObject;
    CRequestReader reader;
    // Read in place: each text is decoded into the text's own bytes instead of a copy on the
    // reader's stack. The stream ends at the zero byte that ends every std::string; a zero byte
    // inside the object ends it early, and the object is refused as incomplete, as the whole
    // reading refuses it.
    rapidjson::InsituStringStream is(strText.data());
    // So the reader's stack holds no text, only where the reading stands: it starts in a buffer
    // here, and only a text nested deep takes memory beyond it (freed with the allocator).
    alignas(8) char stackBuffer[1024];
    rapidjson::MemoryPoolAllocator<> allocator(stackBuffer, sizeof(stackBuffer));
    if (!ReadWith<rapidjson::kParseInsituFlag>(allocator, is, reader)) return JsonRequestRead::Invalid;
    membersOut = std::move(reader.members);
    return JsonRequestRead::Object;
}
