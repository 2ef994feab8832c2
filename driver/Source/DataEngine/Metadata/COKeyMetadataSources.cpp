// The primary-key, foreign-key and statistics sources: each opens its table
// through the data engine, walks the key columns (and, for virtual tables,
// the element that completes their key) and answers every output column of
// the current row.
#include "DataEngine/Metadata/COKeyMetadataSources.h"

#include "Core/DSI/COError.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/Client/DSIColumn.h"
#include "DataEngine/CODataEngine.h"
#include "DataEngine/COTable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <cstring>
#include <map>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // Passed as the last argument of every OpenTable call in these sources; they read a
        // table's description and write nothing through it.
        constexpr quarn_int32 KEY_SOURCE_READ_ONLY = 0;
        // The one catalog name the foreign-key source accepts as a restriction. It is also what
        // that source opens parent and virtual tables under, and what it answers when no catalog
        // was asked for.
        const char16_t* const KEY_SOURCE_CATALOG = u"Cassandra";

        // The metadata is kept partly as UTF-8 text and partly as wide text. This and KeyNarrow
        // both name UTF-8 explicitly, so a name with non-ASCII letters survives the way there and
        // back and still compares equal.
        Support::quarn_wstring KeyWide(const Support::quarn_string& in_text)
        {
            return Support::quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), Support::ENC_UTF8);
        }

        // The encoding argument decides the result: it is UTF-8, whatever the called method's name
        // suggests.
        Support::quarn_string KeyNarrow(const Support::quarn_wstring& in_text)
        {
            return in_text.GetAsAnsiString(Support::ENC_UTF8);
        }

        // Every text column of every source goes out through here. The offset and size limit are
        // handed on untouched, and the returned flag is the utility's own, which GetMetadata
        // returns in turn.
        bool KeyText(const Support::quarn_wstring& in_text, Support::SqlData* io_data, quarn_signed_native in_offset,
                     quarn_signed_native in_maxSize)
        {
            return DSI::DSITypeUtilities::OutputWVarCharStringData(&in_text, io_data, in_offset, in_maxSize);
        }

        // The catalog (0), schema (1) or name (2) of the table a source
        // describes.
        bool KeyTableName(const Support::SharedPtr<SQLEngine::DSIExtResultSet>& in_table, int in_part,
                          Support::SqlData* io_data, quarn_signed_native in_offset, quarn_signed_native in_maxSize)
        {
            // The name is fetched anew for each call and lives only until KeyText has written it
            // out, so nothing here refers to the table afterwards. The table must still be open:
            // after CloseCursor the pointer is empty.
            Support::quarn_wstring name;
            if (0 == in_part)
            {
                in_table->GetCatalogName(name);
            }
            else if (1 == in_part)
            {
                in_table->GetSchemaName(name);
            }
            else
            {
                in_table->GetTableName(name);
            }
            return KeyText(name, io_data, in_offset, in_maxSize);
        }

        // Being noreturn lets the GetMetadata switches end in a default case without a return
        // value. It must therefore keep throwing on every path.
        [[noreturn]] void KeyBadColumn(quarn_int32 in_columnTag)
        {
            QUARN_THROW(DSI::BadColumnException(Support::quarn_wstring(u"InvalidColumnNum"),
                                                {Support::NumberConverter::ConvertInt32ToWString(in_columnTag)}));
        }

        COTable* AsDriverTable(const Support::SharedPtr<SQLEngine::DSIExtResultSet>& in_table)
        {
            // A dynamic_cast of a null pointer gives null, so one null check at the caller covers
            // both a table that was not opened and a result set of some other kind.
            return dynamic_cast<COTable*>(in_table.Get());
        }

        // Opens the table the catalog, schema and table restrictions name
        // into io_table; null (and io_table empty) when it is no driver table.
        COTable* OpenNamedTable(const DSI::DSIMetadataRestrictions& in_restrictions, CODataEngine* in_engine,
                                Support::SharedPtr<SQLEngine::DSIExtResultSet>& io_table)
        {
            // A restriction that is absent becomes a default-constructed string, so the engine is
            // called with all three name parts whatever the caller restricted.
            const auto named = [&](quarn_int32 in_tag) {
                const auto found = in_restrictions.find(in_tag);
                return (in_restrictions.end() == found) ? Support::quarn_wstring() : found->second;
            };
            io_table = in_engine->OpenTable(named(DSI::DSI_CATALOG_NAME_COLUMN_TAG), named(DSI::DSI_SCHEMA_NAME_COLUMN_TAG),
                                            named(DSI::DSI_TABLE_NAME_COLUMN_TAG), KEY_SOURCE_READ_ONLY);
            COTable* table = AsDriverTable(io_table);
            if (nullptr == table)
            {
                // Dropping a table of another kind leaves a single sign of "nothing to report":
                // the statistics source's Move tests only whether its table pointer is empty.
                io_table = Support::SharedPtr<SQLEngine::DSIExtResultSet>();
            }
            return table;
        }

        // The columns that identify a row of the table, in key order: its key
        // columns, and for a virtual table the element that completes the
        // key: its index column (lists), key column (maps) or value column
        // (sets), with the columns that make up the same element.
        void TableKeyNames(COTable& in_table, std::vector<Support::quarn_string>& out_names)
        {
            // The key columns come first and the element's columns are appended after them. The
            // primary-key and statistics sources number the columns by their position in this
            // list, so the order is part of the answer.
            in_table.GetPrimaryKeysODBC(out_names);
            if (!in_table.IsVirtualTable())
            {
                return;
            }
            const std::vector<COColumnMetadata>& columns = in_table.GetColumns();
            const COTableColumnNames& names = in_table.GetColumnNames();
            // The first column with either role ends the search through the break below, so the
            // order of GetColumns decides which column completes the key. For a map, the key
            // column has to stand before the column of the mapped value.
            for (size_t i = 0; i < columns.size(); ++i)
            {
                if ((CO_ROLE_ELEMENT_VALUE != columns[i].m_role) && (CO_ROLE_ELEMENT_INDEX != columns[i].m_role))
                {
                    continue;
                }
                out_names.push_back(columns[i].m_name);
                // The name parts run parallel to the columns, index for index, but may be fewer or
                // shorter; the bounds are checked before the third part is read. An empty part
                // means the element has just this one column.
                const Support::quarn_string part = ((i < names.size()) && (names[i].size() > 2)) ? names[i][2] : "";
                // Takes the directly following columns that share the third name part. If columns
                // 3, 4 and 5 have the third parts "k", "k" and "v", column 3 is already in the
                // list, column 4 is added, and column 5 ends the loop. A later "k" would not be
                // found, so the columns of one element must be adjacent.
                for (size_t j = i + 1; !part.empty() && (j < columns.size()) && (j < names.size()) &&
                                       (names[j].size() > 2) && (names[j][2] == part);
                     ++j)
                {
                    out_names.push_back(columns[j].m_name);
                }
                break;
            }
        }

        // The presented column of the name, or null.
        DSI::IColumn* PresentedColumn(COTable& in_table, const Support::quarn_wstring& in_name)
        {
            // The pointer returned comes from the table's own column set, so a caller that keeps
            // it must keep the table open as well. A table without a column set gives null, the
            // same answer as an unknown name.
            DSI::IColumns* columns = in_table.GetSelectColumns();
            for (quarn_uint16 i = 0; (nullptr != columns) && (i < columns->GetColumnCount()); ++i)
            {
                Support::quarn_wstring name;
                columns->GetColumn(i)->GetName(name);
                if (name == in_name)
                {
                    return columns->GetColumn(i);
                }
            }
            return nullptr;
        }
    }

    // ---- primary keys ----

    COPrimaryKeysMetadataSource::COPrimaryKeysMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                             CODataEngine* in_engine)
        : DSI::DSIMetadataSource(in_restrictions)
    {
        // Checked before the first use of the engine. The later returns do not throw: they leave
        // the table pointer or the key list empty, which Move reports as a result without rows.
        if (nullptr == in_engine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const Support::quarn_wstring table = RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_NAME_COLUMN_TAG);
        if (table.IsNull())
        {
            return;
        }
        m_table = in_engine->OpenTable(RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_CAT_COLUMN_TAG),
                                       RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_SCHEM_COLUMN_TAG), table,
                                       KEY_SOURCE_READ_ONLY);
        COTable* driverTable = AsDriverTable(m_table);
        if (nullptr == driverTable)
        {
            // Move and GetMetadata rely on an open m_table being a driver table whose key names
            // were read, so any other table is let go at once.
            m_table = Support::SharedPtr<SQLEngine::DSIExtResultSet>();
            return;
        }
        TableKeyNames(*driverTable, m_keyNames);
    }

    COPrimaryKeysMetadataSource::~COPrimaryKeysMetadataSource() = default;

    // An emptied table pointer also ends the traversal, since Move tests it before it looks at the
    // key names.
    void COPrimaryKeysMetadataSource::CloseCursor() { m_table = Support::SharedPtr<SQLEngine::DSIExtResultSet>(); }

    bool COPrimaryKeysMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        // The direction is checked before the row index is touched, so a refused direction does
        // not shift the position. The row count argument is unnamed and has no effect here.
        CheckTraverseDirection(in_direction);
        if (m_table.IsNull() || m_keyNames.empty())
        {
            return false;
        }
        // The index is raised before it is used, so it has to start at -1 for the first call to
        // reach key 0. With two keys, the calls give index 0, then 1, then 2, and the last answers
        // false.
        ++m_rowIndex;
        const size_t index = static_cast<size_t>(m_rowIndex);
        if (index < m_keyNames.size())
        {
            // The wide name is made once per row and kept in a member, because GetMetadata may be
            // called repeatedly for the same column with different offsets.
            m_currentColumnName = KeyWide(m_keyNames[index]);
            return true;
        }
        return false;
    }

    bool COPrimaryKeysMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                  quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        switch (in_columnTag)
        {
            case DSI::DSI_PKTABLE_CAT_COLUMN_TAG:
                return KeyTableName(m_table, 0, io_data, in_offset, in_maxSize);
            case DSI::DSI_PKTABLE_SCHEM_COLUMN_TAG:
                return KeyTableName(m_table, 1, io_data, in_offset, in_maxSize);
            case DSI::DSI_PKTABLE_NAME_COLUMN_TAG:
                return KeyTableName(m_table, 2, io_data, in_offset, in_maxSize);
            case DSI::DSI_PKCOLUMN_NAME_COLUMN_TAG:
                return KeyText(m_currentColumnName, io_data, in_offset, in_maxSize);
            case DSI::DSI_PK_NAME_COLUMN_TAG:
                return PutNull(io_data);
            case DSI::DSI_KEY_SEQ_COLUMN_TAG:
                // The sequence counts from 1 while the index counts from 0: the key at index 0
                // answers 1. It follows the order in which TableKeyNames listed the columns.
                return PutFixed<quarn_int16>(io_data, static_cast<quarn_int16>(m_rowIndex + 1));
            default:
                KeyBadColumn(in_columnTag);
        }
    }

    // ---- foreign keys ----

    COForeignKeysMetadataSource::COForeignKeysMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                             CODataEngine* in_engine,
                                                             const Support::quarn_wstring& in_defaultKeyspace)
        : DSI::DSIMetadataSource(in_restrictions),
          m_engine(in_engine),
          m_pkCatalog(RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_CAT_COLUMN_TAG)),
          m_pkSchema(RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_SCHEM_COLUMN_TAG)),
          m_pkTable(RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_NAME_COLUMN_TAG)),
          m_fkCatalog(RestrictionOf(in_restrictions, DSI::DSI_FKTABLE_CAT_COLUMN_TAG)),
          m_fkSchema(RestrictionOf(in_restrictions, DSI::DSI_FKTABLE_SCHEM_COLUMN_TAG)),
          m_fkTable(RestrictionOf(in_restrictions, DSI::DSI_FKTABLE_NAME_COLUMN_TAG))
    {
        const Support::quarn_wstring catalog(KEY_SOURCE_CATALOG);
        // Either catalog, when given, must be the driver's own. Otherwise the constructor returns
        // before any row is collected, and the caller sees an empty result instead of an error.
        if ((!m_pkCatalog.IsNull() && !m_pkCatalog.IsEqual(catalog, true)) ||
            (!m_fkCatalog.IsNull() && !m_fkCatalog.IsEqual(catalog, true)))
        {
            return;
        }
        // Works out the keyspace on copies; the restrictions themselves stay as given. From here
        // on both sides are in one keyspace: a single given schema serves for both, so a null
        // parent schema with a foreign schema "ks1" gives "ks1" twice, and two different schemas
        // give no rows.
        Support::quarn_wstring pkSchema = m_pkSchema;
        Support::quarn_wstring fkSchema = m_fkSchema;
        if (!pkSchema.IsNull() && !fkSchema.IsNull())
        {
            if (!pkSchema.IsEqual(fkSchema, true))
            {
                return;
            }
        }
        else if (!pkSchema.IsNull())
        {
            fkSchema = pkSchema;
        }
        else if (!fkSchema.IsNull())
        {
            pkSchema = fkSchema;
        }
        else
        {
            // With no schema on either side, only the connection's default keyspace can settle
            // where to look. When that is null or empty too, the call fails, because an empty
            // result would wrongly say that the table has no foreign keys.
            if (in_defaultKeyspace.IsNull() || (0 == in_defaultKeyspace.GetLength()))
            {
                throw Support::ErrorException(Support::DIAG_INVALID_CATALOG_NAME, CO_MESSAGE_COMPONENT,
                                              Support::quarn_wstring(u"CONullKeyspace"));
            }
            pkSchema = in_defaultKeyspace;
            fkSchema = in_defaultKeyspace;
        }

        // The direction of the search depends on which table is named. With the parent table, its
        // virtual tables are looked up and each one contributes rows; with only the foreign table,
        // that table is opened and asked itself. With neither, there are no rows.
        if (!m_pkTable.IsNull())
        {
            m_table = m_engine->OpenTable(catalog, pkSchema, m_pkTable, KEY_SOURCE_READ_ONLY);
            // Opening the parent only confirms that it is a driver table. The loop below then
            // reuses m_table for each virtual table in turn, so it does not go on pointing at the
            // parent.
            if (nullptr == AsDriverTable(m_table))
            {
                return;
            }
            std::vector<std::pair<Support::quarn_string, Support::quarn_string>> virtualTables;
            COTable::GetForeignTableNames(KeyNarrow(pkSchema), KeyNarrow(m_pkTable), m_engine->GetTableCache(),
                                          virtualTables);
            for (const auto& [schema, name] : virtualTables)
            {
                // Without a foreign table restriction every virtual table of the parent passes.
                // With one, both its name and its keyspace have to match, which narrows the list
                // to the table asked for.
                if (!m_fkTable.IsNull() && ((KeyWide(name) != m_fkTable) || (KeyWide(schema) != fkSchema)))
                {
                    continue;
                }
                m_table = m_engine->OpenTable(catalog, KeyWide(schema), KeyWide(name), KEY_SOURCE_READ_ONLY);
                if (COTable* table = AsDriverTable(m_table))
                {
                    // Rows are appended to those of the tables before, so one result can cover
                    // several virtual tables, one after the other in the order of the list.
                    CollectRows(*table, pkSchema, fkSchema);
                }
            }
        }
        else if (!m_fkTable.IsNull())
        {
            m_table = m_engine->OpenTable(m_fkCatalog, fkSchema, m_fkTable, KEY_SOURCE_READ_ONLY);
            if (COTable* table = AsDriverTable(m_table))
            {
                CollectRows(*table, pkSchema, fkSchema);
            }
        }
    }

    COForeignKeysMetadataSource::~COForeignKeysMetadataSource() = default;

    void COForeignKeysMetadataSource::CollectRows(COTable& in_table, const Support::quarn_wstring& in_pkSchema,
                                                  const Support::quarn_wstring& in_fkSchema)
    {
        std::vector<Support::quarn_wstring> names;
        std::vector<Support::quarn_wstring> sourceNames;
        // The names are read while the table is open and stored in m_rows, so Move and GetMetadata
        // do not need the table again.
        in_table.GetForeignKeys(names, sourceNames);
        Support::quarn_wstring sourceTable;
        in_table.GetSourceTableName(sourceTable);
        Support::quarn_wstring tableName;
        in_table.GetTableName(tableName);
        for (size_t i = 0; i < names.size(); ++i)
        {
            // A table name that was restricted is repeated as the caller gave it; otherwise the
            // parent is the source table and the foreign side is the opened table. The sequence
            // starts over for each table: key columns "id" and "ck" get 1 and 2, and the next
            // table's first column gets 1 again.
            m_rows.push_back(Row{in_pkSchema, m_pkTable.IsNull() ? sourceTable : m_pkTable, in_fkSchema,
                                 m_fkTable.IsNull() ? tableName : m_fkTable, names[i],
                                 static_cast<quarn_uint16>(i + 1)});
        }
    }

    void COForeignKeysMetadataSource::CloseCursor() { m_table = Support::SharedPtr<SQLEngine::DSIExtResultSet>(); }

    bool COForeignKeysMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        if (m_rows.empty())
        {
            return false;
        }
        // Stops the index one past the last row. With two rows and a start at -1, the calls reach
        // 0 and 1, the third reaches 2 and answers false, and later calls leave it at 2.
        if (static_cast<size_t>(m_rowIndex + 1) > m_rows.size())
        {
            return false;
        }
        ++m_rowIndex;
        return static_cast<size_t>(m_rowIndex) < m_rows.size();
    }

    bool COForeignKeysMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                  quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        // The row is fetched before the column tag is looked at, so a successful Move must come
        // first. Before the first row or past the last one, at() throws instead of reading outside
        // the rows.
        const Row& row = m_rows.at(static_cast<size_t>(m_rowIndex));
        const Support::quarn_wstring catalog(KEY_SOURCE_CATALOG);
        switch (in_columnTag)
        {
            case DSI::DSI_PKTABLE_CAT_COLUMN_TAG:
                // A catalog the caller restricted is echoed in the caller's spelling; without one
                // the driver's catalog name stands in.
                return KeyText(m_pkCatalog.IsNull() ? catalog : m_pkCatalog, io_data, in_offset, in_maxSize);
            case DSI::DSI_PKTABLE_SCHEM_COLUMN_TAG: return KeyText(row.m_pkSchema, io_data, in_offset, in_maxSize);
            case DSI::DSI_PKTABLE_NAME_COLUMN_TAG: return KeyText(row.m_pkTable, io_data, in_offset, in_maxSize);
            // A row holds a single column name, which answers for both sides of the key.
            case DSI::DSI_PKCOLUMN_NAME_COLUMN_TAG:
            case DSI::DSI_FKCOLUMN_NAME_COLUMN_TAG: return KeyText(row.m_column, io_data, in_offset, in_maxSize);
            case DSI::DSI_PK_NAME_COLUMN_TAG:
            case DSI::DSI_FK_NAME_COLUMN_TAG: return PutNull(io_data);
            case DSI::DSI_FKTABLE_CAT_COLUMN_TAG:
                return KeyText(m_fkCatalog.IsNull() ? catalog : m_fkCatalog, io_data, in_offset, in_maxSize);
            case DSI::DSI_FKTABLE_SCHEM_COLUMN_TAG: return KeyText(row.m_fkSchema, io_data, in_offset, in_maxSize);
            case DSI::DSI_FKTABLE_NAME_COLUMN_TAG: return KeyText(row.m_fkTable, io_data, in_offset, in_maxSize);
            case DSI::DSI_KEY_SEQ_COLUMN_TAG: return PutFixed<quarn_int16>(io_data, static_cast<quarn_int16>(row.m_keySequence));
            case DSI::DSI_UPDATE_RULE_COLUMN_TAG:
            case DSI::DSI_DELETE_RULE_COLUMN_TAG: return PutFixed<quarn_int16>(io_data, 0);
            case DSI::DSI_DEFERRABILITY_COLUMN_TAG: return PutFixed<quarn_int16>(io_data, 6);
            default: KeyBadColumn(in_columnTag);
        }
    }

    // ---- statistics ----

    COStatisticsMetadataSource::COStatisticsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                           CODataEngine* in_engine)
        : DSI::DSIMetadataSource(in_restrictions)
    {
        // When no driver table is found both row lists stay empty and m_table is empty too, so
        // Move answers false from the first call.
        COTable* table = OpenNamedTable(in_restrictions, in_engine, m_table);
        if (nullptr == table)
        {
            return;
        }
        // The key is the one unique index, its columns numbered in key order.
        std::vector<Support::quarn_string> keyNames;
        TableKeyNames(*table, keyNames);
        for (size_t i = 0; i < keyNames.size(); ++i)
        {
            // The index name is left empty for a key row. GetMetadata does not read it for such
            // rows: it answers null as soon as m_isKeyRow is set.
            m_keyRows.push_back(Row{KeyWide(keyNames[i]), Support::quarn_wstring(u""), static_cast<quarn_uint16>(i + 1)});
        }
        const auto unique = in_restrictions.find(DSI::DSI_UNIQUE_RESTRICTION);
        // The null test must come before the conversion to a number. An absent or null restriction
        // counts as a request for all indexes, so secondary indexes are left out only when unique
        // ones are asked for explicitly.
        const bool uniqueOnly = (in_restrictions.end() != unique) && !unique->second.IsNull() &&
                                (SQL_INDEX_UNIQUE == Support::NumberConverter::ConvertWStringToInt32(unique->second));
        // A secondary index is the parent table's, not one of the rows of
        // its collections' virtual tables; one on what is no presented
        // column (the values or keys of a collection, a column left out) is
        // not reported.
        if (uniqueOnly || table->IsVirtualTable())
        {
            return;
        }
        // Keyed by column name, so a column has at most one index here, and the index rows come
        // out in the map's key order.
        std::map<Support::quarn_wstring, Support::quarn_wstring> indexes;
        table->GetIndexes(indexes);
        const std::vector<SourceColumnRecord>& descriptors = table->GetDMLColumns();
        for (const auto& [column, index] : indexes)
        {
            // The index map has wide names and the descriptors narrow ones, so the column is
            // converted once before the search instead of once for each descriptor.
            const Support::quarn_string columnName = KeyNarrow(column);
            const SourceColumnRecord* found = nullptr;
            for (const SourceColumnRecord& descriptor : descriptors)
            {
                if (descriptor.m_columnName == columnName)
                {
                    found = &descriptor;
                    break;
                }
            }
            std::vector<Support::quarn_wstring> names;
            // A column with fields is presented as one column per field, named column_field, so
            // its index is reported on those. For "addr" with the fields "street" and "zip", the
            // names are "addr_street" and "addr_zip". A column with no fields, or with no
            // descriptor, is looked up under its own name.
            if ((nullptr != found) && !found->m_fieldNames.empty())
            {
                for (const Support::quarn_string& field : found->m_fieldNames)
                {
                    names.push_back(KeyWide(columnName + "_" + field));
                }
            }
            else
            {
                names.push_back(column);
            }
            // Starts at 0 for each index and is raised only when a row is really added, so the
            // numbers have no gaps. If "addr_street" is not presented but "addr_zip" is,
            // "addr_zip" gets 1.
            quarn_uint16 ordinal = 0;
            for (const Support::quarn_wstring& name : names)
            {
                if (nullptr != PresentedColumn(*table, name))
                {
                    m_indexRows.push_back(Row{name, index, ++ordinal});
                }
            }
        }
    }

    COStatisticsMetadataSource::~COStatisticsMetadataSource() = default;

    void COStatisticsMetadataSource::CloseCursor() { m_table = Support::SharedPtr<SQLEngine::DSIExtResultSet>(); }

    bool COStatisticsMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        if (m_table.IsNull())
        {
            return false;
        }
        // The two lists are walked as one sequence, key rows first. The limit test below keeps the
        // index from moving beyond one past the last row.
        const size_t rows = m_keyRows.size() + m_indexRows.size();
        if (static_cast<size_t>(m_rowIndex + 1) > rows)
        {
            return false;
        }
        ++m_rowIndex;
        const size_t index = static_cast<size_t>(m_rowIndex);
        if (index < m_keyRows.size())
        {
            // The pointer goes into a list that is filled only in the constructor. Adding rows
            // later could move the elements and leave it dangling.
            m_current = &m_keyRows[index];
            m_isKeyRow = true;
            return true;
        }
        if (index < rows)
        {
            // The index is taken relative to the second list: with two key rows, row index 2 is
            // the first index row, at position 0. The flag must be set together with the pointer,
            // since it decides the uniqueness and index name answers.
            m_current = &m_indexRows[index - m_keyRows.size()];
            m_isKeyRow = false;
            return true;
        }
        return false;
    }

    bool COStatisticsMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                 quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
                return KeyTableName(m_table, 0, io_data, in_offset, in_maxSize);
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
                return KeyTableName(m_table, 1, io_data, in_offset, in_maxSize);
            case DSI::DSI_TABLE_NAME_COLUMN_TAG:
                return KeyTableName(m_table, 2, io_data, in_offset, in_maxSize);
            case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
                // m_current is set by a Move that answered true, so this must not be asked before
                // the first row.
                return KeyText(m_current->m_column, io_data, in_offset, in_maxSize);
            case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
                return (0 == m_current->m_ordinal) ? PutNull(io_data)
                                                   : PutFixed<quarn_int16>(io_data, static_cast<quarn_int16>(m_current->m_ordinal));
            case DSI::DSI_NON_UNIQUE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, m_isKeyRow ? 0 : 1);
            case DSI::DSI_INDEX_NAME_COLUMN_TAG:
                return m_isKeyRow ? PutNull(io_data) : KeyText(m_current->m_index, io_data, in_offset, in_maxSize);
            case DSI::DSI_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, 3);
            case DSI::DSI_INDEX_QUALIFIER_COLUMN_TAG:
            case DSI::DSI_ASC_OR_DESC_COLUMN_TAG:
            case DSI::DSI_CARDINALITY_COLUMN_TAG:
            case DSI::DSI_PAGES_COLUMN_TAG:
            case DSI::DSI_FILTER_CONDITION_COLUMN_TAG:
                return PutNull(io_data);
            default:
                // An unknown tag is reported here as a general error with its own message key,
                // unlike the other sources, which go through KeyBadColumn. Code that catches by
                // exception type has to allow for both.
                throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                              Support::quarn_wstring(u"SFInvalidColumnNum"),
                                              {Support::NumberConverter::ConvertInt32ToWString(in_columnTag)});
        }
    }
    // ---- special columns ----

    COSpecialColumnsMetadataSource::COSpecialColumnsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                                   CODataEngine* in_engine)
        : DSI::DSIMetadataSource(in_restrictions), m_isODBC2(!in_engine->IsODBC3Behavior())
    {
        // Only the key identifies a row; no column changes with every write
        // of its row (SQL_ROWVER answers nothing).
        const auto type = in_restrictions.find(DSI::DSI_IDENTIFIER_TYPE_RESTRICTION);
        // An identifier type that is absent or null is treated as a request for the row
        // identifier. The null test comes first, so that a missing value is not converted to a
        // number.
        if ((in_restrictions.end() != type) && !type->second.IsNull() &&
            (SQL_BEST_ROWID != Support::NumberConverter::ConvertWStringToInt32(type->second)))
        {
            return;
        }
        COTable* table = OpenNamedTable(in_restrictions, in_engine, m_table);
        if (nullptr == table)
        {
            return;
        }
        std::vector<Support::quarn_string> keyNames;
        TableKeyNames(*table, keyNames);
        for (const Support::quarn_string& name : keyNames)
        {
            // Each row needs the column object for its type, size and name, so a key name without
            // a presented column gives no row. The order of the key names is kept.
            if (DSI::IColumn* column = PresentedColumn(*table, KeyWide(name)))
            {
                m_columns.push_back(column);
            }
        }
    }

    COSpecialColumnsMetadataSource::~COSpecialColumnsMetadataSource() = default;

    void COSpecialColumnsMetadataSource::CloseCursor()
    {
        // The column pointers belong to the table's column set, so they are dropped before the
        // table that they came from. The empty list also makes any later Move answer false.
        m_columns.clear();
        m_table = Support::SharedPtr<SQLEngine::DSIExtResultSet>();
    }

    bool COSpecialColumnsMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        // Looks one row ahead, so the index is raised only onto an existing row. With two columns,
        // index -1 goes to 0 and then 1; the next call sets it to 2, the end position, and
        // repeated calls stay there. An empty list answers false at once.
        if (static_cast<size_t>(m_rowIndex + 1) >= m_columns.size())
        {
            m_rowIndex = static_cast<quarn_int32>(m_columns.size());
            return false;
        }
        ++m_rowIndex;
        return true;
    }

    bool COSpecialColumnsMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                     quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        // At the end position, or after CloseCursor has emptied the list, at() throws, so no stale
        // column pointer is used.
        DSI::IColumn* column = m_columns.at(static_cast<size_t>(m_rowIndex));
        Support::SqlTypeMetadata* type = column->GetMetadata();
        Support::quarn_wstring name;
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
                return KeyTableName(m_table, 0, io_data, in_offset, in_maxSize);
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
                return KeyTableName(m_table, 1, io_data, in_offset, in_maxSize);
            case DSI::DSI_TABLE_NAME_COLUMN_TAG:
                return KeyTableName(m_table, 2, io_data, in_offset, in_maxSize);
            case DSI::DSI_SCOPE_COLUMN_TAG:
                // A key names its row for as long as the row is there.
                return PutFixed<quarn_int16>(io_data, SQL_SCOPE_SESSION);
            case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
                column->GetName(name);
                return KeyText(name, io_data, in_offset, in_maxSize);
            case DSI::DSI_DATA_TYPE_COLUMN_TAG:
            {
                quarn_int16 sqlType = type->GetSqlType();
                // An ODBC 2 application knows the date and time types by their older codes. The
                // three codes are consecutive in both ranges, so one offset maps them all:
                // SQL_TYPE_DATE is 91 and SQL_DATE 9, the offset is 82, and SQL_TYPE_TIMESTAMP,
                // 93, becomes 11, which is SQL_TIMESTAMP. Other types pass unchanged.
                if (m_isODBC2 && (sqlType >= SQL_TYPE_DATE) && (sqlType <= SQL_TYPE_TIMESTAMP))
                {
                    sqlType = static_cast<quarn_int16>(sqlType - (SQL_TYPE_DATE - SQL_DATE));
                }
                return PutFixed<quarn_int16>(io_data, sqlType);
            }
            case DSI::DSI_TYPE_NAME_COLUMN_TAG:
                return KeyText(type->GetTypeName(), io_data, in_offset, in_maxSize);
            case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
            case DSI::DSI_BUFFER_LENGTH_COLUMN_TAG:
            case DSI::DSI_DECIMAL_DIGITS_COLUMN_TAG:
                // Three attributes share one call; the column tag handed on tells the helper which
                // of them to write.
                return SQLEngine::DSIExtPartiallyFilteredMetadataSource::PutColumnSizeAttribute(
                    type, static_cast<quarn_uint32>(column->GetColumnSize()), in_columnTag, io_data);
            case DSI::DSI_PSEUDO_COLUMN_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, SQL_PC_NOT_PSEUDO);
            default:
                KeyBadColumn(in_columnTag);
        }
    }
}
}
