// ETNull: the NULL value.
#pragma once

#include "SQLEngine/ETree/ETNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETNull : public ETValueExpr
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_NULL; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// A leaf: throws the invalid-operation error "GetChild".
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETNull"); }

        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }

        /// Sets only the null flag; the value's bytes stay as they were.
        bool RetrieveData(ETDataRequest& io_request) override;
    };
}
}
