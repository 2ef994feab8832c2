// ETConvert: a value node that reads its operand in the source type and
// hands the value on in the target type. The conversion itself comes with
// the value operators; until they are in, opening the node reports that the
// stage is not available, so a tree that needs a conversion never runs with
// the value unconverted.
#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace Support
{
    class IWarningListener;
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class ETConvert : public ETValueExpr
    {
    public:
        /// The types are copied; the listener and the connection are borrowed.
        ETConvert(const Support::SqlTypeMetadata* in_sourceType, Support::AutoPtr<ETValueExpr> in_operand,
                  const Support::SqlTypeMetadata* in_targetType, Support::IWarningListener* in_warningListener,
                  DSI::IConnection* in_connection);
        ~ETConvert() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CONVERT; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        Support::quarn_wstring GetLogString() const override;

        void Close() override;
        bool IsOpen() const override { return false; }
        void Open() override;
        bool RetrieveData(ETDataRequest& io_request) override;

        const Support::SqlTypeMetadata* GetSourceType() const { return m_sourceType.Get(); }
        const Support::SqlTypeMetadata* GetTargetType() const { return m_targetType.Get(); }
        ETValueExpr* GetOperand() const { return m_operand.Get(); }
        Support::IWarningListener* GetWarningListener() const { return m_warningListener; }
        DSI::IConnection* GetConnection() const { return m_connection; }

    private:
        Support::AutoPtr<Support::SqlTypeMetadata> m_sourceType;
        Support::AutoPtr<ETValueExpr> m_operand;
        Support::AutoPtr<Support::SqlTypeMetadata> m_targetType;
        Support::IWarningListener* m_warningListener;
        DSI::IConnection* m_connection;
    };
}
}
