// The hash a hash join keeps for a text or binary key.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinKeyHash.h"

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/ICollation.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/Hashing/IHasher.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Both sides of a join hash with this one seed.
    const quarn_uint32 KEY_HASH_SEED = 0x5bd1e995u;
}

    // Three sources of a hasher are tried in turn: the collation, the key's column, then a binary
    // hasher. Equal keys must hash alike on both sides of the join, so each one gets the same
    // seed.
    ETJoinKeyHash::ETJoinKeyHash(Support::SharedPtr<ETValueExpr> in_operand, const Support::SqlTypeMetadata* in_keyType,
                                 const DSI::DSIColumnMetadata* in_keyColumn) :
        ETValueUnaryValueExpr(std::move(in_operand))
    {
        if ((nullptr == in_keyType) || (nullptr == in_keyColumn))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The type is cloned because the request made from it goes on using it for the life of
        // this node.
        m_keyType.Reset(in_keyType->Clone());
        m_request = Support::MakeAutoPtr<ETDataRequest>(m_keyType.Get(), false);
        // Text hashes by its collation, so that values the collation finds
        // equal hash alike, whatever type of its own the data source gives
        // the column; else the hasher of the key's type.
        if (in_keyType->IsAnyCharacterType() && !in_keyColumn->m_collation.IsNull())
        {
            m_hasher = in_keyColumn->m_collation->CreateHasher(in_keyType->GetEncoding());
            if (!m_hasher.IsNull())
            {
                m_hasher->SetSeed(KEY_HASH_SEED);
            }
        }
        if (m_hasher.IsNull())
        {
            DSI::DSIColumn column(Support::AutoPtr<Support::SqlTypeMetadata>(in_keyType->Clone()),
                                  Support::AutoPtr<DSI::DSIColumnMetadata>(in_keyColumn->Clone()));
            m_hasher = column.CreateHasher(KEY_HASH_SEED);
        }
        // After this last resort m_hasher is never null, which HashOf relies on.
        if (m_hasher.IsNull())
        {
            m_hasher.Reset(new Support::DSIBinaryHasher());
            m_hasher->SetSeed(KEY_HASH_SEED);
        }
    }

    ETJoinKeyHash::~ETJoinKeyHash()
    {
        // The request refers to the type.
        m_request.Reset();
    }

    void ETJoinKeyHash::AcceptVisitor(ETNodeVisitor* in_visitor) { in_visitor->DefaultVisit(this); }

    ETNodeType ETJoinKeyHash::GetNodeType() const { return ET_NT_SCALAR_FN; }

    // The key becomes a 64-bit integer, matching the quarn_int64 that RetrieveData hands out.
    Support::SqlTypeMetadata* ETJoinKeyHash::NewKeyType()
    {
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_BIGINT);
    }

    quarn_int64 ETJoinKeyHash::HashOf(const void* in_bytes, quarn_uint32 in_length)
    {
        // An empty value may come with a null buffer, so the hasher is given a valid address along
        // with the length 0.
        static const quarn_uint8 s_empty = 0;
        return static_cast<quarn_int64>(m_hasher->Hash((0 == in_length) ? &s_empty : in_bytes, in_length));
    }

    // Replaces the operand's value by its hash. Different values can share a hash, so equal hashes
    // alone do not prove equal keys.
    bool ETJoinKeyHash::RetrieveData(ETDataRequest& io_request)
    {
        // The whole value, in as many pieces as the operand hands out.
        Support::SqlData* data = m_request->GetSqlData();
        // One request serves all rows, so the null flag, length and offset left by the row before
        // are cleared first.
        data->SetNull(false);
        data->SetLength(0);
        m_request->SetOffset(0);
        m_request->SetMaxSize(-1);
        bool more = m_operand->RetrieveData(*m_request);
        // A NULL key stays NULL and is not hashed, so it cannot be confused with an empty value.
        if (data->IsNull())
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        const void* bytes = data->GetBuffer();
        quarn_uint32 length = data->GetLength();
        // A value that comes in one piece is hashed straight from the request's buffer. Only a
        // longer one is gathered in m_value, because the next piece goes into the same request.
        if (more)
        {
            m_value.assign(static_cast<const quarn_uint8*>(bytes), static_cast<const quarn_uint8*>(bytes) + length);
            while (more)
            {
                // The offset is the number of bytes gathered so far: pieces of 4000, 4000 and 500
                // bytes are asked for at 0, 4000 and 8000, and 8500 bytes are hashed.
                m_request->SetOffset(static_cast<quarn_int64>(m_value.size()));
                more = m_operand->RetrieveData(*m_request);
                // An empty piece ends the loop even if more was promised, as the offset would no
                // longer advance.
                if (0 == data->GetLength())
                {
                    break;
                }
                m_value.insert(m_value.end(), static_cast<const quarn_uint8*>(data->GetBuffer()),
                               static_cast<const quarn_uint8*>(data->GetBuffer()) + data->GetLength());
            }
            // Taken only after the loop, since insert can move the vector's storage.
            bytes = m_value.data();
            length = static_cast<quarn_uint32>(m_value.size());
        }
        const quarn_int64 hash = HashOf(bytes, length);
        io_request.GetSqlData()->SetNull(false);
        return io_request.SatisfyWith(&hash, sizeof(hash));
    }
}
}
