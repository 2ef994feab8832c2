// ETJoinKeyHash: the key a hash join keeps for a text or binary key of an
// equality: the 64-bit hash of the value under the comparison's type and
// collation (NULL for NULL), computed with one fixed seed on both sides, so
// that values equal in the comparison give equal keys. Rows of equal key
// hashes are only candidates: the join's condition, which holds the equality
// itself, decides among them. The value is read whole, however long, and the
// key is 8 bytes, so that no text longer than its declared size or than a
// record of the join's files widens a stored row.
#pragma once

#include <vector>

#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}
namespace Support
{
    class IHasher;
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class ETJoinKeyHash : public ETValueUnaryValueExpr
    {
    public:
        /// The operand gives values of the key type (copied, as is the
        /// column metadata with its collation); a null operand throws the
        /// invalid-argument error.
        ETJoinKeyHash(Support::SharedPtr<ETValueExpr> in_operand, const Support::SqlTypeMetadata* in_keyType,
                      const DSI::DSIColumnMetadata* in_keyColumn);
        ~ETJoinKeyHash() override;

        /// The node is the join's own, inside its key lists: no visitor kind of its own.
        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override;
        Support::quarn_wstring GetLogString() const override { return Support::quarn_wstring(u"ETJoinKeyHash"); }

        /// The BIGINT hash of the operand's current value; never more to come.
        bool RetrieveData(ETDataRequest& io_request) override;

        /// The hash of a value of the key type, as RetrieveData gives it.
        quarn_int64 HashOf(const void* in_bytes, quarn_uint32 in_length);

        /// The key type a hash is of: BIGINT.
        static Support::SqlTypeMetadata* NewKeyType();

    private:
        Support::AutoPtr<Support::SqlTypeMetadata> m_keyType;
        Support::AutoPtr<ETDataRequest> m_request;
        Support::AutoPtr<Support::IHasher> m_hasher;
        std::vector<quarn_uint8> m_value;
    };
}
}
