// DSIMetadataFilter: one restriction of a catalog function, bound to the
// output column whose values it tests.  The filtered metadata result fetches
// the column's value of each row into the filter's data object and asks
// Matches; the restriction generator visits the filter to learn what the
// metadata source may be told of it.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <vector>

namespace Quarn
{
namespace Support
{
    class ILogger;
    class SqlData;
    class SqlTypeMetadata;
}

namespace DSI
{
    class DSIMetadataRestrictionGenerator;
    class IConnection;

    class DSIMetadataFilter
    {
    public:
        explicit DSIMetadataFilter(quarn_int32 in_columnTag) : m_columnTag(in_columnTag) {}
        virtual ~DSIMetadataFilter() = default;

        DSIMetadataFilter(const DSIMetadataFilter&) = delete;
        DSIMetadataFilter& operator=(const DSIMetadataFilter&) = delete;

        /// A new filter equal to this one; a kind without a copy of its own
        /// raises the invalid-operation error.
        virtual Support::AutoPtr<DSIMetadataFilter> Clone();

        /// Whether the value in GetSqlData passes.
        virtual bool Matches() = 0;

        /// The object the row's value of the filter's column is fetched into.
        virtual Support::SqlData* GetSqlData() = 0;

        /// One trace line; never throws.
        virtual void LogFilter(Support::ILogger* in_log) = 0;

        /// Calls the generator's Visit for the filter's own class.
        virtual void Accept(DSIMetadataRestrictionGenerator* in_generator) = 0;

        quarn_int32 GetColumnTag() const { return m_columnTag; }

    protected:
        /// The description of an SQL type and a data object of it, made by
        /// the connection's factories, for the row values a filter tests.
        static void MakeRowData(IConnection* in_connection, quarn_int16 in_sqlType,
                                Support::AutoPtr<Support::SqlTypeMetadata>& out_metadata,
                                Support::AutoPtr<Support::SqlData>& out_data);

        /// Writes one trace line "<format>" with the text in place of its
        /// "%s"; a failure to write is traced and swallowed.
        static void LogFilterLine(Support::ILogger* in_log, const char* in_className, const char* in_format,
                                  const char* in_text);

        quarn_int32 m_columnTag;
    };

    /// The filters of one catalog request, in the order they were made.
    typedef std::vector<Support::AutoPtr<DSIMetadataFilter>> DSIMetadataFilterVector;
}
}
