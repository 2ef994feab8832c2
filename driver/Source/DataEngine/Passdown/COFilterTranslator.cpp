// The translation of algebra-tree predicates into clause records: the
// column, the operator (flipped when the column is on the right), and the
// other side rendered as a CQL constant of the column's type.
#include "DataEngine/Passdown/COFilterTranslator.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "Core/Conversion/CODataConverter.h"
#include "Core/DataParser/CODataParser.h"
#include "DataEngine/COTable.h"
#include "DataEngine/Passdown/COPassdownLiterals.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cerrno>
#include <cstdlib>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // These two names only label the function-entrance log lines written by the Translate
        // methods below; no translation depends on them.
        constexpr const char* TRANSLATOR_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* TRANSLATOR_CLASS = "COFilterTranslator";
        // The CASS codes are compared with a column's custom type code and the SQL codes further
        // down with its GetSqlType, so the two groups must not be mixed in one test.
        constexpr quarn_int16 TRANSLATOR_CASS_UUID = 0x0C;
        constexpr quarn_int16 TRANSLATOR_CASS_TIMEUUID = 0x0F;
        constexpr quarn_int16 TRANSLATOR_CASS_UDT = 0x30;
        constexpr quarn_int16 TRANSLATOR_SQL_BIT = -7;
        constexpr quarn_int16 TRANSLATOR_SQL_GUID = -11;
        constexpr quarn_int16 TRANSLATOR_SQL_NUMERIC = 2;
        constexpr quarn_int16 TRANSLATOR_SQL_DECIMAL = 3;

        // Asked of values and of columns alike: a value that fails it is never rendered by
        // NumberTypeText, which throws for such a value instead of declining it.
        bool IsNumberType(const Support::SqlTypeMetadata* in_type)
        {
            return in_type->IsApproximateNumericType() || in_type->IsExactNumericType() || in_type->IsIntegerType();
        }

        // True when the value is a whole number that a column of the integer
        // type holds: Cassandra refuses a constant of another kind or range
        // for an integer column and fails the whole SELECT, where SQL
        // compares (2.0 finds 2, 2.5 and 2^40 find no int).
        bool IsIntegerConstantOf(const Support::SqlData* in_value, const Support::SqlTypeMetadata* in_column)
        {
            // The value's own type decides first, so 2.0 is refused here although it equals 2; the
            // engine then does the comparing.
            const Support::SqlTypeMetadata* type = in_value->GetMetadata();
            if (!type->IsIntegerType())
            {
                return false;
            }
            // Sixty-four bits is the starting width, and any integer type not listed in the switch
            // keeps it.
            unsigned bits = 64;
            switch (in_column->GetSqlType())
            {
                case -6: bits = 8; break;   // SQL_TINYINT
                case 5: bits = 16; break;   // SQL_SMALLINT
                case 4: bits = 32; break;   // SQL_INTEGER
                default: break;             // SQL_BIGINT
            }
            const bool isUnsigned = in_column->IsUnsigned();
            // The range test works on the decimal text, so one path serves every integer width and
            // signedness a value may have.
            const Support::quarn_string text = GetNumberAsUTF8String(in_value, type->GetSqlType());
            // The strto functions set errno on overflow but never reset it, so an old error left
            // here would make a good value look out of range.
            errno = 0;
            char* end = nullptr;
            // Negative text needs its own branch because strtoull accepts a minus sign and wraps
            // the value: -1 would come back as the largest unsigned number.
            if (!text.empty() && ('-' == text[0]))
            {
                const long long value = std::strtoll(text.c_str(), &end, 10);
                // Besides overflow, this refuses text with no digits or with anything after them,
                // and any negative number for an unsigned column.
                if ((0 != errno) || (end == text.c_str()) || (0 != *end) || isUnsigned)
                {
                    return false;
                }
                // For a 32-bit column the lowest value allowed is -2147483648, for an 8-bit one
                // -128. At 64 bits strtoll has already checked the range through errno.
                return (64 == bits) || (value >= -(1LL << (bits - 1)));
            }
            const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
            if ((0 != errno) || (end == text.c_str()) || (0 != *end))
            {
                return false;
            }
            // A signed column loses one bit to the sign: a 32-bit one has 31 usable bits and takes
            // up to 2147483647, an unsigned one up to 4294967295.
            const unsigned usable = isUnsigned ? bits : (bits - 1);
            // The test for 64 comes first because shifting a 64-bit number by 64 is undefined;
            // there strtoull has already enforced the range.
            return (64 == usable) || (value <= ((1ULL << usable) - 1));
        }

        // Past the negations around the node; true for an odd count.
        SQLEngine::AEValueExpr* StripNegations(SQLEngine::AEValueExpr* in_node, bool& out_isNegated)
        {
            out_isNegated = false;
            // Each layer flips the flag, so -(-5) ends at the literal 5 with the flag false. A
            // negation without a child yields null, which callers must check for.
            while ((nullptr != in_node) && (SQLEngine::AE_NT_VX_NEGATE == in_node->GetNodeType()))
            {
                out_isNegated = !out_isNegated;
                in_node = (0 < in_node->GetChildCount()) ? in_node->GetChild(0)->GetAsValueExpr() : nullptr;
            }
            return in_node;
        }

        // 8-4-4-4-12 hexadecimal digits joined by hyphens.
        bool HasUuidForm(const Support::quarn_string& in_text)
        {
            // Thirty-two digits and four hyphens make 36 characters; the exact length also rules
            // out surrounding blanks and braces.
            if (36 != in_text.size())
            {
                return false;
            }
            for (size_t i = 0; i < in_text.size(); ++i)
            {
                const char c = in_text[i];
                // The hyphens follow the groups: 8 digits put the first at offset 8, and each
                // further group of 4 puts the next at 13, 18 and 23.
                if ((8 == i) || (13 == i) || (18 == i) || (23 == i))
                {
                    if ('-' != c)
                    {
                        return false;
                    }
                }
                else if (!(((c >= '0') && (c <= '9')) || ((c >= 'a') && (c <= 'f')) || ((c >= 'A') && (c <= 'F'))))
                {
                    return false;
                }
            }
            return true;
        }

        // A CQL string constant: single quotes around the text, each single
        // quote inside written twice, so no value can end the constant.
        Support::quarn_string QuotedConstant(const Support::quarn_string& in_text)
        {
            // For example, it's becomes 'it''s'. An empty text gives '', which is a valid empty
            // string constant.
            Support::quarn_string quoted("'");
            for (const char c : in_text)
            {
                quoted += c;
                if ('\'' == c)
                {
                    quoted += '\'';
                }
            }
            return quoted + "'";
        }

        // Empty for a value that is not written: the caller leaves the clause
        // untranslated.
        bool CharTypeText(const Support::SqlData* in_value, quarn_int16 in_cassandraType, Support::quarn_string& out_text)
        {
            // A null or non-character value is a caller's error and throws; the false result is
            // kept for texts that are merely left to the engine. InValueText checks the kind
            // beforehand, and TranslateSimpleComparison converts the value first.
            if ((nullptr == in_value) || in_value->IsNull() || !in_value->GetMetadata()->IsAnyCharacterType())
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            const Support::quarn_string text = GetSqlDataAsUTF8String(in_value);
            if (TRANSLATOR_CASS_UDT == in_cassandraType)
            {
                // A user-defined-type constant would go into the CQL as the
                // application wrote it: such comparisons stay in the engine.
                return false;
            }
            // CQL writes uuid constants without quotes, so the text goes in bare. The form check
            // therefore has to come first: only hexadecimal digits and hyphens in fixed places can
            // pass it.
            if ((TRANSLATOR_CASS_UUID == in_cassandraType) || (TRANSLATOR_CASS_TIMEUUID == in_cassandraType))
            {
                if (!HasUuidForm(text))
                {
                    return false;
                }
                out_text = text;
                return true;
            }
            // Every other character-typed column gets a quoted constant, whatever its text holds.
            out_text = QuotedConstant(text);
            return true;
        }

        // A composite column's constant: the text read as a value of the
        // column's type and written as a CQL literal of it, so that every
        // spelling of the value finds it as CQL does. A text that is no
        // value of the type, and a null, are not written: the engine
        // compares such a text with the column's, which no value's text is.
        bool CompositeTypeText(const SourceColumnRecord& in_record, const Support::SqlData* in_value,
                               Support::quarn_string& out_text)
        {
            // Unlike CharTypeText, an unsuitable value gives false here and does not throw, so the
            // caller simply leaves the clause to the engine.
            if ((nullptr == in_value) || in_value->IsNull() || !in_value->GetMetadata()->IsAnyCharacterType())
            {
                return false;
            }
            // A text that does not parse as the column's type must not fail the query, so the
            // parser's error ends here as false. Exceptions of other types still pass through.
            try
            {
                out_text = CODataParser::CqlLiteralOf(in_record, GetSqlDataAsUTF8String(in_value));
            }
            catch (const Support::ErrorException&)
            {
                return false;
            }
            // The parser can succeed and still yield the CQL word null; comparing with that is not
            // what the SQL text asks for, so it counts as not written.
            return "null" != out_text;
        }

        // Renders the bytes as a CQL blob constant, high half of each byte first: the bytes 0A and
        // FF give 0x0AFF. A value of length zero gives 0x, the empty blob.
        Support::quarn_string BinaryTypeText(const Support::SqlData* in_value)
        {
            if ((nullptr == in_value) || in_value->IsNull() || !in_value->GetMetadata()->IsBinaryType())
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            static const char s_digits[] = "0123456789ABCDEF";
            Support::quarn_string text("0x");
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_value->GetBuffer());
            // The loop is bounded by the value's length and not by a terminator, so zero bytes
            // inside the value are written like any others.
            for (quarn_uint32 i = 0; i < in_value->GetLength(); ++i)
            {
                text += s_digits[bytes[i] >> 4];
                text += s_digits[bytes[i] & 0x0F];
            }
            return text;
        }

        // Expects a value already converted to a date or time type; both callers run
        // ConvertSqlData first. Anything else throws.
        Support::quarn_string DateTimeTypeText(const Support::SqlData* in_value)
        {
            if ((nullptr == in_value) || in_value->IsNull() || !in_value->GetMetadata()->IsDatetimeType())
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            return QuotedConstant(GetDateTimeAsUTF8String(in_value));
        }

        // The number as written where the text matters (negated and
        // approximate values); a parameter has no written text and is
        // rendered from its value instead.
        Support::quarn_string NumberTypeText(const Support::SqlData* in_value, SQLEngine::AEValueExpr* in_node,
                                             quarn_int16 in_columnSqlType)
        {
            // The metadata is fetched behind a null test so that a missing value reaches the throw
            // below and is not dereferenced.
            const Support::SqlTypeMetadata* type = (nullptr == in_value) ? nullptr : in_value->GetMetadata();
            if ((nullptr == type) || in_value->IsNull() ||
                !(type->IsApproximateNumericType() || type->IsExactNumericType() || type->IsIntegerType()))
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            // A BIT column has its constant rendered as a BIT whatever number type the value has;
            // for other columns the value's own type decides.
            const quarn_int16 used = (-7 == in_columnSqlType) ? static_cast<quarn_int16>(-7) : type->GetSqlType();
            bool isNegated = false;
            // The node is walked again here because the value alone no longer tells whether it
            // came from a literal, nor how that literal was spelled.
            SQLEngine::AEValueExpr* node = StripNegations(in_node, isNegated);
            const bool isLiteral = (nullptr != node) && (SQLEngine::AE_NT_VX_LITERAL == node->GetNodeType());
            // For -1.50 the literal below the negation reads 1.50 and the result is -1.50, digits
            // as typed. With -(-5) the flag is false, so an integer falls through and is rendered
            // from its value.
            if (isLiteral && (isNegated || (8 == used) || (6 == used) || (7 == used)))
            {
                Support::quarn_string text;
                static_cast<SQLEngine::AELiteral*>(node)->GetLiteralValue().GetAsAnsiString(text);
                return isNegated ? ("-" + text) : text;
            }
            // Negated literals have already returned with their written text, so this serves the
            // other literals and the parameters. The cast relies on the type check beside it: the
            // buffer is read as an exact numeric.
            if ((TRANSLATOR_SQL_DECIMAL == in_columnSqlType) && type->IsExactNumericType())
            {
                // The scale is part of a decimal key's bytes: 1E+20 finds
                // the partition CQL's 1E+20 wrote, not 100000000000000000000's.
                return CODataConverter::DecimalLiteral(
                        *static_cast<const Support::TDWExactNumericType*>(in_value->GetBuffer()));
            }
            return GetNumberAsUTF8String(in_value, used);
        }
    }

    // Keeps the bare table pointer and reads through it in later calls, so the table must outlive
    // the translator.
    COFilterTranslator::COFilterTranslator(COTable* in_table, Support::IWarningListener* in_listener,
                                           Support::ILogger* in_log)
        : m_listener(in_listener), m_table(in_table), m_log(in_log)
    {
        // Names are stored by position, so a column index from the engine looks up its name
        // directly. A column without a name is stored too, or every later index would point at the
        // wrong name.
        for (const COColumnMetadata& column : in_table->GetColumns())
        {
            m_columnNames.push_back(column.m_name);
        }
    }

    // The comparison type from the algebra tree is used directly as the index, so the order of
    // these texts is fixed: 0 is =, 1 is !=, 2 is >, 3 is >=, 4 is < and 5 is <=.
    Support::quarn_string COFilterTranslator::GetQueryOperator(quarn_int32 in_operator)
    {
        static const char* const s_texts[] = {" = ", " != ", " > ", " >= ", " < ", " <= "};
        if ((in_operator < 0) || (in_operator > 5))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        return s_texts[in_operator];
    }

    // Gives the operator that holds after the two sides change places: 5 < col has operator 4,
    // which maps to 2, so col > 5 is written. Equality and inequality map to themselves.
    quarn_int32 COFilterTranslator::GetFlipOperator(quarn_int32 in_operator)
    {
        // The positions must follow the same numbering as the texts in GetQueryOperator; a change
        // to one table needs the same change in the other.
        static const quarn_int32 s_flipped[] = {0, 1, 4, 5, 2, 3};
        if ((in_operator < 0) || (in_operator > 5))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        return s_flipped[in_operator];
    }

    // The output is written only on success, so a caller may try one side and then the other with
    // the same variable, as TranslateComparison does.
    bool COFilterTranslator::GetColumnRef(SQLEngine::AEValueExpr* in_node, SQLEngine::DSIExtColumnRef& out_reference)
    {
        if (nullptr == in_node)
        {
            return false;
        }
        if (SQLEngine::AE_NT_VX_COLUMN == in_node->GetNodeType())
        {
            SQLEngine::DSIExtColumnRef reference;
            // The table is compared by identity, not by name, so a column of another table in a
            // join is refused even when it has the same name.
            if (SQLEngine::GetTableColRef(in_node, reference) && (reference.m_table.Get() == m_table))
            {
                out_reference = reference;
                return true;
            }
            return false;
        }
        // A proxy column stands for another expression, so the reference is looked up in that
        // expression and must pass the same table test.
        if (SQLEngine::AE_NT_VX_PROXYCOLUMN == in_node->GetNodeType())
        {
            SQLEngine::AEValueExpr* target = static_cast<SQLEngine::AEProxyColumn*>(in_node)->GetRefExpr();
            SQLEngine::DSIExtColumnRef reference;
            if ((nullptr != target) && SQLEngine::GetTableColRef(target, reference) && (reference.m_table.Get() == m_table))
            {
                out_reference = reference;
                return true;
            }
        }
        return false;
    }

    bool COFilterTranslator::GetSourceName(quarn_uint16 in_column, Support::quarn_string& out_name) const
    {
        // An index past the end and a column without a name are treated alike: with no name there
        // is nothing to write into the CQL, so the caller gives the clause up.
        if ((in_column >= m_columnNames.size()) || m_columnNames[in_column].empty())
        {
            return false;
        }
        out_name = m_columnNames[in_column];
        return true;
    }

    // An empty pointer means that there is no constant to write. Callers must test for it before
    // reading the value, and it covers nulls, columns, function calls and other expressions.
    Support::AutoPtr<Support::SqlData> COFilterTranslator::CreateSqlData(SQLEngine::AEValueExpr* in_node)
    {
        if ((nullptr == in_node) || in_node->IsNullValue() || (SQLEngine::AE_NT_VX_NULL == in_node->GetNodeType()))
        {
            return {};
        }
        bool isNegated = false;
        SQLEngine::AEValueExpr* node = StripNegations(in_node, isNegated);
        if (nullptr == node)
        {
            return {};
        }
        Support::AutoPtr<Support::SqlData> value;
        if (SQLEngine::AE_NT_VX_LITERAL == node->GetNodeType())
        {
            value = CreateSqlDataFromLiteral(static_cast<SQLEngine::AELiteral*>(node));
        }
        else if (SQLEngine::AE_NT_VX_PARAMETER == node->GetNodeType())
        {
            // Over an array of parameter sets the tree is shaped once for
            // every set, so no one set's value may go into the CQL: such a
            // comparison stays in the engine, which reads each set's value.
            SQLEngine::AEParameter* parameter = static_cast<SQLEngine::AEParameter*>(node);
            if (parameter->IsVariable())
            {
                return {};
            }
            value = CreateSqlDataFromParameter(parameter);
        }
        // The sign goes into the value here, while NumberTypeText takes a literal's unsigned text
        // and adds the sign itself. The two work from different sources, so the sign is never
        // applied twice.
        if (!value.IsNull() && isNegated)
        {
            NegateSqlData(value.Get());
        }
        return value;
    }

    // An early return leaves the record untouched with m_isEmpty still true, which is how the
    // caller learns that nothing was translated.
    void COFilterTranslator::TranslateComparison(SQLEngine::AEComparison* in_node, COFilterComparison& out_clause)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TRANSLATOR_NS, TRANSLATOR_CLASS, "TranslateComparison");
        SQLEngine::AEValueList* left = in_node->GetLeftOperand();
        SQLEngine::AEValueList* right = in_node->GetRightOperand();
        // Only one value on each side is handled; a row comparison such as (a, b) = (1, 2) stays
        // with the engine.
        if ((1 != left->GetChildCount()) || (1 != right->GetChildCount()))
        {
            return;
        }
        SQLEngine::AEValueExpr* leftValue = left->GetChild(0)->GetAsValueExpr();
        SQLEngine::AEValueExpr* rightValue = right->GetChild(0)->GetAsValueExpr();
        SQLEngine::DSIExtColumnRef column;
        quarn_int32 op = in_node->GetComparisonType();
        SQLEngine::AEValueExpr* valueSide = nullptr;
        // The left side is tried first. For a = b over two columns of this table, b becomes the
        // value side, CreateSqlData finds no constant in it, and the clause stays untranslated.
        if (GetColumnRef(leftValue, column))
        {
            valueSide = rightValue;
        }
        else if (GetColumnRef(rightValue, column))
        {
            // The record always reads column, operator, value, so the operator has to be turned
            // round when the column stood on the right.
            op = GetFlipOperator(op);
            valueSide = leftValue;
        }
        else
        {
            return;
        }
        Support::AutoPtr<Support::SqlData> value = CreateSqlData(valueSide);
        if (value.IsNull())
        {
            return;
        }
        // The type the engine compares in is passed along with the value, because that type and
        // not the column's picks the kind of constant.
        TranslateSimpleComparison(column, valueSide, value.Get(), op, in_node->GetMetadata(), out_clause);
    }

    // Works in two stages: it renders the constant into a local text, with a return at each
    // refusal, and fills the record only at the end.
    void COFilterTranslator::TranslateSimpleComparison(const SQLEngine::DSIExtColumnRef& in_column,
                                                       SQLEngine::AEValueExpr* in_valueNode, Support::SqlData* in_value,
                                                       quarn_int32 in_operator,
                                                       Support::SqlTypeMetadata* in_comparisonType,
                                                       COFilterComparison& out_clause)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TRANSLATOR_NS, TRANSLATOR_CLASS, "TranslateSimpleComparison");
        Support::quarn_string name;
        if ((nullptr == in_value) || in_value->IsNull() || (nullptr == in_comparisonType) ||
            !GetSourceName(in_column.m_colIndex, name))
        {
            return;
        }
        Support::SqlTypeMetadata* columnType =
            m_table->GetSelectColumns()->GetColumn(in_column.m_colIndex)->GetMetadata();
        Support::quarn_string text;
        // Character, binary and date or time values are first converted to the comparison type, so
        // the constant shows the value as the engine would compare it.
        if (in_comparisonType->IsAnyCharacterType() || in_comparisonType->IsBinaryType() ||
            in_comparisonType->IsDatetimeType())
        {
            Support::AutoPtr<Support::SqlData> converted = ConvertSqlData(in_value, in_comparisonType, m_listener);
            if (converted.IsNull())
            {
                return;
            }
            // A composite column also compares as characters, so it has to be tested before the
            // plain character case, which would write its value as a quoted string.
            const SourceColumnRecord* composite = CompositeRecordOf(in_column.m_colIndex);
            if ((nullptr != composite) && in_comparisonType->IsAnyCharacterType())
            {
                if (!CompositeTypeText(*composite, converted.Get(), text))
                {
                    return;
                }
            }
            else if (in_comparisonType->IsAnyCharacterType())
            {
                if (!CharTypeText(converted.Get(), columnType->GetCustomTypeCode(), text))
                {
                    return;
                }
            }
            else if (in_comparisonType->IsBinaryType())
            {
                // The conversion above has already given the value the comparison type's kind,
                // which the renderers here demand and otherwise throw for.
                text = BinaryTypeText(converted.Get());
            }
            else
            {
                text = DateTimeTypeText(converted.Get());
            }
        }
        else if (in_comparisonType->IsApproximateNumericType() || in_comparisonType->IsExactNumericType() ||
                 in_comparisonType->IsIntegerType())
        {
            if (!IsNumberType(in_value->GetMetadata()))
            {
                // A value of another kind ('abc' against a number) is left
                // to the engine, which converts it and reports what fails.
                return;
            }
            // The limit applies only to integer columns: for an int column 2.5 is refused here,
            // while a double or decimal column goes on to NumberTypeText with it.
            if (columnType->IsIntegerType() && !IsIntegerConstantOf(in_value, columnType))
            {
                return;
            }
            // The unconverted value is passed on purpose together with its node: conversion to the
            // comparison type could change the digits or the scale that NumberTypeText keeps.
            text = NumberTypeText(in_value, in_valueNode, columnType->GetSqlType());
        }
        else
        {
            return;
        }
        // Nothing is written to the record before this point, so it is either complete or still in
        // its initial state. Any new refusal belongs above this line.
        out_clause.m_column = name;
        out_clause.m_columnIndex = in_column.m_colIndex;
        out_clause.m_operator = in_operator;
        out_clause.m_operatorText = GetQueryOperator(in_operator);
        out_clause.m_valueText = text;
        out_clause.m_isEmpty = false;
        out_clause.m_byValue = (nullptr != CompositeRecordOf(in_column.m_colIndex));
    }

    // Searches the table's write records for the one that covers this column and returns the first
    // match.
    const SourceColumnRecord* COFilterTranslator::CompositeRecordOf(quarn_uint16 in_column) const
    {
        for (const SourceColumnRecord& record : m_table->GetDMLColumns())
        {
            const quarn_int32 type = record.m_valueType;
            const bool composite = (CASS_VALUE_TYPE_LIST == type) || (CASS_VALUE_TYPE_SET == type) ||
                                   (CASS_VALUE_TYPE_MAP == type) || (CASS_VALUE_TYPE_TUPLE == type) ||
                                   (CASS_VALUE_TYPE_UDT == type);
            // A value spread over several columns has more than one index and is passed over,
            // since no single column then holds its whole text. Without nested records the element
            // types are not described, so such a record is passed over as well.
            if (!record.m_isUserDefinedType && composite && !record.m_nestedRecords.empty() &&
                (1 == record.m_columnIndices.size()) && (in_column == record.m_columnIndices.front()))
            {
                return &record;
            }
        }
        return nullptr;
    }

    // Renders one member of an IN list. The column's type decides the form here, not a comparison
    // type as in TranslateSimpleComparison, and the order of the branches matters because each one
    // assumes that the earlier ones declined.
    bool COFilterTranslator::InValueText(SQLEngine::AEValueExpr* in_node, Support::SqlTypeMetadata* in_columnType,
                                         quarn_int16 in_cassandraType, const SourceColumnRecord* in_composite,
                                         Support::quarn_string& out_text)
    {
        Support::AutoPtr<Support::SqlData> value = CreateSqlData(in_node);
        // Both tests are needed: the pointer is empty when there is no constant, and the value
        // inside it may itself be null. Either one keeps the predicate in the engine.
        if (value.IsNull() || value->IsNull())
        {
            return false;
        }
        const Support::SqlTypeMetadata* valueType = value->GetMetadata();
        const quarn_int16 columnSqlType = in_columnType->GetSqlType();
        // IN over a decimal or numeric column is never written, so the scale-keeping
        // DecimalLiteral is reached only from comparisons.
        if ((TRANSLATOR_SQL_DECIMAL == columnSqlType) || (TRANSLATOR_SQL_NUMERIC == columnSqlType))
        {
            return false;
        }
        if (TRANSLATOR_SQL_GUID == columnSqlType)
        {
            // The text as written (a parameter: its character value), bare
            // and only in the form of a uuid constant.
            if (!valueType->IsAnyCharacterType())
            {
                return false;
            }
            // The column's SQL type marks it as a uuid here, so the same form check as in
            // CharTypeText is made without asking for the Cassandra type code.
            const Support::quarn_string text = GetSqlDataAsUTF8String(value.Get());
            if (!HasUuidForm(text))
            {
                return false;
            }
            out_text = text;
            return true;
        }
        if (in_columnType->IsDatetimeType())
        {
            // A text such as a date string is turned into the column's date or time type before
            // rendering; one that yields no value leaves the predicate to the engine.
            Support::AutoPtr<Support::SqlData> converted = ConvertSqlData(value.Get(), in_columnType, m_listener);
            if (converted.IsNull() || converted->IsNull())
            {
                return false;
            }
            out_text = DateTimeTypeText(converted.Get());
            return true;
        }
        if (in_columnType->IsAnyCharacterType())
        {
            // A value of another kind is left to the engine, which converts
            // it; written bare it would fail the whole SELECT in Cassandra.
            if (!valueType->IsAnyCharacterType())
            {
                return false;
            }
            if (nullptr != in_composite)
            {
                return CompositeTypeText(*in_composite, value.Get(), out_text);
            }
            return CharTypeText(value.Get(), in_cassandraType, out_text);
        }
        // From here on only numbers are rendered, so a binary value ends here and an IN over
        // binary constants is not written.
        if (!IsNumberType(valueType))
        {
            return false;
        }
        if (in_columnType->IsIntegerType() && !IsIntegerConstantOf(value.Get(), in_columnType))
        {
            // 1.5 or 2^40 is no constant of an int column; the engine compares.
            return false;
        }
        // BIT is handled before the check on the column's own type below, so it does not depend on
        // BIT counting as a number type.
        if (TRANSLATOR_SQL_BIT == columnSqlType)
        {
            out_text = NumberTypeText(value.Get(), in_node, TRANSLATOR_SQL_BIT);
            return true;
        }
        if (!IsNumberType(in_columnType))
        {
            return false;
        }
        out_text = NumberTypeText(value.Get(), in_node, columnSqlType);
        return true;
    }

    // The whole list is translated or none of it, because the engine drops or keeps the predicate
    // as one piece.
    void COFilterTranslator::TranslateInPredicate(SQLEngine::AEInPredicate* in_node, COFilterInPredicate& out_clause)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TRANSLATOR_NS, TRANSLATOR_CLASS, "TranslateInPredicate");
        SQLEngine::AEValueList* left = in_node->GetLeftOperand();
        SQLEngine::AENode* right = in_node->GetRightOperand();
        // The right side may be something other than a list, such as a subquery; the node type has
        // to be checked before the cast further down.
        if ((nullptr == left) || (nullptr == right) || (SQLEngine::AE_NT_VALUELIST != right->GetNodeType()) ||
            (1 != left->GetChildCount()))
        {
            return;
        }
        SQLEngine::DSIExtColumnRef column;
        Support::quarn_string name;
        if (!GetColumnRef(left->GetChild(0)->GetAsValueExpr(), column) || !GetSourceName(column.m_colIndex, name))
        {
            return;
        }
        Support::SqlTypeMetadata* columnType = m_table->GetSelectColumns()->GetColumn(column.m_colIndex)->GetMetadata();
        SQLEngine::AEValueList* values = static_cast<SQLEngine::AEValueList*>(right);
        const SourceColumnRecord* composite = CompositeRecordOf(column.m_colIndex);
        std::vector<Support::quarn_string> texts;
        for (quarn_uint32 i = 0; i < values->GetChildCount(); ++i)
        {
            SQLEngine::AENode* child = values->GetChild(i);
            Support::quarn_string text;
            // Take id IN (1, 2, 1.5) over an int column: 1 and 2 are rendered, 1.5 is refused, and
            // the return throws away the texts collected so far.
            if ((nullptr == child) || !child->IsValueExpr() ||
                !InValueText(child->GetAsValueExpr(), columnType, columnType->GetCustomTypeCode(), composite, text))
            {
                return;
            }
            texts.push_back(text);
        }
        if (texts.empty())
        {
            return;
        }
        // The column is appended while the values are replaced, so the caller should pass a fresh
        // record. Duplicate values are kept as they were listed.
        out_clause.m_columns.push_back(name);
        out_clause.m_values = std::move(texts);
    }

    // Adds a record that only says which column a condition touches; a node that is no named
    // column of this table adds nothing.
    void COFilterTranslator::AppendNamedColumn(SQLEngine::AEValueExpr* in_node, const char* in_operatorText,
                                               std::vector<COFilterComparison>& out_clauses)
    {
        SQLEngine::DSIExtColumnRef column;
        Support::quarn_string name;
        if (!GetColumnRef(in_node, column) || !GetSourceName(column.m_colIndex, name))
        {
            return;
        }
        COFilterComparison clause;
        clause.m_column = name;
        clause.m_columnIndex = column.m_colIndex;
        // An operator of -1 lies outside the range GetQueryOperator and GetFlipOperator accept, so
        // both would throw if such a record were treated as a real comparison.
        clause.m_operator = -1;
        clause.m_operatorText = in_operatorText;
        clause.m_isEmpty = false;
        out_clauses.push_back(clause);
    }

    // Only the left operand is looked at; the pattern does not enter the record, whose value text
    // stays empty.
    void COFilterTranslator::TranslateLikePredicate(SQLEngine::AELikePredicate* in_node,
                                                    std::vector<COFilterComparison>& out_clauses)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TRANSLATOR_NS, TRANSLATOR_CLASS, "TranslateLikePredicate");
        AppendNamedColumn(in_node->GetLeftOperand(), " LIKE ", out_clauses);
    }

    void COFilterTranslator::TranslateNullPredicate(SQLEngine::AENullPredicate* in_node,
                                                    std::vector<COFilterComparison>& out_clauses)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TRANSLATOR_NS, TRANSLATOR_CLASS, "TranslateNullPredicate");
        SQLEngine::AEValueList* operand = in_node->GetOperand();
        // The operand is a list, and its first member is the one tested; the checks guard the
        // access to that member.
        if ((nullptr == operand) || (0 == operand->GetChildCount()) || !operand->GetChild(0)->IsValueExpr())
        {
            return;
        }
        AppendNamedColumn(operand->GetChild(0)->GetAsValueExpr(), " NULL ", out_clauses);
    }

    // The negation itself is not recorded: NOT LIKE gives the same record as LIKE, which is enough
    // for finding the column named.
    void COFilterTranslator::TranslateNot(SQLEngine::AENot* in_node, std::vector<COFilterComparison>& out_clauses)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TRANSLATOR_NS, TRANSLATOR_CLASS, "TranslateNot");
        SQLEngine::AEBooleanExpr* operand = in_node->GetOperand();
        if (nullptr == operand)
        {
            return;
        }
        if (SQLEngine::AE_NT_BX_LIKE == operand->GetNodeType())
        {
            TranslateLikePredicate(static_cast<SQLEngine::AELikePredicate*>(operand), out_clauses);
        }
        else if (SQLEngine::AE_NT_BX_NULL == operand->GetNodeType())
        {
            TranslateNullPredicate(static_cast<SQLEngine::AENullPredicate*>(operand), out_clauses);
        }
    }

    // Left goes before right, and nested conditions recurse through Translate, so a = 1 AND (b = 2
    // OR c LIKE 'x') adds records for a, b and c in that order.
    void COFilterTranslator::TranslateAnd(SQLEngine::AEAnd* in_node, std::vector<COFilterComparison>& out_clauses)
    {
        Translate(in_node->GetLeftOperand(), out_clauses);
        Translate(in_node->GetRightOperand(), out_clauses);
    }

    // Collects exactly as TranslateAnd does: the records do not show whether AND or OR joined
    // them, so they must not be used to rebuild the condition.
    void COFilterTranslator::TranslateOr(SQLEngine::AEOr* in_node, std::vector<COFilterComparison>& out_clauses)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, TRANSLATOR_NS, TRANSLATOR_CLASS, "TranslateOr");
        Translate(in_node->GetLeftOperand(), out_clauses);
        Translate(in_node->GetRightOperand(), out_clauses);
    }

    void COFilterTranslator::Translate(SQLEngine::AEBooleanExpr* in_node, std::vector<COFilterComparison>& out_clauses)
    {
        // Operands are passed in without a check by the AND and OR cases, so a missing one is
        // accepted here and adds nothing.
        if (nullptr == in_node)
        {
            return;
        }
        switch (in_node->GetNodeType())
        {
            case SQLEngine::AE_NT_BX_AND: TranslateAnd(static_cast<SQLEngine::AEAnd*>(in_node), out_clauses); break;
            case SQLEngine::AE_NT_BX_OR: TranslateOr(static_cast<SQLEngine::AEOr*>(in_node), out_clauses); break;
            case SQLEngine::AE_NT_BX_NOT: TranslateNot(static_cast<SQLEngine::AENot*>(in_node), out_clauses); break;
            case SQLEngine::AE_NT_BX_NULL:
                TranslateNullPredicate(static_cast<SQLEngine::AENullPredicate*>(in_node), out_clauses);
                break;
            case SQLEngine::AE_NT_BX_COMPARISON:
            {
                // The record is pushed even when the comparison could not be translated; it then
                // has m_isEmpty true, no name and the index -1, so a reader of the list must test
                // m_isEmpty first.
                COFilterComparison clause;
                TranslateComparison(static_cast<SQLEngine::AEComparison*>(in_node), clause);
                out_clauses.push_back(clause);
                break;
            }
            default: break;
        }
    }
}
}
