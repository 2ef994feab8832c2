// The whole-value cell conversion: the target buffer set, and one
// SQL-to-C conversion per cell with its length and indicator written.
#include "ODBC/DataProcessing/FixedWidthCellConverter.h"

#include "DSI/Core/IConnection.h"
#include "DSI/Core/IResult.h"
#include "ODBC/DataProcessing/LengthBuffer.h"
#include "ODBC/DataProcessing/NumberTextDelivery.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/DataProcessing/OutputDataStrategy.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/NumberTextException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Quarn
{
namespace ODBC
{
    // The source value is built once from the column's metadata and refilled for every row,
    // whereas the converter needs a target and is missing until SetTarget runs. SetTarget
    // therefore has to come before ConvertFixedWidthType. The connection, diagnostics and result
    // pointers are used again on later calls and must stay valid as long as cells are converted.
    FixedWidthCellConverter::FixedWidthCellConverter(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                                     DSI::IResult* in_result, quarn_uint16 in_columnIndex,
                                                     Support::SqlTypeMetadata* in_metadata)
        : m_connection(in_connection),
          m_diagManager(in_diagManager),
          m_result(in_result),
          m_source(in_connection->GetSqlDataFactory()->CreateNewSqlData(in_metadata)),
          m_columnIndex(in_columnIndex)
    {
    }

    FixedWidthCellConverter::~FixedWidthCellConverter() = default;

    void FixedWidthCellConverter::SetTarget(Support::SqlCData* in_target)
    {
        QUARN_ASSERT(in_target);
        // A converter is made for one pairing of source and target, so each call builds a new one,
        // even for a target of the same C type.
        m_converter =
            m_connection->GetSqlConverterFactory()->CreateNewSqlToCConverter(m_source.Get(), in_target, m_diagManager);
        m_target = in_target;
        // Kept for the fetch's catch block, which decides by C type whether a number may be
        // delivered as text.
        m_targetCType = in_target->GetMetadata()->GetCType();
    }

    // Takes the place of m_converter->Convert when the number arrived only as text. It leaves the
    // target as the caller expects after a conversion: NULL flag cleared, converted length set,
    // and any conversion result handed back. m_source holds no usable value here and serves only
    // for its metadata.
    Support::AutoPtr<Support::ConversionResult> FixedWidthCellConverter::DeliverNumberText(
        const std::string& in_text)
    {
        bool keepLeadingZero = false;
        bool truncateZero = false;
        Support::SqlToCDetail::ReadNumberTextSwitches(*m_source->GetMetadata(),
                                                      m_connection->GetSqlConverterFactory()->GetConversionSettings(),
                                                      keepLeadingZero, truncateZero);
        m_target->SetNull(false);
        Support::ConversionResultHolder holder;
        SQLLEN length = 0;
        WriteNumberText(in_text, m_targetCType, m_target->GetMetadata()->GetEncoding(), keepLeadingZero,
                        m_target->IsBufferValid() ? m_target->GetBufferAtOffset() : nullptr,
                        Support::SqlToCDetail::GetTargetCapacity(*m_target->GetMetadata()), length, &holder);
        // This may be SQL_NO_TOTAL, which ConvertFixedWidthType then passes on to the application
        // as the length.
        m_target->SetConvertedLength(length);
        return holder.TakeResult();
    }

    // Fetches the cell, converts it, then writes length and indicator in an order that also works
    // when both point to the same buffer. An exception from the fetch or the conversion leaves
    // before either of them is written.
    quarn_int32 FixedWidthCellConverter::ConvertFixedWidthType(SQLLEN* io_length, SQLLEN* io_indicator,
                                                               quarn_signed_native in_row)
    {
        QUARN_ASSERT(m_target);
        // The source is reused from row to row, so a NULL left by the previous row has to be
        // cleared before the fetch.
        m_source->SetNull(false);
        quarn_int64 total = 0;
        std::string numberText;
        bool asText = false;
        try
        {
            // What the store warns of while it makes the value is the
            // statement's; the delivery's own warnings come from Convert.
            DiagManager::SourceValueScope source(m_diagManager);
            // Offset 0 with -1 cast to the largest unsigned size asks for the whole value in a
            // single call.
            total = m_result->RetrieveData(m_columnIndex, m_source.Get(), static_cast<quarn_uint64>(0),
                                           static_cast<quarn_unsigned_native>(-1));
        }
        catch (const Support::NumberTextException& e)
        {
            // A number past the exact type still reads whole as text, made
            // only for a buffer that takes it.
            const std::string* text = TakesNumberText(m_targetCType) ? e.GetNumberText() : nullptr;
            if (nullptr == text)
            {
                // Either the target is not a character buffer or the exception carries no text, so
                // the original error goes on unchanged.
                throw;
            }
            // Copied because the text is reached through the exception, which is gone once this
            // block ends.
            numberText = *text;
            asText = true;
        }
        // SQL_NO_TOTAL is itself negative (-4), so it is let through before the sign test: -4
        // passes, -1 throws.
        if ((SQL_NO_TOTAL != total) && (total < 0))
        {
            QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
        }
        // The full length is unknown when the store says so or claims more than the source holds:
        // a total of 20 with 8 bytes held is reported as SQL_NO_TOTAL. On the text path total is
        // still 0 and the source's length says nothing, so that path is left out.
        const bool unknown =
            !asText && ((SQL_NO_TOTAL == total) || (total > static_cast<quarn_int64>(m_source->GetLength())));
        Support::AutoPtr<Support::ConversionResult> result =
            asText ? DeliverNumberText(numberText) : m_converter->Convert(*m_source, *m_target);
        bool warned = false;
        if (result)
        {
            // Errors are thrown; what comes back was posted as a warning.
            result->Check(m_diagManager, static_cast<quarn_uint16>(m_columnIndex + 1), in_row, true);
            warned = true;
        }
        const bool isNull = m_target->IsNull();
        if (!isNull && (nullptr != io_indicator))
        {
            // Before the length, so that a shared buffer ends with the
            // length; a separate one must not keep an earlier row's NULL.
            StoreLength(io_indicator, 0);
        }
        if (nullptr != io_length)
        {
            // A NULL's length beside a separate indicator is 0.
            const SQLLEN length = (isNull && (nullptr != io_indicator) && (io_indicator != io_length)) ? 0
                                 : unknown ? SQL_NO_TOTAL
                                           : static_cast<SQLLEN>(m_target->GetConvertedLength());
            StoreLength(io_length, length);
        }
        if (isNull)
        {
            if (nullptr == io_indicator)
            {
                // The length, if asked for, is already stored by now. This code also takes
                // precedence over OUTPUT_DATA_WARNED.
                return OUTPUT_DATA_NULL_WITHOUT_INDICATOR;
            }
            // Written after the length, so that a buffer shared by both ends with SQL_NULL_DATA.
            StoreLength(io_indicator, SQL_NULL_DATA);
        }
        return warned ? OUTPUT_DATA_WARNED : OUTPUT_DATA_COMPLETE;
    }
}
}
