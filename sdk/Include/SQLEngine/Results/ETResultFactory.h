// ETResultFactory: what a prepared statement's executor needs of the engine
// that runs it: the result columns known at prepare time, an execution that
// runs the statement once per parameter set, and the results made from a
// finished execution and the statuses of its sets.
#pragma once

#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/DSIExtPushedParamData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSIResults;
    class IColumns;
    class IParameterSetStatusSet;
    class IParameterSource;
}

namespace SQLEngine
{
    class AEParameter;
    class AEStatement;
    class DSIExtExecutionContext;
    class ETTable;
    class DSIExtExecutorContext;
    class ETParameterData;
    class ETNode;

    class ETResultFactory
    {
    public:
        /// One execution of the statement over a number of parameter sets.
        class Execution
        {
        public:
            /// Becomes the factory's one live execution; while another is
            /// live it throws the invalid-operation error "Execution".
            Execution(ETResultFactory* in_factory, quarn_uint32 in_numParamSets);

            /// The factory has no live execution afterwards.
            virtual ~Execution();

            Execution(const Execution&) = delete;
            Execution& operator=(const Execution&) = delete;

            /// Runs the statement for one set (from 1); in_pushedData holds the
            /// values the application pushed for the set, or is null.
            virtual void ExecuteCurrentParameterSet(quarn_uint32 in_paramSet,
                                                    const std::vector<DSI::IParameterSource*>& in_inputs,
                                                    const std::vector<DSI::IParameterSource*>& in_outputs,
                                                    const DSIExtPushedParamMap* in_pushedData) = 0;

            ETResultFactory* GetFactory() const { return m_factory; }
            quarn_uint32 GetNumParamSets() const { return m_numParamSets; }

            /// The table the statement writes to, once materialized; null
            /// for a statement that writes none.
            virtual const ETTable* GetWriteTarget() const { return nullptr; }

            /// Whether each set runs as a write of its own (its rows are
            /// those of the table's current write), rather than the sets
            /// sharing one write of one table.
            virtual bool RunsSetsAlone() const { return false; }

        private:
            ETResultFactory* m_factory;
            quarn_uint32 m_numParamSets;
        };

        virtual ~ETResultFactory() = default;

        ETResultFactory(const ETResultFactory&) = delete;
        ETResultFactory& operator=(const ETResultFactory&) = delete;

        /// The execution now running, or null; not owned.
        Execution* GetCurrentExecution() const { return m_currentExecution; }

        /// The result columns known before execution; null for a statement
        /// without a result set.
        virtual Support::AutoPtr<DSI::IColumns> CreatePreparedResultMetadata() { return {}; }

        /// The indented text of the last materialized execution tree; empty
        /// before one was materialized.
        virtual Support::quarn_wstring GetETreeLog() { return Support::quarn_wstring(); }

        /// in_anyMetadataChanged: a parameter's description changed since
        /// the statement last ran.
        virtual Support::AutoPtr<Execution> CreateStatementExecution(quarn_uint32 in_numParamSets,
                                                                     bool in_anyMetadataChanged,
                                                                     DSIExtExecutionContext* in_context) = 0;

        /// Appends the results of the finished execution to io_results.
        virtual void MakeResults(Support::AutoPtr<Execution> in_execution, DSI::IParameterSetStatusSet* in_statuses,
                                 DSI::DSIResults& io_results) = 0;

        DSIExtExecutorContext* GetExecutorContext() const { return m_executorContext; }
        quarn_uint32 GetNumberOfParamSets() const { return m_numParamSets; }

        /// One row count for the whole parameter array.
        bool AggregatesRowCounts() const { return m_aggregateRowCounts; }

        /// One result set for the whole parameter array.
        bool AggregatesResultSets() const { return m_aggregateResultSets; }

        /// Whether a parameter set was optimized and materialized before.
        bool IsExecutedBefore() const { return m_isExecutedBefore; }

    protected:
        /// A factory without an executor context: only the execution frame.
        ETResultFactory() = default;

        ETResultFactory(DSIExtExecutorContext* in_context, bool in_aggregateRowCounts, bool in_aggregateResultSets);

        void SetNumberOfParamSets(quarn_uint32 in_count) { m_numParamSets = in_count; }
        void SetExecutedBefore() { m_isExecutedBefore = true; }

        /// Whether the statement has dynamic parameters.
        bool HasParameters() const;

        /// Whether the statement was prepared for an immediate execution: the
        /// data engine's mark when the factory was made, at prepare time.
        virtual bool IsDirectExecution() const;

        /// Marks as needed every column the statement's column references
        /// read and, for a query straight over a table, every column of it.
        static void SetDataNeededAll(AEStatement* in_statement);

        /// Writes the tree to "ETree.log" when data-engine property 8 is "Y".
        void LogETree(ETNode* in_node);

        /// Puts one parameter set's values into the statement's parameters.
        /// Materializing (the first set, or a set whose descriptions changed),
        /// directions and numbers are validated and the types taken from the
        /// sources; otherwise the numbers are still checked and the default
        /// marks are those of this set's sources.
        void UpdateParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                              const std::vector<DSI::IParameterSource*>& in_outputs,
                              const DSIExtPushedParamMap* in_pushedData, bool in_isMaterializing,
                              bool in_isExecutedBefore, AEStatement* in_statement);

        /// Puts one further set's value into the data of a kept tree's
        /// parameter: text that the tree reads as a number (the marker's
        /// place computes with one) is read as that number, by the rules the
        /// first set's value was read by, so that no set's text is taken for
        /// the bytes of a number; where a first set's NULL gave the marker
        /// its place's type, a value bound as another type is converted into
        /// it; any other value goes in as it was bound.
        void SetKeptParameterData(ETParameterData& io_data, DSI::IParameterSource* in_source, const void* in_bytes,
                                  quarn_uint32 in_length);

        /// Refuses ("InvalidNumberParameters") a source whose number names no
        /// parameter of the statement, and one whose direction does not fit.
        void ValidateParameterTypes(const std::vector<DSI::IParameterSource*>& in_inputs,
                                    const std::vector<DSI::IParameterSource*>& in_outputs);

        /// The default mark of this set's source; refused for an output
        /// parameter and for a parameter without a default.
        static void CheckAndResetDefaultParameter(DSI::IParameterSource* in_source, AEParameter* in_parameter);

        /// The first source with the number; none throws the invalid-argument error.
        static DSI::IParameterSource* GetParameterSource(const std::vector<DSI::IParameterSource*>& in_sources,
                                                         quarn_uint16 in_number);

        /// Marks every parameter as variable (its value may not be read) or not.
        static void SetParameterVariability(const std::vector<AEParameter*>& in_parameters, bool in_isVariable);

    private:
        AEParameter* StatementParameter(DSI::IParameterSource* in_source) const;
        /// True when the nodes above the markers must work out their types
        /// again: a marker went from a value to NULL or back (a NULL takes
        /// the type of its place), a marker whose value a type was worked
        /// out from (IsTypedByValue) is bound again, or an exact value
        /// widened its marker's type to hold its digits (WidenToNumber).
        bool UpdateAEParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                const std::vector<DSI::IParameterSource*>& in_outputs,
                                const DSIExtPushedParamMap* in_pushedData, bool in_isMaterializing,
                                bool in_isExecutedBefore);

        DSIExtExecutorContext* m_executorContext = nullptr;
        /// The bound values of the set being run, in the types of their sources.
        std::vector<Support::AutoPtr<Support::SqlData>> m_boundValues;
        Execution* m_currentExecution = nullptr;
        quarn_uint32 m_numParamSets = 0;
        bool m_aggregateRowCounts = false;
        bool m_aggregateResultSets = false;
        bool m_isExecutedBefore = false;
        bool m_isDirectExecution = false;
    };
}
}
