// DSIExtPartiallyFilteredMetadataSource: the common base of the engine's
// catalog sources that walk a data source's tables or procedures through a
// metadata helper.  It rejects the objects that miss the request's catalog,
// schema and name restrictions and applies the catalog, schema and name
// filters it was handed; every other filter stays with the filtered result.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "Support/AutoPtr.h"

#include <string>
#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class DSIExtPartiallyFilteredMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        /// in_nameTag: DSI_TABLE_NAME_COLUMN_TAG (2) for a table walk,
        /// DSI_PROCEDURE_NAME_COLUMN_TAG (5) for a procedure walk.
        /// "InvalidArgument" for a null helper.
        DSIExtPartiallyFilteredMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                              Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                              quarn_int32 in_nameTag, bool in_isODBC2);
        ~DSIExtPartiallyFilteredMetadataSource() override;

        /// Takes the filters on the catalog, schema and name columns; the
        /// others are left in io_filters in their order.
        virtual void TakeFilters(DSI::DSIMetadataFilterVector& io_filters);

        /// The DATA_TYPE code of an SQL type for the application's ODBC version.
        quarn_int16 ToOutputSqlType(quarn_int16 in_sqlType) const;

        /// COLUMN_SIZE, BUFFER_LENGTH or DECIMAL_DIGITS (the tag must be one
        /// of the three) of a column of the type and size, as every
        /// column-describing catalog function gives them.
        static bool PutColumnSizeAttribute(const Support::SqlTypeMetadata* in_type, quarn_uint32 in_columnSize,
                                           quarn_int32 in_columnTag, Support::SqlData* io_data);

    protected:
        /// Moves to the next object that passes the restrictions and the
        /// taken filters; false when the helper has no more.
        bool MoveToNextMatch();

        const DSIExtMetadataIdentifier& GetCurrentIdentifier() const { return m_current; }

        /// The current identifier's catalog, schema and name as the log
        /// lines show them, separated by ", ".
        std::string CurrentNamesForLog() const;

        /// The octet length of a value of the type that is in_length code
        /// units long: times the unit size for a wide-character type, the
        /// length for a character or binary type, the type's fixed octet
        /// length otherwise.
        static quarn_uint32 OctetLengthOf(const Support::SqlTypeMetadata* in_type, quarn_uint32 in_length,
                                          quarn_uint32 in_bytesPerUnit);

        /// The current identifier's catalog (tag 0), schema (tag 1) or name
        /// (the name tag) as text; false when all of it was written.
        bool OutputIdentifierPart(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                                  quarn_signed_native in_maxSize) const;

        /// SQL_DATA_TYPE, SQL_DATETIME_SUB and UNSIGNED_ATTRIBUTE, which the
        /// column-describing walks answer alike from the type alone; the
        /// tag must be one of the three.
        static bool PutTypeAttribute(const Support::SqlTypeMetadata* in_type, quarn_int32 in_columnTag,
                                     Support::SqlData* io_data);

        /// The NULLABLE code of a nullability: 0 and 1 kept, anything else 2
        /// (not known).
        static quarn_int16 NullableCodeOf(quarn_int32 in_nullability);

        /// The IS_NULLABLE text of a nullability: "YES", "NO" or empty.
        static Support::quarn_wstring IsNullableTextOf(quarn_int32 in_nullability);

    private:
        static bool MatchesRestriction(const Support::quarn_wstring& in_restriction, const Support::quarn_wstring& in_value);
        static bool PassesFilter(DSI::DSIMetadataFilter* in_filter, const Support::quarn_wstring& in_value);

        Support::quarn_wstring m_catalogRestriction;
        Support::quarn_wstring m_schemaRestriction;
        Support::quarn_wstring m_nameRestriction;
        Support::AutoPtr<DSIExtMetadataHelper> m_helper;
        std::vector<Support::AutoPtr<DSI::DSIMetadataFilter>> m_filters;
        DSIExtMetadataIdentifier m_current;
        quarn_int32 m_nameTag;
        bool m_isODBC2;
    };
}
}
