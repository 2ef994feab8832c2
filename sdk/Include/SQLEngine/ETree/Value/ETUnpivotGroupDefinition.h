// ETUnpivotGroupDefinition: one entry of an UNPIVOT's IN list as the
// execution tree reads it: the operand columns that feed the measure columns
// for the entry's rows, and the labels of the unpivot columns, either values
// of their own or the text of the entry's column names joined by "_".
// ETUnpivotGroupDefinitionList holds the entries in IN-list order.
#pragma once

#include <vector>

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETDataRequest;

    class ETUnpivotGroupDefinition : public UnsafeSharedObjectT<ETNode>
    {
    public:
        /// One operand column number and one name per column of the entry,
        /// in the order the entry names them; the label values (one per
        /// unpivot column) may be null, and the label is then the names
        /// joined by "_". No columns, or fewer names than columns, throws the
        /// invalid-argument error.
        ETUnpivotGroupDefinition(std::vector<quarn_uint16> in_operandColumns,
                                 const std::vector<quarn_wstring>& in_columnNames,
                                 Support::AutoPtr<ETValueList> in_labelValues);
        ~ETUnpivotGroupDefinition() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_UNPIVOT_GROUP_DEFINITION; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETUnpivotGroupDefinition"); }

        /// 1 with label values (the list), 0 without.
        quarn_size_t GetChildCount() const override { return m_labelValues.IsNull() ? 0 : 1; }

        /// 0 the label value list; any other index, or no label values, the
        /// invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;

        void Open();
        void Close();

        quarn_uint16 GetOperandColumnCount() const { return static_cast<quarn_uint16>(m_operandColumns.size()); }

        /// The operand column that feeds measure in_index; past the entry's
        /// columns the invalid-argument error.
        quarn_uint16 GetOperandColumn(quarn_uint16 in_index) const;

        /// The operand columns in order, for the reads of a row: the
        /// unpivot checked its indexes against them when it was made.
        const quarn_uint16* GetOperandColumns() const { return m_operandColumns.data(); }

        /// The label of unpivot column in_index into the request, from its
        /// offset up to its maximum size, in the encoding of the request's
        /// type; true when more remains.
        bool RetrieveData(quarn_uint16 in_index, ETDataRequest& io_request);

        bool HasLabelValues() const { return !m_labelValues.IsNull(); }

        /// The joined names; empty with label values.
        const quarn_wstring& GetLabel() const { return m_label; }

    private:
        std::vector<quarn_uint16> m_operandColumns;
        Support::AutoPtr<ETValueList> m_labelValues;
        quarn_wstring m_label;
        /// m_label in m_labelEncoding, kept from its first whole read: every
        /// row of the group asks for the same text in the same encoding.
        std::vector<quarn_uint8> m_labelBytes;
        Support::EncodingType m_labelEncoding;
        bool m_hasLabelBytes;
    };

    class ETUnpivotGroupDefinitionList : public ETNode
    {
    public:
        ETUnpivotGroupDefinitionList() = default;
        ~ETUnpivotGroupDefinitionList() override;

        /// Takes a reference; a null definition throws the invalid-argument error.
        void AppendNode(Support::SharedPtr<ETUnpivotGroupDefinition> in_definition);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_UNPIVOT_GROUP_DEFINITION_LIST; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETUnpivotGroupDefinitionList"); }
        quarn_size_t GetChildCount() const override { return m_nodes.size(); }

        /// Past the last definition the invalid-argument error.
        ETUnpivotGroupDefinition* GetChild(quarn_size_t in_index) const override;

        /// Every definition's Open or Close, in order.
        void Open();
        void Close();

    private:
        std::vector<Support::SharedPtr<ETUnpivotGroupDefinition>> m_nodes;
    };
}
}
