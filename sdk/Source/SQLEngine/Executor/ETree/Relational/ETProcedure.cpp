// ETProcedure: a procedure call as a relation.
#include "SQLEngine/ETree/Relational/ETProcedure.h"

#include <vector>

#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/Client/DSIResults.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Value/DSIExtInputParameterValue.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    ETProcedure::ETProcedure(Support::SharedPtr<DSIExtProcedure> in_procedure,
                             const AESqlTypeMetadataList& in_expectedParameters,
                             Support::AutoPtr<ETValueList> in_arguments, bool in_bindsReturnValue) :
        m_procedure(std::move(in_procedure)),
        m_expectedParameters(CloneMetadataList(in_expectedParameters)),
        m_arguments(std::move(in_arguments)),
        m_bindsReturnValue(in_bindsReturnValue)
    {
        if (m_procedure.IsNull() || m_arguments.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETProcedure::~ETProcedure() = default;

    void ETProcedure::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitProcedure(this);
    }

    quarn_wstring ETProcedure::GetLogString() const
    {
        quarn_wstring text(u"ETProcedure: ");
        quarn_wstring part;
        m_procedure->GetCatalogName(part);
        if (0 != part.GetLength())
        {
            text += part;
            text += quarn_wstring(u".");
        }
        m_procedure->GetSchemaName(part);
        if (0 != part.GetLength())
        {
            text += part;
            text += quarn_wstring(u".");
        }
        m_procedure->GetName(part);
        QUARN_ASSERT(part.GetLength() > 0 && "tmpStr.GetLength() > 0");
        text += part;
        return text;
    }

    void ETProcedure::Open(const Context&)
    {
        if (m_isOpen)
        {
            return;
        }
        m_arguments->Open();
        try
        {
            ExecuteProcedure();
        }
        catch (...)
        {
            m_arguments->Close();
            throw;
        }
        m_isOpen = true;
    }

    void ETProcedure::Reset()
    {
        m_arguments->Reset();
        ExecuteProcedure();
    }

    void ETProcedure::Close()
    {
        if (!m_isOpen)
        {
            return;
        }
        // The procedure is closed even when closing an argument fails.
        m_isOpen = false;
        struct ProcedureCloser
        {
            DSIExtProcedure* m_procedure;
            ~ProcedureCloser() noexcept(false)
            {
                if (0 == std::uncaught_exceptions())
                {
                    m_procedure->Close();
                    return;
                }
                try
                {
                    m_procedure->Close();
                }
                catch (...)
                {
                }
            }
        } closer{m_procedure.Get()};
        m_arguments->Close();
    }

    void ETProcedure::ExecuteProcedure()
    {
        const quarn_size_t expected = m_expectedParameters.size();
        const quarn_size_t argumentCount = m_arguments->GetChildCount();
        std::vector<Support::AutoPtr<DSIExtInputParameterValue>> inputs;
        inputs.reserve(expected);

        const bool hasReturnValue = m_procedure->HasReturnValue();
        quarn_size_t firstArgument = 0;
        quarn_size_t firstPosition = 0;
        if (!m_bindsReturnValue && hasReturnValue)
        {
            // The return value goes nowhere; the arguments start at position 1.
            if (0 == expected)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            const Support::SqlTypeMetadata* metadata = m_expectedParameters[0].Get();
            if (nullptr == metadata)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            inputs.emplace_back(new DSIExtInputParameterValue(metadata, nullptr, true, 0));
            firstPosition = 1;
        }
        else if (m_bindsReturnValue && !hasReturnValue)
        {
            // The marker written for a return value gets none: its output is
            // NULL. The procedure's declarations start with its first input,
            // which argument 1 fills.
            if (0 == argumentCount)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            ETParameter* marker = m_arguments->GetChild(0)->GetAsParameter();
            if (Support::SqlData* output = marker->GetOutputData())
            {
                output->SetNull(true);
            }
            firstArgument = 1;
            firstPosition = 0;
        }

        for (quarn_size_t argument = firstArgument; argument < argumentCount; ++argument)
        {
            const quarn_size_t position = firstPosition + argument - firstArgument;
            if (position >= expected)
            {
                // More arguments than the procedure declares.
                QR_THROW_INVALID_ARGUMENT();
            }
            const Support::SqlTypeMetadata* metadata = m_expectedParameters[position].Get();
            if (nullptr == metadata)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            ETValueExpr* value = m_arguments->GetChild(argument);
            bool isDefault = (ET_NT_DEFAULT == value->GetNodeType());
            if (ET_NT_PARAMETER == value->GetNodeType())
            {
                isDefault = value->GetAsParameter()->IsDefault();
            }
            inputs.emplace_back(
                new DSIExtInputParameterValue(metadata, value, isDefault, static_cast<quarn_uint32>(position)));
        }

        std::vector<DSIExtInputParameterValue*> view;
        view.reserve(inputs.size());
        for (const Support::AutoPtr<DSIExtInputParameterValue>& input : inputs)
        {
            view.push_back(input.Get());
        }
        m_procedure->Execute(view);

        DSI::IResults* results = m_procedure->GetResults();
        m_currentResult = (nullptr == results) ? nullptr : results->GetCurrentResult();
    }

    DSI::IResult* ETProcedure::GetCurrentResult() const
    {
        if (nullptr == m_currentResult)
        {
            QR_THROW_LOGIC_ERROR();
        }
        return m_currentResult;
    }

    quarn_uint16 ETProcedure::GetColumnCount() const
    {
        DSI::IColumns* columns = GetCurrentResult()->GetSelectColumns();
        return (nullptr == columns) ? 0 : columns->GetColumnCount();
    }

    bool ETProcedure::GetDataNeeded(quarn_uint16 in_column) { return GetCurrentResult()->GetDataNeeded(in_column); }

    bool ETProcedure::GetRowCount(quarn_uint64& out_rowCount) { return GetCurrentResult()->TryGetRowCount(out_rowCount); }

    bool ETProcedure::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (nullptr == m_currentResult)
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        return m_currentResult->RetrieveData(in_column, io_request.GetSqlData(),
                                             static_cast<quarn_signed_native>(io_request.GetOffset()),
                                             static_cast<quarn_unsigned_native>(io_request.GetMaxSize()));
    }

    bool ETProcedure::MarkCell(quarn_uint16 in_column)
    {
        if (nullptr == m_currentResult)
        {
            QR_THROW_INVALID_OPERATION("MarkCell");
        }
        m_currentResult->MarkCell(&in_column);
        return false;
    }

    bool ETProcedure::DoMove(const ETMoveRequest& in_request)
    {
        if (nullptr == m_currentResult)
        {
            QR_THROW_INVALID_OPERATION("DoMove");
        }
        return m_currentResult->Move(in_request.m_direction, in_request.m_offset);
    }
}
}
