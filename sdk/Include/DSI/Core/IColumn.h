// IColumn: the column interface shared by result columns of data sources and
// the engine's value expressions: names, type, flags, collation and hasher.
#pragma once

#include "DSI/Client/ICollation.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
    class SqlTypeMetadata;
}

namespace DSI
{
    class DSIColumnMetadata;

    class IColumn
    {
    public:
        virtual ~IColumn() = default;

        virtual quarn_unsigned_native GetColumnSize() = 0;
        virtual quarn_int32 GetSearchable() = 0;
        virtual void GetLabel(quarn_wstring& out_label) = 0;

        /// Columns that keep no base names answer with the plain names.
        virtual quarn_wstring GetBaseColumnName();
        virtual void GetName(quarn_wstring& out_name) = 0;
        virtual quarn_wstring GetBaseTableName();
        virtual void GetTableName(quarn_wstring& out_name) = 0;
        virtual void GetCatalogName(quarn_wstring& out_name) = 0;
        virtual void GetSchemaName(quarn_wstring& out_name) = 0;
        virtual Support::SqlTypeMetadata* GetMetadata() = 0;
        virtual DSIColumnMetadata* GetColumnMetadata() = 0;
        virtual quarn_int32 GetUpdatable() = 0;

        /// Writes the column's description to the log.
        virtual void LogColumn(Support::ILogger* in_log) = 0;

        virtual bool IsAutoUnique() = 0;
        virtual bool IsCaseSensitive() = 0;
        virtual quarn_int32 IsNullable() = 0;
        virtual bool IsUnnamed() = 0;
        virtual bool GetFourthFlag() = 0;
        virtual quarn_int32 GetCollatingCoercibility() = 0;

        /// A new reference to the column's collation.
        virtual Support::SharedPtr<ICollation> GetCollation() = 0;

        /// A seeded hasher for the column's type, or null when it has none.
        virtual Support::AutoPtr<Support::IHasher> CreateHasher(quarn_uint32 in_seed) = 0;
    };
}
}
