// ETTableConstructor: a constant table whose rows are lists of value
// expressions (a VALUES list used as a table, the rows of INSERT ...
// VALUES). The materializer adds the rows one by one while it builds the
// tree; each value is then materialized and converted to its column's type.
#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueList;
    class IValueMaterializer;

    class ETTableConstructor : public ETRelationalExpr
    {
    public:
        /// A null list throws the invalid-argument error; a list without
        /// columns is an assertion failure.
        explicit ETTableConstructor(Support::AutoPtr<DSI::IColumns> in_columns);
        ~ETTableConstructor() override;

        /// Materializes the row's values through the materializer, each
        /// converted to its column's type (DEFAULT and NULL as they are). A
        /// row of another width is an assertion failure.
        void AddRow(AEValueList* in_row, IValueMaterializer* in_materializer);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_TABLE_CONSTRUCTOR; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETTableConstructor"); }

        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override { return m_values->IsOpen(); }

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override { return m_tableColumns.Get(); }
        quarn_uint16 GetColumnCount() const override { return m_numColumns; }
        bool GetDataNeeded(quarn_uint16) override { return true; }
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override { return false; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        /// 8 bytes: the row number, from 1.
        quarn_uint16 GetBookmarkSize() const override { return 8; }
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        ETValueList* GetValues() const { return m_values.Get(); }

    protected:
        /// The next row, whatever the request.
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        quarn_uint64 GetRowTotal() const;
        quarn_size_t GetValueIndex(quarn_uint16 in_column) const;

        Support::AutoPtr<ETValueList> m_values;
        Support::AutoPtr<DSI::IColumns> m_tableColumns;
        quarn_uint64 m_currentRow;
        quarn_uint16 m_numColumns;
    };
}
}
