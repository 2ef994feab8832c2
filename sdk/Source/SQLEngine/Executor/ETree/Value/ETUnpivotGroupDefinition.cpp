// ETUnpivotGroupDefinition and ETUnpivotGroupDefinitionList: the IN-list
// entries of an UNPIVOT, with the labels their rows carry.
#include "SQLEngine/ETree/Value/ETUnpivotGroupDefinition.h"

#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    // Holds one UNPIVOT entry: the operand columns it reads and the label its rows carry. The
    // label comes either from a list of value expressions or, without one, from a text joined once
    // from the column names. RetrieveData serves both kinds and keeps the encoded bytes of the
    // joined text, so that later requests in the same encoding skip the conversion. The list class
    // owns the entries in order and passes Open and Close on to each, which matters only to
    // entries with label expressions.
    ETUnpivotGroupDefinition::ETUnpivotGroupDefinition(std::vector<quarn_uint16> in_operandColumns,
                                                       const std::vector<quarn_wstring>& in_columnNames,
                                                       Support::AutoPtr<ETValueList> in_labelValues) :
        m_operandColumns(std::move(in_operandColumns)),
        m_labelValues(std::move(in_labelValues)),
        m_labelEncoding(Support::ENC_UTF16_LE),
        m_hasLabelBytes(false)
    {
        // Checked before the names are read: at least one operand and a name for each guarantee
        // that in_columnNames[0] and every index in the loop exist. Surplus names are accepted and
        // ignored.
        if (m_operandColumns.empty() || (in_columnNames.size() < m_operandColumns.size()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (m_labelValues.IsNull())
        {
            // Made once here: every row of the entry carries the same text.
            m_label = in_columnNames[0];
            // Columns Q1 and Q2 give the label Q1_Q2, and a single column gives just its own name.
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

    // The label list is the only child, at index 0. An entry with a joined label has none, so
    // every index throws.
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

    // With label expressions, in_index picks one of them and must lie below their number. With a
    // joined label it is not looked at, and each index yields the same text.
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
        Support::SqlData* data = io_request.GetSqlData();
        const Support::SqlTypeMetadata* type = data->GetMetadata();
        const bool isText = type->IsAnyCharacterType();
        // The kept bytes are handed out only for a read that starts at 0 and has room for all of
        // them. With 10 bytes kept, a limit of 8 goes through the normal conversion, which can
        // deliver the text in parts.
        const bool isWhole = (0 == io_request.GetOffset()) &&
                             ((DSI::RETRIEVE_ALL_DATA == io_request.GetMaxSize()) ||
                              (static_cast<quarn_uint64>(io_request.GetMaxSize()) >= m_labelBytes.size()));
        // The encoding must match as well, since the same label has different bytes in a narrow
        // and a wide encoding.
        if (m_hasLabelBytes && isText && isWhole && (type->GetEncoding() == m_labelEncoding))
        {
            return io_request.SatisfyWith(m_labelBytes.data(), static_cast<quarn_uint32>(m_labelBytes.size()));
        }
        // The text goes out in the request's own encoding, narrow or wide.
        const bool more = io_request.SatisfyWith(&m_label);
        // Only a complete result may be kept. A read from a later offset, or one with more to
        // come, holds just a part of the label, which would then be served as the whole.
        if (isText && !more && (0 == io_request.GetOffset()) && !data->IsNull())
        {
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(data->GetBuffer());
            // Replaces the bytes of any other encoding, so one encoding is kept at a time and
            // alternating requests convert every time.
            m_labelBytes.assign(bytes, bytes + data->GetLength());
            m_labelEncoding = type->GetEncoding();
            m_hasLabelBytes = true;
        }
        return more;
    }

    ETUnpivotGroupDefinitionList::~ETUnpivotGroupDefinitionList() = default;

    void ETUnpivotGroupDefinitionList::AppendNode(Support::SharedPtr<ETUnpivotGroupDefinition> in_definition)
    {
        // Null is refused here because GetChild's callers aside, Open and Close call every entry
        // without a test.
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
