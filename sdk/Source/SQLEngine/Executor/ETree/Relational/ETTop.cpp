// TOP, SKIP and PERCENT: the row window over an operand.
#include "SQLEngine/ETree/Relational/ETTop.h"

#include <cmath>
#include <limits>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SupportConstants.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Limits an operand to a window of rows, given as a count with an optional skip or as a
        // percentage of the operand's row count. Open evaluates the expressions into m_skipRows
        // and m_topRows before any row is moved to. DoMove then keeps m_position, the 1-based
        // number of the operand's current row, and checks it against the window before asking the
        // operand to move. Cells are read straight from the operand, so its cursor and m_position
        // must stay in step.
        const quarn_int32 TOP_DIR_FIRST = 0;
        const quarn_int32 TOP_DIR_PREVIOUS = 3;
        const quarn_int32 TOP_DIR_ABSOLUTE = 4;
        const quarn_int32 TOP_DIR_RELATIVE = 6;

        /// Rows skipped between two looks at the cancel flag.
        const quarn_uint64 CANCEL_POLL_ROWS = 4096;

        /// The value of a count, skip or percentage expression in a request
        /// of its own type; whatever the expression raises becomes the
        /// node's own error, with the inner diagnostic as its parameter.
        class ValueReader
        {
        public:
            // The request is built from m_metadata, so that member has to be declared, and thus
            // initialised, before m_request.
            ValueReader(quarn_int16 in_sqlType, QRSqlErrorType in_error) :
                m_metadata(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                               ->CreateNewSqlTypeMetadata(in_sqlType, false)),
                m_request(m_metadata.Get(), false),
                m_error(in_error)
            {
            }

            // The returned data belongs to this reader and is overwritten by the next Read, so its
            // value must be taken before then.
            Support::SqlData* Read(ETValueExpr& in_expr)
            {
                try
                {
                    // One reader may serve several expressions, as in ReadCount, so the null mark
                    // is cleared before each evaluation.
                    m_request.GetSqlData()->SetNull(false);
                    in_expr.RetrieveData(m_request);
                }
                catch (...)
                {
                    const Support::LocalizableDiagnostic inner =
                        Support::ErrorException::GetCurrentExceptionLocalizableDiagnostic();
                    QR_THROW(QRSqlErrorException(m_error, Support::LocalizableStringVec{inner}));
                }
                return m_request.GetSqlData();
            }

            // Never returns, which lets callers go on to use the value after their check without
            // an else branch.
            [[noreturn]] void Refuse(const quarn_wstring& in_valueText)
            {
                QR_THROW(QRSqlErrorException(m_error, Support::LocalizableStringVec{
                                                          Support::LocalizableString(in_valueText)}));
            }

        private:
            Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
            ETDataRequest m_request;
            QRSqlErrorType m_error;
        };

        // The buffer is read as a 64-bit integer, so the reader must have been made for
        // SQL_BIGINT. NULL and negative values are refused; zero is allowed and gives an empty
        // window or no skip.
        quarn_uint64 ReadRowCount(ValueReader& io_reader, ETValueExpr& in_expr)
        {
            Support::SqlData* data = io_reader.Read(in_expr);
            if (data->IsNull())
            {
                io_reader.Refuse(quarn_wstring(u"NULL"));
            }
            const quarn_int64 value = *static_cast<const quarn_int64*>(data->GetBuffer());
            if (value < 0)
            {
                io_reader.Refuse(Support::NumberConverter::ConvertInt64ToWString(value));
            }
            return static_cast<quarn_uint64>(value);
        }

        quarn_uint64 SaturatingAdd(quarn_uint64 in_left, quarn_uint64 in_right)
        {
            const quarn_uint64 sum = in_left + in_right;
            // Unsigned addition wraps, and a wrapped sum is smaller than either operand: the
            // maximum plus 2 gives 1, so the maximum is returned in its place.
            return (sum < in_left) ? std::numeric_limits<quarn_uint64>::max() : sum;
        }
    }

    ETTop::ETTop(Support::AutoPtr<ETRelationalExpr> in_operand,
                 Support::SharedPtr<ETValueExpr> in_skipExpr,
                 Support::SharedPtr<ETValueExpr> in_countExpr,
                 const std::atomic<bool>* in_cancelFlag) :
        m_operand(std::move(in_operand)),
        m_skipExpr(std::move(in_skipExpr)),
        m_countExpr(std::move(in_countExpr)),
        m_cancelFlag(in_cancelFlag),
        m_position(0),
        m_isPercent(false),
        m_skipRows(0),
        m_topRows(0),
        m_percent(0.0)
    {
        // This form needs a skip expression; the other constructor leaves m_skipExpr null, and the
        // methods below test for that.
        if (m_operand.IsNull() || m_countExpr.IsNull() || m_skipExpr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // The form without a skip, used for a percentage or, with in_isPercent false, for a plain
    // count.
    ETTop::ETTop(Support::AutoPtr<ETRelationalExpr> in_operand,
                 Support::SharedPtr<ETValueExpr> in_countExpr,
                 bool in_isPercent,
                 const std::atomic<bool>* in_cancelFlag) :
        m_operand(std::move(in_operand)),
        m_countExpr(std::move(in_countExpr)),
        m_cancelFlag(in_cancelFlag),
        m_position(0),
        m_isPercent(in_isPercent),
        m_skipRows(0),
        m_topRows(0),
        m_percent(0.0)
    {
        if (m_operand.IsNull() || m_countExpr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETTop::~ETTop() = default;

    void ETTop::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitTop(this);
    }

    ETNode* ETTop::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    quarn_wstring ETTop::GetLogString() const { return quarn_wstring(u"ETTop"); }

    // The number of the window's last row: skipping 10 and taking 5 gives 15, so rows 11 to 15
    // pass.
    quarn_uint64 ETTop::GetWindowEnd() const { return SaturatingAdd(m_skipRows, m_topRows); }

    // Turns the percentage into a fixed row count. Returns true if it had to open the operand to
    // learn the row count, in which case Open must not open it again.
    bool ETTop::ReadPercent(const Context& in_context)
    {
        ValueReader reader(SQL_DOUBLE, QR_ERR_INVALID_VALUE_FOR_TOP_PERCENT);
        Support::SqlData* data = reader.Read(*m_countExpr);
        if (data->IsNull())
        {
            reader.Refuse(quarn_wstring(u"NULL"));
        }
        m_percent = *static_cast<const double*>(data->GetBuffer());
        // Written so that NaN fails it too.
        if (!((m_percent >= 0.0) && (m_percent <= 100.0)))
        {
            reader.Refuse(quarn_wstring(Support::NumberConverter::ConvertDoubleToString(m_percent).c_str()));
        }
        quarn_uint64 rowCount = 0;
        bool opened = false;
        // The count is asked for before opening, because an operand that already knows it can
        // still be opened with a row limit afterwards. If it does not, it is opened without one,
        // as the limit depends on the count being sought.
        if (!m_operand->GetRowCount(rowCount))
        {
            m_operand->Open(Context::ForCursorType(in_context.GetCursorType()));
            opened = true;
            if (!m_operand->GetRowCount(rowCount))
            {
                // Open is about to fail, so the operand opened just above is closed before the
                // error is raised.
                m_operand->Close();
                QR_THROW(QRSqlErrorException(QR_ERR_TOP_PERCENT_CANT_GET_ROWCOUNT));
            }
        }
        // Fractions are dropped: 25 percent of 10 rows is 2.5 and gives 2, and 10 percent of 5
        // rows gives none.
        const double rows = std::trunc((static_cast<double>(rowCount) * m_percent) / 100.0);
        // A count near 2^64 may round up past what the integer holds.
        m_topRows = (rows >= 18446744073709551615.0) ? std::numeric_limits<quarn_uint64>::max()
                                                     : static_cast<quarn_uint64>(rows);
        m_skipRows = 0;
        return opened;
    }

    void ETTop::ReadCount()
    {
        ValueReader reader(SQL_BIGINT, QR_ERR_INVALID_VALUE_FOR_TOP);
        // The count is copied out as an integer before the same reader is used for the skip.
        m_topRows = ReadRowCount(reader, *m_countExpr);
        m_skipRows = m_skipExpr.IsNull() ? 0 : ReadRowCount(reader, *m_skipExpr);
    }

    void ETTop::Open(const Context& in_context)
    {
        m_position = 0;
        if (!m_skipExpr.IsNull())
        {
            // The expressions are opened before they are evaluated by ReadCount or ReadPercent.
            m_skipExpr->Open();
        }
        m_countExpr->Open();
        if (m_isPercent)
        {
            if (ReadPercent(in_context))
            {
                // The operand is open without a limit: the TOP itself keeps
                // the caller's.
                if (in_context.HasRowLimit() && (in_context.GetRowLimit() < m_topRows))
                {
                    // The skip is zero in the percentage form, so the caller's limit can cap the
                    // count directly: 100 rows with a limit of 20 become 20.
                    m_topRows = in_context.GetRowLimit();
                }
                return;
            }
        }
        else
        {
            ReadCount();
        }
        quarn_uint64 limit = GetWindowEnd();
        if (in_context.HasRowLimit() && (in_context.GetRowLimit() < limit))
        {
            limit = in_context.GetRowLimit();
        }
        m_operand->Open(Context::WithRowLimit(in_context.GetCursorType(), limit));
    }

    void ETTop::Close()
    {
        m_operand->Close();
        m_countExpr->Close();
        if (!m_skipExpr.IsNull())
        {
            m_skipExpr->Close();
        }
    }

    bool ETTop::IsOpen() const
    {
        // The skip expression counts only if there is one; without it the operand and the count
        // expression decide.
        return m_operand->IsOpen() && m_countExpr->IsOpen() && (m_skipExpr.IsNull() || m_skipExpr->IsOpen());
    }

    void ETTop::Reset()
    {
        m_operand->Reset();
        m_countExpr->Reset();
        if (!m_skipExpr.IsNull())
        {
            m_skipExpr->Reset();
        }
        // The operand is back before its first row, so the position must be too; otherwise the
        // next forward move would not pass over the skipped rows again.
        m_position = 0;
    }

    // Works out how much of the operand falls inside the window, using the values set by Open.
    // Skipping 10 and taking 5, an operand of 8 rows gives 0, one of 12 gives 2 and one of 100
    // gives 5. If the operand cannot tell its count, the result is false and the output is left
    // untouched.
    bool ETTop::GetRowCount(quarn_uint64& out_rowCount)
    {
        quarn_uint64 rowCount = 0;
        if (!m_operand->GetRowCount(rowCount))
        {
            return false;
        }
        // Tested first so that the subtraction below cannot go under zero.
        if (rowCount <= m_skipRows)
        {
            out_rowCount = 0;
        }
        else if (rowCount < GetWindowEnd())
        {
            out_rowCount = rowCount - m_skipRows;
        }
        else
        {
            out_rowCount = m_topRows;
        }
        return true;
    }

    bool ETTop::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_operand->RetrieveData(in_column, io_request);
    }

    bool ETTop::DoMove(const ETMoveRequest& in_request)
    {
        const quarn_uint64 end = GetWindowEnd();
        switch (in_request.m_direction)
        {
            case TOP_DIR_FIRST:
                if ((0 != m_topRows) && m_operand->Move(in_request))
                {
                    m_position = 1;
                    return true;
                }
                return false;

            case DSI::DSI_DIR_NEXT:
                // The first forward move pulls and drops the skipped rows; later ones find the
                // position past them and go on at once.
                while (m_position < m_skipRows)
                {
                    // The position doubles as the poll counter: a skip of 10000 rows looks at the
                    // flag at positions 0, 4096 and 8192.
                    if ((nullptr != m_cancelFlag) && (0 == (m_position % CANCEL_POLL_ROWS)))
                    {
                        CheckAndThrowIfCanceled(*m_cancelFlag);
                    }
                    if (!m_operand->Move(in_request))
                    {
                        // The operand ended within the skipped rows, so the window is empty. The
                        // position keeps the number of rows passed so far.
                        return false;
                    }
                    ++m_position;
                }
                // The window is checked before the operand is asked, so no row beyond its end is
                // pulled. The position advances only when the move succeeds.
                if ((m_position < end) && m_operand->Move(in_request))
                {
                    ++m_position;
                    return true;
                }
                return false;

            case TOP_DIR_PREVIOUS:
                // The test for zero keeps the unsigned subtraction from wrapping. With 10 rows
                // skipped, position 12 may go back to 11, but 11 may not go back to 10.
                if ((m_position > 0) && ((m_position - 1) > m_skipRows) && m_operand->Move(in_request))
                {
                    --m_position;
                    return true;
                }
                return false;

            case TOP_DIR_ABSOLUTE:
            {
                const quarn_uint64 target = static_cast<quarn_uint64>(static_cast<quarn_int64>(in_request.m_offset));
                if ((m_skipRows < target) && (target <= end) && m_operand->Move(in_request))
                {
                    m_position = target;
                    return true;
                }
                return false;
            }

            case TOP_DIR_RELATIVE:
            {
                // Negative offsets work through unsigned wrap-around: position 5 with offset -2
                // gives 3. Going back too far, as from 1 by -3, wraps to a value near 2^64, which
                // lies past the end of an ordinary window and is refused.
                const quarn_uint64 target =
                    m_position + static_cast<quarn_uint64>(static_cast<quarn_int64>(in_request.m_offset));
                if ((target <= end) && (target > m_skipRows) && m_operand->Move(in_request))
                {
                    // Set only after the operand has moved, so a refused or failed move leaves the
                    // position as it was.
                    m_position = target;
                    return true;
                }
                return false;
            }

            default:
                // Directions without a case above are an error and not a failed move, so they
                // cannot be mistaken for the end of the rows.
                QR_THROW_INVALID_ARGUMENT();
        }
    }
}
}
