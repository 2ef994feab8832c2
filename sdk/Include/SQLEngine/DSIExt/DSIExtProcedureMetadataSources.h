// The engine's generic SQLProcedures source: every procedure the metadata
// helper names that the data engine opens, one row each.  The data engine
// makes it only for a connection that reports stored procedures.
#pragma once

#include "SQLEngine/DSIExt/DSIExtPartiallyFilteredMetadataSource.h"
#include "SQLEngine/Core/DSIExtProcedure.h"

#include <memory>

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtSqlDataEngine;

    class DSIExtProceduresMetadataSource : public DSIExtPartiallyFilteredMetadataSource
    {
    public:
        /// "InvalidArgument" for a null data engine.
        DSIExtProceduresMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                       Support::AutoPtr<DSIExtMetadataHelper> in_helper, DSIExtSqlDataEngine* in_engine);
        ~DSIExtProceduresMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        /// The next procedure that opens; one the data engine cannot open is
        /// logged and passed over.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        std::shared_ptr<DSIExtProcedure> m_current;
        DSIExtSqlDataEngine* m_engine;
    };
}
}
