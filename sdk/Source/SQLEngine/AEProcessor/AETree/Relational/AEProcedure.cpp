// AEProcedure: a stored-procedure call with its arguments checked against
// the procedure's declared parameters.
#include "SQLEngine/AETree/Relational/AEProcedure.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/AETree/AEListChildT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Applied both to declared parameters and to the parameters supplied in the call; a return
    // value counts as output because it too is written by the procedure.
    bool IsOutputKind(quarn_int32 in_parameterType)
    {
        return (DSI_PARAM_OUTPUT == in_parameterType) || (DSI_PARAM_RETURN_VALUE == in_parameterType);
    }

    [[noreturn]] void ThrowProcedureError(QRSqlErrorType in_error, quarn_uint64 in_number)
    {
        QR_THROW(QRSqlErrorException(in_error, QRV_LOCALIZABLE_STRING_VEC1(in_number)));
    }
}

    // A null in_arguments means a call without an argument list. The expected metadata has to be
    // built before Validate, which takes the number of declared parameters from it.
    AEProcedure::AEProcedure(Support::SharedPtr<DSIExtProcedure> in_procedure, Support::SharedPtr<AEValueList> in_arguments,
                             bool in_hasReturnValueArgument)
        : m_procedure(std::move(in_procedure)), m_hasReturnValueArgument(in_hasReturnValueArgument)
    {
        if (!in_arguments.IsNull())
        {
            SetArguments(std::move(in_arguments));
        }
        InitializeExpectedArgMetadata();
        Validate();
    }

    // Shares the procedure but clones the arguments. The expected metadata is not in the
    // initializer list, so it starts empty and is built again from the procedure's declarations.
    // Validate is not repeated here.
    AEProcedure::AEProcedure(const AEProcedure& in_other)
        : AERelationalExpr(in_other), m_procedure(in_other.m_procedure), m_hasReturnValueArgument(in_other.m_hasReturnValueArgument)
    {
        if (!in_other.m_arguments.IsNull())
        {
            SetArguments(Support::SharedPtr<AEValueList>(in_other.m_arguments->Clone()));
        }
        InitializeExpectedArgMetadata();
    }

    AEProcedure::~AEProcedure() = default;

    void AEProcedure::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitProcedure(this); }

    AEProcedure* AEProcedure::Clone() const { return new AEProcedure(*this); }

    quarn_wstring AEProcedure::GetLogString() const { return quarn_wstring(u"AEProcedure: "); }

    quarn_uint32 AEProcedure::GetChildCount() const { return m_arguments.IsNull() ? 0 : 1; }

    const AENode* AEProcedure::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AEProcedure*>(this)->GetChild(in_index);
    }

    AENode* AEProcedure::GetChild(quarn_uint32 in_index) { return detail::ListChild(m_arguments.Get(), in_index); }

    void AEProcedure::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        if (!m_arguments.IsNull())
        {
            io_pointers.push_back(m_arguments.Get());
        }
    }

    void AEProcedure::SetArguments(Support::SharedPtr<AEValueList> in_arguments)
    {
        detail::AttachList(this, m_arguments, std::move(in_arguments), true);
    }

    // Throws when the call has no list at all, but returns a list that is merely empty.
    // HasArguments is false in both cases.
    AEValueList* AEProcedure::GetArguments() const
    {
        if (m_arguments.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetArguments");
        }
        return m_arguments.Get();
    }

    bool AEProcedure::HasArguments() const { return !m_arguments.IsNull() && (0 < m_arguments->GetChildCount()); }

    const Support::SharedPtr<DSIExtProcedure>& AEProcedure::GetProcedure() const
    {
        if (m_procedure.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetProcedure");
        }
        return m_procedure;
    }

    // May return null, which GetResultColumns turns into an exception.
    DSI::IResult* AEProcedure::GetCurrentResult() const
    {
        QUARN_ASSERT(!m_procedure.IsNull());
        QUARN_ASSERT(m_procedure->GetResults());
        return m_procedure->GetResults()->GetCurrentResult();
    }

    // The columns are fetched from the procedure's current result on each call and nothing is
    // cached, so the column count and the columns follow that result.
    DSI::IColumns* AEProcedure::GetResultColumns() const
    {
        DSI::IResult* result = GetCurrentResult();
        DSI::IColumns* columns = (nullptr == result) ? nullptr : result->GetSelectColumns();
        if (nullptr == columns)
        {
            AE_THROW_INVALID_AET();
        }
        return columns;
    }

    quarn_uint16 AEProcedure::GetColumnCount() { return GetResultColumns()->GetColumnCount(); }

    DSI::IColumn* AEProcedure::GetColumn(quarn_uint16 in_column) { return GetResultColumns()->GetColumn(in_column); }

    // Builds one type description per declared parameter, stored under the parameter's number and
    // not its place in the list. Declarations numbered 2, 0, 1 fill slots 2, 0 and 1.
    void AEProcedure::InitializeExpectedArgMetadata()
    {
        if (m_procedure.IsNull())
        {
            QR_THROW_INVALID_OPERATION("InitializeExpectedArgMetadata");
        }
        const std::vector<DSIExtParameterMetadata*>* descriptions = m_procedure->GetParameters();
        if (nullptr == descriptions)
        {
            // Without declarations the metadata stays empty, and Validate then counts zero
            // declared parameters.
            return;
        }
        // The slots are filled by number and a filled slot counts as a duplicate, so this must run
        // once per object.
        QUARN_ASSERT(m_expectedArgMetadata.empty());
        const size_t count = descriptions->size();
        m_expectedArgMetadata.resize(count);
        for (const DSIExtParameterMetadata* description : *descriptions)
        {
            const quarn_int32 kind = description->GetParameterType();
            const quarn_uint16 number = description->GetParameterNumber();
            // A default replaces an input that the caller omits, which has no meaning for a value
            // the procedure writes.
            if (IsOutputKind(kind) && description->HasDefaultValue())
            {
                ThrowProcedureError(QR_ERR_INVALID_DEFAULT_PARAM, number);
            }
            Support::AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    description->GetSqlType(), description->IsUnsigned(), Support::TDW_BUFFER_OWNED));
            // The return value has to own slot 0, because Validate takes it off the declared count
            // and shifts the other positions by one around it.
            if ((DSI_PARAM_RETURN_VALUE == kind) && (0 != number))
            {
                QR_THROW(QRSqlErrorException(QR_ERR_INVALID_RETURN_VALUE_INDEX));
            }
            // Numbers start at 0, so 3 declarations allow 0 to 2 and number 3 throws. This must
            // come before the number is used as an index below.
            if (number >= count)
            {
                ThrowProcedureError(QR_ERR_INVALID_PARAM_INDEX, number);
            }
            type->SetPrecision(description->GetPrecision());
            type->SetScale(description->GetScale());
            type->SetLengthOrIntervalPrecision(description->GetColumnSize());
            type->SetEncoding(description->GetEncoding());
            // With as many slots as declarations, numbers in range and no slot used twice, no slot
            // is left empty when the loop ends.
            if (m_expectedArgMetadata[number])
            {
                ThrowProcedureError(QR_ERR_DUPLICATE_PARAM_INDEX, number);
            }
            m_expectedArgMetadata[number] = std::move(type);
        }
    }

    // Checks the argument count, then each argument against its declaration, then the result
    // count. It reads m_expectedArgMetadata and so must follow InitializeExpectedArgMetadata.
    void AEProcedure::Validate()
    {
        const bool returns = m_procedure->HasReturnValue();
        // The counts are signed so that taking off the return value cannot wrap around to a huge
        // number.
        const quarn_int64 givenEntries = m_arguments.IsNull() ? 0 : m_arguments->GetChildCount();
        const quarn_int64 expected = static_cast<quarn_int64>(m_expectedArgMetadata.size()) - (returns ? 1 : 0);
        // The return value is left out on both sides. For a procedure with a return value and 2
        // parameters, called with a return argument, there are 3 entries: given is 3 - 1 = 2 and
        // expected is 3 - 1 = 2.
        const quarn_int64 given = givenEntries - ((m_hasReturnValueArgument && (0 < givenEntries)) ? 1 : 0);
        if (given != expected)
        {
            quarn_wstring name;
            m_procedure->GetName(name);
            QR_THROW(QRSqlErrorException(
                QR_ERR_INVALID_NUM_PROCEDURE_PARAMS,
                QRV_LOCALIZABLE_STRING_VEC3(name, Support::NumberConverter::ConvertInt64ToWString(expected),
                                            Support::NumberConverter::ConvertInt64ToWString(given))));
        }
        // Maps a declaration's list index to its argument's position. If only the call has a
        // return value entry, declaration 0 matches argument 1; if only the procedure has one,
        // declaration 1 matches argument 0; otherwise the indexes are equal.
        const quarn_int64 offset = (m_hasReturnValueArgument && !returns) ? 1 : ((!m_hasReturnValueArgument && returns) ? -1 : 0);
        const std::vector<DSIExtParameterMetadata*>* descriptions = m_procedure->GetParameters();
        if (nullptr != descriptions)
        {
            for (size_t i = 0; i < descriptions->size(); ++i)
            {
                const DSIExtParameterMetadata* description = (*descriptions)[i];
                const quarn_int32 kind = description->GetParameterType();
                // The caller did not ask for the return value, so no argument exists to compare
                // with it.
                if ((DSI_PARAM_RETURN_VALUE == kind) && !m_hasReturnValueArgument)
                {
                    continue;
                }
                const quarn_int64 position = static_cast<quarn_int64>(i) + offset;
                if ((position < 0) || (position >= givenEntries))
                {
                    // The counts agree, so only a declaration list out of step
                    // with its own numbering gets here.
                    QR_THROW_LOGIC_ERROR();
                }
                AENode* argument = m_arguments->GetChild(static_cast<quarn_uint32>(position));
                if (AE_NT_VX_PARAMETER != argument->GetNodeType())
                {
                    // An argument that is not a parameter, such as a literal, has nowhere to
                    // receive an output value. For an input it is acceptable and needs no further
                    // check here.
                    if (IsOutputKind(kind))
                    {
                        ThrowProcedureError(QR_ERR_INVALID_OUTPUT_PARAM, static_cast<quarn_uint64>(position));
                    }
                    continue;
                }
                const AEParameter* parameter = argument->GetAsValueExpr()->GetAsParameter();
                // A parameter supplied as output passes in no value, so the question of a default
                // does not arise.
                if (IsOutputKind(parameter->GetParamType()))
                {
                    continue;
                }
                // The caller may ask for the default only where the declaration provides one.
                if (parameter->UseDefaultValue() && !description->HasDefaultValue())
                {
                    ThrowProcedureError(QR_ERR_PARAM_HAS_NO_DEFAULT, static_cast<quarn_uint64>(position) + 1);
                }
            }
        }
        DSI::IResults* results = m_procedure->GetResults();
        // Exactly one result is required, because GetColumnCount and GetColumn describe this node
        // by the current result alone.
        if ((nullptr == results) || (1 != results->GetCount()))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_NUM_RESULT_SETS));
        }
        AENode::Validate();
    }
}
}
