// FixedWidthOutputConverter: delivers one output parameter's value whole into
// the application's buffer with a per-value SQL-to-C converter: every output
// value that is not a character or binary value read into a character or
// binary buffer.  The output parameter iterator keeps one per such parameter
// while the application descriptor stays attached, and gives it each set's
// value in turn.
#pragma once

#include <sqlext.h>

#include "ODBC/DataProcessing/OutputParamAdaptor.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class ISqlToCConverter;
    class SqlCData;
    class SqlData;
}

namespace DSI
{
    class IConnection;
}

namespace ODBC
{
    class DiagManager;

    class FixedWidthOutputConverter
    {
    public:
        /// in_value is not owned.
        FixedWidthOutputConverter(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                  quarn_uint16 in_parameter, Support::SqlData* in_value);
        ~FixedWidthOutputConverter();

        FixedWidthOutputConverter(const FixedWidthOutputConverter&) = delete;
        FixedWidthOutputConverter& operator=(const FixedWidthOutputConverter&) = delete;

        /// The application's buffer (not owned); a converter is made for its
        /// C type unless the one made last serves that type.
        void SetTarget(Support::SqlCData* in_target);

        /// The value handed out from now on.
        void ResetSqlData(Support::SqlData* in_value) { m_adaptor.ResetSqlData(in_value); }

        /// 0: delivered (a NULL through the indicator); 1: NULL and no
        /// indicator.  Either pointer may be null, both may be the same (the
        /// indicator is written after the length).
        quarn_int32 Convert(SQLLEN* io_length, SQLLEN* io_indicator, quarn_signed_native in_row);

    private:
        DSI::IConnection* m_connection;
        DiagManager* m_diagManager;
        OutputParamAdaptor m_adaptor;
        quarn_signed_native m_row = 1;
        quarn_uint16 m_parameter;
        Support::AutoPtr<Support::ISqlToCConverter> m_converter;
        Support::SqlCData* m_target = nullptr;
        quarn_int16 m_cType = 0;
    };
}
}
