// ETValueList: an ordered list of shared execution value expressions (the
// arguments of a function, the values of a projection or a row).
#pragma once

#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETValueList : public ETNode
    {
    public:
        ETValueList() = default;

        /// Takes a reference on the element; a null one throws the
        /// invalid-argument error.
        void AppendNode(Support::SharedPtr<ETValueExpr> in_value);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_VALUE_LIST; }
        quarn_size_t GetChildCount() const override { return m_nodes.size(); }

        /// An index past the last element throws the invalid-argument error.
        ETValueExpr* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        /// The shared element at a position (past the last: invalid argument).
        const Support::SharedPtr<ETValueExpr>& GetShared(quarn_size_t in_index) const;

        // Operations over the elements, applied in list order.
        void Open();
        void Close();
        void Reset();
        void Update();

        /// True when every element is open (an empty list is open).
        bool IsOpen() const;

        // One element's operations; the index must be in range.
        bool IsOpen(quarn_size_t in_index) const;
        bool MarkCell(quarn_size_t in_index);
        bool RetrieveData(quarn_size_t in_index, ETDataRequest& io_request);

    private:
        std::vector<Support::SharedPtr<ETValueExpr>> m_nodes;
    };
}
}
