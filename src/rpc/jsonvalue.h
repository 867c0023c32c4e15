#ifndef SOLVENAR_RPC_JSONVALUE_H
#define SOLVENAR_RPC_JSONVALUE_H

// The JSON value of the RPC messages: object, array, text, bool, 64-bit integer, real or null.
// An object is an ordered list of members that keeps the order in which they were added and keeps
// every member of a repeated name (lookups by name find the first). Texts are byte strings.

#include <cstdint>
#include <string>
#include <utility>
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
    CJsonValue() : typeValue(JSON_NULL) {}
    CJsonValue(std::nullptr_t) : typeValue(JSON_NULL) {}
    CJsonValue(bool fValue) : typeValue(JSON_BOOL), fBool(fValue) {}
    CJsonValue(int nValue) : typeValue(JSON_INT), nInt(nValue) {}
    CJsonValue(unsigned int nValue) : typeValue(JSON_INT), nInt(nValue) {}
    CJsonValue(long nValue) : typeValue(JSON_INT), nInt(nValue) {}
    CJsonValue(long long nValue) : typeValue(JSON_INT), nInt(nValue) {}
    CJsonValue(unsigned long nValue) : typeValue(JSON_INT), nInt(static_cast<int64_t>(nValue)) {}
    CJsonValue(unsigned long long nValue) : typeValue(JSON_INT), nInt(static_cast<int64_t>(nValue)) {}
    CJsonValue(double dValue) : typeValue(JSON_REAL), dReal(dValue) {}
    CJsonValue(const char* psz) : typeValue(JSON_STR), strValue(psz) {}
    CJsonValue(std::string str) : typeValue(JSON_STR), strValue(std::move(str)) {}
    CJsonValue(CJsonArray arr) : typeValue(JSON_ARRAY), vArray(std::move(arr)) {}
    CJsonValue(CJsonObject obj) : typeValue(JSON_OBJ), vObject(std::move(obj)) {}

    // An empty object or array.
    static CJsonValue EmptyObject() { return CJsonValue(CJsonObject()); }
    static CJsonValue EmptyArray() { return CJsonValue(CJsonArray()); }

    JsonValueType type() const { return typeValue; }
    bool IsNull() const { return typeValue == JSON_NULL; }

    // Typed accessors. Each returns the value when it has the wanted type (the real accessor also
    // takes an int and converts it; GetInt keeps the low 32 bits of the int) and otherwise throws
    // std::runtime_error "value is type <actual>, expected <wanted>".
    const std::string& GetStr() const;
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

    JsonValueType typeValue;
    bool fBool = false;
    int64_t nInt = 0;
    double dReal = 0.0;
    std::string strValue;
    CJsonArray vArray;
    CJsonObject vObject;
};

#endif // SOLVENAR_RPC_JSONVALUE_H
