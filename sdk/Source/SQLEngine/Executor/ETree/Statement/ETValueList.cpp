// ETValueList: a list of values of the execution tree.
#include "SQLEngine/ETree/Statement/ETValueList.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETValueList::AppendNode(Support::SharedPtr<ETValueExpr> in_value)
    {
        if (in_value.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_nodes.push_back(std::move(in_value));
    }

    void ETValueList::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitValueList(this);
    }

    const Support::SharedPtr<ETValueExpr>& ETValueList::GetShared(quarn_size_t in_index) const
    {
        if (in_index >= m_nodes.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_nodes[in_index];
    }

    ETValueExpr* ETValueList::GetChild(quarn_size_t in_index) const { return GetShared(in_index).Get(); }

    void ETValueList::Open()
    {
        for (const auto& node : m_nodes)
        {
            node->Open();
        }
    }

    void ETValueList::Close()
    {
        for (const auto& node : m_nodes)
        {
            node->Close();
        }
    }

    void ETValueList::Reset()
    {
        for (const auto& node : m_nodes)
        {
            node->Reset();
        }
    }

    void ETValueList::Update()
    {
        for (const auto& node : m_nodes)
        {
            node->Update();
        }
    }

    bool ETValueList::IsOpen() const
    {
        for (const auto& node : m_nodes)
        {
            if (!node->IsOpen())
            {
                return false;
            }
        }
        return true;
    }

    bool ETValueList::IsOpen(quarn_size_t in_index) const
    {
        QUARN_ASSERT(in_index < m_nodes.size());
        return m_nodes[in_index]->IsOpen();
    }

    bool ETValueList::MarkCell(quarn_size_t in_index)
    {
        QUARN_ASSERT(in_index < m_nodes.size());
        return m_nodes[in_index]->MarkCell();
    }

    bool ETValueList::RetrieveData(quarn_size_t in_index, ETDataRequest& io_request)
    {
        QUARN_ASSERT(in_index < m_nodes.size());
        return m_nodes[in_index]->RetrieveData(io_request);
    }

    quarn_wstring ETValueList::GetLogString() const { return quarn_wstring(u"ETValueList"); }
}
}
