// ETDmlMaterializer: the execution-tree statements of INSERT, INSERT ...
// DEFAULT VALUES, searched DELETE, UPDATE and UPSERT, plain and modified-rows,
// and the SET clauses of UPDATE and UPSERT.
#include "SQLEngine/Materializer/ETDmlMaterializer.h"

#include <set>
#include <utility>
#include <vector>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETBoolean.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/ETree/Statement/ETInsert.h"
#include "SQLEngine/ETree/Statement/ETInsertDefaults.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/ETNodeType.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETPushDownFilter.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETSearchedDelete.h"
#include "SQLEngine/ETree/Statement/ETSearchedUpdate.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETSetClauseList.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The cursor sensitivity under which a source may read the rows it
    /// writes as they are written; any other value caches a source that
    /// reads its own target.
    constexpr quarn_unsigned_native SENSITIVE_CURSOR = 1;

    /// Whether the target was materialized as a plain or a cached table.
    bool IsTable(ETRelationalExpr* in_relation)
    {
        if (nullptr == in_relation)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // A cached table counts as a table too, so both node types pass the assertions of the two
        // INSERT visits.
        const ETNodeType type = in_relation->GetNodeType();
        return (ET_NT_TABLE == type) || (ET_NT_CACHED_TABLE == type);
    }

    Support::AutoPtr<DSI::IColumns> ColumnsOf(AEQueryOperation* in_operation)
    {
        return AEMetadataUtils::CreateRelationalColumnMetadata(in_operation);
    }

    /// The WHERE conjuncts, each offered to the target as a push-down filter.
    struct WhereFilters
    {
        // The split fills m_filters, which owns the filters, while the container is given plain
        // pointers to them. The object must therefore outlive both the materializing of the
        // target, which may mark filters as taken, and MaterializeRemainingFilter, which reads
        // those marks.
        explicit WhereFilters(AEBooleanExpr* in_condition) : m_container(nullptr)
        {
            ETMaterializerUtils::SplitFilterForPushDown(in_condition, m_filters);
            for (const Support::AutoPtr<ETPushDownFilter>& filter : m_filters)
            {
                m_container.AddFilter(filter.Get());
            }
        }

        // Declared before the container so that it is destroyed after it: members go in reverse
        // order, and the container points to the filters held here.
        std::vector<Support::AutoPtr<ETPushDownFilter>> m_filters;
        ETPushDownContainer m_container;
    };

    /// The conjuncts of in_condition that no table took; TRUE when it took them all.
    Support::AutoPtr<ETBooleanExpr> MaterializeRemainingFilter(ETMaterializer* in_materializer,
                                                               AEBooleanExpr* in_condition,
                                                               const WhereFilters& in_filters)
    {
        // Meaningful only after the target was materialized with the same filters, since until
        // then none can have been taken. For WHERE a = 1 AND b = 2 with a = 1 taken by the table,
        // the set holds just b = 2.
        std::set<AEBooleanExpr*> remaining;
        for (ETPushDownFilter* filter : in_filters.m_container.GetFilters())
        {
            if (!filter->WasPushedDown())
            {
                remaining.insert(filter->GetFilter());
            }
        }
        // The set identifies conjuncts by pointer, so in_condition must be the very expression
        // that the filters were split from; an equal copy would match none of them.
        return in_materializer->MaterializeBooleanExpr(in_condition, remaining);
    }

    /// The target materialized with in_container (null: none), and marked.
    Support::AutoPtr<ETRelationalExpr> MaterializeTarget(ETMaterializer* in_materializer, AETable* in_table,
                                                         IPushDownContainer* in_container)
    {
        Support::AutoPtr<ETRelationalExpr> relExpr = in_materializer->MaterializeRelationalExpr(in_table, in_container);
        relExpr->MarkSubtree();
        return relExpr;
    }

    /// The target taken over as the table the executor writes to.
    Support::AutoPtr<ETTable> TakeTable(Support::AutoPtr<ETRelationalExpr> in_relExpr)
    {
        // GetAsTable gives a second, plain pointer to the object that in_relExpr owns, so Detach
        // has to release it before the new AutoPtr takes it. Without the Detach, two owners would
        // delete one table.
        ETTable* table = in_relExpr->GetAsTable();
        QUARN_ASSERT(table && "relExpr->GetAsTable()");
        in_relExpr.Detach();
        return Support::AutoPtr<ETTable>(table);
    }

    Support::AutoPtr<ETMemoryManager> BuildMemoryManager(ETMaterializer* in_materializer)
    {
        // The visits call this after they have materialized the target and whatever else the
        // statement reads, such as the source, the SET clauses or the condition. Keep that order
        // when a visit is changed.
        ETMaterializerContext* context = in_materializer->GetMaterializerContext();
        QUARN_ASSERT(context);
        return context->BuildETreeMemManager();
    }

    Support::AutoPtr<ETMemoryManager> Owned(Support::AutoPtr<ETMemoryManager> in_manager)
    {
        return in_manager;
    }

    /// The modified-rows forms coalesce the sets' rows into one result when
    /// the connection reports the result sets of a parameter array as one.
    bool IsNoBatch(ETMaterializer* in_materializer)
    {
        return in_materializer->GetExecutorContext()->IsParameterArrayAggregated(DSI::DSI_CONN_PARAM_ARRAY_SELECTS);
    }

    /// A conversion that writes into a column refuses what the column
    /// cannot hold: a fraction of a whole-number column, a time of day of a
    /// date column (ETConvert or ETRelationalConvert).
    template <typename Convert>
    void RefuseValuesNotHeld(Convert* io_convert)
    {
        // The conversions of a VALUES list, of an INSERT source and of a SET value all come
        // through here, so a refusal added or removed applies to the three of them alike.
        io_convert->RefuseWholeNumberFraction();
        io_convert->RefuseTimeOfDayIntoDate();
    }

    /// The conversions of a VALUES list to its columns' types write into the
    /// target: what the column cannot hold is refused there too.
    void RefuseValuesNotHeldInList(ETRelationalExpr* io_source)
    {
        if (ET_NT_TABLE_CONSTRUCTOR != io_source->GetNodeType())
        {
            return;
        }
        ETNode* values = io_source->GetChild(0);
        for (quarn_size_t i = 0; i < values->GetChildCount(); ++i)
        {
            ETNode* value = values->GetChild(i);
            // A value may stand in the list without a conversion node, and the cast below is valid
            // only for ET_NT_CONVERT.
            if (ET_NT_CONVERT == value->GetNodeType())
            {
                RefuseValuesNotHeld(static_cast<ETConvert*>(value));
            }
        }
    }

    /// INSERT's source, cached when it reads the target, converted to the
    /// listed columns' types (all the table's columns when none is listed).
    Support::AutoPtr<ETRelationalExpr> MaterializeInsertSource(ETMaterializer* in_materializer, AEInsert* in_node)
    {
        AERelationalExpr* aeSource = in_node->GetRightOperand();
        Support::AutoPtr<ETRelationalExpr> source = in_materializer->MaterializeRelationalExpr(aeSource, nullptr);
        // Has to run on the bare source: once the cache below wraps it, its node type is no longer
        // that of a table constructor, and the list's conversions would be passed over.
        RefuseValuesNotHeldInList(source.Get());

        DSIExtExecutorContext* executorContext = in_materializer->GetExecutorContext();
        DSIExtDataEngineContext* engineContext = executorContext->GetDataEngineContext();
        const Support::AttributeData* sensitivity =
            engineContext->GetConnectionProperty(DSI::DSI_CONN_CURSOR_SENSITIVITY);
        // A connection without the property counts as not sensitive, so a source that reads its
        // target is cached by default; only the value 1 turns the cache off.
        const bool isSensitive = (nullptr != sensitivity) && (SENSITIVE_CURSOR == sensitivity->GetUIntNativeValue());
        if (!isSensitive && in_node->IsTargetReferencedInSource())
        {
            // Every row is read before the first is written, so a copy into
            // the table it reads sees none of its own rows.
            source.Reset(new ETRelationalCache(std::move(source),
                                               AEMetadataUtils::CreateRelationalColumnMetadata(aeSource),
                                               executorContext, ETMaterializerUtils::ShouldCompressRows(executorContext)));
        }

        std::vector<const Support::SqlTypeMetadata*> targetTypes;
        AEValueList* insertColumns = in_node->GetInsertColumnList();
        // The types have to follow the order of the source's columns: INSERT INTO t (c, a) gives
        // the type of c and then that of a, while an empty list gives those of all the table's
        // columns in table order.
        if (insertColumns->GetChildCount() > 0)
        {
            for (quarn_uint32 i = 0; i < insertColumns->GetChildCount(); ++i)
            {
                targetTypes.push_back(insertColumns->GetChild(i)->GetAsValueExpr()->GetMetadata());
            }
        }
        else
        {
            AETable* table = in_node->GetLeftOperand();
            for (quarn_uint16 i = 0; i < table->GetColumnCount(); ++i)
            {
                targetTypes.push_back(table->GetColumn(i)->GetMetadata());
            }
        }
        // Taken after the caching step, so that a changed pointer can mean only that
        // AddConversionNode put a conversion on top. Taken earlier, a cache would look like a
        // conversion too, and the cast below would treat an ETRelationalCache as an
        // ETRelationalConvert.
        const ETRelationalExpr* unconverted = source.Get();
        ETMaterializerUtils::AddConversionNode(targetTypes, aeSource, source, executorContext->GetWarningListener(),
                                               true, in_materializer->GetParentConnection());
        if (source.Get() != unconverted)
        {
            RefuseValuesNotHeld(static_cast<ETRelationalConvert*>(source.Get()));
        }
        return source;
    }

    /// An UPSERT may not read the row it writes: every SET value is checked
    /// for a column of the target.
    void RefuseTargetInUpsertValues(AESetClauseList* in_setClauses, AETable* in_target)
    {
        // The walker covers the whole value expression, so a target column inside a larger one, as
        // in SET a = b + 1, is found too. The match is made on the relation node the column
        // belongs to and not on a name, so in_target has to be the statement's own table node.
        for (quarn_uint32 i = 0; i < in_setClauses->GetChildCount(); ++i)
        {
            for (AETreeWalker walker(in_setClauses->GetClause(i)->GetValue()); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                if ((AE_NT_VX_COLUMN == node->GetNodeType()) &&
                    (static_cast<AEColumn*>(node)->GetNamedRelationalExpr() == in_target))
                {
                    QR_THROW(QRSqlErrorException(QR_ERR_UPSERT_VALUE_EXPR_REFERENCES_TABLE));
                }
            }
        }
    }
}

    ETDmlMaterializer::ETDmlMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
    {
        if (nullptr == in_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETDmlMaterializer::~ETDmlMaterializer() = default;

    // The plain form. A null m_returnedColumns is what tells the visits to build the plain
    // statement, so it is cleared before the visit. The visit leaves its result in
    // m_etDmlStatement, which is then handed to the caller.
    Support::AutoPtr<ETStatement> ETDmlMaterializer::Materialize(AEStatement* in_statement)
    {
        if (nullptr == in_statement)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_returnedColumns = nullptr;
        in_statement->AcceptVisitor(*this);
        QUARN_ASSERT(!m_etDmlStatement.IsNull() && "!m_etDmlStatement.IsNull()");
        return std::move(m_etDmlStatement);
    }

    // The modified-rows form. The same visits run on the wrapped statement, but with
    // m_returnedColumns set they build the ModifiedRows variant and pass it these columns. The
    // member is set just for the length of the visit.
    Support::AutoPtr<ETStatement> ETDmlMaterializer::Materialize(AEModifiedRows* in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_returnedColumns = in_node->GetColumns();
        QUARN_ASSERT(m_returnedColumns && "m_returnedColumns");
        try
        {
            in_node->GetStatement()->AcceptVisitor(*this);
        }
        catch (...)
        {
            // The member must not keep pointing at this node's columns when a visit throws; the
            // exception then goes on unchanged.
            m_returnedColumns = nullptr;
            throw;
        }
        m_returnedColumns = nullptr;
        QUARN_ASSERT(!m_etDmlStatement.IsNull() && "!m_etDmlStatement.IsNull()");
        return std::move(m_etDmlStatement);
    }

    // Builds one column assignment: the value is materialized, converted to the column's type
    // where needed, and paired with the column's number in the table.
    Support::AutoPtr<ETSetClause> ETDmlMaterializer::Materialize(AESetClause* in_clause)
    {
        if (nullptr == in_clause)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AEValueExpr* aeValue = in_clause->GetValue();
        Support::AutoPtr<ETValueExpr> value = m_materializer->MaterializeValueExpr(aeValue);
        AEColumn* column = in_clause->GetColumn();
        // AddConversionNode replaces the value when a conversion is needed, so a changed pointer
        // shows that an ETConvert is now on top, which makes the cast below valid. A decimal value
        // set into an integer column, for example, gets a conversion that refuses 2.5 because of
        // its fraction.
        const ETValueExpr* unconverted = value.Get();
        ETMaterializerUtils::AddConversionNode(aeValue, column->GetMetadata(), value,
                                               m_materializer->GetExecutorContext()->GetWarningListener(), true,
                                               m_materializer->GetParentConnection());
        if (value.Get() != unconverted)
        {
            RefuseValuesNotHeld(static_cast<ETConvert*>(value.Get()));
        }
        return Support::AutoPtr<ETSetClause>(
            new ETSetClause(column->GetColumnNum(), Support::SharedPtr<ETValueExpr>(value.Detach())));
    }

    // INSERT has no WHERE, so the target is materialized without a push-down container. The column
    // list and the source follow, and only then is the table taken over. At the end
    // m_returnedColumns alone decides which statement class is built.
    void ETDmlMaterializer::VisitInsert(AEInsert* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        Support::AutoPtr<ETRelationalExpr> relExpr = MaterializeTarget(m_materializer, in_node->GetLeftOperand(), nullptr);
        QUARN_ASSERT(IsTable(relExpr.Get()) && "IsTable(relExpr)");
        Support::AutoPtr<ETValueList> insertColumns = m_materializer->MaterializeValueList(in_node->GetInsertColumnList());
        Support::AutoPtr<ETRelationalExpr> source = MaterializeInsertSource(m_materializer, in_node);
        Support::AutoPtr<ETTable> table = TakeTable(std::move(relExpr));
        Support::AutoPtr<ETMemoryManager> manager = Owned(BuildMemoryManager(m_materializer));
        // Read from the node's table and not from relExpr, which TakeTable has emptied by now.
        Support::AutoPtr<DSI::IColumns> tableColumns = ColumnsOf(in_node->GetLeftOperand());
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        if (nullptr == m_returnedColumns)
        {
            m_etDmlStatement.Reset(new ETInsert(context, std::move(table), std::move(tableColumns),
                                                std::move(insertColumns), std::move(source), std::move(manager),
                                                context->GetCancelFlag()));
        }
        else
        {
            m_etDmlStatement.Reset(new ETInsertModifiedRows(
                context, std::move(table), std::move(tableColumns), std::move(insertColumns), std::move(source),
                std::move(manager), context->GetCancelFlag(), m_returnedColumns, IsNoBatch(m_materializer)));
        }
    }

    // With no source there is no column list, cache or conversion to build, so only the target
    // table and the context go into the statement.
    void ETDmlMaterializer::VisitInsertDefaults(AEInsertDefaults* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        Support::AutoPtr<ETRelationalExpr> relExpr = MaterializeTarget(m_materializer, in_node->GetOperand(), nullptr);
        QUARN_ASSERT(IsTable(relExpr.Get()) && "IsTable(relExpr)");
        Support::AutoPtr<ETTable> table = TakeTable(std::move(relExpr));
        // One row of defaults per set reads nothing: no memory manager.
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        if (nullptr == m_returnedColumns)
        {
            m_etDmlStatement.Reset(new ETInsertDefaults(context, std::move(table)));
        }
        else
        {
            m_etDmlStatement.Reset(new ETInsertDefaultsModifiedRows(context, std::move(table), m_returnedColumns,
                                                                    IsNoBatch(m_materializer)));
        }
    }

    // The order carries the meaning: the conjuncts are collected, the target is materialized and
    // may take some of them, and only then is the leftover condition built. Building the condition
    // first would find no filter taken and keep every conjunct, those handled by the table
    // included.
    void ETDmlMaterializer::VisitSearchedDelete(AESearchedDelete* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        WhereFilters filters(in_node->GetCondition());
        Support::AutoPtr<ETRelationalExpr> relExpr =
            MaterializeTarget(m_materializer, in_node->GetTable(), &filters.m_container);
        // INSERT asks for a plain or cached table here, while DELETE and UPDATE ask for an
        // updatable relation; TakeTable still needs GetAsTable to succeed.
        QUARN_ASSERT(relExpr->IsUpdatableRelationalExpr() && "relExpr->IsUpdatableRelationalExpr()");
        Support::AutoPtr<ETTable> table = TakeTable(std::move(relExpr));
        Support::AutoPtr<ETBooleanExpr> condition =
            MaterializeRemainingFilter(m_materializer, in_node->GetCondition(), filters);
        Support::AutoPtr<ETMemoryManager> manager = Owned(BuildMemoryManager(m_materializer));
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        if (nullptr == m_returnedColumns)
        {
            m_etDmlStatement.Reset(new ETSearchedDelete(context, std::move(table), std::move(condition),
                                                        std::move(manager), context->GetCancelFlag()));
        }
        else
        {
            m_etDmlStatement.Reset(new ETSearchedDeleteModifiedRows(context, std::move(table), std::move(condition),
                                                                    std::move(manager), context->GetCancelFlag(),
                                                                    m_returnedColumns, IsNoBatch(m_materializer)));
        }
    }

    // UPDATE and UPSERT share one builder, which tells them apart by the node type.
    void ETDmlMaterializer::VisitSearchedUpdate(AESearchedUpdate* in_node) { MaterializeETSearchedUpdate(in_node); }

    void ETDmlMaterializer::VisitSearchedUpsert(AESearchedUpsert* in_node) { MaterializeETSearchedUpdate(in_node); }

    // A template because the two node classes are used through the same method names: GetNodeType,
    // GetCondition, GetTable and GetSetClauses. The steps are those of the DELETE visit, with the
    // SET clauses materialized between the target and the leftover condition.
    template <typename Node>
    void ETDmlMaterializer::MaterializeETSearchedUpdate(Node* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        QUARN_ASSERT(((AE_NT_STMT_SEARCHEDUPDATE == in_node->GetNodeType()) ||
                      (AE_NT_STMT_SEARCHEDUPSERT == in_node->GetNodeType())) &&
                     "in_node->GetNodeType() == AE_NT_STMT_SEARCHEDUPDATE || "
                     "in_node->GetNodeType() == AE_NT_STMT_SEARCHEDUPSERT");
        const bool isUpsert = (AE_NT_STMT_SEARCHEDUPSERT == in_node->GetNodeType());
        WhereFilters filters(in_node->GetCondition());
        AETable* target = in_node->GetTable();
        Support::AutoPtr<ETRelationalExpr> relExpr = MaterializeTarget(m_materializer, target, &filters.m_container);
        QUARN_ASSERT(relExpr->IsUpdatableRelationalExpr() && "relExpr->IsUpdatableRelationalExpr()");
        if (isUpsert)
        {
            // Checked before any SET value is materialized, so a refused UPSERT ends with this
            // error and no statement is built. A plain UPDATE skips the check, because it may read
            // the row it changes, as in SET a = a + 1.
            RefuseTargetInUpsertValues(in_node->GetSetClauses(), target);
        }
        Support::AutoPtr<ETTable> table = TakeTable(std::move(relExpr));
        Support::AutoPtr<ETSetClauseList> setClauses = m_materializer->MaterializeSetClauseList(in_node->GetSetClauses());
        Support::AutoPtr<ETBooleanExpr> condition =
            MaterializeRemainingFilter(m_materializer, in_node->GetCondition(), filters);
        Support::AutoPtr<ETMemoryManager> manager = Owned(BuildMemoryManager(m_materializer));
        Support::AutoPtr<DSI::IColumns> tableColumns = ColumnsOf(target);
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        if (nullptr == m_returnedColumns)
        {
            // One class serves both statements, and isUpsert as the last argument tells them
            // apart.
            m_etDmlStatement.Reset(new ETSearchedUpdate(context, std::move(table), std::move(tableColumns),
                                                        std::move(setClauses), std::move(condition),
                                                        std::move(manager), context->GetCancelFlag(), isUpsert));
        }
        else
        {
            m_etDmlStatement.Reset(new ETSearchedUpdateModifiedRows(
                context, std::move(table), std::move(tableColumns), std::move(setClauses), std::move(condition),
                std::move(manager), context->GetCancelFlag(), m_returnedColumns, IsNoBatch(m_materializer), isUpsert));
        }
    }
}
}
