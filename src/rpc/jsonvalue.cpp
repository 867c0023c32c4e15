/*
 * Gives checked access to the one alternative that a JSON value's variant holds. The const
 * accessors ask the variant for the wanted alternative and pass a mismatch to ThrowTypeError,
 * which never returns, so the dereference after each check has a valid pointer. Appending goes
 * through the mutable accessors, so a value of the wrong type throws before anything changes.
 * Lookup by name and wiping work on the stored content itself, not on copies.
 */
#include "rpc/jsonvalue.h"

#include "util/lockedmemory.h"

#include <stdexcept>
#include <utility>

const char* JsonTypeName(JsonValueType type)
{
    switch (type) {
    case JSON_OBJ:
        return "obj";
    case JSON_ARRAY:
        return "array";
    case JSON_STR:
        return "str";
    case JSON_BOOL:
        return "bool";
    case JSON_INT:
        return "int";
    case JSON_REAL:
        return "real";
    case JSON_NULL:
        return "null";
    }
    // Reached only by a number that is no enumerator. The switch has no default, so a compiler can
    // warn when a new type lacks a case.
    return "null";
}

// Copies are deep, nested arrays and objects included. A moved-from value keeps its type: a moved
// text is still JSON_STR, not null.
CJsonValue::CJsonValue(const CJsonValue& other) = default;
CJsonValue::CJsonValue(CJsonValue&& other) noexcept = default;
CJsonValue& CJsonValue::operator=(const CJsonValue& other) = default;
CJsonValue& CJsonValue::operator=(CJsonValue&& other) noexcept = default;
CJsonValue::~CJsonValue() = default;

void CJsonValue::ThrowTypeError(JsonValueType typeWanted) const
{
    // GetStr on an int, for example, throws "value is type int, expected str".
    throw std::runtime_error(std::string("value is type ") + JsonTypeName(type()) + ", expected " +
                             JsonTypeName(typeWanted));
}

const std::string& CJsonValue::GetStr() const
{
    const std::string* pstr = std::get_if<std::string>(&content);
    if (!pstr) ThrowTypeError(JSON_STR);
    return *pstr;
}

std::string& CJsonValue::GetStr()
{
    // as_const selects the const overload; without it this would call itself without end. Casting
    // const away is allowed because this object is not const.
    return const_cast<std::string&>(std::as_const(*this).GetStr());
}

int CJsonValue::GetInt() const
{
    // Going through unsigned types drops the high 32 bits by modular arithmetic: 4294967301 gives
    // 5.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(GetInt64())));
}

int64_t CJsonValue::GetInt64() const
{
    const int64_t* pn = std::get_if<int64_t>(&content);
    if (!pn) ThrowTypeError(JSON_INT);
    return *pn;
}

double CJsonValue::GetReal() const
{
    // Ints beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    if (const int64_t* pn = std::get_if<int64_t>(&content)) return static_cast<double>(*pn);
    const double* pd = std::get_if<double>(&content);
    if (!pd) ThrowTypeError(JSON_REAL);
    return *pd;
}

bool CJsonValue::GetBool() const
{
    const bool* pf = std::get_if<bool>(&content);
    if (!pf) ThrowTypeError(JSON_BOOL);
    return *pf;
}

const CJsonObject& CJsonValue::GetObj() const
{
    const CJsonObject* p = std::get_if<CJsonObject>(&content);
    if (!p) ThrowTypeError(JSON_OBJ);
    return *p;
}

const CJsonArray& CJsonValue::GetArray() const
{
    const CJsonArray* p = std::get_if<CJsonArray>(&content);
    if (!p) ThrowTypeError(JSON_ARRAY);
    return *p;
}

CJsonObject& CJsonValue::GetObj()
{
    CJsonObject* p = std::get_if<CJsonObject>(&content);
    if (!p) ThrowTypeError(JSON_OBJ);
    return *p;
}

CJsonArray& CJsonValue::GetArray()
{
    CJsonArray* p = std::get_if<CJsonArray>(&content);
    if (!p) ThrowTypeError(JSON_ARRAY);
    return *p;
}

const CJsonValue* CJsonValue::FindMember(const std::string& strName) const
{
    const CJsonObject* pobj = std::get_if<CJsonObject>(&content);
    if (!pobj) return nullptr;
    // The result points into the object's vector, so a later PushMember on that object may leave
    // it dangling.
    for (const CJsonMember& member : *pobj)
        if (member.first == strName) return &member.second;
    return nullptr;
}

CJsonValue* CJsonValue::FindMember(const std::string& strName)
{
    return const_cast<CJsonValue*>(std::as_const(*this).FindMember(strName));
}

CJsonValue CJsonValue::operator[](const std::string& strName) const
{
    const CJsonValue* pvalue = FindMember(strName);
    // Copies the whole member, however deep. An absent member and one that is null look alike
    // here; FindMember tells them apart.
    return pvalue ? *pvalue : CJsonValue();
}

void CJsonValue::PushMember(std::string strName, CJsonValue value)
{
    GetObj().emplace_back(std::move(strName), std::move(value));
}

void CJsonValue::PushBack(CJsonValue value)
{
    GetArray().push_back(std::move(value));
}

bool operator==(const CJsonValue& a, const CJsonValue& b)
{
    // Same alternative and equal content; ints and reals are apart, as their types are.
    return a.content == b.content;
}

// Recurses once per nesting level and leaves numbers, bools and null as they are.
void WipeJsonTexts(CJsonValue& value)
{
    switch (value.type()) {
    case JSON_STR: {
        std::string& str = value.GetStr();
        WipeMemory(str.data(), str.size());
        break;
    }
    case JSON_ARRAY:
        WipeJsonTexts(value.GetArray());
        break;
    case JSON_OBJ:
        for (CJsonMember& member : value.GetObj()) {
            WipeMemory(member.first.data(), member.first.size());
            WipeJsonTexts(member.second);
        }
        break;
    default:
        break;
    }
}

void WipeJsonTexts(CJsonArray& values)
{
    for (CJsonValue& value : values)
        WipeJsonTexts(value);
}
