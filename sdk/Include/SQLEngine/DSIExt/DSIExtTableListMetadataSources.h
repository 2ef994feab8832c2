// The engine's generic sources of the SQLTables family: the table list, the
// catalog list, the schema list and the list of catalog-and-schema pairs.
// Each walks the tables the data engine's metadata helper enumerates and
// derives its rows from their names alone, reporting every catalog, schema
// or pair once, at its first appearance.
#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExt/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/AutoPtr.h"

#include <map>
#include <set>

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtSqlDataEngine;

    /// The base of the three list sources: the helper and the current table.
    class DSIExtNameListMetadataSourceBase : public DSI::DSIMetadataSource
    {
    public:
        /// "InvalidArgument" for a null helper.
        DSIExtNameListMetadataSourceBase(const DSI::DSIMetadataRestrictions& in_restrictions,
                                         Support::AutoPtr<DSIExtMetadataHelper> in_helper);
        ~DSIExtNameListMetadataSourceBase() override;

        void CloseCursor() override {}

        /// A name, or SQL NULL for the null string.
        static bool OutputNameOf(const Support::quarn_wstring& in_name, Support::SqlData* io_data,
                                 quarn_signed_native in_offset, quarn_signed_native in_maxSize);

        /// "InvalidColumnNum" with the tag.
        [[noreturn]] static void RaiseUnknownColumnOf(quarn_int32 in_columnTag);

    protected:
        /// The next table of the helper; raises for any direction but next.
        bool NextTable(quarn_int32 in_direction);

        Support::AutoPtr<DSIExtMetadataHelper> m_helper;
        DSIExtMetadataIdentifier m_current;
    };

    class DSIExtCatalogsOnlyMetadataSource : public DSIExtNameListMetadataSourceBase
    {
    public:
        using DSIExtNameListMetadataSourceBase::DSIExtNameListMetadataSourceBase;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        std::set<Support::quarn_wstring> m_seen;
    };

    class DSIExtSchemasOnlyMetadataSource : public DSIExtNameListMetadataSourceBase
    {
    public:
        DSIExtSchemasOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                        Support::AutoPtr<DSIExtMetadataHelper> in_helper);
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        std::set<Support::quarn_wstring> m_seen;
        Support::quarn_wstring m_catalogRestriction;
    };

    class DSIExtCatalogSchemasOnlyMetadataSource : public DSIExtNameListMetadataSourceBase
    {
    public:
        using DSIExtNameListMetadataSourceBase::DSIExtNameListMetadataSourceBase;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        std::map<Support::quarn_wstring, std::set<Support::quarn_wstring>> m_seen;
    };

    class DSIExtTablesMetadataSource : public DSIExtPartiallyFilteredMetadataSource
    {
    public:
        DSIExtTablesMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                   Support::AutoPtr<DSIExtMetadataHelper> in_helper, DSIExtSqlDataEngine* in_engine);

        void CloseCursor() override {}
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        DSIExtSqlDataEngine* m_engine;
    };
}
}
