// DSIExtTypeInfoMetadataSource: the base of the SQLGetTypeInfo source.  It
// walks a fixed list of SQL types, fills one row per type with standard
// values, and lets the data source adjust, skip or repeat each row.
#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    /// One row of SQLGetTypeInfo; -1 in AUTO_UNIQUE_VALUE and INTERVAL_PRECISION,
    /// and 0 in NUM_PREC_RADIX, read as NULL.
    struct DSIExtTypeInfoRow
    {
        quarn_int16 m_dataType = 0;
        quarn_uint16 m_userDataType = 0;
        Support::quarn_wstring m_typeName;
        Support::quarn_wstring m_localTypeName;
        quarn_int32 m_columnSize = 0;
        Support::quarn_wstring m_literalPrefix;
        Support::quarn_wstring m_literalSuffix;
        Support::quarn_wstring m_createParams;
        quarn_int32 m_nullable = 1;
        quarn_int32 m_numPrecRadix = 0;
        bool m_caseSensitive = false;
        quarn_int32 m_searchable = 3;
        bool m_unsigned = false;
        bool m_fixedPrecScale = false;
        quarn_int16 m_autoUniqueValue = -1;
        quarn_int16 m_minimumScale = 0;
        quarn_int16 m_maximumScale = 0;
        quarn_int16 m_intervalPrecision = -1;
        bool m_bestMatch = true;
    };

    /// What PrepareType answers for the row of an SQL type.
    enum DSIExtTypeInfoAnswer : quarn_int32
    {
        TYPE_INFO_SKIP = 0,       // no row for this SQL type
        TYPE_INFO_EMIT = 1,       // this row, then the next SQL type
        TYPE_INFO_EMIT_AGAIN = 2  // this row, then again for the same SQL type, the row as it was left
    };

    class DSIExtTypeInfoMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        DSIExtTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, bool in_isODBC3);
        ~DSIExtTypeInfoMetadataSource() override = default;

        /// Both lists jump to their ends.
        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        /// Only DSI_DIR_NEXT; the offset is ignored.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        /// The standard row of an SQL type; QRInvalidArgumentException for a type outside the list.
        static void InitializeSqlType(quarn_int16 in_sqlType, DSIExtTypeInfoRow& out_row);

    protected:
        /// The row of a data source's own type; the base has none and refuses.
        virtual void InitializeUserDataType(quarn_int16 in_userDataType, DSIExtTypeInfoRow& io_row);
        /// The data source's hook for the row of the current SQL type.
        virtual DSIExtTypeInfoAnswer PrepareType(DSIExtTypeInfoRow& io_row) = 0;

        /// The data source's own types, shown after the standard ones.
        std::vector<quarn_int16> m_userDataTypes;

    private:
        std::vector<quarn_int16> m_standardTypes;
        size_t m_standardPosition;
        size_t m_userPosition;
        DSIExtTypeInfoRow m_row;
        bool m_isStarted;
        bool m_isRepeat;
    };
}
}
