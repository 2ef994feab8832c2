// AERelationalExpr: the base of every relational operator and table
// reference. Besides the relational downcasts it keeps the list of the column
// nodes bound to it, and tells them when it is destroyed.
#pragma once

#include <unordered_map>
#include <vector>

#include "SQLEngine/AETree/Relational/AEQueryOperation.h"
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"

namespace Quarn
{
namespace SQLEngine
{
    struct AEQColumnName;
    class AEColumnInfo;
    class IMaterializedColumnSource;

    class AERelationalExpr : public AEQueryOperation
    {
    public:
        ~AERelationalExpr() override;

        AERelationalExpr* Clone() const override = 0;

        bool IsRelationalExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(RelationalExpr)

        virtual bool IsBinaryRelationalExpr() const { return false; }
        AE_DECLARE_DOWNCAST(BinaryRelationalExpr);
        virtual bool IsUnaryRelationalExpr() const { return false; }
        AE_DECLARE_DOWNCAST(UnaryRelationalExpr);
        virtual bool IsNamedRelationalExpr() const { return false; }
        AE_DECLARE_DOWNCAST(NamedRelationalExpr);

        virtual void SetIsOuterJoinOperand(bool in_isOuterJoinOperand) { m_isOuterJoinOperand = in_isOuterJoinOperand; }
        virtual bool IsOuterJoinOperand() const { return m_isOuterJoinOperand; }

        /// Marks the operands that execution scans more than once.
        virtual void MarkRepeatedlyScannedInputs() {}

        /// Resolves a qualified column name against this relation; only named
        /// relations answer.
        virtual bool FindQColumn(
            const AEQColumnName& in_qColName,
            bool in_unquotedCaseSensitive,
            bool in_quotedCaseSensitive,
            AEColumnInfo& io_columnInfo);

        virtual DSIExtIndexMetadataList* GetIndexes() { return &m_indexes; }

        AE_DECLARE_DOWNCAST(Aggregate);
        AE_DECLARE_DOWNCAST(CrossJoin);
        AE_DECLARE_DOWNCAST(Distinct);
        AE_DECLARE_DOWNCAST(DummyTable);
        AE_DECLARE_DOWNCAST(Except);
        AE_DECLARE_DOWNCAST(Intersect);
        AE_DECLARE_DOWNCAST(Join);
        AE_DECLARE_DOWNCAST(Procedure);
        AE_DECLARE_DOWNCAST(Project);
        AE_DECLARE_DOWNCAST(Select);
        AE_DECLARE_DOWNCAST(SubQuery);
        AE_DECLARE_DOWNCAST(Table);
        AE_DECLARE_DOWNCAST(TableConstructor);
        AE_DECLARE_DOWNCAST(Top);
        AE_DECLARE_DOWNCAST(Union);
        AE_DECLARE_DOWNCAST(Unpivot);
        AE_DECLARE_DOWNCAST(Pivot);
        AE_DECLARE_DOWNCAST(InsertionTable);
        AE_DECLARE_DOWNCAST(NativeRelationalExpr);

        virtual void RegisterColumn(AEColumn* in_column);

        /// The bound columns in registration order.
        virtual const std::vector<AEColumn*>& GetRegisteredColumns();

        /// Removes the first registration of the column; an absent column is
        /// no change.
        virtual void UnregisterColumn(AEColumn* in_column);

        /// Tells the data source below whether the column must be fetched.
        virtual void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) = 0;

        /// Makes the execution node the alternative source of every column
        /// bound here and below (in_columnSource: the same node as the
        /// columns ask it for descriptions).
        virtual void SetColumnSourceForRegisteredColumns(void* in_source, IMaterializedColumnSource* in_columnSource);

        AERelationalExpr* GetOrigin() const { return m_origin; }

        /// Sets the flag here and on every relational descendant.
        void SetIsRepeatedlyScanned(bool in_isRepeatedlyScanned);
        bool IsRepeatedlyScanned() const { return m_isRepeatedlyScanned; }

        void* GetMaterializedRelationalExpr() const { return m_materializedRelationalExpr; }
        void SetMaterializedRelationalExpr(void* in_node) { m_materializedRelationalExpr = in_node; }

    protected:
        AERelationalExpr();

        /// Copies the flags and remembers the source as origin; the index
        /// list and the registrations start empty.
        AERelationalExpr(const AERelationalExpr& in_other);

        /// Tells every registered column, in registration order, that the
        /// relation goes. Column references bind to named relations, whose
        /// destructor calls this while the relation is still one.
        void NotifyRegisteredColumns(AENamedRelationalExpr* in_self);

        /// A column count as a column number bound: a relation wider than
        /// the 16-bit numbering comes from the statement and is its error.
        static quarn_uint16 ToColumnCount(quarn_uint32 in_count);

    private:
        void CompactRegistrations();

        DSIExtIndexMetadataList m_indexes;
        bool m_isRepeatedlyScanned = false;
        void* m_materializedRelationalExpr = nullptr;
        AERelationalExpr* m_origin = nullptr;
        // Registrations in order; an unregistered entry is left null until the
        // next compaction, and the index finds a column's entries without a
        // scan, so that tearing a wide table down stays linear.
        std::vector<AEColumn*> m_registeredColumns;
        std::unordered_multimap<AEColumn*, size_t> m_registrationIndex;
        size_t m_unregisteredCount = 0;
        bool m_isOuterJoinOperand = false;
    };
}
}
