// Conversions between application attribute arguments and attribute values.
#include "ODBC/Attributes/Attributes.h"

#include <cstring>

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QuarnWStringHelper.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace AttributesDetail
{
    // Both pointers are optional, so an application can ask for the length alone. Exactly
    // sizeof(T) bytes are written, so the type a caller casts to decides how much of the
    // application's buffer is touched; memcpy makes no demand on its alignment.
    template <typename T>
    void Write(SQLPOINTER out_value, SQLINTEGER* out_stringLength, T in_value)
    {
        if (nullptr != out_value)
        {
            std::memcpy(out_value, &in_value, sizeof(T));
        }
        if (nullptr != out_stringLength)
        {
            *out_stringLength = static_cast<SQLINTEGER>(sizeof(T));
        }
    }
}

// Integer attributes arrive inside the pointer argument itself, not in memory it points to, and
// each case narrows that number to the attribute's width: 65537 read as ATTR_UINT16 becomes 1.
// Only ATTR_WSTRING reads through the pointer. The caller owns the result.
AutoPtr<AttributeData> Attributes::MakeNewAttrData(AttributeType in_type, SQLPOINTER in_value,
                                                           SQLINTEGER in_length)
{
    const quarn_signed_native raw = reinterpret_cast<quarn_signed_native>(in_value);
    switch (in_type)
    {
        case ATTR_INT32:
            return AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttributeData(static_cast<quarn_int32>(raw)));
        case ATTR_UINT32:
            return AutoPtr<AttributeData>(
                AttributeData::MakeNewUInt32AttributeData(static_cast<quarn_uint32>(raw)));
        case ATTR_INT16:
            return AutoPtr<AttributeData>(AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(raw)));
        case ATTR_UINT16:
            return AutoPtr<AttributeData>(
                AttributeData::MakeNewUInt16AttributeData(static_cast<quarn_uint16>(raw)));
        case ATTR_INT_NATIVE:
            return AutoPtr<AttributeData>(AttributeData::MakeNewIntNativeAttributeData(raw));
        case ATTR_UINT_NATIVE:
            return AutoPtr<AttributeData>(
                AttributeData::MakeNewUIntNativeAttributeData(static_cast<quarn_unsigned_native>(raw)));
        case ATTR_POINTER:
            return AutoPtr<AttributeData>(AttributeData::MakeNewPointerAttributeData(in_value));
        case ATTR_WSTRING:
        {
            quarn_wstring text(u"");
            // A null pointer yields an empty string, whatever the length says.
            if (nullptr != in_value)
            {
                // SQL_NTS, the mark for a null-terminated string, is itself negative, so it has to
                // be excepted when negative lengths are refused. The check must precede the
                // conversion, which is handed in_length as it is.
                if (in_length < 0 && SQL_NTS != in_length)
                {
                    QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
                }
                Platform::GetPlatform()->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_value, in_length,
                                                                                              true, text, false);
            }
            return AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttributeData(std::move(text)));
        }
    }
    // Each case returns or throws, so this is reached only by a type outside the cases above.
    QUARN_INVALID_ENUM(in_type);
}

// The buffer length matters for strings only. Fixed-size values are written whole, so the
// application must supply a buffer wide enough for the attribute's type: on a 64-bit platform
// usually 4 bytes for ATTR_UINT32 but 8 for ATTR_UINT_NATIVE.
void Attributes::ExtractAttrData(const AttributeData& in_data, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                 SQLINTEGER* out_stringLength)
{
    using AttributesDetail::Write;
    switch (in_data.GetAttributeType())
    {
        case ATTR_INT32:
            Write(out_value, out_stringLength, static_cast<SQLINTEGER>(in_data.GetInt32Value()));
            return;
        case ATTR_UINT32:
            Write(out_value, out_stringLength, static_cast<SQLUINTEGER>(in_data.GetUInt32Value()));
            return;
        case ATTR_INT16:
            Write(out_value, out_stringLength, static_cast<SQLSMALLINT>(in_data.GetInt16Value()));
            return;
        case ATTR_UINT16:
            Write(out_value, out_stringLength, static_cast<SQLUSMALLINT>(in_data.GetUInt16Value()));
            return;
        case ATTR_INT_NATIVE:
            Write(out_value, out_stringLength, static_cast<SQLLEN>(in_data.GetIntNativeValue()));
            return;
        case ATTR_UINT_NATIVE:
            Write(out_value, out_stringLength, static_cast<SQLULEN>(in_data.GetUIntNativeValue()));
            return;
        case ATTR_POINTER:
            // The stored address itself is written, not the data it points to.
            Write(out_value, out_stringLength, in_data.GetPointerValue());
            return;
        case ATTR_WSTRING:
            QuarnWStringHelper::DoExtract(in_data.GetWStringValue(), false, out_value,
                                          static_cast<quarn_int32>(in_bufferLength), out_stringLength,
                                          &m_warningTarget, nullptr);
            return;
    }
    QUARN_INVALID_ENUM(in_data.GetAttributeType());
}
