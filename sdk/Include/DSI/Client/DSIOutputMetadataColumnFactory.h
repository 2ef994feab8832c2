// DSIOutputMetadataColumnFactory: the fixed shape of every catalog result.
// Each metadata table has an ordered list of output column tags (two lists
// where OLE DB clients see other columns), and each tag one definition: its
// name in every name form, its SQL type, its nullability and where its
// length comes from.
#pragma once

#include "DSI/Client/DSIDataEngine.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadataFactory;
}

namespace DSI
{
    class DSIMetadataSource;
    class IStatement;

    /// One entry of a column list: the tag and the value kind of a column.
    struct DSIOutputColumnEntry
    {
        quarn_int32 m_columnTag;
        DSIOutputColumnValueKind m_valueKind;
    };

    /// A constant list of entries; a table id without a list has none.
    struct DSIOutputColumnList
    {
        const DSIOutputColumnEntry* m_entries;
        quarn_uint32 m_count;
    };

    class DSIOutputMetadataColumnFactory
    {
    public:
        DSIOutputMetadataColumnFactory() = delete;

        /// The column of one tag in a result of the table id; "InvalidColumnTag"
        /// for a number that is no tag.
        static Support::AutoPtr<DSIOutputMetadataColumn> CreateOutputMetadataColumn(
            IStatement* in_statement, DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
            DSIOutputColumnValueKind in_valueKind, DSIDataEngine::CatalogFunctionHelper* in_helper,
            bool in_isOLEDBClient, bool in_isAlternateClient, bool in_isODBC3Behavior);

        /// The shared builder of the character columns: WVARCHAR when of
        /// variable length, else WCHAR, of the given length and collation.
        static Support::AutoPtr<DSIOutputMetadataColumn> CreateCharacterColumn(
            Support::SqlTypeMetadataFactory* in_typeMetadataFactory, quarn_int32 in_columnTag,
            DSIOutputColumnValueKind in_valueKind, quarn_uint16 in_length, const quarn_wstring& in_name,
            Support::SharedPtr<ICollation> in_collation, quarn_int32 in_nullable, bool in_isVariableLength);

        /// The list of the table id: the OLE DB one when asked for and there is
        /// one; the empty list for an unknown id.
        static DSIOutputColumnList GetOutputColumnList(DSIMetadataTableId in_metadataTableId, bool in_isOLEDBClient);

        /// Appends the columns of the table id to io_columns, then applies the
        /// source's replacement metadata when a source is given.
        /// "InvalidMetadataTableID" for a table id without a list.
        static void PopulateDSIOutputMetadataColumnList(IStatement* in_statement,
                                                        DSIMetadataTableId in_metadataTableId,
                                                        bool in_isOLEDBClient, bool in_isODBC3Behavior,
                                                        DSIOutputMetadataColumnVector& io_columns,
                                                        DSIDataEngine::CatalogFunctionHelper* in_helper,
                                                        DSIMetadataSource* in_source);

        /// Gives each column the source's replacement metadata for its tag.
        static void ApplyCustomColumnMetadata(DSIMetadataSource* in_source, DSIOutputMetadataColumnVector& io_columns);
    };
}
}
