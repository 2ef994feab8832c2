// AEScalarFn: a built-in scalar function call with the types its metadata
// factory gave it.
#include "SQLEngine/AETree/Value/AEScalarFn.h"

#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/AEListChildT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Takes over everything it is given: the metadata pointers and the argument list are moved in,
    // and the entries of io_argsMetadata are swapped out of the caller's list. The scalar metadata
    // is required, while a call without arguments may pass a null list.
    AEScalarFn::AEScalarFn(const quarn_wstring& in_scalarFnName,
                           QRScalarFnId in_scalarFnId,
                           Support::AutoPtr<Support::SqlTypeMetadata> in_scalarMetadata,
                           Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata,
                           Support::SharedPtr<AEValueList> in_arguments,
                           AESqlTypeMetadataList& io_argsMetadata)
        : m_scalarFnName(in_scalarFnName), m_scalarFnId(in_scalarFnId)
    {
        if (in_scalarMetadata.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!in_arguments.IsNull())
        {
            // The count is read before the list is moved away on the way into SetArguments. Three
            // arguments set the flag, two do not.
            m_hasMoreThanTwoArgs = in_arguments->GetChildCount() > 2;
            m_containsParameter = false;
            SetArguments(std::move(in_arguments));
            m_containsParameter = m_arguments->ContainsFlaggedValue();
        }
        // The type must be in place before AdoptColumnMetadata runs, because that method reads the
        // column length from m_typeMetadata.
        m_typeMetadata = std::move(in_scalarMetadata);
        AdoptColumnMetadata(std::move(in_columnMetadata), false);
        m_argsMetadata.swap(io_argsMetadata);
    }

    // Copies deeply: the argument types and the argument list are cloned, so changing the copy's
    // arguments leaves the source's alone.
    AEScalarFn::AEScalarFn(const AEScalarFn& in_other)
        : AEValueExpr(in_other),
          m_scalarFnName(in_other.m_scalarFnName),
          m_scalarFnId(in_other.m_scalarFnId),
          m_argsMetadata(CloneMetadataList(in_other.m_argsMetadata)),
          m_hasMoreThanTwoArgs(in_other.m_hasMoreThanTwoArgs)
    {
        if (!in_other.m_arguments.IsNull())
        {
            m_arguments.Reset(in_other.m_arguments->Clone());
            // The cloned list has to point to this node as its parent, not to the node it was
            // copied from.
            m_arguments->SetParent(this);
        }
    }

    AEScalarFn::~AEScalarFn() = default;

    AE_DEFINE_FAILING_DOWNCAST(AEScalarFn, CastFn)

    void AEScalarFn::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitScalarFn(this); }

    AEScalarFn* AEScalarFn::Clone() const { return new AEScalarFn(*this); }

    quarn_wstring AEScalarFn::GetLogString() const { return quarn_wstring(u"AEScalarFn: ") + m_scalarFnName; }

    // The argument list as a whole is the single child; the arguments are children of that list. A
    // call with three arguments therefore still reports 1, and one without a list reports 0.
    quarn_uint32 AEScalarFn::GetChildCount() const { return m_arguments.IsNull() ? 0 : 1; }

    const AENode* AEScalarFn::GetChild(quarn_uint32 in_index) const
    {
        // Casting away const selects the other overload, so this does not call itself.
        return const_cast<AEScalarFn*>(this)->GetChild(in_index);
    }

    AENode* AEScalarFn::GetChild(quarn_uint32 in_index) { return detail::ListChild(m_arguments.Get(), in_index); }

    void AEScalarFn::CollectChildPointers(std::vector<AENode*>& io_pointers) { io_pointers.push_back(m_arguments.Get()); }

    void AEScalarFn::SetArguments(Support::SharedPtr<AEValueList> in_arguments)
    {
        detail::AttachList(this, m_arguments, std::move(in_arguments), false);
    }

    // Works the types out again from the current arguments. Results are built in locals and
    // validated before any member changes, so an exception from the factory leaves the node with
    // its former types.
    void AEScalarFn::UpdateMetadata(DSIExtDataEngineContext* in_context)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> newType;
        Support::AutoPtr<DSI::DSIColumnMetadata> newColumn;
        AESqlTypeMetadataList newArgs;
        AEScalarFnMetadataFactory::MakeNewMetadata(in_context, m_scalarFnName, m_scalarFnId, m_arguments.Get(), newType,
                                                   newColumn, newArgs);
        AEScalarFnMetadataFactory::ValidateMetadata(in_context, m_scalarFnName, m_scalarFnId, m_arguments.Get());

        // Every field of the result and of the argument types counts: a new
        // precision or scale alone changes how the function's value is sized
        // and how its arguments are converted.
        if (IsSameTypeMetadata(newType.Get(), m_typeMetadata.Get()) && IsSameTypeMetadataList(newArgs, m_argsMetadata))
        {
            // The existing metadata objects stay in place, and the new column description is
            // dropped with the locals.
            return;
        }
        m_typeMetadata = std::move(newType);
        AdoptColumnMetadata(std::move(newColumn), true);
        m_argsMetadata.swap(newArgs);
    }

    // m_colMetadata must already exist, since its names are read first; a null in_columnMetadata
    // keeps that object and only updates it. The names are copied by value because the move
    // replaces the object holding them.
    void AEScalarFn::AdoptColumnMetadata(Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata, bool in_keepAlias)
    {
        // An alias given to the call (SELECT ABS(x) AS a) is the expression's
        // own name; a new description from the factory must not drop it.
        const quarn_wstring name(m_colMetadata->m_name);
        const quarn_wstring label(m_colMetadata->m_label);
        const bool unnamed = m_colMetadata->m_unnamed;
        if (!in_columnMetadata.IsNull())
        {
            m_colMetadata = std::move(in_columnMetadata);
        }
        if (in_keepAlias)
        {
            m_colMetadata->m_name = name;
            m_colMetadata->m_label = label;
            m_colMetadata->m_unnamed = unnamed;
        }
        else
        {
            // Without an alias to keep, the call counts as unnamed, whatever name the factory's
            // description carried.
            m_colMetadata->m_unnamed = true;
            m_colMetadata->m_name = quarn_wstring();
        }
        // Set last, on whichever description was kept, so that the column length follows the
        // scalar type: a length of 20 there becomes a column length of 20.
        m_colMetadata->m_columnLength = m_typeMetadata->GetLengthOrIntervalPrecision();
    }

    // Compares this node alone, not its arguments: ABS(a) and ABS(b) are equal here.
    bool AEScalarFn::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (in_another->GetNodeType() != GetNodeType())
        {
            return false;
        }
        const AEScalarFn* other = in_another->GetAsValueExpr()->GetAsScalarFn();
        // A built-in function is identified by its id. Functions with QR_FN_NOT_BUILT_IN share
        // that one id, so their names must match as well.
        if (QR_FN_NOT_BUILT_IN != m_scalarFnId)
        {
            return m_scalarFnId == other->m_scalarFnId;
        }
        return (m_scalarFnId == other->m_scalarFnId) && m_scalarFnName.IsEqual(other->m_scalarFnName, false);
    }
}
}
