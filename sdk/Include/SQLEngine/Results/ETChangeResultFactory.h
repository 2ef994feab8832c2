// ETChangeResultFactory: the result-factory layer of statements that
// change data or the schema. How the sets of an execution run depends on
// whether a set reads a table the sets before it may have written:
//   - an INSERT of values (and DDL) is materialized once, and its tree kept
//     across parameter sets and executions: each further set only refreshes
//     the values of the tree's parameters, and the sets' writes go out
//     together. The tree is built again when an execution has another
//     number of sets, a parameter's description changed, or a statement
//     with parameters runs a single set (its values may shape the tree);
//   - a searched UPDATE, DELETE or UPSERT, and an INSERT whose source reads
//     a table, runs each set of an array alone (SetsReadTables), where the
//     factory lets it (MayRunSetsAlone): a tree built from that set's
//     values, begun, run and ended before the next set, as one execution
//     of the statement with those values would.
//
// T is the concrete factory, derived from this template over itself; it
// supplies the execution object, the end of a statement execution and the
// results. ETReusedStatementOf<T>::Type names the statement kind it keeps.
// Only the two factories' sources include this header.
#pragma once

#include <exception>
#include <set>
#include <vector>

#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtPushedParamData.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Core/ETParameterData.h"
#include "SQLEngine/ETree/ETPostDroppedError.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/Results/ETResultFactory.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "DSI/Core/IParameterSource.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtExecutionContext;

    template <typename T>
    struct ETReusedStatementOf;

    template <typename T>
    class ETChangeResultFactory : public ETResultFactory
    {
    public:
        using StatementType = typename ETReusedStatementOf<T>::Type;

        class Execution : public ETResultFactory::Execution
        {
        public:
            Execution(T* in_factory, DSIExtExecutionContext* in_context, quarn_uint32 in_numParamSets) :
                ETResultFactory::Execution(in_factory, in_numParamSets), m_parent(in_factory), m_context(in_context)
            {
            }

            /// A begun statement execution is ended; a derived execution ends
            /// it first itself (EndOnDestruction) while its results still exist.
            ~Execution() override { EndOnDestruction(); }

            const ETTable* GetWriteTarget() const override
            {
                return m_parent->m_materializedStmt.IsNull() ? nullptr : m_parent->m_materializedStmt->GetWriteTarget();
            }

            bool RunsSetsAlone() const override { return m_parent->m_setsRunAlone; }

            void ExecuteCurrentParameterSet(quarn_uint32 in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
                                            const std::vector<DSI::IParameterSource*>& in_outputs,
                                            const DSIExtPushedParamMap* in_pushedData) final
            {
                QUARN_ASSERT(0 != in_paramSet && "in_currentParameterSet");
                if (in_paramSet > GetNumParamSets())
                {
                    QR_THROW_INVALID_OPERATION("ExecuteCurrentParameterSet");
                }
                ETChangeResultFactory& factory = *m_parent;
                if (factory.m_setsRunAlone)
                {
                    RunSetAlone(in_paramSet, in_inputs, in_outputs, in_pushedData);
                    return;
                }
                if (factory.m_materializedStmt.IsNull())
                {
                    factory.MaterializeETree(in_inputs, in_outputs, in_pushedData);
                }
                else
                {
                    factory.UpdateETParameters(in_inputs, in_pushedData);
                }
                QUARN_ASSERT(!factory.m_materializedStmt.IsNull() && "!this->GetParentFactory().m_materializedStmt.IsNull()");
                if (!m_isBegun)
                {
                    DoBeginExecution();
                    m_isBegun = true;
                }
                DoExecuteCurrentParameterSet(in_paramSet - 1);
            }

            /// Ends the statement execution once: a second call, or one before
            /// the first set, does nothing.
            void EndExecution()
            {
                if (m_isBegun)
                {
                    m_isBegun = false;
                    m_parent->DoEndExecution(static_cast<typename T::Execution&>(*this));
                }
            }

            T& GetParentFactory() const { return *m_parent; }
            DSIExtExecutionContext* GetExecutionContext() const { return m_context; }
            bool IsBegun() const { return m_isBegun; }

        protected:
            /// The sets one begin of the kept statement runs: all of them, or
            /// one where every set runs as an execution of its own.
            quarn_uint32 GetSetsPerBegin() const { return m_parent->m_setsRunAlone ? 1 : GetNumParamSets(); }

            virtual void DoBeginExecution() = 0;

            /// in_paramSet counts from 0.
            virtual void DoExecuteCurrentParameterSet(quarn_uint32 in_paramSet) = 0;

            /// The end step of a destructor: what the end of a begun execution
            /// fails with (the last flush of its writes) cannot be thrown from
            /// here, so it goes to the statement's warning listener as an error.
            void EndOnDestruction() noexcept
            {
                try
                {
                    EndExecution();
                }
                catch (...)
                {
                    PostDroppedError(m_parent->GetExecutorContext(), std::current_exception());
                }
            }

        private:
            /// The set as one execution of the statement would run it: a tree
            /// built from this set's values (so they reach the data source's
            /// filters as a single execution's do), begun, run and ended, its
            /// writes sent, before the next set reads the table.
            void RunSetAlone(quarn_uint32 in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
                             const std::vector<DSI::IParameterSource*>& in_outputs,
                             const DSIExtPushedParamMap* in_pushedData)
            {
                ETChangeResultFactory& factory = *m_parent;
                EndExecution();
                factory.DropKeptTree();
                factory.MaterializeETree(in_inputs, in_outputs, in_pushedData);
                DoBeginExecution();
                m_isBegun = true;
                try
                {
                    DoExecuteCurrentParameterSet(in_paramSet - 1);
                }
                catch (...)
                {
                    // The failed set's statement has ended itself; its end
                    // here has nothing more to send and cannot hide the error.
                    EndOnDestruction();
                    throw;
                }
                EndExecution();
            }

            T* m_parent;
            DSIExtExecutionContext* m_context;
            bool m_isBegun = false;
        };

        ETChangeResultFactory(AEStatement* in_statement, DSIExtExecutorContext* in_context,
                                    bool in_aggregateRowCounts, bool in_aggregateResultSets) :
            ETResultFactory(in_context, in_aggregateRowCounts, in_aggregateResultSets), m_statement(in_statement)
        {
            QUARN_ASSERT(in_statement);
        }

        ~ETChangeResultFactory() override
        {
            m_materializedStmt.Reset();
            std::vector<ETParameterData*>().swap(m_parameterDatas);
            m_clonedStatement.Reset();
        }

        /// The kept tree; refused ("GetETreeLog") before the first materialization.
        Support::quarn_wstring GetETreeLog() override
        {
            if (m_materializedStmt.IsNull())
            {
                QR_THROW_INVALID_OPERATION("GetETreeLog");
            }
            return PrintTree(m_materializedStmt.Get());
        }

        /// No sets throws the invalid-argument error. Decides whether the kept
        /// tree is used again.
        Support::AutoPtr<ETResultFactory::Execution> CreateStatementExecution(quarn_uint32 in_numParamSets,
                                                                              bool in_anyMetadataChanged,
                                                                              DSIExtExecutionContext* in_context) override
        {
            if (0 == in_numParamSets)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            if (!m_materializedStmt.IsNull())
            {
                const bool reuse = (in_numParamSets == GetNumberOfParamSets()) && !in_anyMetadataChanged &&
                                   !(HasParameters() && (1 == in_numParamSets));
                if (!reuse)
                {
                    DropKeptTree();
                }
            }
            SetNumberOfParamSets(in_numParamSets);
            m_setsRunAlone = (in_numParamSets > 1) && static_cast<T*>(this)->MayRunSetsAlone() &&
                             SetsReadTables(m_statement);
            return static_cast<T*>(this)->CreateExecution(in_numParamSets, in_context);
        }

        /// How often the tree was materialized.
        quarn_uint32 GetMaterializationCount() const { return m_materializationCount; }

        StatementType* GetMaterializedStatement() const { return m_materializedStmt.Get(); }

    protected:
        /// The materializer of one materialization.
        virtual Support::AutoPtr<ETMaterializer> CreateMaterializer()
        {
            return Support::AutoPtr<ETMaterializer>(new ETQuarnMaterializer(GetExecutorContext()));
        }

        /// The optimizer passes over the tree, for the execution's number of sets.
        virtual void Optimize(AEStatement* io_statement)
        {
            AEQuarnOptimizer optimizer(GetExecutorContext(), m_setsRunAlone ? 1 : GetNumberOfParamSets());
            optimizer.Optimize(io_statement);
        }

        AEStatement* GetStatement() const { return m_statement; }

        /// Whether a set of the statement reads rows of a table, which the
        /// sets before it may have written: every statement that searches
        /// its target, and an INSERT whose source is a query over a table.
        /// Such sets each run as an execution of their own; the sets of an
        /// INSERT of values share one tree and one batch of writes.
        static bool SetsReadTables(AEStatement* in_statement)
        {
            QUARN_ASSERT(in_statement);
            AENode* statement = in_statement;
            if (AE_NT_STMT_MODIFIEDROWS == statement->GetNodeType())
            {
                statement = statement->GetChild(statement->GetChildCount() - 1);
            }
            switch (statement->GetNodeType())
            {
                case AE_NT_STMT_SEARCHEDDELETE:
                case AE_NT_STMT_SEARCHEDUPDATE:
                case AE_NT_STMT_SEARCHEDUPSERT:
                    return true;
                case AE_NT_STMT_INSERT:
                    for (AETreeWalker walker(statement->GetChild(1)); walker.HasMore();)
                    {
                        if (AE_NT_RX_TABLE == walker.GetNext()->GetNodeType())
                        {
                            return true;
                        }
                    }
                    return false;
                default:
                    return false;
            }
        }

        /// The kept tree and what was made with it are let go.
        void DropKeptTree()
        {
            m_materializedStmt.Reset();
            m_clonedStatement.Reset();
            m_parameterDatas.clear();
        }

        /// Builds the tree from this set's values.
        void MaterializeETree(const std::vector<DSI::IParameterSource*>& in_inputs,
                              const std::vector<DSI::IParameterSource*>& in_outputs,
                              const DSIExtPushedParamMap* in_pushedData)
        {
            UpdateParameters(in_inputs, in_outputs, in_pushedData, true, IsExecutedBefore(), m_statement);
            m_statement->ResetMaterializationState();

            AEStatement* tree = m_statement;
            std::vector<AEParameter*> parameters;
            const std::vector<AEParameter*>& declared = GetExecutorContext()->GetDataEngineContext()->GetParameters();
            // A set run alone builds its tree on a clone, directly executed
            // too: the next set builds again from the prepared tree.
            if ((!IsDirectExecution() || m_setsRunAlone) && HasParameters())
            {
                // The clone is materialized, so the prepared tree stays as it
                // was built; its parameters are those of the clone.
                m_clonedStatement.Reset(static_cast<AEStatement*>(m_statement->Clone()));
                tree = m_clonedStatement.Get();
                std::set<quarn_uint16> numbers;
                for (AEParameter* parameter : declared)
                {
                    numbers.insert(parameter->GetIndex());
                }
                GetNonDefaultParameters(tree, numbers, parameters);
            }
            else
            {
                parameters = declared;
            }

            // With several sets no value may be read while the tree is shaped.
            const bool isArray = (GetNumberOfParamSets() > 1) && !m_setsRunAlone;
            if (isArray)
            {
                SetParameterVariability(parameters, true);
            }
            try
            {
                SetDataNeededAll(tree);
                Optimize(tree);
                tree->Validate();
                SetDataNeededAll(tree);
            }
            catch (...)
            {
                if (isArray)
                {
                    SetParameterVariability(parameters, false);
                }
                throw;
            }
            if (isArray)
            {
                SetParameterVariability(parameters, false);
            }

            Support::AutoPtr<ETStatement> materialized;
            {
                Support::AutoPtr<ETMaterializer> materializer = CreateMaterializer();
                materialized = materializer->Materialize(tree);
            }
            QUARN_ASSERT(!materialized.IsNull() && "!materializedStmt.IsNull()");
            StatementType* statement = T::AsReusedStatement(materialized.Get());
            materialized.Detach();
            m_materializedStmt.Reset(statement);

            QUARN_ASSERT(m_parameterDatas.empty() && "this->m_parameterDatas.empty()");
            const auto& dataMap = tree->GetParameterDataMap();
            if (!dataMap.empty())
            {
                const quarn_uint16 highest = dataMap.rbegin()->first;
                m_parameterDatas.assign(highest, nullptr);
                for (auto it = dataMap.begin(); it != dataMap.end(); ++it)
                {
                    QUARN_ASSERT((it->first > 0) && (it->first <= highest));
                    QUARN_ASSERT(!it->second.IsNull() && "!it->second.IsNull()");
                    m_parameterDatas[it->first - 1] = it->second.Get();
                }
            }
            ++m_materializationCount;
            LogETree(m_materializedStmt.Get());
            SetExecutedBefore();
        }

        /// Refreshes the kept tree's parameter data from this set's sources.
        void UpdateETParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                const DSIExtPushedParamMap* in_pushedData)
        {
            QUARN_ASSERT(!m_materializedStmt.IsNull() && "!this->m_materializedStmt.IsNull()");
            for (DSI::IParameterSource* source : in_inputs)
            {
                QUARN_ASSERT(source);
                const quarn_uint16 number = source->GetParameterNumber();
                QUARN_ASSERT(number > 0);
                // A parameter no node of the kept tree reads (the optimizer
                // may have taken its place away) has no data to refresh.
                ETParameterData* data = (number <= m_parameterDatas.size()) ? m_parameterDatas[number - 1] : nullptr;
                if (nullptr == data)
                {
                    continue;
                }
                if (source->IsInputDefaultValue())
                {
                    data->SetDefault(true);
                    continue;
                }
                // Only this set's source decides whether the default is used.
                data->SetDefault(false);
                if (source->IsPushedValue())
                {
                    QUARN_ASSERT(in_pushedData && "in_pushedParams");
                    auto pushed = in_pushedData->find(number);
                    QUARN_ASSERT((in_pushedData->end() != pushed) && "in_pushedParams->count(parameterNumber)");
                    QUARN_ASSERT(1 == pushed->second.size());
                    SetKeptParameterData(*data, source, pushed->second.front().m_data.Get(),
                                         pushed->second.front().m_length);
                }
                else if (source->IsNull())
                {
                    data->SetData(nullptr, 0);
                }
                else
                {
                    quarn_uint32 length = 0;
                    const void* bytes = source->GetInputData(length);
                    SetKeptParameterData(*data, source, bytes, length);
                }
            }
        }

        /// The parameter nodes of the tree whose numbers are in the set, in pre-order.
        static void GetNonDefaultParameters(AEStatement* in_statement, const std::set<quarn_uint16>& in_numbers,
                                            std::vector<AEParameter*>& out_parameters)
        {
            QUARN_ASSERT(in_statement && "in_statement");
            out_parameters.reserve(in_numbers.size());
            for (AETreeWalker walker(in_statement); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                if (AE_NT_VX_PARAMETER == node->GetNodeType())
                {
                    AEParameter* parameter = static_cast<AEParameter*>(node);
                    if (0 != in_numbers.count(parameter->GetIndex()))
                    {
                        out_parameters.push_back(parameter);
                    }
                }
            }
        }

        Support::AutoPtr<StatementType> m_materializedStmt;

    private:
        AEStatement* m_statement;
        Support::AutoPtr<AEStatement> m_clonedStatement;
        std::vector<ETParameterData*> m_parameterDatas;
        quarn_uint32 m_materializationCount = 0;
        /// Each set of this execution runs as an execution of its own.
        bool m_setsRunAlone = false;
    };
}
}
