// The TOP passdown base: the row count and skip read from literals or bound
// parameters, then handed to the data source.
#include "SQLEngine/Passdown/DSIExtAbstractTopHandler.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <cstring>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Decimal digits only, at most 2^64 - 1.
        bool TopCountFromText(const quarn_wstring& in_text, quarn_uint64& out_count)
        {
            // Text counts, from literals and character parameters alike, are converted to a narrow
            // string first so the loop can test plain characters.
            Support::quarn_string text;
            in_text.GetAsAnsiString(text);
            // Without this test an empty string would skip the loop and come out as a valid count
            // of 0.
            if (text.empty())
            {
                return false;
            }
            quarn_uint64 count = 0;
            for (const char c : text)
            {
                // A sign, a space, a decimal point or an exponent refuses the whole text: "+5" and
                // "10.0" both fail, while "007" reads as 7.
                if ((c < '0') || (c > '9'))
                {
                    return false;
                }
                const quarn_uint64 digit = static_cast<quarn_uint64>(c - '0');
                // The limit is tested before multiplying, since unsigned arithmetic would wrap
                // silently. With count at 1844674407370955161, digit 5 gives a limit of
                // 1844674407370955161 and passes, ending on 2^64 - 1; digit 6 lowers the limit to
                // 1844674407370955160 and is refused.
                if (count > (UINT64_MAX - digit) / 10)
                {
                    return false;
                }
                count = count * 10 + digit;
            }
            // Written only once the whole text has been read, so a refused text leaves the
            // caller's value untouched.
            out_count = count;
            return true;
        }

        template <typename T>
        T TopFixed(const Support::SqlData& in_data)
        {
            // Copying the bytes avoids any demand on the buffer's alignment. T must match the type
            // tag of the data, because sizeof(T) bytes are read with no check against the data's
            // length.
            T value;
            std::memcpy(&value, in_data.GetBuffer(), sizeof(T));
            return value;
        }

        template <typename T>
        bool TopSigned(const Support::SqlData& in_data, quarn_uint64& out_count)
        {
            // The sign is tested before the cast: -1 converted straight to unsigned would become
            // 2^64 - 1, a huge row count in place of a refusal.
            const T value = TopFixed<T>(in_data);
            if (value < 0)
            {
                return false;
            }
            out_count = static_cast<quarn_uint64>(value);
            return true;
        }

        // Reads a bound value as a row count by switching on its SQL type. False means the value
        // can't serve as a count, which ReadCount passes on so that the TOP is not handed down.
        bool TopCountFromParameter(AEParameter* in_parameter, quarn_uint64& out_count)
        {
            // Tested before GetInputData, so no value is requested for such a parameter.
            if (in_parameter->IsVariable())
            {
                return false;
            }
            try
            {
                // Needed only to make the call; the text case below takes its size from the data
                // object itself.
                quarn_int32 length = 0;
                Support::SqlData* data = in_parameter->GetInputData(length);
                // A SQL NULL holds no number, so it is refused and not read as 0.
                if ((nullptr == data) || data->IsNull())
                {
                    return false;
                }
                const Support::SqlTypeMetadata* type = data->GetMetadata();
                switch (type->GetTDWType())
                {
                    case Support::TDW_SQL_CHAR:
                    case Support::TDW_SQL_VARCHAR:
                    case Support::TDW_SQL_LONGVARCHAR:
                    case Support::TDW_SQL_WCHAR:
                    case Support::TDW_SQL_WVARCHAR:
                    case Support::TDW_SQL_WLONGVARCHAR:
                        // Narrow and wide types share this path because the encoding from the
                        // metadata tells the string how to decode the buffer. The digits-only rule
                        // then applies as it does for a literal.
                        return TopCountFromText(
                            quarn_wstring(static_cast<const char*>(data->GetBuffer()),
                                          static_cast<quarn_int32>(data->GetLength()), type->GetEncoding()),
                            out_count);
                    // Both types are read as one unsigned byte. Unsigned types widen without loss,
                    // so they need no range test; the signed ones go through TopSigned.
                    case Support::TDW_SQL_BIT:
                    case Support::TDW_SQL_UTINYINT:
                        out_count = TopFixed<quarn_uint8>(*data);
                        return true;
                    case Support::TDW_SQL_STINYINT:
                        return TopSigned<quarn_int8>(*data, out_count);
                    case Support::TDW_SQL_USMALLINT:
                        out_count = TopFixed<quarn_uint16>(*data);
                        return true;
                    case Support::TDW_SQL_UINTEGER:
                        out_count = TopFixed<quarn_uint32>(*data);
                        return true;
                    case Support::TDW_SQL_UBIGINT:
                        out_count = TopFixed<quarn_uint64>(*data);
                        return true;
                    case Support::TDW_SQL_SSMALLINT:
                        return TopSigned<quarn_int16>(*data, out_count);
                    case Support::TDW_SQL_SINTEGER:
                        return TopSigned<quarn_int32>(*data, out_count);
                    case Support::TDW_SQL_SBIGINT:
                        return TopSigned<quarn_int64>(*data, out_count);
                    case Support::TDW_SQL_NUMERIC:
                    case Support::TDW_SQL_DECIMAL:
                    {
                        // The conversion reports through this flag whether the exact numeric fits
                        // 64 bits, so the returned value may be used only after the flag has been
                        // tested.
                        bool overflow = false;
                        const quarn_uint64 value =
                            static_cast<const Support::TDWExactNumericType*>(data->GetBuffer())->GetUInt64(overflow);
                        if (overflow)
                        {
                            return false;
                        }
                        out_count = value;
                        return true;
                    }
                    case Support::TDW_SQL_REAL:
                    case Support::TDW_SQL_FLOAT:
                    case Support::TDW_SQL_DOUBLE:
                    {
                        // REAL is read as a 4-byte float, while FLOAT is read as an 8-byte double
                        // along with DOUBLE. Reading either at the other width would yield a
                        // meaningless number.
                        const double value = (Support::TDW_SQL_REAL == type->GetTDWType())
                                                 ? static_cast<double>(TopFixed<float>(*data))
                                                 : TopFixed<double>(*data);
                        // The bound is 2^64, which a double holds exactly, whereas 2^64 - 1 would
                        // round up to it; hence >= and not >. NaN, negatives and infinity are
                        // stopped here too, because converting a value outside the range to an
                        // integer is undefined behaviour.
                        if (std::isnan(value) || (value < 0) || (value >= 18446744073709551616.0))
                        {
                            return false;
                        }
                        // The cast drops the fraction, so 10.9 gives a count of 10.
                        out_count = static_cast<quarn_uint64>(value);
                        return true;
                    }
                    default:
                        return false;
                }
            }
            catch (...)
            {
                // An exception raised while fetching or converting the value becomes a refusal and
                // doesn't leave this function.
                return false;
            }
        }
    }

    DSIExtAbstractTopHandler::DSIExtAbstractTopHandler(Support::SharedPtr<DSIExtResultSet> in_table)
        : m_table(std::move(in_table))
    {
    }

    DSIExtAbstractTopHandler::~DSIExtAbstractTopHandler() = default;

    // Accepts a literal or a parameter and refuses any other node, such as an arithmetic
    // expression, even if its value is constant. A null expression is refused as well, so a caller
    // for whom absence is legal must test for it first, as Passdown does with the skip.
    bool DSIExtAbstractTopHandler::ReadCount(AEValueExpr* in_expression, quarn_uint64& out_count)
    {
        if (nullptr == in_expression)
        {
            return false;
        }
        switch (in_expression->GetNodeType())
        {
            case AE_NT_VX_LITERAL:
                return TopCountFromText(static_cast<AELiteral*>(in_expression)->GetLiteralValue(), out_count);
            case AE_NT_VX_PARAMETER:
                return TopCountFromParameter(static_cast<AEParameter*>(in_expression), out_count);
            default:
                return false;
        }
    }

    // An empty result means the TOP was not handed down because a count could not be read; the
    // data source's own answer comes from PassdownSkipMTopN. The node's operand must be a plain
    // table.
    Support::SharedPtr<DSIExtResultSet> DSIExtAbstractTopHandler::Passdown(AETop* in_node)
    {
        QUARN_ASSERT(nullptr != in_node);
        AERelationalExpr* operand = in_node->GetOperand();
        QUARN_ASSERT((nullptr != operand) && (AE_NT_RX_TABLE == operand->GetNodeType()));
        // A percentage raises an exception instead of returning empty, and does so before the
        // count is looked at, so it can't be mistaken for a number of rows.
        if (in_node->IsPercent())
        {
            QR_THROW_INVALID_OPERATION("PassdownTopNPercent");
        }
        AEValueExpr* countExpression = in_node->GetTopValueExpr();
        QUARN_ASSERT(nullptr != countExpression);
        const AENodeType countKind = countExpression->GetNodeType();
        // Only these two kinds can get past ReadCount, so only for them does it matter that the
        // operand is the very table object this handler was built with.
        if ((AE_NT_VX_LITERAL == countKind) || (AE_NT_VX_PARAMETER == countKind))
        {
            QUARN_ASSERT(static_cast<AETable*>(operand)->GetTable().Get() == m_table.Get());
        }
        quarn_uint64 count = 0;
        if (!ReadCount(countExpression, count))
        {
            return {};
        }
        // A missing skip expression leaves this at 0, which is no skip. One that is present but
        // unreadable abandons the passdown, since ignoring it would return the wrong rows.
        quarn_uint64 skip = 0;
        AEValueExpr* skipExpression = in_node->GetSkipValueExpr();
        if ((nullptr != skipExpression) && !ReadCount(skipExpression, skip))
        {
            return {};
        }
        // Skip comes before count. Both are 64-bit unsigned, so swapping them would still compile.
        return PassdownSkipMTopN(m_table, skip, count);
    }

    Support::SharedPtr<DSIExtResultSet> DSIExtAbstractTopHandler::PassdownTopN(
        Support::SharedPtr<DSIExtResultSet> /* in_table */, quarn_uint64 /* in_rowCount */)
    {
        // The base has no way to limit rows itself, so a handler that lets calls arrive here must
        // supply its own version.
        QR_THROW_INVALID_OPERATION("PassdownTopN");
    }

    Support::SharedPtr<DSIExtResultSet> DSIExtAbstractTopHandler::PassdownSkipMTopN(
        Support::SharedPtr<DSIExtResultSet> in_table, quarn_uint64 in_skip, quarn_uint64 in_rowCount)
    {
        // A handler that supports only a plain TOP needs just PassdownTopN: skip 0 with count 10
        // is forwarded there as 10, while skip 5 with count 10 raises an exception rather than
        // losing the skip.
        if (0 != in_skip)
        {
            QR_THROW_INVALID_OPERATION("PassdownSkipMTopN");
        }
        return PassdownTopN(std::move(in_table), in_rowCount);
    }
}
}
