// ETUnpivotGroupDefinition and ETUnpivotGroupDefinitionList: the IN-list
// entries of an UNPIVOT, with the labels their rows carry.
#include "SQLEngine/ETree/ETUnpivotGroupDefinition.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    ETUnpivotGroupDefinition::ETUnpivotGroupDefinition(std::vector<quarn_uint16> in_operandColumns,
                                                       const std::vector<quarn_wstring>& in_columnNames,
                                                       Support::AutoPtr<ETValueList> in_labelValues) :
        m_operandColumns(std::move(in_operandColumns)), m_labelValues(std::move(in_labelValues))
    {
        if (m_operandColumns.empty() || (in_columnNames.size() < m_operandColumns.size()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (m_labelValues.IsNull())
        {
            // Made once here: every row of the entry carries the same text.
            m_label = in_columnNames[0];
            for (size_t i = 1; i < m_operandColumns.size(); ++i)
            {
                m_label += quarn_wstring(u"_");
                m_label += in_columnNames[i];
            }
        }
    }

    ETUnpivotGroupDefinition::~ETUnpivotGroupDefinition() = default;

    void ETUnpivotGroupDefinition::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitUnpivotGroupDefinition(this);
    }

    ETNode* ETUnpivotGroupDefinition::GetChild(quarn_size_t in_index) const
    {
        if (m_labelValues.IsNull() || (0 != in_index))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_labelValues.Get();
    }

    void ETUnpivotGroupDefinition::Open()
    {
        if (!m_labelValues.IsNull())
        {
            m_labelValues->Open();
        }
    }

    void ETUnpivotGroupDefinition::Close()
    {
        if (!m_labelValues.IsNull())
        {
            m_labelValues->Close();
        }
    }

    quarn_uint16 ETUnpivotGroupDefinition::GetOperandColumn(quarn_uint16 in_index) const
    {
        if (in_index >= m_operandColumns.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operandColumns[in_index];
    }

    bool ETUnpivotGroupDefinition::RetrieveData(quarn_uint16 in_index, ETDataRequest& io_request)
    {
        if (!m_labelValues.IsNull())
        {
            if (in_index >= m_labelValues->GetChildCount())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            return m_labelValues->RetrieveData(in_index, io_request);
        }
        // The text goes out in the request's own encoding, narrow or wide.
        return io_request.SatisfyWith(&m_label);
    }

    ETUnpivotGroupDefinitionList::~ETUnpivotGroupDefinitionList() = default;

    void ETUnpivotGroupDefinitionList::AppendNode(Support::SharedPtr<ETUnpivotGroupDefinition> in_definition)
    {
        if (in_definition.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_nodes.push_back(std::move(in_definition));
    }

    void ETUnpivotGroupDefinitionList::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitUnpivotGroupDefinitionList(this);
    }

    ETUnpivotGroupDefinition* ETUnpivotGroupDefinitionList::GetChild(quarn_size_t in_index) const
    {
        if (in_index >= m_nodes.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_nodes[in_index].Get();
    }

    void ETUnpivotGroupDefinitionList::Open()
    {
        for (const auto& node : m_nodes)
        {
            node->Open();
        }
    }

    void ETUnpivotGroupDefinitionList::Close()
    {
        for (const auto& node : m_nodes)
        {
            node->Close();
        }
    }
}
}
