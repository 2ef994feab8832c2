// AEIndexUtilities: extraction of index-usable predicates from the conjuncts
// of a table's filter, and the type test of index seeks.
//
// A conjunct becomes a predicate only when the seek answers exactly what the
// conjunct answers (or the predicate says the conjunct must still screen the
// rows): comparisons and null tests of a single value (a row of several
// values compares them all), and IN lists whose every value the seek can
// convert to the column's type; never a comparison with the NULL constant.
#include "SQLEngine/Indexes/AEIndexUtilities.h"

#include <map>
#include <optional>
#include <set>
#include <string>

#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/Indexes/AERangePredicate.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableString.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Sorts the conjuncts of a filter into predicates an index seek can use.
    // ExtractIndexablePredicates hands each conjunct to the routine for its kind; equality, IN,
    // LIKE and null tests are appended at once, while inequalities wait in an Extraction so that a
    // lower and an upper bound on one column can become a single range. Bounds left without a
    // partner are written out at the end. A conjunct that does not fit is passed over without an
    // error, apart from malformed LIKE escapes. NO_COLUMN is the answer for a value that is no
    // column of the relation.
    constexpr quarn_uint16 NO_COLUMN = 65535;

    using Bound = AERangePredicate::Bound;
    using BoundKey = std::pair<AERelationalExpr*, quarn_uint16>;
    using PendingBounds = std::map<BoundKey, Bound>;

    // Working state of one extraction. m_output refers to the caller's list, so predicates show up
    // there as soon as they are found.
    struct Extraction
    {
        AERelationalExpr* m_relation;
        AEIndexablePredicateList& m_output;
        // Bounds still waiting for a partner, keyed by relation and column. A key is never in both
        // maps, because a bound that finds its partner removes it instead of being stored.
        PendingBounds m_lower;
        PendingBounds m_upper;
    };

    // The node itself has to be the reference: c gives its column number, while c + 1 gives
    // NO_COLUMN, as does a column of another relation.
    quarn_uint16 ExtractColumnReferenceIndex(AERelationalExpr* in_relation, AENode* in_value)
    {
        QUARN_ASSERT(in_relation);
        QUARN_ASSERT(in_value);
        switch (in_value->GetNodeType())
        {
            case AE_NT_VX_COLUMN:
            {
                AEColumn* column = in_value->GetAsValueExpr()->GetAsColumn();
                return (column->GetNamedRelationalExpr() == in_relation) ? column->GetColumnNum() : NO_COLUMN;
            }
            case AE_NT_VX_PROXYCOLUMN:
            {
                AEProxyColumn* proxy = in_value->GetAsValueExpr()->GetAsProxyColumn();
                return (proxy->GetRelationalExpr() == in_relation) ? proxy->GetColumnNum() : NO_COLUMN;
            }
            default:
                return NO_COLUMN;
        }
    }

    /// The value of a character-string literal.
    bool GetCharLiteralValue(AENode* in_expr, std::u16string& out_value)
    {
        if ((nullptr == in_expr) || (AE_NT_VX_LITERAL != in_expr->GetNodeType()))
        {
            return false;
        }
        AELiteral* literal = in_expr->GetAsValueExpr()->GetAsLiteral();
        // Other literals, such as numbers, are turned down even though they also have a text.
        if (PS_LITERAL_CHAR_STR != literal->GetLiteralType())
        {
            return false;
        }
        out_value = literal->GetLiteralValue().GetAsPlatformWString();
        return true;
    }

    /// Whether a seek can look the value up: the NULL constant equals no
    /// key, while a seek could find the rows whose key is null.
    bool IsConvertible(AENode* in_value, AERelationalExpr* in_relation, quarn_uint16 in_column)
    {
        if (AE_NT_VX_NULL == in_value->GetNodeType())
        {
            return false;
        }
        Support::SqlTypeMetadata* valueType = in_value->GetAsValueExpr()->GetMetadata();
        DSI::IColumn* column = in_relation->GetColumn(in_column);
        // A column that cannot be fetched, or a side without a type, counts as not convertible.
        Support::SqlTypeMetadata* columnType = (nullptr == column) ? nullptr : column->GetMetadata();
        return (nullptr != valueType) && (nullptr != columnType) &&
               AEIndexUtilities::IsSupportedConversionForIndexing(*valueType, *columnType);
    }

    /// The one value of an operand list; null for a row of several values.
    AENode* SingleValue(AEValueList* in_list)
    {
        return ((nullptr != in_list) && (1 == in_list->GetChildCount())) ? in_list->GetChild(0) : nullptr;
    }

    // Mirrors an inequality so that the column can be read as standing on the left: 5 < c becomes
    // c > 5, and 5 >= c becomes c <= 5. Equality and inequality with NE are not accepted.
    QRComparisonType FlipComparison(QRComparisonType in_type)
    {
        switch (in_type)
        {
            case QR_COMP_GT:
                return QR_COMP_LT;
            case QR_COMP_GE:
                return QR_COMP_LE;
            case QR_COMP_LT:
                return QR_COMP_GT;
            case QR_COMP_LE:
                return QR_COMP_GE;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Reduces the comparison to a lower or an upper bound on the column, then either joins it with
    // a waiting bound of the other side or leaves it waiting.
    void ProcessInequality(Extraction& io_state, AEComparison* in_comparison, quarn_uint16 in_column,
                           AEValueExpr* in_value, bool in_isColumnOnRight)
    {
        QUARN_ASSERT(in_value);
        QUARN_ASSERT(NO_COLUMN != in_column);
        QRComparisonType type = in_comparison->GetComparisonType();
        // This must come before the bound is built, since both its side and whether it is
        // inclusive are read from the turned type.
        if (in_isColumnOnRight)
        {
            type = FlipComparison(type);
        }
        Bound bound{in_comparison, in_value, (QR_COMP_GE == type) || (QR_COMP_LE == type)};
        BoundKey key(io_state.m_relation, in_column);

        bool isLower;
        switch (type)
        {
            case QR_COMP_GT:
            case QR_COMP_GE:
                isLower = true;
                break;
            case QR_COMP_LT:
            case QR_COMP_LE:
                isLower = false;
                break;
            default:
                QR_THROW_INVALID_OPERATION("ProcessInequality");
        }
        // A lower bound looks for its partner among the upper ones, and the other way round.
        PendingBounds& partners = isLower ? io_state.m_upper : io_state.m_lower;
        PendingBounds& mine = isLower ? io_state.m_lower : io_state.m_upper;
        // With c > 5 AND c <= 9 the first bound waits in m_lower; the second finds it there and
        // one range from 5, excluded, to 9, included, is appended.
        auto partner = partners.find(key);
        if (partners.end() != partner)
        {
            std::optional<Bound> lower = isLower ? bound : partner->second;
            std::optional<Bound> upper = isLower ? partner->second : bound;
            // The partner was copied into the range's bounds above; erasing it earlier would leave
            // the iterator invalid. Erasing also lets a later bound start afresh: a further c >= 7
            // waits again and ends up as a range of its own.
            partners.erase(partner);
            io_state.m_output.push_back(
                Support::MakeAutoPtr<AERangePredicate>(io_state.m_relation, in_column, lower, upper));
            return;
        }
        // A second bound on the same side waits for nothing: the first stays
        // pending and this conjunct remains in the residual filter.
        mine.emplace(key, bound);
    }

    // Accepts a comparison only if one side is a bare column of the relation and the other a
    // single value that does not depend on the relation.
    void ProcessComparison(Extraction& io_state, AEComparison* in_comparison)
    {
        QUARN_ASSERT(in_comparison);
        // NE is dropped here, so the switch below never meets it.
        if (QR_COMP_NE == in_comparison->GetComparisonType())
        {
            return;
        }
        AENode* left = SingleValue(in_comparison->GetLeftOperand());
        AENode* right = SingleValue(in_comparison->GetRightOperand());
        if ((nullptr == left) || (nullptr == right))
        {
            return;
        }
        bool leftRefers = AETreeSearcher::IsRelationReferencedInSubTree(io_state.m_relation, left);
        bool rightRefers = AETreeSearcher::IsRelationReferencedInSubTree(io_state.m_relation, right);
        // If both sides refer to the relation, as in c = d + 1, the value changes with the row
        // being sought; if neither does, there is no column to seek on.
        if (leftRefers == rightRefers)
        {
            return;
        }
        AENode* columnSide = leftRefers ? left : right;
        AENode* valueSide = leftRefers ? right : left;
        quarn_uint16 column = ExtractColumnReferenceIndex(io_state.m_relation, columnSide);
        // The side refers to the relation but is not a plain column, as in c + 1 = 5.
        if (NO_COLUMN == column)
        {
            return;
        }
        if (!IsConvertible(valueSide, io_state.m_relation, column))
        {
            return;
        }
        AEValueExpr* value = valueSide->GetAsValueExpr();
        switch (in_comparison->GetComparisonType())
        {
            case QR_COMP_EQ:
                io_state.m_output.push_back(
                    Support::MakeAutoPtr<AEEqualityPredicate>(in_comparison, io_state.m_relation, column, value));
                return;
            case QR_COMP_GT:
            case QR_COMP_GE:
            case QR_COMP_LT:
            case QR_COMP_LE:
                // The last argument is true when the column stood on the right, which makes
                // ProcessInequality turn the comparison round.
                ProcessInequality(io_state, in_comparison, column, value, !leftRefers);
                return;
            default:
                QR_THROW_INVALID_OPERATION("ProcessComparison");
        }
    }

    void ProcessIn(Extraction& io_state, AEInPredicate* in_in)
    {
        QUARN_ASSERT(in_in);
        AENode* left = SingleValue(in_in->GetLeftOperand());
        if (nullptr == left)
        {
            return;
        }
        quarn_uint16 column = ExtractColumnReferenceIndex(io_state.m_relation, left);
        if (NO_COLUMN == column)
        {
            return;
        }
        AENode* list = in_in->GetRightOperand();
        // The right side of an IN need not be a list of values; anything else is left to the
        // filter.
        if ((nullptr == list) || (AE_NT_VALUELIST != list->GetNodeType()))
        {
            return;
        }
        // A list that mentions the relation, as in c IN (1, d), has no fixed values to seek before
        // a row is read.
        if (AETreeSearcher::IsRelationReferencedInSubTree(io_state.m_relation, list))
        {
            return;
        }
        // The seek finds the rows equal to each value as converted to the
        // column's type; a value it cannot convert would find other rows.
        for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
        {
            // One unsuitable value gives up the whole conjunct: c IN (1, NULL) yields no
            // predicate, not a seek for 1 alone.
            if (!IsConvertible(list->GetChild(i), io_state.m_relation, column))
            {
                return;
            }
        }
        io_state.m_output.push_back(Support::MakeAutoPtr<AEInIndexablePredicate>(in_in, io_state.m_relation, column));
    }

    // in_source is the conjunct recorded in the predicate, and in_null is the test inside it. They
    // differ for IS NOT NULL, where in_source is the surrounding NOT.
    void ProcessNullPredicate(Extraction& io_state, AEBooleanExpr* in_source, AENullPredicate* in_null, bool in_isNull)
    {
        QUARN_ASSERT(in_source);
        QUARN_ASSERT(in_null);
        AEValueList* operand = in_null->GetOperand();
        QUARN_ASSERT(operand && (0 < operand->GetChildCount()));
        AENode* value = SingleValue(operand);
        if (nullptr == value)
        {
            return;
        }
        AERelationalExpr* relation = nullptr;
        quarn_uint16 column = NO_COLUMN;
        if (AE_NT_VX_COLUMN == value->GetNodeType())
        {
            AEColumn* ref = value->GetAsValueExpr()->GetAsColumn();
            relation = ref->GetNamedRelationalExpr();
            QUARN_ASSERT(relation);
            column = ref->GetColumnNum();
        }
        else if (AE_NT_VX_PROXYCOLUMN == value->GetNodeType())
        {
            AEProxyColumn* proxy = value->GetAsValueExpr()->GetAsProxyColumn();
            relation = proxy->GetRelationalExpr();
            QUARN_ASSERT(relation);
            column = proxy->GetColumnNum();
        }
        // The relation is still null when the value was neither a column nor a proxy, so this one
        // test covers both expressions and columns of other relations.
        if ((nullptr == relation) || (relation != io_state.m_relation))
        {
            return;
        }
        io_state.m_output.push_back(Support::MakeAutoPtr<AEIndexablePredicate>(
            in_isNull ? AE_IDXPRED_IS_NULL : AE_IDXPRED_IS_NOT_NULL, in_source, io_state.m_relation, column));
    }

    [[noreturn]] void ThrowInvalidEscapeChar(const std::u16string& in_escape)
    {
        QR_THROW(QRSqlErrorException(
            QR_ERR_INVALID_ESC_CHAR,
            Support::LocalizableStringVecBuilder().AddParameter(quarn_wstring(in_escape)).GetParameters()));
    }

    [[noreturn]] void ThrowInvalidEscapeSequence() { QR_THROW(QRSqlErrorException(QR_ERR_INVALID_ESC_SQNCE)); }

    // Finds the first occurrence of in_char that still acts as a wildcard. in_escaped holds the
    // positions of characters that follow an escape character, and those are stepped over.
    size_t FindUnescapedPatternChar(const std::u16string& in_pattern, char16_t in_char, const std::set<size_t>& in_escaped)
    {
        for (size_t position = in_pattern.find(in_char); std::u16string::npos != position;
             position = in_pattern.find(in_char, position + 1))
        {
            if (0 == in_escaped.count(position))
            {
                return position;
            }
        }
        return std::u16string::npos;
    }

    /// Whether the character at in_index escapes the next one.
    bool ShouldOmitPatternChar(size_t in_index, const std::set<size_t>& in_escaped)
    {
        return 0 != in_escaped.count(in_index + 1);
    }

    // Copies the pattern up to in_cut and leaves out the escape characters themselves. With ! as
    // the escape, a!_b% has position 2 escaped and a cut at 4, so position 1 is dropped and the
    // prefix is a_b.
    std::u16string RemoveEscapeChars(const std::u16string& in_pattern, size_t in_cut, const std::set<size_t>& in_escaped)
    {
        // An escaped character always has its escape character before it, so position 0 cannot be
        // one.
        QUARN_ASSERT(0 == in_escaped.count(0));
        std::u16string prefix;
        prefix.reserve(in_cut);
        for (size_t i = 0; i < in_cut; ++i)
        {
            if (!ShouldOmitPatternChar(i, in_escaped))
            {
                prefix.push_back(in_pattern[i]);
            }
        }
        return prefix;
    }

    // Derives from a constant LIKE pattern the fixed text that every match must begin with.
    // Malformed escapes are reported as SQL errors; patterns that offer no usable prefix simply
    // add nothing.
    void ProcessLike(Extraction& io_state, AELikePredicate* in_like)
    {
        QUARN_ASSERT(in_like);
        quarn_uint16 column = ExtractColumnReferenceIndex(io_state.m_relation, in_like->GetLeftOperand());
        if (NO_COLUMN == column)
        {
            return;
        }
        std::u16string pattern;
        if (!GetCharLiteralValue(in_like->GetRightOperand(), pattern))
        {
            return;
        }
        // A quick way out for patterns without a percent sign. It comes before the escape checks,
        // so such a pattern is not validated here.
        if (std::u16string::npos == pattern.find(u'%'))
        {
            return;
        }

        // Positions of characters to be taken literally; the wildcard searches and the removal of
        // escape characters below all rely on this set.
        std::set<size_t> escaped;
        if (in_like->HasEscapeCharacter())
        {
            std::u16string escape;
            if (!GetCharLiteralValue(in_like->GetEscapeCharacter(), escape))
            {
                return;
            }
            // The escape must be a single character and may not be a wildcard itself, since its
            // role in the pattern would then be ambiguous.
            if ((1 != escape.size()) || (u'%' == escape[0]) || (u'_' == escape[0]))
            {
                ThrowInvalidEscapeChar(escape);
            }
            const char16_t escapeChar = escape[0];
            // The search resumes two characters on, so an escaped character is not taken for an
            // escape itself. With ! as the escape, !!% has position 1 escaped, and the percent
            // sign at 2 stays a wildcard.
            for (size_t p = pattern.find(escapeChar); std::u16string::npos != p; p = pattern.find(escapeChar, p + 2))
            {
                // The pattern ends in an escape character with nothing after it to escape.
                if (p + 1 >= pattern.size())
                {
                    ThrowInvalidEscapeSequence();
                }
                char16_t next = pattern[p + 1];
                // An escape may stand only before itself, an underscore or a percent sign.
                if ((escapeChar != next) && (u'_' != next) && (u'%' != next))
                {
                    ThrowInvalidEscapeSequence();
                }
                escaped.insert(p + 1);
            }
        }

        size_t percent = FindUnescapedPatternChar(pattern, u'%', escaped);
        // The percent signs found earlier were all escaped, as in 100!% with ! as the escape, so
        // none of them is a wildcard.
        if (std::u16string::npos == percent)
        {
            return;
        }
        size_t underscore = FindUnescapedPatternChar(pattern, u'_', escaped);
        size_t cut;
        bool exact;
        // An active underscore demands exactly one character, which a prefix cannot express. For
        // ab_d% the prefix is cut to ab and marked as not exact.
        if (std::u16string::npos != underscore)
        {
            cut = std::min(percent, underscore);
            exact = false;
        }
        else
        {
            cut = percent;
            // The prefix says all there is to say only if nothing but percent signs follow it:
            // ab%% is exact, while ab%c still needs its ending checked.
            exact = (std::u16string(pattern.size() - cut, u'%') == pattern.substr(cut));
        }

        std::u16string prefix = RemoveEscapeChars(pattern, cut, escaped);
        // A pattern that opens with a wildcard has no fixed beginning. A pattern such as %x adds
        // nothing, since a seek could not narrow the rows.
        if (prefix.empty())
        {
            if (exact)
            {
                // Only percent signs: every non-null value matches.
                io_state.m_output.push_back(
                    Support::MakeAutoPtr<AEIndexablePredicate>(AE_IDXPRED_IS_NOT_NULL, in_like, io_state.m_relation, column));
            }
            return;
        }
        io_state.m_output.push_back(
            Support::MakeAutoPtr<AEPrefixPredicate>(in_like, io_state.m_relation, column, quarn_wstring(prefix), exact));
    }

    /// The least significant field of an interval type and its family
    /// (0 year-month, 1 day-time); -1 for a type that is no interval.
    int IntervalField(quarn_int16 in_type, int& out_family)
    {
        // Within a family a larger result means a finer field: DAY is 0 and SECOND is 3. Results
        // of different families must not be compared, as YEAR and DAY both give 0.
        switch (in_type)
        {
            case 101: // YEAR
                out_family = 0;
                return 0;
            case 102: // MONTH
            case 107: // YEAR TO MONTH
                out_family = 0;
                return 1;
            case 103: // DAY
                out_family = 1;
                return 0;
            case 104: // HOUR
            case 108: // DAY TO HOUR
                out_family = 1;
                return 1;
            case 105: // MINUTE
            case 109: // DAY TO MINUTE
            case 111: // HOUR TO MINUTE
                out_family = 1;
                return 2;
            case 106: // SECOND
            case 110: // DAY TO SECOND
            case 112: // HOUR TO SECOND
            case 113: // MINUTE TO SECOND
                out_family = 1;
                return 3;
            default:
                out_family = -1;
                return -1;
        }
    }
}

    // Appends to io_predicates and leaves what is already in it. A null conjunct is an error,
    // unlike a conjunct of a kind that indexes cannot use.
    void AEIndexUtilities::ExtractIndexablePredicates(AERelationalExpr* in_relation,
                                                      const std::vector<AEBooleanExpr*>& in_conjuncts,
                                                      AEIndexablePredicateList& io_predicates)
    {
        QUARN_ASSERT(in_relation);
        // The maps start empty on each call, so bounds are paired only within one set of
        // conjuncts.
        Extraction state{in_relation, io_predicates, {}, {}};
        for (AEBooleanExpr* conjunct : in_conjuncts)
        {
            if (nullptr == conjunct)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            switch (conjunct->GetNodeType())
            {
                case AE_NT_BX_COMPARISON:
                    ProcessComparison(state, conjunct->GetAsComparison());
                    break;
                case AE_NT_BX_IN:
                    ProcessIn(state, conjunct->GetAsInPredicate());
                    break;
                case AE_NT_BX_LIKE:
                    ProcessLike(state, conjunct->GetAsLikePredicate());
                    break;
                case AE_NT_BX_NULL:
                    ProcessNullPredicate(state, conjunct, conjunct->GetAsNullPredicate(), true);
                    break;
                case AE_NT_BX_NOT:
                {
                    // A NOT is looked into only for a null test, which turns IS NULL into IS NOT
                    // NULL. The NOT itself is passed along as the source, because it is the
                    // conjunct the predicate stands for.
                    AEBooleanExpr* operand = conjunct->GetAsNot()->GetOperand();
                    QUARN_ASSERT(operand);
                    if (AE_NT_BX_NULL == operand->GetNodeType())
                    {
                        ProcessNullPredicate(state, conjunct, operand->GetAsNullPredicate(), false);
                    }
                    break;
                }
                default:
                    break;
            }
        }

        // What is still waiting had no partner and becomes a range open on one side. These ranges
        // follow all other predicates, lower bounds first, whatever the place of their conjuncts
        // in the filter.
        for (const auto& pending : state.m_lower)
        {
            // ProcessInequality joins matching bounds as they arrive, so a key found on both sides
            // means that its bookkeeping has gone wrong.
            if (state.m_upper.end() != state.m_upper.find(pending.first))
            {
                QR_THROW_INVALID_OPERATION("ExtractIndexablePredicates");
            }
            io_predicates.push_back(
                Support::MakeAutoPtr<AERangePredicate>(in_relation, pending.first.second, pending.second, std::nullopt));
        }
        for (const auto& pending : state.m_upper)
        {
            io_predicates.push_back(
                Support::MakeAutoPtr<AERangePredicate>(in_relation, pending.first.second, std::nullopt, pending.second));
        }
    }

    // Tells whether a value can be turned into the column's type without changing which rows
    // compare equal. Known unsuitable pairs are ruled out one after another, and what remains is
    // accepted.
    bool AEIndexUtilities::IsSupportedConversionForIndexing(const Support::SqlTypeMetadata& in_valueType,
                                                            const Support::SqlTypeMetadata& in_columnType)
    {
        // Columns with a custom type subcode are refused whatever the type of the value.
        if (0 != in_columnType.GetCustomTypeSubcode())
        {
            return false;
        }
        // Different strings such as '10' and '010' can stand for the same number, so a seek for
        // one text key could miss rows that equal the value.
        if (in_columnType.IsAnyCharacterType() && !in_valueType.IsAnyCharacterType())
        {
            return false;
        }
        const quarn_int16 valueType = in_valueType.GetSqlType();
        const quarn_int16 columnType = in_columnType.GetSqlType();
        const bool valueIsTimestamp = (93 == valueType) || (11 == valueType);
        const bool columnIsDateOrTime = (91 == columnType) || (9 == columnType) || (92 == columnType) || (10 == columnType);
        // A timestamp would lose its time of day or its date in the conversion: one at ten in the
        // morning would find the rows of that whole date, although it does not equal them.
        if (valueIsTimestamp && columnIsDateOrTime)
        {
            return false;
        }
        if ((101 <= valueType) && (valueType <= 113))
        {
            int valueFamily;
            int columnFamily;
            int valueField = IntervalField(valueType, valueFamily);
            int columnField = IntervalField(columnType, columnFamily);
            // The column must be of the same family and at least as fine as the value. A DAY TO
            // HOUR value (1) fits a DAY TO SECOND column (3), while a SECOND value (3) would lose
            // its seconds in a MINUTE column (2). A column that is no interval has family -1 and
            // never matches.
            return (valueFamily == columnFamily) && (columnField >= valueField);
        }
        // Reached only by values that are not intervals, so an interval column is not tested
        // against them any further.
        return true;
    }
}
}
