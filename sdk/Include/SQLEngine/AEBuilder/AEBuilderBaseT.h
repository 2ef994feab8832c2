// AEBuilderBaseT: the frame of a builder that turns one parse node into one
// node of the algebraic tree, held by an owning or a shared pointer, in the
// query scope the builder works in.  GetIdentifier and IsNull read the parse
// nodes that every builder meets.
#pragma once

#include "SQLEngine/AEBuilder/AEParseTreeVisitor.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "Support/QuarnAssert.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    /// Copies the text of an identifier node into out_text; the null node of
    /// an absent optional part leaves out_text as it was.
    void GetIdentifier(PSParseNode* in_node, Support::quarn_wstring& out_text);

    /// Whether the node is the null node that stands for an absent part.
    bool IsNull(PSParseNode* in_node);

    template <typename T, typename P>
    class AEBuilderBaseT : public AEParseTreeVisitor
    {
    public:
        explicit AEBuilderBaseT(Support::SharedPtr<AEQueryScope> in_queryScope) : m_queryScope(std::move(in_queryScope)) {}

        ~AEBuilderBaseT() override = default;

        AEBuilderBaseT(const AEBuilderBaseT&) = delete;
        AEBuilderBaseT& operator=(const AEBuilderBaseT&) = delete;

        /// The node built from in_node.  An owned result moves to the caller;
        /// a shared one is also kept by the builder until its next build.
        P Build(PSParseNode* in_node)
        {
            if (nullptr == in_node)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            m_nodePtr = P();
            in_node->AcceptVisitor(*this);
            QUARN_ASSERT(!this->m_nodePtr.IsNull());
            return Hand(m_nodePtr);
        }

        const Support::SharedPtr<AEQueryScope>& GetQueryScope() const { return m_queryScope; }

    protected:
        P m_nodePtr;

    private:
        static Support::AutoPtr<T> Hand(Support::AutoPtr<T>& io_node) { return std::move(io_node); }
        static Support::SharedPtr<T> Hand(Support::SharedPtr<T>& io_node) { return io_node; }

        Support::SharedPtr<AEQueryScope> m_queryScope;
    };
}
}
