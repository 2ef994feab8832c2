// COTypeInfoMetadataSource: the rows of SQLGetTypeInfo, one per Cassandra
// type under the SQL type it is presented as.
#pragma once

#include <vector>

#include "Core/DSI/COConnectionSettings.h"
#include "SQLEngine/DSIExt/DSIExtTypeInfoMetadataSource.h"
#include "Support/Logging/ILogger.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COTypeInfoMetadataSource : public SQLEngine::DSIExtTypeInfoMetadataSource
    {
    public:
        COTypeInfoMetadataSource(const COConnectionSettings* in_settings,
                                 const DSI::DSIMetadataRestrictions& in_restrictions, Support::ILogger* in_log,
                                 bool in_isODBC3);
        ~COTypeInfoMetadataSource() override = default;

    protected:
        SQLEngine::DSIExtTypeInfoAnswer PrepareType(SQLEngine::DSIExtTypeInfoRow& io_row) override;

    private:
        // Names the row of an SQL type (the Cassandra type under it).
        SQLEngine::DSIExtTypeInfoAnswer NameType(SQLEngine::DSIExtTypeInfoRow& io_row);

        // The row's size and scale as SQLColumns reports a column of its type.
        void SizeAsColumn(SQLEngine::DSIExtTypeInfoRow& io_row) const;

        // Names the row and answers whether more names follow for its SQL type.
        SQLEngine::DSIExtTypeInfoAnswer NameRow(SQLEngine::DSIExtTypeInfoRow& io_row, const char* const* in_names,
                                               quarn_uint16 in_count, quarn_uint16& io_variant);

        const COConnectionSettings* m_settings;
        Support::ILogger* m_log;
        quarn_uint16 m_bigintVariant;
        quarn_uint16 m_varcharVariant;
        quarn_uint16 m_wvarcharVariant;
        // The type names of the SQL_VARCHAR and SQL_WVARCHAR rows.
        std::vector<const char*> m_narrowNames;
        std::vector<const char*> m_wideNames;
    };
}
}
