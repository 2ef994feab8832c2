// The part-wise cell conversion: the C type resolved, the output strategy
// chosen from the target type and the two encodings, and the restart of a
// column read again from its start.
#include "ODBC/DataProcessing/VariableWidthCellConverter.h"

#include "DSI/Client/DSISqlToCEncodings.h"
#include "DSI/Core/IConnection.h"
#include "ODBC/DataProcessing/OutputDataAnsiBinaryStrategy.h"
#include "ODBC/DataProcessing/OutputDataWStreamStrategy.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <optional>

namespace Quarn
{
namespace ODBC
{
    namespace VariableWidthDetail
    {
        // Text in the source encoding reads the same in the target's.
        bool IsSameEncoding(Support::EncodingType in_source, Support::EncodingType in_target)
        {
            // The relation goes one way: ASCII text is valid in any encoding marked as ASCII
            // compatible, but text in such an encoding need not be ASCII. The test for a negative
            // target comes before the cast, since a negative value would index far outside the
            // table.
            return (in_source == in_target) ||
                   ((Support::ENC_US_ASCII == in_source) && (in_target >= 0) &&
                    Support::AsciiCompatibleEncodings[static_cast<quarn_size_t>(in_target)]);
        }
    }

    using namespace VariableWidthDetail;

    // Reads a column of a result. The connection is used here for its data factory, so it must not
    // be null, and the adaptor made here is owned by m_adaptor and shared by each strategy built
    // later.
    VariableWidthCellConverter::VariableWidthCellConverter(DSI::IConnection* in_connection,
                                                           DiagManager* in_diagManager, DSI::IResult* in_result,
                                                           quarn_uint16 in_column, bool in_readAhead)
        : m_connection(in_connection),
          m_diagManager(in_diagManager),
          m_adaptor(new ResultSetAdaptor(in_connection->GetSqlDataFactory(), in_result, in_column, in_diagManager)),
          m_readAhead(in_readAhead)
    {
    }

    // Reads the value of an output parameter through the same strategies. Only the adaptor
    // differs, and read-ahead is always off.
    VariableWidthCellConverter::VariableWidthCellConverter(DSI::IConnection* in_connection,
                                                           DiagManager* in_diagManager, quarn_uint16 in_parameter,
                                                           Support::SqlData* in_value)
        : m_connection(in_connection),
          m_diagManager(in_diagManager),
          m_adaptor(new OutputParamAdaptor(in_value, in_parameter)),
          m_readAhead(false)
    {
    }

    VariableWidthCellConverter::~VariableWidthCellConverter() = default;

    // SQL_C_DEFAULT depends on the source column, so it is replaced by the default C type of the
    // source's type. Any other C type passes through unchanged.
    quarn_int16 VariableWidthCellConverter::ResolveCType(quarn_int16 in_cType) const
    {
        if (SQL_C_DEFAULT != in_cType)
        {
            return in_cType;
        }
        return Support::TypeConversionInfo::GetODBCTypeForTDWType(
            Support::TypeConversionInfo::GetCDefaultType(m_adaptor->GetSourceMetadata()->GetTDWType()));
    }

    // Called with the application's buffer for a part. The strategy is kept while the resolved C
    // type stays the same, so a second read as SQL_C_CHAR goes on with the same object, and a
    // switch to SQL_C_WCHAR builds a new one. Comparing resolved types means SQL_C_DEFAULT and the
    // type it stands for share one strategy.
    void VariableWidthCellConverter::SetTarget(Support::SqlCData* in_target)
    {
        QUARN_ASSERT(in_target);
        const quarn_int16 cType = ResolveCType(in_target->GetMetadata()->GetCType());
        if (!m_strategy || (m_strategy->GetCType() != cType))
        {
            SetOutputStrategy(cType);
        }
        m_strategy->SetTarget(in_target);
    }

    // Chooses between handing bytes over as they are, writing hexadecimal text and transcoding.
    // in_cType must already be resolved, since SQL_C_DEFAULT has no case here and would be treated
    // like a narrow character target.
    void VariableWidthCellConverter::SetOutputStrategy(quarn_int16 in_cType)
    {
        const Support::SqlTypeMetadata* source = m_adaptor->GetSourceMetadata();
        const bool isChar = source->IsCharacterType();
        const bool isWide = source->IsWideCharacterType();
        const Support::EncodingType sourceEncoding = source->GetEncoding();
        // The strategy borrows this pointer while m_adaptor keeps the ownership, so replacing a
        // strategy leaves the adaptor in place for the next one.
        OutputDataAdaptor* adaptor = m_adaptor.Get();
        Support::AutoPtr<OutputDataStrategy> strategy;

        if (SQL_C_BINARY == in_cType)
        {
            // Character data bound as binary may have to be delivered in a particular encoding. If
            // the connection and the source name one, the text is transcoded to it; without one,
            // the source bytes are passed on.
            const std::optional<Support::EncodingType> transcoded =
                DSI::GetCharToBinaryEncoding(m_connection, *source);
            if (transcoded)
            {
                strategy.Reset(new OutputDataWStreamStrategy(m_connection, m_diagManager, adaptor, in_cType,
                                                             *transcoded, m_readAhead));
            }
            else
            {
                strategy.Reset(
                    new OutputDataAnsiBinaryStrategy(m_connection, m_diagManager, adaptor, in_cType, m_readAhead));
            }
        }
        else if (!isChar && !isWide)
        {
            // Binary into character targets: hexadecimal text.
            strategy.Reset(
                new OutputDataAnsiBinaryStrategy(m_connection, m_diagManager, adaptor, in_cType, m_readAhead));
        }
        else
        {
            // Character source and character target: the target encoding comes from the connection
            // and from whether wide or narrow text is asked for. If the source text already reads
            // the same there, it is copied without transcoding.
            const Support::EncodingType target = DSI::GetSqlToCTextEncoding(
                m_connection, (SQL_C_WCHAR == in_cType) ? Support::TDW_C_WCHAR : Support::TDW_C_CHAR);
            if (IsSameEncoding(sourceEncoding, target))
            {
                strategy.Reset(
                    CreateNewOutputDataCopyStrategy(m_connection, m_diagManager, adaptor, in_cType, m_readAhead));
            }
            else
            {
                strategy.Reset(new OutputDataWStreamStrategy(m_connection, m_diagManager, adaptor, in_cType, target,
                                                             m_readAhead));
            }
        }
        // The setting is held by this class and passed to each new strategy, so it survives a
        // change of C type.
        strategy->SetPartsContinue(m_partsContinue);
        // The old strategy is replaced only after the new one is complete. If building it throws,
        // the previous one is still in place.
        m_strategy = std::move(strategy);
    }

    // Before the first SetTarget there is no strategy, so the adaptor is restarted directly. Once
    // there is one, the restart goes through it, as it stands between the caller and the adaptor.
    void VariableWidthCellConverter::Restart()
    {
        if (m_strategy)
        {
            m_strategy->Restart();
        }
        else
        {
            m_adaptor->Restart();
        }
    }
}
}
