// SqlTypeMetadata: the description of one SQL type as the system uses it:
// type id, ODBC codes, length, precision and scale, catalog names and literal
// affixes, the encoding of character data and the buffer ownership of values.
//
// Descriptions are made and filled only by SqlTypeMetadataFactory, which each
// keeps a pointer to: the factory also carries the conversion settings that
// every converter (and the display size of exact numerics) reads.
#pragma once

#include "Support/TypedDataWrapper/TypeMetadata.h"

namespace Quarn
{
namespace Support
{
    class IConversionSettings;
    class SqlTypeMetadataFactory;

    class SqlTypeMetadata : public TypeMetadata
    {
    public:
        /// All numbers 0, the strings null, ENC_INVALID, no flags. Only the
        /// factory makes descriptions.
        explicit SqlTypeMetadata(SqlTypeMetadataFactory* in_factory);

        /// Copies every field except the factory, which stays the one that made this description.
        SqlTypeMetadata& operator=(const SqlTypeMetadata& in_other);

        ~SqlTypeMetadata() override;

        /// Exact numerics: a negative precision or scale throws.
        void CheckValidity() const override;

        /// The given length for character and binary types, else the 32-bit form.
        virtual quarn_int64 GetColumnSize(quarn_int64 in_length) const;
        virtual quarn_uint32 GetColumnSize(quarn_uint32 in_length) const;
        /// The characters of the longest text of a value; a date's and a
        /// timestamp's count a year of a sign and five digits, so they are
        /// two more than the column size.
        virtual quarn_uint32 GetDisplaySize(quarn_uint32 in_length) const;

        /// The byte alignment of a value of this type.
        virtual quarn_uint32 GetAlignment() const;

        /// Stored without a check.
        virtual quarn_int16 SetScale(quarn_int16 in_scale);

        /// Checked by type group before anything is stored.
        virtual quarn_int16 SetPrecision(quarn_int16 in_precision);

        /// A new description equal in every field, the factory included.
        virtual SqlTypeMetadata* Clone() const;

        /// Intervals refuse a leading precision above 9; other types store any value.
        void SetLengthOrIntervalPrecision(quarn_uint32 in_length);

        /// Through the factory: switches the integer types between their signed
        /// and unsigned forms, records the flag for the others.
        void SetUnsigned(bool in_isUnsigned);

        /// Recomputes whether the type has a precision.
        void UpdateHasPrecision();

        /// The factory's conversion settings (null until the start-up sets them).
        IConversionSettings* GetConversionSettings() const;

        SqlTypeMetadataFactory* GetFactory() const { return m_factory; }

        quarn_uint32 GetColumnSizeField() const { return m_columnSize; }
        quarn_uint32 GetDisplaySizeField() const { return m_displaySize; }
        quarn_int16 GetCustomTypeCode() const { return m_customTypeCode; }
        quarn_int16 GetSqlType() const { return m_sqlType; }
        quarn_int16 GetCustomTypeSubcode() const { return m_customTypeSubcode; }
        quarn_int16 GetVerboseType() const { return m_verboseType; }
        quarn_int16 GetCustomDescValue() const { return m_customDescValue; }
        quarn_int16 GetIntervalCode() const { return m_intervalCode; }
        quarn_uint32 GetLengthOrIntervalPrecision() const { return m_lengthOrIntervalPrecision; }
        quarn_int16 GetScale() const { return m_scale; }
        quarn_int16 GetPrecision() const { return m_precision; }
        const quarn_wstring& GetCreateParams() const { return m_createParams; }
        const quarn_wstring& GetLiteralPrefix() const { return m_literalPrefix; }
        const quarn_wstring& GetLiteralSuffix() const { return m_literalSuffix; }
        const quarn_wstring& GetLocalTypeName() const { return m_localTypeName; }
        const quarn_wstring& GetTypeName() const { return m_typeName; }
        TDWBufferOwnership GetBufferOwnership() const { return m_bufferOwnership; }
        bool IsFixedPrecScale() const { return m_isFixedPrecScale; }
        bool IsUnsigned() const { return m_isUnsigned; }
        bool IsUnicodeType() const { return m_isUnicodeType; }
        bool HasPrecision() const { return m_hasPrecision; }

        /// An exact column whose data source holds a value of any scale: a
        /// value written into it keeps its own fraction digits, and the
        /// scale above only describes the column.
        bool KeepsValueScale() const { return m_keepsValueScale; }
        void SetKeepsValueScale(bool in_flag) { m_keepsValueScale = in_flag; }
        /// An exact column whose data source holds a value of any number of
        /// digits (within the engine's): a value written into it is not
        /// held to the precision above, which only describes the column. A
        /// column that keeps any scale keeps any number of digits too.
        bool KeepsValueDigits() const { return m_keepsValueDigits || m_keepsValueScale; }
        void SetKeepsValueDigits(bool in_flag) { m_keepsValueDigits = in_flag; }

        void SetTypeName(const quarn_wstring& in_name) { m_typeName = in_name; }
        void SetLocalTypeName(const quarn_wstring& in_name) { m_localTypeName = in_name; }
        void SetLiteralPrefix(const quarn_wstring& in_prefix) { m_literalPrefix = in_prefix; }
        void SetLiteralSuffix(const quarn_wstring& in_suffix) { m_literalSuffix = in_suffix; }
        void SetCreateParams(const quarn_wstring& in_params) { m_createParams = in_params; }
        void SetCustomTypeCode(quarn_int16 in_code) { m_customTypeCode = in_code; }
        void SetCustomTypeSubcode(quarn_int16 in_subcode) { m_customTypeSubcode = in_subcode; }
        void SetCustomDescValue(quarn_int16 in_value) { m_customDescValue = in_value; }
        void SetSqlType(quarn_int16 in_sqlType) { m_sqlType = in_sqlType; }
        void SetVerboseType(quarn_int16 in_verboseType) { m_verboseType = in_verboseType; }
        void SetIntervalCode(quarn_int16 in_intervalCode) { m_intervalCode = in_intervalCode; }
        void SetColumnSize(quarn_uint32 in_columnSize) { m_columnSize = in_columnSize; }
        void SetDisplaySize(quarn_uint32 in_displaySize) { m_displaySize = in_displaySize; }
        void SetBufferOwnership(TDWBufferOwnership in_ownership) { m_bufferOwnership = in_ownership; }
        void SetFixedPrecScale(bool in_flag) { m_isFixedPrecScale = in_flag; }
        void SetUnicodeType(bool in_flag) { m_isUnicodeType = in_flag; }

    private:
        friend class SqlTypeMetadataFactory;

        SqlTypeMetadata(const SqlTypeMetadata& in_other) = default;

        /// The characters of an interval's fields after the leading one
        /// ("-hh", ":mi" ...) and whether it ends in seconds.
        struct IntervalShape
        {
            quarn_uint32 m_fieldsWidth;
            bool m_hasSeconds;
        };
        IntervalShape GetIntervalShape() const;

        /// The interval rule: "%d is not an interval SQL type" for a code outside 101 to 113.
        [[noreturn]] void AbortNotInterval() const;

        SqlTypeMetadataFactory* m_factory;
        quarn_uint32 m_columnSize;
        quarn_uint32 m_displaySize;
        quarn_int16 m_customTypeCode;
        quarn_int16 m_sqlType;
        quarn_int16 m_customTypeSubcode;
        quarn_int16 m_verboseType;
        quarn_int16 m_customDescValue;
        quarn_int16 m_intervalCode;
        quarn_uint32 m_lengthOrIntervalPrecision;
        quarn_int16 m_scale;
        quarn_int16 m_precision;
        quarn_wstring m_createParams;
        quarn_wstring m_literalPrefix;
        quarn_wstring m_literalSuffix;
        quarn_wstring m_localTypeName;
        quarn_wstring m_typeName;
        TDWBufferOwnership m_bufferOwnership;
        bool m_isFixedPrecScale;
        bool m_isUnsigned;
        bool m_isUnicodeType;
        bool m_hasPrecision;
        bool m_keepsValueScale;
        bool m_keepsValueDigits;
    };
}
}
