// ETConvert: the node's shape; its conversion arrives with the value operators.
#include "SQLEngine/ETree/ETConvert.h"

#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Holds one operand together with private copies of the source and target types, and presents
    // itself to visitors and tree walks as a node with a single child. The types are cloned, so
    // the caller's metadata may go away after construction, while the listener and the connection
    // are kept as plain pointers. Close is passed on to the operand; Open and RetrieveData throw
    // the stage-not-available error without touching it.
    ETConvert::ETConvert(const Support::SqlTypeMetadata* in_sourceType, Support::AutoPtr<ETValueExpr> in_operand,
                         const Support::SqlTypeMetadata* in_targetType, Support::IWarningListener* in_warningListener,
                         DSI::IConnection* in_connection) :
        m_operand(std::move(in_operand)), m_warningListener(in_warningListener), m_connection(in_connection)
    {
        QUARN_ASSERT(in_sourceType);
        QUARN_ASSERT(in_targetType);
        // The member is tested, not the parameter, because the parameter was moved from in the
        // initializer list.
        if (m_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_sourceType.Reset(in_sourceType->Clone());
        m_targetType.Reset(in_targetType->Clone());
    }

    ETConvert::~ETConvert() = default;

    void ETConvert::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitConvert(this);
    }

    ETNode* ETConvert::GetChild(quarn_size_t in_index) const
    {
        // Index 0 is the only valid one; anything else throws rather than returning null. The
        // returned pointer is borrowed, as the node keeps ownership.
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    Support::quarn_wstring ETConvert::GetLogString() const { return Support::quarn_wstring(u"ETConvert"); }

    void ETConvert::Close() { m_operand->Close(); }

    void ETConvert::Open() { ThrowEngineStageNotAvailable(Support::quarn_wstring(u"value conversion")); }

    bool ETConvert::RetrieveData(ETDataRequest&) { ThrowEngineStageNotAvailable(Support::quarn_wstring(u"value conversion")); }
}
}
