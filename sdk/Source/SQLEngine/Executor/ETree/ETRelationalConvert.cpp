// ETRelationalConvert: rows of the operand with some columns converted, each
// through a conversion node over a reference to the operand's column.
#include "SQLEngine/ETree/ETRelationalConvert.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETConversionRules.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    // Passes the operand's rows on and converts, column by column, those with an entry in
    // m_sourceTypes; other columns are read straight from the operand. RetrieveData makes a
    // conversion node when a column is first read and keeps it in m_converters, which runs
    // parallel to m_sourceTypes by column number. The target type is not known at construction: it
    // comes from the data object of each read, so a kept node is reused only while that type still
    // matches.
    ETRelationalConvert::ETRelationalConvert(std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> in_sourceTypes,
                                             Support::AutoPtr<ETRelationalExpr> in_operand,
                                             Support::IWarningListener* in_warningListener,
                                             DSI::IConnection* in_connection) :
        m_sourceTypes(std::move(in_sourceTypes)),
        m_operand(std::move(in_operand)),
        m_warningListener(in_warningListener),
        m_connection(in_connection)
    {
        // Checks the member, not the parameter, because the parameter has already been moved from.
        if (m_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // One empty slot per source type: RetrieveData indexes m_converters with any column that
        // has a source type, so the two sizes must agree.
        m_converters.resize(m_sourceTypes.size());
    }

    ETRelationalConvert::~ETRelationalConvert()
    {
        // The conversion nodes read the operand: they go first.
        m_converters.clear();
    }

    void ETRelationalConvert::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitRelationalConvert(this);
    }

    ETNode* ETRelationalConvert::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    bool ETRelationalConvert::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Null means that the column needs no conversion, and the operand then fills the request
        // directly.
        const Support::SqlTypeMetadata* source = GetSourceType(in_column);
        if (nullptr == source)
        {
            return m_operand->RetrieveData(in_column, io_request);
        }
        Support::SharedPtr<ETValueExpr>& converter = m_converters[in_column];
        const Support::SqlTypeMetadata* target = io_request.GetSqlData()->GetMetadata();
        // The cast holds because this method stores nothing but ETConvert nodes in the slots. The
        // null test has to come first, since an unread column has no node to ask.
        if (converter.IsNull() ||
            !ETConversionRules::TypesMatch(static_cast<ETConvert*>(converter.Get())->GetTargetType(), target, true))
        {
            // Made for the type the read asks for and kept for every later
            // row; a read in another type gets a conversion of its own.
            Support::SharedPtr<ETValueExpr> column(new ETColumnRef(m_operand.Get(), in_column, false));
            ETConvert* made = new ETConvert(source, column, target, m_warningListener, m_connection);
            converter = Support::SharedPtr<ETValueExpr>(made);
            // The options are applied to each newly made node, so one that replaces another for a
            // different target type converts by the same rules.
            if (m_roundsExact)
            {
                made->RoundExactToScale();
            }
            if (m_refusesWholeFraction)
            {
                made->RefuseWholeNumberFraction();
            }
            if (m_refusesTimeOfDay)
            {
                made->RefuseTimeOfDayIntoDate();
            }
        }
        return converter->RetrieveData(io_request);
    }

    // The list may be shorter than the column count: with two entries, column 5 yields null and is
    // passed through like a column whose entry is null.
    const Support::SqlTypeMetadata* ETRelationalConvert::GetSourceType(quarn_uint16 in_column) const
    {
        return (in_column < m_sourceTypes.size()) ? m_sourceTypes[in_column].Get() : nullptr;
    }
}
}
