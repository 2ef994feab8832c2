// The driver's sources of SQLPrimaryKeys, SQLForeignKeys and SQLStatistics.
// They open the tables they describe through the data engine, so they see
// base tables and the virtual tables of collection columns alike.  Cassandra
// declares no foreign keys: every virtual table reports one, its columns
// that carry the parent table's key referring to the parent table.
// Statistics report the key columns as one unique index and one row per
// column a secondary index covers.  SQLSpecialColumns answers the key as
// the columns that best identify a row.
#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    // Four cursor-like sources answer ODBC catalog calls one row at a time. Each is built from the
    // caller's restrictions and the data engine, then driven by Move, which sets the row, and
    // GetMetadata, which hands out one cell of it chosen by a column tag. The row index starts at
    // -1, before the first row, so a move has to come before the first read. A shared pointer
    // keeps the described table alive as long as the source may refer to it. The sources share no
    // state with one another.
    class IColumn;
}
}

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CODataEngine;
    class COTable;

    class COPrimaryKeysMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        COPrimaryKeysMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, CODataEngine* in_engine);
        ~COPrimaryKeysMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        Support::SharedPtr<SQLEngine::DSIExtResultSet> m_table;
        // The key names are kept narrow while the current one is wide, so a name has to be
        // converted on its way from this list to m_currentColumnName.
        std::vector<Support::quarn_string> m_keyNames;
        Support::quarn_wstring m_currentColumnName;
        quarn_int32 m_rowIndex = -1;
    };

    class COForeignKeysMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        COForeignKeysMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, CODataEngine* in_engine,
                                    const Support::quarn_wstring& in_defaultKeyspace);
        ~COForeignKeysMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        // One column of one foreign key. There is a single column name for both sides, so a row
        // can only express a reference between columns of the same name.
        struct Row
        {
            Support::quarn_wstring m_pkSchema;
            Support::quarn_wstring m_pkTable;
            Support::quarn_wstring m_fkSchema;
            Support::quarn_wstring m_fkTable;
            Support::quarn_wstring m_column;
            // ODBC counts KEY_SEQ from 1 within a key, so a key of two columns is reported as 1
            // and 2.
            quarn_uint16 m_keySequence;
        };

        void CollectRows(COTable& in_table, const Support::quarn_wstring& in_pkSchema,
                         const Support::quarn_wstring& in_fkSchema);

        Support::SharedPtr<SQLEngine::DSIExtResultSet> m_table;
        std::vector<Row> m_rows;
        // The other sources take the engine in their constructor and keep no pointer to it. This
        // one does, so the engine must outlive every use made of it here.
        CODataEngine* m_engine;
        quarn_int32 m_rowIndex = -1;
        // Only these fields have a catalog; Row carries schema and table names but no catalog of
        // its own.
        Support::quarn_wstring m_pkCatalog;
        Support::quarn_wstring m_pkSchema;
        Support::quarn_wstring m_pkTable;
        Support::quarn_wstring m_fkCatalog;
        Support::quarn_wstring m_fkSchema;
        Support::quarn_wstring m_fkTable;
    };

    class COStatisticsMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        COStatisticsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, CODataEngine* in_engine);
        ~COStatisticsMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        // Key rows and index rows have the same shape, so the row itself does not tell which kind
        // it is.
        struct Row
        {
            Support::quarn_wstring m_column;
            Support::quarn_wstring m_index;
            quarn_uint16 m_ordinal;
        };

        Support::SharedPtr<SQLEngine::DSIExtResultSet> m_table;
        std::vector<Row> m_keyRows;
        std::vector<Row> m_indexRows;
        quarn_int32 m_rowIndex = -1;
        // A plain pointer to a Row. If it points into one of the vectors above, adding to that
        // vector can move its rows and leave the pointer dangling.
        const Row* m_current = nullptr;
        bool m_isKeyRow = false;
    };
    class COSpecialColumnsMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        COSpecialColumnsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, CODataEngine* in_engine);
        ~COSpecialColumnsMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        Support::SharedPtr<SQLEngine::DSIExtResultSet> m_table;
        // These are plain pointers, which do not keep the columns alive by themselves.
        std::vector<DSI::IColumn*> m_columns;
        quarn_int32 m_rowIndex = -1;
        // ODBC 2 and 3 use different codes for dates and times, such as SQL_DATE (9) and
        // SQL_TYPE_DATE (91), and SQLSpecialColumns reports a DATA_TYPE.
        bool m_isODBC2 = false;
    };
}
}
