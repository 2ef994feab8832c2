// Schema generation: table records from the client library's schema
// metadata, flattened user-defined types and the virtual tables of
// collection columns.
#include "Core/Schema/SchemaGenerator.h"

#include "Core/Client/CassTypeNames.h"
#include "Core/Client/CassandraClient.h"
#include "DataEngine/COTypeMapper.h"

#include "Core/DSI/COError.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/Logging/QuarnLog.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    namespace
    {
        // Reads the client's schema snapshot into table records, and turns a finished record into
        // result columns. A generation run walks the keyspaces and tables that pass the filters,
        // sorts each table's columns into partition key, clustering key and other columns, and
        // adds them to the record in that order. The order matters: a collection's virtual table
        // repeats the key columns, so these must be known first. A keyspace's user types are
        // collected before its tables, whose columns look them up. GenerationRun carries the state
        // these steps share.
        const char* const GEN_NS = "Quarn::ZizedovirIROZ";
        const char* const GEN_CLASS = "SchemaGenerator";

        // One Cassandra column while its table is read.
        struct ColumnInfo
        {
            quarn_string m_name;
            // Stays 0 when the metadata gives no usable position; columns of equal position are
            // then ordered by name.
            quarn_int32 m_position = 0;
            // The type the column is presented as. A frozen list has varchar here, while
            // m_dataType still describes the list.
            quarn_int32 m_valueType = 0;
            // Codes from ElementCode. A list or set fills the first alone, a map the first for its
            // key and the second for its value; 0 means not filled.
            quarn_int32 m_firstSubType = 0;
            quarn_int32 m_secondSubType = 0;
            // The type names are filled when user types are flattened, not when they are returned
            // as strings. AddUDTColumns finds the fields through them.
            quarn_string m_typeName;
            quarn_string m_firstSubTypeName;
            quarn_string m_secondSubTypeName;
            // Borrowed. For a user-defined type it is the keyspace's own definition, or null when
            // the keyspace lists none of that name.
            const CassDataType* m_dataType = nullptr;
            bool m_isStatic = false;
        };

        using ColumnMap = std::map<quarn_string, std::vector<ColumnInfo>>;
        using UserTypeMap = std::map<quarn_string, const CassDataType*>;

        // One generation run: the client, its settings, the outputs and the
        // working maps.
        struct GenerationRun
        {
            // The struct is filled by position in GenerateTables, so a member added or moved here
            // needs the same change in that initializer.
            CassandraClient& m_client;
            const COConnectionSettings& m_settings;
            COTableMap& m_tableMap;
            COSchemaMap& m_schemaMap;
            // This map and the next two are keyed by "keyspace.table" and gather the columns of
            // the tables read in the run, split by kind.
            ColumnMap m_partitionKeys;
            ColumnMap m_clusteringKeys;
            ColumnMap m_otherColumns;
            // Holds the types of the keyspace being read alone, since two keyspaces may define
            // different types under one name.
            UserTypeMap m_userTypes;
            // The user types whose fields this run has put in the map.
            std::set<quarn_string> m_registeredTypes;
            // The names of the Cassandra columns of the table being read.
            std::set<quarn_string> m_tableColumnNames;
            // The keyspace being read, whose tables a virtual table's name
            // must not take.
            const CassKeyspaceMeta* m_keyspace = nullptr;
            // The partition key's columns of the table being read.
            size_t m_partitionKeyCount = 0;
        };

        // Gives an empty name for a null type or when the library reports none. The library
        // returns pointer and length, so the text is built from both and not read up to a
        // terminator.
        quarn_string DataTypeName(const CassDataType* in_type)
        {
            const char* name = nullptr;
            size_t length = 0;
            if ((nullptr == in_type) || (CASS_OK != cass_data_type_type_name(in_type, &name, &length)) ||
                (nullptr == name))
            {
                return quarn_string();
            }
            return quarn_string(name, length);
        }

        // Strips one pair of enclosing quotes: "Address" in quotes becomes Address. The minimum of
        // three characters leaves a bare pair of quotes as it is, so stripping does not yield an
        // empty name.
        quarn_string GetUnquotedTypeName(const CassDataType* in_type)
        {
            quarn_string name = DataTypeName(in_type);
            if ((name.size() >= 3) && ('"' == name.front()) && ('"' == name.back()))
            {
                name = name.substr(1, name.size() - 2);
            }
            return name;
        }

        // A null filter matches every name.
        bool NameMatches(const quarn_string& in_name, const quarn_wstring& in_filter, bool in_caseSensitive)
        {
            return in_filter.IsNull() ||
                   quarn_wstring(in_name.data(), static_cast<quarn_int32>(in_name.size())).IsEqual(in_filter,
                                                                                                 in_caseSensitive);
        }

        // Whether the filter may name a virtual table of the table: it starts
        // with the table's name and the separator (the virtual table's own
        // name is only known once the table is read).
        bool NamesVirtualTableOf(const quarn_string& in_table, const quarn_wstring& in_filter, bool in_caseSensitive,
                                 const quarn_string& in_separator)
        {
            if (in_filter.IsNull() || in_separator.empty())
            {
                return false;
            }
            // Brought to UTF-8 so that it can be compared by bytes with the table's name.
            quarn_string filter = in_filter.GetAsAnsiString(Support::ENC_UTF8);
            quarn_string prefix = in_table + in_separator;
            if (!in_caseSensitive)
            {
                std::transform(filter.begin(), filter.end(), filter.begin(),
                               [](unsigned char in_c) { return static_cast<char>(std::tolower(in_c)); });
                std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                               [](unsigned char in_c) { return static_cast<char>(std::tolower(in_c)); });
            }
            // The filter must be longer than the prefix, so that something is left to name a
            // collection. With table orders and separator _vt_, the filter orders_vt_items passes,
            // while orders_vt_ and orders do not.
            return (filter.size() > prefix.size()) && (0 == filter.compare(0, prefix.size(), prefix));
        }

        // The code of a sub-type or field: 48 for a user-defined type, 13 for
        // anything frozen, else its own type.
        quarn_int32 ElementCode(const CassDataType* in_type)
        {
            const quarn_int32 type = cass_data_type_type(in_type);
            // Tested before the frozen check: a user type inside a collection is normally frozen,
            // and would otherwise be coded as varchar and not be split into its fields.
            if (CASS_VALUE_TYPE_UDT == type)
            {
                return CASS_VALUE_TYPE_UDT;
            }
            // A list<frozen<set<int>>> therefore has elements of code 13, and each inner set is
            // presented as one text.
            if (cass_data_type_is_frozen(in_type))
            {
                return CASS_VALUE_TYPE_VARCHAR;
            }
            return type;
        }

        // Finds the current keyspace's definition of a type by its unquoted name. m_userTypes must
        // already be filled for that keyspace. Null means the keyspace has no such type;
        // RegisterUserType and RecordCollectionTypes both accept that and do nothing.
        const CassDataType* FindUserType(const GenerationRun& in_run, const CassDataType* in_type)
        {
            auto found = in_run.m_userTypes.find(GetUnquotedTypeName(in_type));
            return (found == in_run.m_userTypes.end()) ? nullptr : found->second;
        }

        // Adds a record; a presented column of a type the column factory
        // cannot describe (duration) is left out with a warning, so that the
        // rest of its table can still be opened, and kept as left out, so
        // that a statement naming it is told why it is not there.
        void AddPresentedColumn(GenerationRun& io_run, const quarn_string& in_keyspace, COTableMetadata& io_table,
                                const COColumnMetadata& in_column)
        {
            // Hidden columns skip the test because SetColumnMetadata does not describe them, so
            // they need no type name.
            if (!in_column.m_hidden && !COTypeMapper::HasTypeName(in_column.m_valueType))
            {
                QUARN_LOG_WARNING(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "AddColumnsByType",
                                  "Column %s of table %s.%s has the unsupported Cassandra type %d and is left out.",
                                  in_column.m_name.c_str(), in_keyspace.c_str(), io_table.GetTableName().c_str(),
                                  static_cast<int>(in_column.m_valueType));
                // The text kept is the type's words followed by its numeric code in brackets, for
                // the message to a statement that names the column.
                io_table.AddLeftOutColumn(in_column.m_name,
                                          CassTypeWords(in_column.m_valueType) + quarn_wstring(u" (") +
                                                  Support::NumberConverter::ConvertInt32ToWString(in_column.m_valueType) +
                                                  quarn_wstring(u")"));
                return;
            }
            io_table.AddOrReplaceColumn(in_column);
        }

        // The first of name, name_2, name_3, ... that taken() refuses.
        template <typename Taken>
        quarn_string FreeName(const quarn_string& in_name, Taken in_taken)
        {
            quarn_string name = in_name;
            for (int suffix = 2; in_taken(name); ++suffix)
            {
                // The suffix goes on the original name, not on the last attempt: tags, tags_2,
                // tags_3 and not tags_2_3.
                name = in_name + "_" + std::to_string(suffix);
            }
            return name;
        }

        // An element, index or field column of a virtual table whose name a
        // column already added (the parent's key) holds takes the next free
        // name, so that neither column is lost.
        void AddElementColumn(GenerationRun& io_run, const quarn_string& in_keyspace, COTableMetadata& io_table,
                              const COColumnMetadata& in_column)
        {
            COColumnMetadata column = in_column;
            // Without this, AddOrReplaceColumn would overwrite the key column of the same name in
            // place. With a parent key tags_value and a collection tags, the element column
            // becomes tags_value_2. Hidden columns count as well, so the hidden source collection
            // keeps its name too.
            column.m_name = FreeName(in_column.m_name, [&](const quarn_string& in_candidate) {
                return io_table.m_columnPositions.count(in_candidate) > 0;
            });
            if (column.m_name != in_column.m_name)
            {
                QUARN_LOG_WARNING(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "AddElementColumn",
                                  "Column %s of virtual table %s.%s is named %s: a key column holds its name.",
                                  in_column.m_name.c_str(), in_keyspace.c_str(), io_table.GetTableName().c_str(),
                                  column.m_name.c_str());
            }
            AddPresentedColumn(io_run, in_keyspace, io_table, column);
        }

        // Stores the type's fields under "keyspace.type" in the client's schema map and returns
        // the type's name, from which AddUDTColumns builds the same key. A null type leaves
        // out_name as it was; with an empty name the later lookup finds nothing and adds no
        // columns.
        void RegisterUserType(GenerationRun& io_run, const quarn_string& in_keyspace, const CassDataType* in_userType,
                              quarn_string& out_name)
        {
            QUARN_LOG_FUNCTION_ENTRANCE(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "RegisterUserType");
            if (nullptr == in_userType)
            {
                return;
            }
            // Set before the early return below, so that a second column of a type already
            // registered in this run still gets its type name.
            out_name = DataTypeName(in_userType);
            const quarn_string key = in_keyspace + "." + out_name;
            // Each run takes the fields from the snapshot it reads: another
            // client may have added or renamed one since the last run.
            if (!io_run.m_registeredTypes.insert(key).second)
            {
                return;
            }
            COUserTypeFields fields;
            for (size_t i = 0, n = cass_data_type_sub_type_count(in_userType); i < n; ++i)
            {
                const char* name = nullptr;
                size_t length = 0;
                if ((CASS_OK != cass_data_type_sub_type_name(in_userType, i, &name, &length)) || (nullptr == name))
                {
                    continue;
                }
                const CassDataType* field = cass_data_type_sub_data_type_by_name_n(in_userType, name, length);
                if (nullptr != field)
                {
                    // The map sorts by field name, so the flattened columns appear in that order
                    // and not in the order the type declares its fields.
                    fields[quarn_string(name, length)] = field;
                }
            }
            // Replaces the whole field map of the type, so a field that has since been dropped or
            // renamed does not linger from an earlier run.
            io_run.m_schemaMap.insert_or_assign(key, std::move(fields));
        }

        // Fills in what a column's type is made of: its own name for a user-defined type, the
        // element codes and names for a collection. Types met on the way are registered, because
        // AddUDTColumns can flatten only what the schema map holds. A scalar has no sub-types and
        // passes through unchanged.
        void RecordCollectionTypes(GenerationRun& io_run, const quarn_string& in_keyspace, const CassDataType* in_type,
                                   ColumnInfo& io_info)
        {
            QUARN_LOG_FUNCTION_ENTRANCE(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "RecordCollectionTypes");
            if (nullptr == in_type)
            {
                return;
            }
            const bool asString = io_run.m_settings.ReturnUdtAsString;
            const quarn_int32 type = cass_data_type_type(in_type);
            if (CASS_VALUE_TYPE_UDT == type)
            {
                // When user types are returned as strings nothing is flattened, so neither the
                // fields nor the name are needed.
                if (!asString)
                {
                    RegisterUserType(io_run, in_keyspace, in_type, io_info.m_typeName);
                }
                return;
            }
            // A tuple is presented as one text. It may also have more than two parts, and the loop
            // below would write each part after the first over m_secondSubType.
            if (CASS_VALUE_TYPE_TUPLE == type)
            {
                return;
            }
            for (size_t i = 0, n = cass_data_type_sub_type_count(in_type); i < n; ++i)
            {
                const CassDataType* sub = cass_data_type_sub_data_type(in_type, i);
                if (nullptr == sub)
                {
                    continue;
                }
                // Index 0 is the element of a list or set, or the key of a map; index 1 is a map's
                // value. A map<int, frozen<address>> gives 9 and 48.
                const quarn_int32 code = ElementCode(sub);
                (0 == i ? io_info.m_firstSubType : io_info.m_secondSubType) = code;
                if ((CASS_VALUE_TYPE_UDT == code) && !asString)
                {
                    // The sub-type is looked up by name first, so that the fields come from the
                    // keyspace's definition of the type.
                    RegisterUserType(io_run, in_keyspace, FindUserType(io_run, sub),
                                     (0 == i) ? io_info.m_firstSubTypeName : io_info.m_secondSubTypeName);
                }
            }
        }

        // A part of a field's selector as it is, or quoted when it holds a
        // character that would cut it (a quote, a point or a bracket).
        quarn_string SelectorPart(const quarn_string& in_name)
        {
            // The selector joins its parts as column.field[type], so these characters inside a
            // name would end a part too early. The name home stays as it is, while home.x is
            // written within double quotes.
            return (quarn_string::npos == in_name.find_first_of("\".[]"))
                       ? in_name
                       : ("\"" + DoubleEmbeddedQuotes(in_name) + "\"");
        }

        // The name of a field's column of a table: <column>_<field>, unless a
        // Cassandra column of the table, or a column already presented, has
        // that name (a column home_city beside the field city of home); then
        // the first of <name>_2, <name>_3 ... that none has, with a warning.
        quarn_string UnclashedFieldName(GenerationRun& io_run, const quarn_string& in_keyspace,
                                        const COTableMetadata& in_table, const quarn_string& in_name)
        {
            // Both sources are needed. The table's Cassandra names include columns not added yet,
            // which would later replace a field column of the same name; the columns already added
            // include the names made up for other fields.
            const auto taken = [&](const quarn_string& in_candidate) {
                return (io_run.m_tableColumnNames.count(in_candidate) > 0) ||
                       std::any_of(in_table.m_columns.begin(), in_table.m_columns.end(),
                                   [&](const COColumnMetadata& in_column) { return in_column.m_name == in_candidate; });
            };
            const quarn_string candidate = FreeName(in_name, taken);
            if (candidate == in_name)
            {
                return in_name;
            }
            QUARN_LOG_WARNING(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "AddUDTColumns",
                              "The field column %s of table %s.%s has the name of another column and is named %s.",
                              in_name.c_str(), in_keyspace.c_str(), in_table.GetTableName().c_str(), candidate.c_str());
            return candidate;
        }

        // Adds one column per field of a user-defined type, either to a table that has a column of
        // that type or, with in_isVirtual, to the virtual table of a collection holding such
        // values. The type must have been registered for the keyspace before. Key fields are also
        // appended to io_keyColumns, so that virtual tables can repeat them.
        void AddUDTColumns(GenerationRun& io_run, const quarn_string& in_keyspace, const quarn_string& in_parentName,
                           const quarn_string& in_typeName, bool in_isKey, bool in_isVirtual,
                           std::vector<COColumnMetadata>& io_keyColumns, COTableMetadata& io_table)
        {
            QUARN_LOG_FUNCTION_ENTRANCE(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "AddUDTColumns");
            auto found = io_run.m_schemaMap.find(in_keyspace + "." + in_typeName);
            // A type that was not registered, such as one with an empty name, adds no columns.
            if (found == io_run.m_schemaMap.end())
            {
                return;
            }
            const bool caseSensitive = io_run.m_settings.EnableCaseSensitive;
            for (const auto& [fieldName, fieldType] : found->second)
            {
                COColumnMetadata column;
                column.m_name = in_parentName + "_" + fieldName;
                // In a virtual table AddElementColumn settles the name instead, against that
                // table's own columns.
                if (!in_isVirtual)
                {
                    column.m_name = UnclashedFieldName(io_run, in_keyspace, io_table, column.m_name);
                }
                // For column home of type address and field city this gives home.city[address];
                // when names are case-sensitive, each of the three parts is put in double quotes
                // whatever characters it holds.
                column.m_selector = caseSensitive ? ("\"" + DoubleEmbeddedQuotes(in_parentName) + "\".\"" +
                                                     DoubleEmbeddedQuotes(fieldName) + "\"[\"" +
                                                     DoubleEmbeddedQuotes(in_typeName) + "\"]")
                                                  : (SelectorPart(in_parentName) + "." + SelectorPart(fieldName) + "[" +
                                                     SelectorPart(in_typeName) + "]");
                // Flattening goes one level deep: a field that is itself a user-defined type keeps
                // code 48 and becomes a single character column.
                column.m_valueType = ElementCode(fieldType);
                column.m_dataType = fieldType;
                // m_valueType describes the field, so this records that the value read from
                // Cassandra is the whole user-defined type.
                column.m_sourceValueType = CASS_VALUE_TYPE_UDT;
                SchemaGenerator::GetSqlType(column.m_valueType, io_run.m_settings, column.m_sqlType);
                column.m_isUdtField = true;
                if (in_isKey)
                {
                    column.m_isKey = 1;
                    // Copied once name, selector and types are settled, so the key column looks
                    // the same in the virtual tables as in the base table.
                    io_keyColumns.push_back(column);
                }
                if (in_isVirtual)
                {
                    column.m_role = CO_ROLE_ELEMENT_VALUE;
                    column.m_hidden = false;
                    AddElementColumn(io_run, in_keyspace, io_table, column);
                    continue;
                }
                AddPresentedColumn(io_run, in_keyspace, io_table, column);
            }
        }

        // Builds the virtual table of one collection column: the given key columns, the collection
        // itself as a hidden column, then the columns of one element. For a table orders with key
        // id and a map<int, int> named items, the columns are id, items (hidden), items_key and
        // items_value. A list gets items_index and items_value, a set items_value alone.
        void DeriveVirtualTables(GenerationRun& io_run, const quarn_string& in_keyspace, const quarn_string& in_table,
                                 const ColumnInfo& in_info, const COColumnMetadata& in_collection,
                                 const std::vector<COColumnMetadata>& in_keyColumns)
        {
            QUARN_LOG_FUNCTION_ENTRANCE(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "DeriveVirtualTables");
            const COConnectionSettings& settings = io_run.m_settings;
            // In this mode AddColumnsByType leaves the collection visible in its own table, so no
            // virtual table is made.
            if (CO_QUERY_MODE_CQL == settings.QueryMode)
            {
                return;
            }
            // A Cassandra table of the keyspace may hold the name: the virtual
            // table takes the next free one, so that both are presented.
            const quarn_string wanted = in_table + settings.VTTableNameSeparator + in_collection.m_name;
            // The whole keyspace is asked, not the table map, because a table with that name may
            // lie outside the filter or not be read yet.
            const quarn_string name = FreeName(wanted, [&](const quarn_string& in_candidate) {
                return (nullptr != io_run.m_keyspace) &&
                       (nullptr != cass_keyspace_meta_table_by_name_n(io_run.m_keyspace, in_candidate.data(),
                                                                      in_candidate.size()));
            });
            if (name != wanted)
            {
                QUARN_LOG_WARNING(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "DeriveVirtualTables",
                                  "The virtual table of %s.%s.%s is named %s: a table holds the name %s.",
                                  in_keyspace.c_str(), in_table.c_str(), in_collection.m_name.c_str(), name.c_str(),
                                  wanted.c_str());
            }
            const quarn_string key = in_keyspace + "." + name;
            // A table already in the map under this key is kept as it is, and nothing is built in
            // its place.
            if (io_run.m_tableMap.count(key) > 0)
            {
                return;
            }
            COTableMetadata table;
            table.SetSchemaNames(in_keyspace);
            // This sets the source and the presented name to the parent table; the next call
            // changes the presented one alone. In the other order the virtual table's own name
            // would be lost.
            table.SetTableNames(in_table);
            table.SetTableName(name);
            // AddUDTColumns requires a key list. Element fields are passed as non-key, so this one
            // stays empty.
            std::vector<COColumnMetadata> unusedKeys;
            // Keys go in before the elements, so when names clash the key keeps its name and the
            // element column is renamed.
            for (const COColumnMetadata& keyColumn : in_keyColumns)
            {
                AddPresentedColumn(io_run, in_keyspace, table, keyColumn);
            }
            COColumnMetadata source = in_collection;
            // Set on a copy, so the record is hidden here whatever in_collection says. It keeps
            // the collection's selector and data type in the table's record.
            source.m_hidden = true;
            table.AddOrReplaceColumn(source);

            const quarn_int32 type = in_collection.m_valueType;
            if (CASS_VALUE_TYPE_LIST == type)
            {
                // Starting from a copy keeps the collection's selector and data type; the name,
                // role and types are what set the index apart.
                COColumnMetadata index = in_collection;
                index.m_name = in_collection.m_name + "_index";
                index.m_role = CO_ROLE_ELEMENT_INDEX;
                // The position is an int, whatever the list holds.
                index.m_valueType = CASS_VALUE_TYPE_INT;
                index.m_sqlType = SQL_INTEGER;
                index.m_hidden = false;
                AddElementColumn(io_run, in_keyspace, table, index);
            }
            const bool isMap = (CASS_VALUE_TYPE_MAP == type);
            // Undoes the packing of AddColumnsByType. For map<int, frozen<address>> the packed
            // value is 9 + 48 * 65536 = 3145737, which gives 9 for the key and 48 for the value.
            // For a list or set the whole number is the element's code.
            const quarn_int32 keyCode = in_collection.m_elementTypes & 0xFFFF;
            const quarn_int32 valueCode = isMap ? ((in_collection.m_elementTypes >> 16) & 0xFFFF)
                                                : in_collection.m_elementTypes;
            const bool asString = settings.ReturnUdtAsString;

            // An element column keeps the collection's selector and source type, since its value
            // is read out of the collection, but takes its data type from sub-type in_subType: 0
            // for an element or a map's key, 1 for a map's value.
            auto addElement = [&](const char* in_suffix, quarn_int32 in_code, size_t in_subType) {
                COColumnMetadata element = in_collection;
                element.m_name = in_collection.m_name + in_suffix;
                element.m_valueType = in_code;
                element.m_dataType = (nullptr == in_collection.m_dataType)
                                         ? nullptr
                                         : cass_data_type_sub_data_type(in_collection.m_dataType, in_subType);
                SchemaGenerator::GetSqlType(in_code, settings, element.m_sqlType);
                element.m_role = CO_ROLE_ELEMENT_VALUE;
                element.m_hidden = false;
                AddElementColumn(io_run, in_keyspace, table, element);
            };

            if (isMap)
            {
                // Fields of a key and of a value are both named after the collection. If both
                // types have a field street, a map items yields items_street for the key and,
                // through AddElementColumn, items_street_2 for the value.
                if ((CASS_VALUE_TYPE_UDT == keyCode) && !asString)
                {
                    AddUDTColumns(io_run, in_keyspace, in_collection.m_name, in_info.m_firstSubTypeName, false,
                                  true, unusedKeys, table);
                }
                else
                {
                    addElement("_key", keyCode, 0);
                }
            }
            // The name belonging to valueCode: a list or set has its element in the first slot, a
            // map its value in the second.
            const quarn_string& valueTypeName = isMap ? in_info.m_secondSubTypeName : in_info.m_firstSubTypeName;
            if ((CASS_VALUE_TYPE_UDT == valueCode) && !asString)
            {
                AddUDTColumns(io_run, in_keyspace, in_collection.m_name, valueTypeName, false, true, unusedKeys,
                              table);
            }
            else
            {
                addElement("_value", valueCode, isMap ? 1 : 0);
            }
            table.m_collectionType = type;
            // Tells readers of the record that its keys are the partition key's columns alone.
            table.m_isStaticCollection = in_info.m_isStatic;
            io_run.m_tableMap.emplace(key, std::move(table));
        }

        // Turns columns of one kind into records, in the order given. FinalizeSourceTableMetadata
        // calls it for the partition key, the clustering key and then the rest; io_keyColumns
        // grows in the first two calls and is what the collections of the third build their
        // virtual tables from.
        void AddColumnsByType(GenerationRun& io_run, const quarn_string& in_keyspace, const quarn_string& in_table,
                              bool in_isKey, bool in_isNullableKey, const std::vector<ColumnInfo>& in_columns,
                              COTableMetadata& io_table, std::vector<COColumnMetadata>& io_keyColumns)
        {
            QUARN_LOG_FUNCTION_ENTRANCE(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "AddColumnsByType");
            const COConnectionSettings& settings = io_run.m_settings;
            for (const ColumnInfo& info : in_columns)
            {
                // The column itself gets no record, just its fields. in_isNullableKey is not
                // passed on, because IsNullable reports any user type field as nullable.
                if ((CASS_VALUE_TYPE_UDT == info.m_valueType) && !settings.ReturnUdtAsString)
                {
                    AddUDTColumns(io_run, in_keyspace, info.m_name, info.m_typeName, in_isKey, false, io_keyColumns,
                                  io_table);
                    continue;
                }
                COColumnMetadata column;
                column.m_name = info.m_name;
                column.m_selector = settings.EnableCaseSensitive ? DoubleEmbeddedQuotes(info.m_name) : info.m_name;
                column.m_valueType = info.m_valueType;
                SchemaGenerator::GetSqlType(info.m_valueType, settings, column.m_sqlType);
                column.m_dataType = info.m_dataType;
                // Keeps the type Cassandra really holds: a frozen list is presented as varchar but
                // is still marked as a list here. Without a data type it stays unknown.
                column.m_sourceValueType = (nullptr == info.m_dataType) ? static_cast<quarn_int32>(CASS_VALUE_TYPE_UNKNOWN)
                                                                        : cass_data_type_type(info.m_dataType);
                if (in_isKey)
                {
                    column.m_isKey = 1;
                    column.m_isNullableKey = in_isNullableKey;
                    io_keyColumns.push_back(column);
                }
                switch (info.m_valueType)
                {
                case CASS_VALUE_TYPE_LIST:
                case CASS_VALUE_TYPE_SET:
                case CASS_VALUE_TYPE_MAP:
                    // A map packs both codes into one number, the key's in the low 16 bits and the
                    // value's above it: map<int, int> gives 9 + 9 * 65536 = 589833.
                    // DeriveVirtualTables unpacks it.
                    column.m_elementTypes = (CASS_VALUE_TYPE_MAP == info.m_valueType)
                                                ? (info.m_firstSubType | (info.m_secondSubType << 16))
                                                : info.m_firstSubType;
                    // Outside CQL mode the virtual table presents the elements, so the collection
                    // stays in the record but is not shown.
                    column.m_hidden = (CO_QUERY_MODE_CQL != settings.QueryMode);
                    if (info.m_isStatic)
                    {
                        // A static collection is the partition's: its
                        // elements are keyed by the partition key alone.
                        const size_t count = std::min(io_run.m_partitionKeyCount, io_keyColumns.size());
                        const std::vector<COColumnMetadata> partitionKey(io_keyColumns.begin(),
                                                                         io_keyColumns.begin() + count);
                        DeriveVirtualTables(io_run, in_keyspace, in_table, info, column, partitionKey);
                    }
                    else
                    {
                        DeriveVirtualTables(io_run, in_keyspace, in_table, info, column, io_keyColumns);
                    }
                    break;
                case CASS_VALUE_TYPE_CUSTOM:
                case CASS_VALUE_TYPE_UNKNOWN:
                    // Hidden records pass AddPresentedColumn without the type name test, so such a
                    // column stays in the record and is not listed as left out.
                    column.m_hidden = true;
                    break;
                default:
                    break;
                }
                AddPresentedColumn(io_run, in_keyspace, io_table, column);
            }
        }

        // Builds the record of one table from the columns SetTableMetadata has gathered for it.
        // All of the table's columns must be gathered by then, as the name checks and the key
        // order depend on the complete set.
        void FinalizeSourceTableMetadata(GenerationRun& io_run, const quarn_string& in_keyspace, const quarn_string& in_table,
                                         bool in_hasStaticColumns)
        {
            QUARN_LOG_FUNCTION_ENTRANCE(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "FinalizeSourceTableMetadata");
            const quarn_string key = in_keyspace + "." + in_table;
            // Creates the record if there is none yet. The reference stays valid while
            // DeriveVirtualTables adds tables to the same map, because inserting into a std::map
            // does not move its other entries.
            COTableMetadata& table = io_run.m_tableMap[key];
            table.SetSchemaNames(in_keyspace);
            table.SetTableNames(in_table);
            std::vector<COColumnMetadata> keyColumns;
            io_run.m_partitionKeyCount = 0;
            ColumnMap* maps[] = {&io_run.m_partitionKeys, &io_run.m_clusteringKeys, &io_run.m_otherColumns};
            io_run.m_tableColumnNames.clear();
            // The names of all three kinds are collected before any column is added, so that a
            // field of a key column also avoids the name of a column that comes later.
            for (ColumnMap* map : maps)
            {
                auto found = map->find(key);
                for (size_t c = 0; (found != map->end()) && (c < found->second.size()); ++c)
                {
                    io_run.m_tableColumnNames.insert(found->second[c].m_name);
                }
            }
            // Partition key, clustering key, others: this is the presentation order, and it has
            // the key columns ready when the collections in the third map need them.
            for (size_t i = 0; i < 3; ++i)
            {
                auto found = maps[i]->find(key);
                if (found == maps[i]->end())
                {
                    continue;
                }
                std::vector<ColumnInfo>& columns = found->second;
                // Positions count within one kind. Where they are equal the name decides, so the
                // order does not depend on how the library lists the columns.
                std::stable_sort(columns.begin(), columns.end(), [](const ColumnInfo& a, const ColumnInfo& b) {
                    return (a.m_position != b.m_position) ? (a.m_position < b.m_position) : (a.m_name < b.m_name);
                });
                // The first two maps hold key columns. Clustering columns, at index 1, become
                // nullable when the table has static columns.
                AddColumnsByType(io_run, in_keyspace, in_table, i < 2, (1 == i) && in_hasStaticColumns, columns, table,
                                 keyColumns);
                if (0 == i)
                {
                    // Taken between the first and second pass, while the list holds the partition
                    // key alone. Static collections cut the key list to this length.
                    io_run.m_partitionKeyCount = keyColumns.size();
                }
            }
        }

        // Reads the columns of one table into the run's three maps, then has the record built from
        // them. Entries are appended under the table's key, so a table must be read once per run
        // or its columns would be gathered twice.
        void SetTableMetadata(GenerationRun& io_run, CassIterator* in_columns, const quarn_string& in_keyspace,
                              const quarn_string& in_table)
        {
            QUARN_LOG_FUNCTION_ENTRANCE(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "SetTableMetadata");
            const quarn_string key = in_keyspace + "." + in_table;
            const bool oldSchema = io_run.m_client.IsServerVersionBelow();
            bool hasStaticColumns = false;
            while (cass_iterator_next(in_columns))
            {
                const CassColumnMeta* meta = cass_iterator_get_column_meta(in_columns);
                const CassDataType* type = (nullptr == meta) ? nullptr : cass_column_meta_data_type(meta);
                if (nullptr == type)
                {
                    continue;
                }
                const quarn_int32 typeCode = cass_data_type_type(type);
                quarn_int32 valueType = typeCode;
                // Tuples and user-defined types keep their own code even when frozen, so that a
                // user type can still be flattened. Any other frozen type becomes varchar:
                // list<int> stays a list with a virtual table, frozen<list<int>> is one text
                // column.
                if ((CASS_VALUE_TYPE_TUPLE != typeCode) && (CASS_VALUE_TYPE_UDT != typeCode) &&
                    cass_data_type_is_frozen(type))
                {
                    valueType = CASS_VALUE_TYPE_VARCHAR;
                }
                else if (CASS_VALUE_TYPE_CUSTOM == typeCode)
                {
                    continue;
                }

                ColumnMap* map = &io_run.m_otherColumns;
                // Remembered per column, because static columns share a map with the regular ones
                // and a static collection is keyed differently.
                const bool isStatic = (CASS_COLUMN_TYPE_STATIC == cass_column_meta_type(meta));
                switch (cass_column_meta_type(meta))
                {
                case CASS_COLUMN_TYPE_PARTITION_KEY:
                    map = &io_run.m_partitionKeys;
                    break;
                case CASS_COLUMN_TYPE_CLUSTERING_KEY:
                    map = &io_run.m_clusteringKeys;
                    break;
                case CASS_COLUMN_TYPE_STATIC:
                    // One static column is enough to make all clustering columns of the table
                    // nullable.
                    hasStaticColumns = true;
                    break;
                default:
                    break;
                }
                ColumnInfo info;
                const char* name = nullptr;
                size_t length = 0;
                cass_column_meta_name(meta, &name, &length);
                info.m_name = (nullptr == name) ? quarn_string() : quarn_string(name, length);
                info.m_valueType = valueType;
                info.m_isStatic = isStatic;

                // The metadata field that holds a key column's place goes by a different name
                // depending on the server version.
                const CassValue* position =
                    cass_column_meta_field_by_name(meta, oldSchema ? "component_index" : "position");
                cass_int32_t positionValue = 0;
                // A missing, null or non-integer field leaves the position at 0.
                if ((nullptr != position) && !cass_value_is_null(position) &&
                    (CASS_OK == cass_value_get_int32(position, &positionValue)))
                {
                    info.m_position = positionValue;
                }
                // A user-defined type is replaced by the keyspace's definition. If there is none
                // the pointer is null, RecordCollectionTypes records nothing, and flattening then
                // adds no columns.
                info.m_dataType = (CASS_VALUE_TYPE_UDT == valueType) ? FindUserType(io_run, type) : type;
                // Must run before the next statement moves info into the map.
                RecordCollectionTypes(io_run, in_keyspace, info.m_dataType, info);
                (*map)[key].push_back(std::move(info));
                io_run.m_tableMap[key];
            }
            FinalizeSourceTableMetadata(io_run, in_keyspace, in_table, hasStaticColumns);
        }

        // The columns the client library could give no type (a custom type, a
        // user type it cannot build) are not among the table's; each is
        // named in the log, the rest of the table is presented.
        void WarnOfLeftOutColumns(GenerationRun& io_run, const CassTableMeta* in_table, const quarn_string& in_keyspace,
                                  const quarn_string& in_tableName)
        {
            // Called after SetTableMetadata, which creates the table's record. If no record
            // exists, the column is logged and not recorded.
            for (size_t i = 0, n = cass_table_meta_left_out_count(in_table); i < n; ++i)
            {
                const char* name = nullptr;
                const char* type = nullptr;
                const char* reason = nullptr;
                size_t nameLength = 0;
                size_t typeLength = 0;
                size_t reasonLength = 0;
                if (CASS_OK != cass_table_meta_left_out(in_table, i, &name, &nameLength, &type, &typeLength, &reason,
                                                        &reasonLength))
                {
                    continue;
                }
                QUARN_LOG_WARNING(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS, "WarnOfLeftOutColumns",
                                  "Column %s of table %s.%s has the type %s, which cannot be read (%s), and is left out.",
                                  quarn_string(name, nameLength).c_str(), in_keyspace.c_str(), in_tableName.c_str(),
                                  quarn_string(type, typeLength).c_str(), quarn_string(reason, reasonLength).c_str());
                const auto table = io_run.m_tableMap.find(in_keyspace + "." + in_tableName);
                if (table != io_run.m_tableMap.end())
                {
                    table->second.AddLeftOutColumn(quarn_string(name, nameLength),
                                                   quarn_wstring(type, static_cast<quarn_int32>(typeLength),
                                                                 Support::ENC_UTF8));
                }
            }
        }

        // Walks the snapshot's keyspaces and tables, and reads each table that the filter names or
        // whose virtual tables it may name. Without a snapshot the outputs stay as they are.
        void GenerateSourceTablesForAtLeastCass2_0(GenerationRun& io_run, const quarn_wstring& in_keyspaceFilter,
                                                   const quarn_wstring& in_tableFilter, bool in_anyCase)
        {
            QUARN_LOG_FUNCTION_ENTRANCE(io_run.m_client.GetLog(), GEN_NS, GEN_CLASS,
                                        "GenerateSourceTablesForAtLeastCass2_0");
            // Held for the run; the data types the records borrow are the
            // session's, valid after the snapshot is gone.
            const COSchemaSnapshot held = io_run.m_client.CurrentSchemaSnapshot();
            const CassSchemaMeta* snapshot = held.get();
            if (nullptr == snapshot)
            {
                return;
            }
            // in_anyCase overrides the connection's setting. It also turns off the early stops
            // below, since several names that differ in case may then match.
            const bool caseSensitive = io_run.m_settings.EnableCaseSensitive && !in_anyCase;
            CassIteratorHandle keyspaces(cass_iterator_keyspaces_from_schema_meta(snapshot));
            while (keyspaces && cass_iterator_next(keyspaces.Get()))
            {
                const CassKeyspaceMeta* keyspace = cass_iterator_get_keyspace_meta(keyspaces.Get());
                if (nullptr == keyspace)
                {
                    continue;
                }
                const char* text = nullptr;
                size_t length = 0;
                cass_keyspace_meta_name(keyspace, &text, &length);
                const quarn_string keyspaceName = (nullptr == text) ? quarn_string() : quarn_string(text, length);
                if (!NameMatches(keyspaceName, in_keyspaceFilter, caseSensitive))
                {
                    continue;
                }

                // Types of the previous keyspace must be gone, or a column could pick up a type of
                // the same name from the wrong keyspace.
                io_run.m_userTypes.clear();
                io_run.m_keyspace = keyspace;
                CassIteratorHandle types(cass_iterator_user_types_from_keyspace_meta(keyspace));
                // All types are collected before the first table is read, because SetTableMetadata
                // looks them up for each column.
                while (types && cass_iterator_next(types.Get()))
                {
                    const CassDataType* type = cass_iterator_get_user_type(types.Get());
                    if (nullptr != type)
                    {
                        io_run.m_userTypes[DataTypeName(type)] = type;
                    }
                }

                CassIteratorHandle tables(cass_iterator_tables_from_keyspace_meta(keyspace));
                while (tables && cass_iterator_next(tables.Get()))
                {
                    const CassTableMeta* table = cass_iterator_get_table_meta(tables.Get());
                    if (nullptr == table)
                    {
                        continue;
                    }
                    cass_table_meta_name(table, &text, &length);
                    const quarn_string tableName = (nullptr == text) ? quarn_string() : quarn_string(text, length);
                    const bool named = NameMatches(tableName, in_tableFilter, caseSensitive);
                    // A filter orders_vt_items, with _vt_ as the separator, does not name the
                    // table orders, but orders must be read for its virtual tables to exist.
                    if (!named && !NamesVirtualTableOf(tableName, in_tableFilter, caseSensitive,
                                                       io_run.m_settings.VTTableNameSeparator))
                    {
                        continue;
                    }
                    CassIteratorHandle columns(cass_iterator_columns_from_table_meta(table));
                    if (columns)
                    {
                        SetTableMetadata(io_run, columns.Get(), keyspaceName, tableName);
                    }
                    WarnOfLeftOutColumns(io_run, table, keyspaceName, tableName);
                    // A table read just for a possible virtual table does not end the search: a
                    // Cassandra table that really has the filter's name may still follow.
                    if (named && !in_tableFilter.IsNull() && !in_anyCase)
                    {
                        break;
                    }
                }
                // Both are borrowed from this keyspace, so they are reset before the loop moves on
                // or ends.
                io_run.m_userTypes.clear();
                io_run.m_keyspace = nullptr;
                // Keyspaces that do not match were skipped above, so reaching this point with a
                // filter means its keyspace has been read.
                if (!in_keyspaceFilter.IsNull() && !in_anyCase)
                {
                    break;
                }
            }
        }
    }

    // Adds the records of the matching tables and their virtual tables to io_tableMap, and
    // refreshes the field lists of the user types it meets in the client's schema map. A null
    // filter selects everything.
    void SchemaGenerator::GenerateTables(CassandraClient& in_client, COTableMap& io_tableMap,
                                         const quarn_wstring& in_keyspaceFilter, const quarn_wstring& in_tableFilter,
                                         bool in_anyCase)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_client.GetLog(), GEN_NS, GEN_CLASS, "GenerateTables");
        // The values follow the member order of GenerationRun: four references, six empty
        // containers, the keyspace pointer and the partition key count.
        GenerationRun run{in_client, *in_client.GetSettings(), io_tableMap, in_client.GetSchemaMap(), {}, {}, {}, {}, {}, {}, nullptr, 0};
        GenerateSourceTablesForAtLeastCass2_0(run, in_keyspaceFilter, in_tableFilter, in_anyCase);
    }

    // Appends a result column for each column of the record that is not hidden, in record order.
    // It returns true or throws.
    bool SchemaGenerator::SetColumnMetadata(CassandraClient& in_client, const COTableMetadata& in_table,
                                            DSI::DSIResultSetColumns& io_columns)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_client.GetLog(), GEN_NS, GEN_CLASS, "SetColumnMetadata");
        const quarn_wstring schema(in_table.GetSchemaName().data(),
                                   static_cast<quarn_int32>(in_table.GetSchemaName().size()), Support::ENC_UTF8);
        const quarn_wstring table(in_table.GetTableName().data(),
                                  static_cast<quarn_int32>(in_table.GetTableName().size()), Support::ENC_UTF8);
        // Counted before the loop, so a table that is too wide is refused before any column has
        // been added to io_columns.
        const size_t visible = static_cast<size_t>(std::count_if(
            in_table.m_columns.begin(), in_table.m_columns.end(), [](const COColumnMetadata& in_column) { return !in_column.m_hidden; }));
        // 65534 columns are the most accepted, and that is the limit the message names; 65535 is
        // already refused.
        if (visible >= std::numeric_limits<quarn_uint16>::max())
        {
            // Another client may make a table of any width; a column list
            // numbers its columns in 16 bits.
            throw Support::ErrorException(
                Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, CO_MESSAGE_COMPONENT, quarn_wstring(u"COTooManyTableColumns"),
                {schema + quarn_wstring(u".") + table, Support::NumberConverter::ConvertUInt64ToWString(visible),
                 Support::NumberConverter::ConvertUInt32ToWString(std::numeric_limits<quarn_uint16>::max() - 1)});
        }
        for (const COColumnMetadata& column : in_table.m_columns)
        {
            if (column.m_hidden)
            {
                continue;
            }
            const bool notNullable = !IsNullable(column);
            Support::AutoPtr<DSI::DSIResultSetColumn> description;
            COTypeMapper::CreateTableColumn(
                description, u"Cassandra", schema, table,
                quarn_wstring(column.m_name.data(), static_cast<quarn_int32>(column.m_name.size()), Support::ENC_UTF8),
                *in_client.GetSettings(), column.m_valueType, static_cast<quarn_int16>(column.m_sqlType),
                notNullable ? SQL_NO_NULLS : SQL_NULLABLE);
            io_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(std::move(description)));
        }
        return true;
    }

    // The order of the tests carries the rule: a user type field, or a clustering column of a
    // table with static columns, is nullable even though m_isKey is 1, so the key test must come
    // second.
    bool SchemaGenerator::IsNullable(const COColumnMetadata& in_column)
    {
        // A field of a frozen user type may be NULL in a key as anywhere.
        if (in_column.m_isUdtField || in_column.m_isNullableKey)
        {
            return true;
        }
        if (1 == in_column.m_isKey)
        {
            return false;
        }
        // Cassandra collections hold no null elements, so element and index columns are reported
        // as not nullable. Whatever remains, such as a regular column, may be NULL.
        return (CO_ROLE_ELEMENT_VALUE != in_column.m_role) && (CO_ROLE_ELEMENT_INDEX != in_column.m_role);
    }

    // Maps a client library value type to an ODBC SQL type under the connection's settings. A type
    // without a case leaves io_sqlType as the caller passed it, so the caller's starting value is
    // the result; a fresh COColumnMetadata starts at 0.
    void SchemaGenerator::GetSqlType(quarn_int32 in_valueType, const COConnectionSettings& in_settings,
                                     quarn_int32& io_sqlType)
    {
        // ODBC 2 applications know the older date and time codes, so for them SQL_TIMESTAMP,
        // SQL_DATE and SQL_TIME replace the SQL_TYPE_ codes of ODBC 3.
        const bool odbc2 = in_settings.OdbcVersion < 3;
        const quarn_int32 character = in_settings.UseSqlWVarchar ? SQL_WVARCHAR : SQL_VARCHAR;
        switch (in_valueType)
        {
        case CASS_VALUE_TYPE_ASCII:
        // An address is written in ASCII characters, so like ascii it needs no wide type, whatever
        // UseSqlWVarchar says.
        case CASS_VALUE_TYPE_INET:
            io_sqlType = SQL_VARCHAR;
            break;
        case CASS_VALUE_TYPE_TEXT:
        case CASS_VALUE_TYPE_VARCHAR:
        // User-defined types and tuples reach applications as text, so they follow the same
        // setting as text columns.
        case CASS_VALUE_TYPE_UDT:
        case CASS_VALUE_TYPE_TUPLE:
            io_sqlType = character;
            break;
        case CASS_VALUE_TYPE_LIST:
        case CASS_VALUE_TYPE_MAP:
        case CASS_VALUE_TYPE_SET:
            // In CQL mode the collection is shown as text and follows the setting for character
            // types. In the other modes its column is hidden.
            io_sqlType = (CO_QUERY_MODE_CQL == in_settings.QueryMode) ? character : SQL_VARCHAR;
            break;
        case CASS_VALUE_TYPE_BIGINT:
        // A counter is a 64-bit integer, like bigint.
        case CASS_VALUE_TYPE_COUNTER:
            io_sqlType = SQL_BIGINT;
            break;
        case CASS_VALUE_TYPE_BLOB:
            io_sqlType = SQL_VARBINARY;
            break;
        case CASS_VALUE_TYPE_BOOLEAN:
            io_sqlType = SQL_BIT;
            break;
        case CASS_VALUE_TYPE_DECIMAL:
            io_sqlType = SQL_DECIMAL;
            break;
        case CASS_VALUE_TYPE_DOUBLE:
            io_sqlType = SQL_DOUBLE;
            break;
        case CASS_VALUE_TYPE_FLOAT:
            io_sqlType = SQL_REAL;
            break;
        case CASS_VALUE_TYPE_INT:
            io_sqlType = SQL_INTEGER;
            break;
        case CASS_VALUE_TYPE_TIMESTAMP:
            io_sqlType = odbc2 ? SQL_TIMESTAMP : SQL_TYPE_TIMESTAMP;
            break;
        case CASS_VALUE_TYPE_UUID:
        case CASS_VALUE_TYPE_TIMEUUID:
            // ODBC 2 has no GUID type, so the value is presented there as its text.
            io_sqlType = odbc2 ? SQL_VARCHAR : SQL_GUID;
            break;
        case CASS_VALUE_TYPE_VARINT:
            // A varint has no upper bound, so no SQL integer type could hold all its values.
            io_sqlType = SQL_NUMERIC;
            break;
        case CASS_VALUE_TYPE_DATE:
            io_sqlType = odbc2 ? SQL_DATE : SQL_TYPE_DATE;
            break;
        case CASS_VALUE_TYPE_TIME:
            io_sqlType = odbc2 ? SQL_TIME : SQL_TYPE_TIME;
            break;
        case CASS_VALUE_TYPE_SMALL_INT:
            io_sqlType = SQL_SMALLINT;
            break;
        case CASS_VALUE_TYPE_TINY_INT:
            io_sqlType = SQL_TINYINT;
            break;
        default:
            break;
        }
    }
}
}
