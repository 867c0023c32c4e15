#include "rpc/jsonread.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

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
        errno = 0;
        const double d = std::strtod(str.c_str(), nullptr);
        if (errno == ERANGE && std::isinf(d)) return false;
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
    bool StartObject() { return Open(CJsonValue::EmptyObject()); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(CJsonValue::EmptyArray()); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    struct COpen
    {
        CJsonValue value;
        std::string strKey;
    };
    std::vector<COpen> vOpen;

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

} // namespace

bool ParseJsonValue(const std::string& strText, CJsonValue& valueOut)
{
    CValueBuilder builder;
    rapidjson::Reader reader;
    // The text is handed over with its length, so a zero byte inside it is an error, not its end.
    rapidjson::MemoryStream is(strText.data(), strText.size());
    constexpr unsigned nFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    if (reader.Parse<nFlags>(is, builder).IsError()) return false;
    valueOut = std::move(builder.valueRoot);
    return true;
}
