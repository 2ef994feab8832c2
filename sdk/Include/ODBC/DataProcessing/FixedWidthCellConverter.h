// FixedWidthCellConverter: converts one result cell whole into the
// application buffer with a per-value SQL-to-C converter: every value that
// is not delivered in parts (numbers, dates, GUIDs, and character or binary
// values read into such types).
#pragma once

#include <sqlext.h>

#include <string>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class ConversionResult;
    class ISqlToCConverter;
    class SqlCData;
    class SqlData;
    class SqlTypeMetadata;
}

namespace DSI
{
    class IConnection;
    class IResult;
}

namespace ODBC
{
    class DiagManager;

    class FixedWidthCellConverter
    {
    public:
        /// in_columnIndex is the column number minus 1.
        FixedWidthCellConverter(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                DSI::IResult* in_result, quarn_uint16 in_columnIndex,
                                Support::SqlTypeMetadata* in_metadata);
        ~FixedWidthCellConverter();

        FixedWidthCellConverter(const FixedWidthCellConverter&) = delete;
        FixedWidthCellConverter& operator=(const FixedWidthCellConverter&) = delete;

        /// Makes the converter for the pair; an unsupported pair raises the
        /// factory's exception.
        void SetTarget(Support::SqlCData* in_target);

        /// An OutputDataResult: complete, NULL without an indicator pointer,
        /// or warned when the conversion posted a warning for the row and
        /// column; errors are thrown.  A non-NULL value sets a separate
        /// indicator to 0.
        quarn_int32 ConvertFixedWidthType(SQLLEN* io_length, SQLLEN* io_indicator, quarn_signed_native in_row);

        quarn_int16 GetTargetCType() const { return m_targetCType; }

    private:
        // The exact text of a number the source could not hold, as the
        // value's own text would be delivered.
        Support::AutoPtr<Support::ConversionResult> DeliverNumberText(const std::string& in_text);

        DSI::IConnection* m_connection;
        DiagManager* m_diagManager;
        DSI::IResult* m_result;
        Support::AutoPtr<Support::SqlData> m_source;
        Support::SqlCData* m_target = nullptr;
        Support::AutoPtr<Support::ISqlToCConverter> m_converter;
        quarn_uint16 m_columnIndex;
        quarn_int16 m_targetCType = 0;
    };
}
}
