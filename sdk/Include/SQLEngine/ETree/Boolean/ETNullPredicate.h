// ETNullPredicate: IS NULL over a value; with the empty-as-null flag an
// empty value counts as NULL too.  It never yields UNKNOWN.
#pragma once

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class ETNullPredicate : public ETUnaryExprT<ETBooleanExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>>
    {
    public:
        /// The value is read whole into a typed value of the operand's type
        /// (the metadata is copied).  A null operand throws the
        /// invalid-argument error.
        ETNullPredicate(Support::SqlTypeMetadata* in_metadata,
                        Support::SharedPtr<ETValueExpr> in_operand,
                        bool in_isEmptyNull);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_NULL_PREDICATE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETNullPredicate"); }

        ETBoolean Evaluate() override;

    private:
        ETDataRequest m_dataRequest;
        Support::SqlData* m_sqlData;
        bool m_isEmptyNull;
    };
}
}
