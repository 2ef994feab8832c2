// The engine's generic sources that open the data source's tables: the
// columns of every table the helper names (SQLColumns), the key columns of
// one table's primary-key index (SQLPrimaryKeys), and one table's row count
// and index columns (SQLStatistics).
#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/DSIExt/DSIExtPartiallyFilteredMetadataSource.h"
#include "SQLEngine/Core/DSIExtResultSet.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
}

namespace SQLEngine
{
    class DSIExtIndexMetadata;
    class DSIExtSqlDataEngine;

    class DSIExtColumnsMetadataSource : public DSIExtPartiallyFilteredMetadataSource
    {
    public:
        DSIExtColumnsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                    Support::AutoPtr<DSIExtMetadataHelper> in_helper, DSIExtSqlDataEngine* in_engine);
        ~DSIExtColumnsMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        Support::SharedPtr<DSIExtResultSet> m_currentTable;
        DSI::IColumns* m_currentColumns = nullptr;
        quarn_int32 m_currentColumn = -1;
        DSIExtSqlDataEngine* m_engine;
    };

    class DSIExtPrimaryKeysMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        /// Opens the table the request names, when it names one.
        DSIExtPrimaryKeysMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                        DSIExtSqlDataEngine* in_engine);
        ~DSIExtPrimaryKeysMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        Support::SharedPtr<DSIExtResultSet> m_table;
        Support::quarn_wstring m_currentColumnName;
        quarn_int32 m_currentSegment = -1;
        DSIExtIndexMetadata* m_primaryKey = nullptr;
    };

    class DSIExtStatisticsMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        DSIExtStatisticsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                       DSIExtSqlDataEngine* in_engine);
        ~DSIExtStatisticsMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        bool GetCardinalityData(quarn_int32 in_columnTag, Support::SqlData* io_data);
        bool GetIndexData(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_signed_native in_maxSize);

        Support::SharedPtr<DSIExtResultSet> m_currentTable;
        quarn_int32 m_currentSegment = -1;
        quarn_uint32 m_nextIndex = 0;
        DSIExtIndexMetadata* m_currentIndex = nullptr;
        bool m_uniqueOnly = false;
        bool m_statisticsRowDecided = false;
    };
}
}
