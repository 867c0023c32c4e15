#ifndef SOLVENAR_RPC_JSONVALUE_H
#define SOLVENAR_RPC_JSONVALUE_H

// The JSON value of the RPC messages: object, array, text, bool, 64-bit integer, real or null.
// An object is an ordered list of members that keeps the order in which they were added and keeps
// every member of a repeated name (lookups by name find the first). Texts are byte strings.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The value types, numbered as the RPC messages number them.
enum JsonValueType {
    JSON_OBJ = 0,
    JSON_ARRAY = 1,
    JSON_STR = 2,
    JSON_BOOL = 3,
    JSON_INT = 4,
    JSON_REAL = 5,
    JSON_NULL = 6,
};

// "obj", "array", "str", "bool", "int", "real" or "null".
const char* JsonTypeName(JsonValueType type);

class CJsonValue;
using CJsonArray = std::vector<CJsonValue>;
using CJsonMember = std::pair<std::string, CJsonValue>;
using CJsonObject = std::vector<CJsonMember>;

class CJsonValue
{
public:
    CJsonValue() = default;
    CJsonValue(std::nullptr_t) {}
    CJsonValue(bool fValue) : content(fValue) {}
    CJsonValue(int nValue) : content(int64_t{nValue}) {}
    CJsonValue(unsigned int nValue) : content(int64_t{nValue}) {}
    CJsonValue(long nValue) : content(int64_t{nValue}) {}
    CJsonValue(long long nValue) : content(int64_t{nValue}) {}
    CJsonValue(unsigned long nValue) : content(static_cast<int64_t>(nValue)) {}
    CJsonValue(unsigned long long nValue) : content(static_cast<int64_t>(nValue)) {}
    CJsonValue(double dValue) : content(dValue) {}
    CJsonValue(const char* psz) : content(std::string(psz)) {}
    CJsonValue(std::string str) : content(std::move(str)) {}
    CJsonValue(CJsonArray arr) : content(std::move(arr)) {}
    CJsonValue(CJsonObject obj) : content(std::move(obj)) {}

    // Out of line: the compiler's view of the inlined alternatives gives false warnings of
    // uninitialised reads at the callers.
    CJsonValue(const CJsonValue& other);
    CJsonValue(CJsonValue&& other) noexcept;
    CJsonValue& operator=(const CJsonValue& other);
    CJsonValue& operator=(CJsonValue&& other) noexcept;
    ~CJsonValue();

    // An empty object or array.
    static CJsonValue EmptyObject() { return CJsonValue(CJsonObject()); }
    static CJsonValue EmptyArray() { return CJsonValue(CJsonArray()); }

    JsonValueType type() const
    {
        // A value left empty by a failed assignment reads as null.
        return content.valueless_by_exception() ? JSON_NULL : TYPE_OF_INDEX[content.index()];
    }
    bool IsNull() const { return std::holds_alternative<std::monostate>(content); }

    // Typed accessors. Each returns the value when it has the wanted type (the real accessor also
    // takes an int and converts it; GetInt keeps the low 32 bits of the int) and otherwise throws
    // std::runtime_error "value is type <actual>, expected <wanted>".
    const std::string& GetStr() const;
    std::string& GetStr();
    int GetInt() const;
    int64_t GetInt64() const;
    double GetReal() const;
    bool GetBool() const;
    const CJsonObject& GetObj() const;
    const CJsonArray& GetArray() const;
    CJsonObject& GetObj();
    CJsonArray& GetArray();

    // The first member of an object named exactly strName; null when this is no object or has no
    // such member.
    const CJsonValue* FindMember(const std::string& strName) const;
    CJsonValue* FindMember(const std::string& strName);
    // The same, as a value: null when absent.
    CJsonValue operator[](const std::string& strName) const;

    // Appends a member to an object (throws the accessor's error when this is no object).
    void PushMember(std::string strName, CJsonValue value);
    // Appends an element to an array.
    void PushBack(CJsonValue value);

    // Same type and same content; members compared in order. Ints and reals never compare equal.
    friend bool operator==(const CJsonValue& a, const CJsonValue& b);
    friend bool operator!=(const CJsonValue& a, const CJsonValue& b) { return !(a == b); }

private:
    [[noreturn]] void ThrowTypeError(JsonValueType typeWanted) const;

    // Only what the type holds: a value is moved, copied and freed as that one alternative (the
    // parser and the replies move many of them).
    using Content = std::variant<std::monostate, bool, int64_t, double, std::string, CJsonArray, CJsonObject>;
    static constexpr JsonValueType TYPE_OF_INDEX[] = {JSON_NULL, JSON_BOOL, JSON_INT, JSON_REAL,
                                                      JSON_STR,  JSON_ARRAY, JSON_OBJ};
    Content content;
};

// Overwrites with zeros every text of the value, member names included, through every level of
// arrays and objects. The lengths stay; the value is only fit to be thrown away afterwards.
void WipeJsonTexts(CJsonValue& value);
void WipeJsonTexts(CJsonArray& values);

#endif // SOLVENAR_RPC_JSONVALUE_H
