// ETLikePredicate: value LIKE pattern [ESCAPE character]. The node asks the
// predicate's collation for a matcher built from the pattern and the escape
// and runs the value through it. Two cache-invalidation listeners say when
// the pattern (or escape) and when the value may have changed: the matcher
// is rebuilt only after a change of the pattern or escape, and the match is
// run again only after a change of either side. Open, Reset and Close keep
// the matcher and the cached result.
#pragma once

#include <functional>

#include "DSI/Client/ICollation.h"
#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class AELikePredicate;
    class AEValueExpr;

    /// Registers a listener with every relation and dynamic parameter that an
    /// algebraic expression reads (the materializer knows which those are).
    using ETDependencyRegistrar = std::function<void(ETCacheInvalidationListener*, AEValueExpr*)>;

    using ETLikeBinaryBooleanExpr = ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueExpr,
                                                  Support::SharedPtr<ETValueExpr>, Support::SharedPtr<ETValueExpr>>;

    class ETLikePredicate final : public ETLikeBinaryBooleanExpr
    {
    public:
        /// The materializer's form: the type and the collation of the algebraic
        /// node; the value's listener is registered on its match-value
        /// expression, the pattern's on its pattern and escape expressions.
        ETLikePredicate(AELikePredicate* in_node, bool in_isEmptyStringNull, Support::SharedPtr<ETValueExpr> in_matchValue,
                        Support::SharedPtr<ETValueExpr> in_pattern, Support::SharedPtr<ETValueExpr> in_escapeChar,
                        const ETDependencyRegistrar& in_registerDependencies);

        /// in_escapeChar is null without an ESCAPE clause; a null value or
        /// pattern throws the invalid-argument error. Both listeners start
        /// invalidated; the caller registers them.
        ETLikePredicate(const Support::SqlTypeMetadata* in_metadata, Support::SharedPtr<DSI::ICollation> in_collation,
                        bool in_isEmptyStringNull, Support::SharedPtr<ETValueExpr> in_matchValue,
                        Support::SharedPtr<ETValueExpr> in_pattern, Support::SharedPtr<ETValueExpr> in_escapeChar);

        ~ETLikePredicate() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_LIKE_PREDICATE; }
        quarn_wstring GetLogString() const override;

        // The value, the pattern and the escape (when there is one), in that
        // order; IsOpen stops at the first that is not open.
        void Open() override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

        /// UNKNOWN for a NULL value, pattern or escape, except that in the
        /// empty-as-null mode an empty or NULL value against an empty or NULL
        /// pattern is TRUE. An escape that is not one character, or is "%" or
        /// "_", raises QR_ERR_INVALID_ESC_CHAR when the matcher is built.
        ETBoolean Evaluate() override;

        ETCacheInvalidationListener& GetPatternListener() { return m_patternListener; }
        ETCacheInvalidationListener& GetMatchValueListener() { return m_matchValueListener; }
        ETValueExpr* GetEscapeChar() const { return m_escapeChar.Get(); }

    private:
        void Initialize(const Support::SqlTypeMetadata* in_metadata);

        /// Builds the matcher from the pattern and escape now held; false when
        /// the escape is NULL.
        bool RebuildMatcher();

        ETDataRequest m_matchValueRequest;
        ETDataRequest m_patternValueRequest;
        Support::AutoPtr<ETDataRequest> m_escapeCharRequest;
        ETBoolean m_cachedResult;
        ETCacheInvalidationListener m_patternListener;
        ETCacheInvalidationListener m_matchValueListener;
        Support::SharedPtr<DSI::ICollation> m_collation;
        Support::AutoPtr<DSI::ILikeMatcher> m_likeMatcher;
        Support::SharedPtr<ETValueExpr> m_escapeChar;
        Support::SqlData* m_matchValueSqlData;
        Support::SqlData* m_patternValueSqlData;
        Support::SqlData* m_escapeCharSqlData;
        bool m_isEmptyStringNull;
    };
}
}
