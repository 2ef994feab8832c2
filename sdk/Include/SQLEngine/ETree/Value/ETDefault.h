// ETDefault and ETNull: the DEFAULT keyword of an INSERT or UPDATE (the
// writer gives the column its default) and the NULL value.
#pragma once

#include "SQLEngine/ETree/ETNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETDefault : public ETValueExpr
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_DEFAULT; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// A leaf: throws the invalid-operation error "GetChild".
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETDefault"); }

        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }

        /// Sets the request's default mark; the typed value is left alone.
        bool RetrieveData(ETDataRequest& io_request) override;
    };
}
}
