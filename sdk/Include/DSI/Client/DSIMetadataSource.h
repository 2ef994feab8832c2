// DSIMetadataSource: the data source's side of a catalog function.  It
// produces the rows of one catalog result and answers, for the current row,
// the value of a column named by its output column tag.  The filtered
// metadata result drives it and owns it.
#pragma once

#include "DSI/Client/DSICustomMetadataColumn.h"
#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstring>
#include <map>
#include <string>

namespace Quarn
{
namespace DSI
{
    /// Replacement metadata for output columns, by tag; the maps own their values.
    typedef std::map<quarn_int32, Support::AutoPtr<Support::SqlTypeMetadata>> DSICustomTypeMetadataMap;
    typedef std::map<quarn_int32, Support::AutoPtr<DSIColumnMetadata>> DSICustomColumnMetadataMap;

    class DSIMetadataSource
    {
    public:
        /// Keeps a copy of the request's restrictions.
        explicit DSIMetadataSource(const DSIMetadataRestrictions& in_restrictions) : m_restrictions(in_restrictions) {}
        virtual ~DSIMetadataSource() = default;

        DSIMetadataSource(const DSIMetadataSource&) = delete;
        DSIMetadataSource& operator=(const DSIMetadataSource&) = delete;

        /// Back to the position before the first row.
        virtual void CloseCursor() = 0;

        /// Appends extra result columns; the base appends none.
        virtual void GetCustomColumns(DSICustomMetadataColumns& io_columns) {}

        /// Writes the current row's value of the column into io_data, from
        /// byte in_offset of the value on and at most in_maxSize bytes (-1: no
        /// limit); true when more of the value remains.  NULL sets the data's
        /// null flag.
        virtual bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                                 quarn_signed_native in_maxSize) = 0;

        /// The same for an extra column; the base raises "FuncNotSupported".
        virtual bool GetCustomMetadata(quarn_uint16 in_columnTag, Support::SqlData* io_data,
                                       quarn_signed_native in_offset, quarn_signed_native in_maxSize);

        /// 4294967295 when the source has no count (the base has none).
        virtual quarn_uint32 GetRowCount() { return 0xFFFFFFFFu; }

        /// Replacement metadata for output columns; the base gives none.
        virtual void GetCustomColumnMetadata(DSICustomTypeMetadataMap& io_typeMetadata,
                                             DSICustomColumnMetadataMap& io_columnMetadata)
        {
        }

        /// The filters of the request when rows are filtered; a source may use
        /// them to narrow its reading and keep pointers to them for as long as
        /// it lives, but does not own them.
        virtual void RegisterMetadataFilters(const DSIMetadataFilterVector& in_filters) {}

        /// Advances; false when there is no further row.
        virtual bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) = 0;

    protected:
        /// The restriction with the tag; the null text when there is none.
        static Support::quarn_wstring RestrictionOf(const DSIMetadataRestrictions& in_restrictions,
                                                    quarn_int32 in_tag);
        /// "ResultSetTraverseDirNotSupported" for any direction but DSI_DIR_NEXT.
        static void CheckTraverseDirection(quarn_int32 in_direction);
        /// A name as the log lines show it: quoted, with quotes and backslashes
        /// escaped; a null name reads as NULL without quotes.
        static std::string QuoteNameForLog(const Support::quarn_wstring& in_name);

        /// A fixed-size value written into io_data; false, as nothing of it remains.
        template <typename T>
        static bool PutFixed(Support::SqlData* io_data, T in_value)
        {
            std::memcpy(io_data->GetBuffer(), &in_value, sizeof(T));
            io_data->SetNull(false);
            return false;
        }
        static bool PutNull(Support::SqlData* io_data)
        {
            io_data->SetNull(true);
            return false;
        }

        DSIMetadataRestrictions m_restrictions;
    };
}
}
