// ETRelationalConvert: the node's shape; its conversion arrives with the value operators.
#include "SQLEngine/ETree/ETRelationalConvert.h"

#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    ETRelationalConvert::ETRelationalConvert(std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> in_sourceTypes,
                                             Support::AutoPtr<ETRelationalExpr> in_operand,
                                             Support::IWarningListener* in_warningListener,
                                             DSI::IConnection* in_connection) :
        m_sourceTypes(std::move(in_sourceTypes)),
        m_operand(std::move(in_operand)),
        m_warningListener(in_warningListener),
        m_connection(in_connection)
    {
        if (m_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETRelationalConvert::~ETRelationalConvert() = default;

    void ETRelationalConvert::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitRelationalConvert(this);
    }

    ETNode* ETRelationalConvert::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    void ETRelationalConvert::Open(const Context&)
    {
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"value conversion"));
    }

    bool ETRelationalConvert::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (nullptr == GetSourceType(in_column))
        {
            return m_operand->RetrieveData(in_column, io_request);
        }
        ThrowEngineStageNotAvailable(Support::quarn_wstring(u"value conversion"));
    }

    const Support::SqlTypeMetadata* ETRelationalConvert::GetSourceType(quarn_uint16 in_column) const
    {
        return (in_column < m_sourceTypes.size()) ? m_sourceTypes[in_column].Get() : nullptr;
    }
}
}
