// The whole-value output parameter conversion: the target buffer set, and
// the value converted once into it with its length and indicator.
#include "ODBC/DataProcessing/FixedWidthOutputConverter.h"

#include "DSI/Core/IConnection.h"
#include "ODBC/DataProcessing/LengthBuffer.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace ODBC
{
    // The value is read through m_adaptor by both SetTarget and Convert, and each restarts it
    // first. Convert asserts that SetTarget has already supplied a target and a converter.
    FixedWidthOutputConverter::FixedWidthOutputConverter(DSI::IConnection* in_connection,
                                                         DiagManager* in_diagManager, quarn_uint16 in_parameter,
                                                         Support::SqlData* in_value)
        : m_connection(in_connection),
          m_diagManager(in_diagManager),
          m_adaptor(in_value, in_parameter),
          m_parameter(in_parameter)
    {
    }

    FixedWidthOutputConverter::~FixedWidthOutputConverter() = default;

    void FixedWidthOutputConverter::SetTarget(Support::SqlCData* in_target)
    {
        QUARN_ASSERT(in_target);
        // Replaced on every call, even when the converter is kept, because Convert writes to
        // whichever target was set last.
        m_target = in_target;
        const quarn_int16 cType = in_target->GetMetadata()->GetCType();
        // The converter is rebuilt only when there is none yet or the C type changes; moving to
        // another buffer of the same type keeps it.
        if (m_converter.IsNull() || (cType != m_cType))
        {
            // Creating the converter takes a piece of the value as its model, so the adaptor is
            // set to the start first. Convert restarts it again, so this read costs the later
            // conversion nothing.
            m_adaptor.Restart();
            m_converter = m_connection->GetSqlConverterFactory()->CreateNewSqlToCConverter(
                m_adaptor.GetData(0, -1), in_target, m_diagManager);
            m_cType = cType;
        }
    }

    // Returns 1 for a NULL that has no indicator to report it, otherwise 0. Warnings are posted
    // through Check and do not alter the return value.
    quarn_int32 FixedWidthOutputConverter::Convert(SQLLEN* io_length, SQLLEN* io_indicator,
                                                   quarn_signed_native in_row)
    {
        QUARN_ASSERT((nullptr != m_target) && !m_converter.IsNull());
        m_row = in_row;
        // Without the restart, a second Convert would go on from where the previous read ended.
        m_adaptor.Restart();
        Support::SqlData* source = m_adaptor.GetData(0, -1);
        Support::AutoPtr<Support::ConversionResult> result = m_converter->Convert(*source, *m_target);
        if (result)
        {
            // The parameter number is passed as it stands, while the cell conversion adds one to
            // its column index.
            result->Check(m_diagManager, m_parameter, m_row, true);
        }
        if (nullptr != io_length)
        {
            // Any remainder other than 0, a negative one included, means the converted length does
            // not cover the whole value.
            StoreLength(io_length, (0 != m_adaptor.GetRemainingLength())
                                       ? SQL_NO_TOTAL
                                       : static_cast<SQLLEN>(m_target->GetConvertedLength()));
        }
        if (m_target->IsNull())
        {
            if (nullptr == io_indicator)
            {
                return 1;
            }
            // Comes after the length for the same reason as in the cell conversion: a shared
            // buffer must end with SQL_NULL_DATA.
            StoreLength(io_indicator, SQL_NULL_DATA);
        }
        return 0;
    }
}
}
