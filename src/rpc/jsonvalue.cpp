#include "rpc/jsonvalue.h"

#include <stdexcept>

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
    return "null";
}

void CJsonValue::ThrowTypeError(JsonValueType typeWanted) const
{
    throw std::runtime_error(std::string("value is type ") + JsonTypeName(typeValue) + ", expected " +
                             JsonTypeName(typeWanted));
}

const std::string& CJsonValue::GetStr() const
{
    if (typeValue != JSON_STR) ThrowTypeError(JSON_STR);
    return strValue;
}

int CJsonValue::GetInt() const
{
    if (typeValue != JSON_INT) ThrowTypeError(JSON_INT);
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(nInt)));
}

int64_t CJsonValue::GetInt64() const
{
    if (typeValue != JSON_INT) ThrowTypeError(JSON_INT);
    return nInt;
}

double CJsonValue::GetReal() const
{
    if (typeValue == JSON_INT) return static_cast<double>(nInt);
    if (typeValue != JSON_REAL) ThrowTypeError(JSON_REAL);
    return dReal;
}

bool CJsonValue::GetBool() const
{
    if (typeValue != JSON_BOOL) ThrowTypeError(JSON_BOOL);
    return fBool;
}

const CJsonObject& CJsonValue::GetObj() const
{
    if (typeValue != JSON_OBJ) ThrowTypeError(JSON_OBJ);
    return vObject;
}

const CJsonArray& CJsonValue::GetArray() const
{
    if (typeValue != JSON_ARRAY) ThrowTypeError(JSON_ARRAY);
    return vArray;
}

CJsonObject& CJsonValue::GetObj()
{
    if (typeValue != JSON_OBJ) ThrowTypeError(JSON_OBJ);
    return vObject;
}

CJsonArray& CJsonValue::GetArray()
{
    if (typeValue != JSON_ARRAY) ThrowTypeError(JSON_ARRAY);
    return vArray;
}

const CJsonValue* CJsonValue::FindMember(const std::string& strName) const
{
    if (typeValue != JSON_OBJ) return nullptr;
    for (const CJsonMember& member : vObject)
        if (member.first == strName) return &member.second;
    return nullptr;
}

CJsonValue CJsonValue::operator[](const std::string& strName) const
{
    const CJsonValue* pvalue = FindMember(strName);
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
    if (a.typeValue != b.typeValue) return false;
    switch (a.typeValue) {
    case JSON_OBJ:
        return a.vObject == b.vObject;
    case JSON_ARRAY:
        return a.vArray == b.vArray;
    case JSON_STR:
        return a.strValue == b.strValue;
    case JSON_BOOL:
        return a.fBool == b.fBool;
    case JSON_INT:
        return a.nInt == b.nInt;
    case JSON_REAL:
        return a.dReal == b.dReal;
    case JSON_NULL:
        return true;
    }
    return false;
}
