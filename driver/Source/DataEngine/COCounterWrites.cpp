// The writes of counter tables as the engine prepares them: the amounts of
// a counter UPDATE taken out of its SET values, the keys of an UPDATE by key
// moved into its SET list, and the refusals of every other counter write.
#include "DataEngine/COCounterWrites.h"

#include "Core/DSI/COError.h"
#include "DataEngine/COTable.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using namespace SQLEngine;

    namespace
    {
        // The driver's table behind the node when it has counter columns.
        COTable* CounterTableOf(AETable* in_table)
        {
            COTable* table = (nullptr == in_table) ? nullptr : dynamic_cast<COTable*>(in_table->GetTable().Get());
            if ((nullptr == table) || table->IsVirtualTable())
            {
                return nullptr;
            }
            for (quarn_uint16 column = 0; column < table->GetColumns().size(); ++column)
            {
                if (table->IsCounterColumn(column))
                {
                    return table;
                }
            }
            return nullptr;
        }

        [[noreturn]] void Refuse(const char16_t* in_key, const COTable& in_table, quarn_uint16 in_column)
        {
            const Support::quarn_string& name = in_table.GetColumns().at(in_column).m_name;
            throw Support::ErrorException(
                Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, CO_MESSAGE_COMPONENT, Support::quarn_wstring(in_key),
                {Support::quarn_wstring(name.data(), static_cast<quarn_int32>(name.size()), Support::ENC_UTF8)});
        }

        quarn_uint16 FirstCounterColumn(const COTable& in_table)
        {
            quarn_uint16 column = 0;
            while (!in_table.IsCounterColumn(column))
            {
                ++column;
            }
            return column;
        }

        // An INSERT names the first counter of its column list, if it has one.
        [[noreturn]] void RefuseInsert(const COTable& in_table, AEValueList* in_columns)
        {
            for (quarn_uint32 i = 0; (nullptr != in_columns) && (i < in_columns->GetChildCount()); ++i)
            {
                AEValueExpr* listed = in_columns->GetChild(i)->GetAsValueExpr();
                if ((AE_NT_VX_COLUMN == listed->GetNodeType()) &&
                    in_table.IsCounterColumn(listed->GetAsColumn()->GetColumnNum()))
                {
                    Refuse(u"COCounterInsertError", in_table, listed->GetAsColumn()->GetColumnNum());
                }
            }
            Refuse(u"COCounterInsertError", in_table, FirstCounterColumn(in_table));
        }

        bool IsTargetColumn(AEValueExpr* in_value, AETable* in_target, quarn_uint16 in_column)
        {
            return (AE_NT_VX_COLUMN == in_value->GetNodeType()) &&
                   (in_value->GetAsColumn()->GetNamedRelationalExpr() == in_target) &&
                   (in_value->GetAsColumn()->GetColumnNum() == in_column);
        }

        // Whether an amount is one value for every row: it reads no column
        // and no query.
        bool IsSameForEveryRow(AEValueExpr* in_amount)
        {
            for (AETreeWalker walker(in_amount); walker.HasMore();)
            {
                switch (walker.GetNext()->GetNodeType())
                {
                    case AE_NT_VX_COLUMN:
                    case AE_NT_VX_PROXYCOLUMN:
                    case AE_NT_VX_SUBQUERY:
                    case AE_NT_VX_AGGR_FN:
                    case AE_NT_VX_COUNTSTAR:
                    case AE_NT_VX_CUSTOM_AGGR_FN:
                    case AE_NT_VX_DEFAULT:
                        return false;
                    default:
                        break;
                }
            }
            return true;
        }

        // '+' or '-' when the clause adds to or takes from its counter (c =
        // c + n, c = n + c, c = c - n), whose SET value then becomes n; 0
        // leaves the clause as it was.
        char TakeAmount(AESetClause* io_clause, AETable* in_target, quarn_uint16 in_column)
        {
            AEValueExpr* value = io_clause->GetValue();
            const AENodeType kind = value->GetNodeType();
            if ((AE_NT_VX_ADD != kind) && (AE_NT_VX_SUBTRACT != kind))
            {
                return 0;
            }
            AEBinaryValueExpr* operation = value->GetAsBinaryValueExpr();
            const bool counterFirst = IsTargetColumn(operation->GetLeftOperand(), in_target, in_column);
            const bool counterLast =
                !counterFirst && (AE_NT_VX_ADD == kind) && IsTargetColumn(operation->GetRightOperand(), in_target, in_column);
            if ((!counterFirst && !counterLast) ||
                !IsSameForEveryRow(counterFirst ? operation->GetRightOperand() : operation->GetLeftOperand()))
            {
                return 0;
            }
            const Support::SharedPtr<AEValueExpr> whole = io_clause->TakeRightOperand();
            Support::SharedPtr<AEValueExpr> amount =
                counterFirst ? operation->TakeRightOperand() : operation->TakeLeftOperand();
            AEValueExpr* written = amount.Get();
            io_clause->SetRightOperand(std::move(amount));
            AESetClause::RetypeLiteralForColumn(written, io_clause->GetColumn()->GetMetadata());
            return (AE_NT_VX_ADD == kind) ? '+' : '-';
        }

        // Integer literals compare with integer keys as the SET converts
        // them, character literals with character keys; a literal of
        // another kind (2.5 against an int key) is left to the condition.
        bool IsText(const Support::SqlTypeMetadata& in_type)
        {
            return in_type.IsCharacterType() || in_type.IsWideCharacterType();
        }

        bool IsSameKind(const Support::SqlTypeMetadata& in_literal, const Support::SqlTypeMetadata& in_key)
        {
            return (in_literal.IsIntegerType() && in_key.IsIntegerType()) || (IsText(in_literal) && IsText(in_key)) ||
                   (in_literal.GetSqlType() == in_key.GetSqlType());
        }

        // A value of a key named in the condition: the index-th value of
        // its list, which moves into the SET list.
        struct KeyValue
        {
            AEValueList* m_list;
            quarn_uint32 m_index;
        };

        bool IsKeyValue(AEValueExpr* in_value, AEValueExpr* in_key)
        {
            return ((AE_NT_VX_LITERAL == in_value->GetNodeType()) &&
                    IsSameKind(*in_value->GetMetadata(), *in_key->GetMetadata())) ||
                   (AE_NT_VX_PARAMETER == in_value->GetNodeType());
        }

        AEValueExpr* KeyColumnOf(AEValueList* in_side, AETable* in_target, const COTable& in_table)
        {
            if (1 != in_side->GetChildCount())
            {
                return nullptr;
            }
            AEValueExpr* key = in_side->GetChild(0)->GetAsValueExpr();
            const bool isKey = (AE_NT_VX_COLUMN == key->GetNodeType()) &&
                               (key->GetAsColumn()->GetNamedRelationalExpr() == in_target) &&
                               (key->GetAsColumn()->GetColumnNum() < in_table.GetKeyColumnCount());
            return isKey ? key : nullptr;
        }

        // The values one condition names for a key column: key = value (or
        // value = key) names one, key IN (value, ...) each of its values
        // once; false for anything else.
        bool KeyValuesOf(AEBooleanExpr* in_condition, AETable* in_target, const COTable& in_table,
                         quarn_uint16& out_column, std::vector<KeyValue>& out_values)
        {
            if (AE_NT_BX_COMPARISON == in_condition->GetNodeType())
            {
                AEComparison* comparison = in_condition->GetAsComparison();
                if (QR_COMP_EQ != comparison->GetComparisonType())
                {
                    return false;
                }
                AEValueList* sides[2] = {comparison->GetLeftOperand(), comparison->GetRightOperand()};
                for (int keySide = 0; keySide < 2; ++keySide)
                {
                    AEValueExpr* key = KeyColumnOf(sides[keySide], in_target, in_table);
                    AEValueList* value = sides[1 - keySide];
                    if ((nullptr != key) && (1 == value->GetChildCount()) &&
                        IsKeyValue(value->GetChild(0)->GetAsValueExpr(), key))
                    {
                        out_column = key->GetAsColumn()->GetColumnNum();
                        out_values.push_back({value, 0});
                        return true;
                    }
                }
                return false;
            }
            if (AE_NT_BX_IN != in_condition->GetNodeType())
            {
                return false;
            }
            AEInPredicate* in = in_condition->GetAsInPredicate();
            AEValueExpr* key = KeyColumnOf(in->GetLeftOperand(), in_target, in_table);
            if ((nullptr == key) || (AE_NT_VALUELIST != in->GetRightOperand()->GetNodeType()))
            {
                return false;
            }
            AEValueList* values = in->GetRightOperand()->GetAsValueList();
            for (quarn_uint32 i = 0; i < values->GetChildCount(); ++i)
            {
                AEValueExpr* value = values->GetChild(i)->GetAsValueExpr();
                if (!IsKeyValue(value, key))
                {
                    return false;
                }
                // A literal named twice is one key, as the rows it matches
                // are; two markers may hold one value too, which only their
                // execution shows.
                bool repeated = false;
                for (quarn_uint32 earlier = 0; (AE_NT_VX_LITERAL == value->GetNodeType()) && (earlier < i); ++earlier)
                {
                    repeated = repeated || value->IsEquivalent(values->GetChild(earlier));
                }
                if (!repeated)
                {
                    out_values.push_back({values, i});
                }
            }
            out_column = key->GetAsColumn()->GetColumnNum();
            return !out_values.empty();
        }

        // When the condition names every key column by an equality or (one
        // of them) by an IN list of values, and nothing else, the values
        // become SET values of their keys and the condition goes: the table
        // then updates each key named without reading it.  The several
        // values of the one key named by IN become one SET value that picks
        // the value of each row by the row's place, which a counter column
        // reads in such a row (COTable::SetCounterChanges).  Returns the
        // number of keys (0: the condition stays).
        quarn_uint32 MoveKeyIntoSetList(AESearchedUpdate* io_update, const COTable& in_table,
                                        SQLEngine::ICoercionHandler* in_coercion)
        {
            AETable* target = io_update->GetTable();
            std::vector<std::vector<KeyValue>> values(in_table.GetKeyColumnCount());
            std::vector<AEBooleanExpr*> pending{io_update->GetCondition()};
            while (!pending.empty())
            {
                AEBooleanExpr* condition = pending.back();
                pending.pop_back();
                if (AE_NT_BX_AND == condition->GetNodeType())
                {
                    pending.push_back(condition->GetAsAnd()->GetLeftOperand());
                    pending.push_back(condition->GetAsAnd()->GetRightOperand());
                    continue;
                }
                quarn_uint16 column = 0;
                std::vector<KeyValue> named;
                if (!KeyValuesOf(condition, target, in_table, column, named) || !values.at(column).empty())
                {
                    return 0;
                }
                values[column] = std::move(named);
            }
            quarn_uint32 keys = 1;
            for (const std::vector<KeyValue>& named : values)
            {
                // Every key column named; several values for one of them at
                // most (the product of two lists stays a condition).
                if (named.empty() || ((1 < named.size()) && (1 < keys)))
                {
                    return 0;
                }
                keys = std::max(keys, static_cast<quarn_uint32>(named.size()));
            }
            // The node itself moves (a marker stays the one the statement
            // registered); the condition that keeps a copy goes below.
            auto take = [](const KeyValue& in_named)
            {
                return in_named.m_list->ReplaceNode(
                    in_named.m_index,
                    Support::SharedPtr<AEValueExpr>(in_named.m_list->GetChild(in_named.m_index)->GetAsValueExpr()->Clone()));
            };
            AESetClauseList* clauses = io_update->GetSetClauses();
            std::set<quarn_uint16> updated = target->GetUpdatedColumnIndexes();
            for (quarn_uint16 column = 0; column < values.size(); ++column)
            {
                Support::SharedPtr<AEValueExpr> value;
                if (1 == values[column].size())
                {
                    value = take(values[column].front());
                }
                else
                {
                    // CASE <the row's place> WHEN 0 THEN v0 WHEN 1 THEN v1 ... END
                    Support::AutoPtr<AEValueList> choices(new AEValueList());
                    for (quarn_uint32 place = 0; place < values[column].size(); ++place)
                    {
                        Support::SharedPtr<AEValueExpr> number(new AELiteral(
                            PS_LITERAL_USINT, Support::NumberConverter::ConvertUInt32ToWString(place), false, true));
                        choices->AddNode(Support::SharedPtr<AEValueExpr>(
                            new AESimpleWhenClause(std::move(number), take(values[column][place]))));
                    }
                    Support::SharedPtr<AEValueExpr> rowPlace(new AEColumn(target, FirstCounterColumn(in_table)));
                    value.Reset(new AESimpleCase(std::move(rowPlace), std::move(choices), Support::SharedPtr<AEValueExpr>(),
                                                 in_coercion));
                }
                clauses->AddNode(Support::SharedPtr<AESetClause>(
                    new AESetClause(Support::SharedPtr<AEColumn>(new AEColumn(target, column)), std::move(value))));
                updated.insert(column);
            }
            target->SetUpdatedColumnIndexes(updated);
            io_update->TakeThirdOperand();
            io_update->SetThirdOperand(Support::AutoPtr<AEBooleanExpr>(new AEBooleanTrue()));
            return keys;
        }

        void PrepareCounterUpdate(AESearchedUpdate* io_update, SQLEngine::ICoercionHandler* in_coercion)
        {
            AETable* target = io_update->GetTable();
            COTable* table = CounterTableOf(target);
            if (nullptr == table)
            {
                return;
            }
            std::vector<char> changes(table->GetColumns().size(), 0);
            AESetClauseList* clauses = io_update->GetSetClauses();
            bool setsKey = false;
            for (quarn_uint32 i = 0; i < clauses->GetChildCount(); ++i)
            {
                AESetClause* clause = clauses->GetClause(i);
                const quarn_uint16 column = clause->GetColumn()->GetColumnNum();
                if (!table->IsCounterColumn(column))
                {
                    // A key column: the table's own rule (its own value only).
                    setsKey = true;
                    continue;
                }
                changes.at(column) = TakeAmount(clause, target, column);
                if (0 == changes[column])
                {
                    Refuse(u"COCounterChangeError", *table, column);
                }
            }
            const quarn_uint32 keys = setsKey ? 0 : MoveKeyIntoSetList(io_update, *table, in_coercion);
            table->SetCounterChanges(std::move(changes), keys);
        }
    }

    void PrepareCounterWrites(AEStatement* io_statement, SQLEngine::ICoercionHandler* in_coercion)
    {
        if (nullptr == io_statement)
        {
            return;
        }
        COTable* table = nullptr;
        switch (io_statement->GetNodeType())
        {
            case AE_NT_STMT_SEARCHEDUPDATE:
                PrepareCounterUpdate(io_statement->GetAsSearchedUpdate(), in_coercion);
                return;
            case AE_NT_STMT_MODIFIEDROWS:
                PrepareCounterWrites(io_statement->GetAsModifiedRows()->GetStatement(), in_coercion);
                return;
            case AE_NT_STMT_INSERT:
                table = CounterTableOf(io_statement->GetAsInsert()->GetLeftOperand());
                if (nullptr != table)
                {
                    RefuseInsert(*table, io_statement->GetAsInsert()->GetInsertColumnList());
                }
                return;
            case AE_NT_STMT_INSERTDEFAULTS:
                table = CounterTableOf(io_statement->GetAsInsertDefaults()->GetOperand());
                break;
            case AE_NT_STMT_SEARCHEDUPSERT:
                table = CounterTableOf(io_statement->GetAsSearchedUpsert()->GetTable());
                break;
            case AE_NT_STMT_MERGE:
                table = CounterTableOf(io_statement->GetAsMerge()->GetTarget());
                break;
            default:
                return;
        }
        if (nullptr != table)
        {
            RefuseInsert(*table, nullptr);
        }
    }
}
}
