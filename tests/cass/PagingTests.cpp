// Paging over the 20,000 fixture rows: unpaged, several page sizes, the
// paging state carried to a new statement (plain and prepared, with its bound
// values), and the raw paging token.
#include "CassTestSupport.h"

#include <set>
#include <string>

using namespace CassTest;

namespace CassPagingDetail {

struct Walk {
  size_t rows = 0;
  size_t pages = 0;
  long long idSum = 0;
  std::set<int> ids;
};

// Reads every page of `st`, continuing it with the paging state.
Walk ReadAll(CassStatement* st) {
  Walk w;
  for (;;) {
    Result r = Exec(st);
    if (!r) break;
    ++w.pages;
    Iterator it(cass_iterator_from_result(r.get()));
    while (cass_iterator_next(it.get())) {
      int id = Int(cass_row_get_column(cass_iterator_get_row(it.get()), 0));
      w.ids.insert(id);
      w.idSum += id;
      ++w.rows;
    }
    if (!cass_result_has_more_pages(r.get())) break;
    EXPECT_EQ(cass_statement_set_paging_state(st, r.get()), CASS_OK);
  }
  return w;
}

const long long kSum = 19999LL * 20000 / 2;


TEST(CassPaging, WithoutPageSizeTheResultIsWhole) {
  Statement st(cass_statement_new("SELECT id FROM quarn_paging.items", 0));
  Result r = Exec(st.get());
  EXPECT_EQ(cass_result_row_count(r.get()), 20000u);
  EXPECT_FALSE(cass_result_has_more_pages(r.get()));
  const char* token = nullptr;
  size_t n = 0;
  EXPECT_EQ(cass_result_paging_state_token(r.get(), &token, &n), CASS_ERROR_LIB_NO_PAGING_STATE);
}

TEST(CassPaging, EveryPageSizeReadsEveryRowOnce) {
  for (int size : {1000, 7, 4999, 20000, 30000}) {
    Statement st(cass_statement_new("SELECT id FROM quarn_paging.items", 0));
    ASSERT_EQ(cass_statement_set_paging_size(st.get(), size), CASS_OK);
    Walk w = ReadAll(st.get());
    EXPECT_EQ(w.rows, 20000u) << size;
    EXPECT_EQ(w.ids.size(), 20000u) << size;
    EXPECT_EQ(w.idSum, kSum) << size;
    EXPECT_GE(w.pages, (20000u + size - 1) / size) << size;
  }
}

TEST(CassPaging, PagingStateCarriesToANewStatementWithItsValues) {
  // A prepared statement on the wide partition with a bound key and page
  // size; each page is read through a fresh statement bound the same way.
  Prepared p = Prepare("SELECT ck FROM quarn_paging.wide WHERE pk = ?");
  std::string token;
  size_t rows = 0;
  long long sum = 0;
  int pages = 0;
  for (;;) {
    Statement st(cass_prepared_bind(p.get()));
    ASSERT_EQ(cass_statement_bind_int32(st.get(), 0, 0), CASS_OK);
    ASSERT_EQ(cass_statement_set_paging_size(st.get(), 3000), CASS_OK);
    if (!token.empty()) {
      ASSERT_EQ(cass_statement_set_paging_state_token(st.get(), token.data(), token.size()), CASS_OK);
    }
    Result r = Exec(st.get());
    ASSERT_TRUE(r);
    ++pages;
    EXPECT_LE(cass_result_row_count(r.get()), 3000u);
    Iterator it(cass_iterator_from_result(r.get()));
    while (cass_iterator_next(it.get())) {
      sum += Int(cass_row_get_column(cass_iterator_get_row(it.get()), 0));
      ++rows;
    }
    if (!cass_result_has_more_pages(r.get())) break;
    const char* t = nullptr;
    size_t n = 0;
    ASSERT_EQ(cass_result_paging_state_token(r.get(), &t, &n), CASS_OK);
    token.assign(t, n);
  }
  EXPECT_EQ(rows, 20000u);
  EXPECT_EQ(sum, kSum);
  EXPECT_GE(pages, 7);

  // The same with cass_statement_set_paging_state from one statement's
  // result into another's, on a plain statement with a bound value.
  Statement first(cass_statement_new("SELECT ck FROM quarn_paging.wide WHERE pk = ?", 1));
  ASSERT_EQ(cass_statement_bind_int32(first.get(), 0, 0), CASS_OK);
  ASSERT_EQ(cass_statement_set_paging_size(first.get(), 15000), CASS_OK);
  Result r1 = Exec(first.get());
  ASSERT_EQ(cass_result_row_count(r1.get()), 15000u);
  ASSERT_TRUE(cass_result_has_more_pages(r1.get()));
  Statement second(cass_statement_new("SELECT ck FROM quarn_paging.wide WHERE pk = ?", 1));
  ASSERT_EQ(cass_statement_bind_int32(second.get(), 0, 0), CASS_OK);
  ASSERT_EQ(cass_statement_set_paging_size(second.get(), 15000), CASS_OK);
  ASSERT_EQ(cass_statement_set_paging_state(second.get(), r1.get()), CASS_OK);
  Result r2 = Exec(second.get());
  ASSERT_EQ(cass_result_row_count(r2.get()), 5000u);
  EXPECT_EQ(Int(cass_row_get_column(cass_result_first_row(r2.get()), 0)), 15000);
}

TEST(CassPaging, RowsOfEarlierPagesStayValidWhileTheirResultLives) {
  Statement st(cass_statement_new("SELECT id, label FROM quarn_paging.items", 0));
  ASSERT_EQ(cass_statement_set_paging_size(st.get(), 500), CASS_OK);
  Result first = Exec(st.get());
  const CassRow* row = cass_result_first_row(first.get());
  int id = Int(cass_row_get_column(row, 0));
  std::string label = Text(cass_row_get_column(row, 1));
  ASSERT_EQ(cass_statement_set_paging_state(st.get(), first.get()), CASS_OK);
  Result second = Exec(st.get());
  ASSERT_EQ(cass_result_row_count(second.get()), 500u);
  // The first page's row still reads the same after the next page came.
  EXPECT_EQ(Int(cass_row_get_column(row, 0)), id);
  EXPECT_EQ(Text(cass_row_get_column(row, 1)), label);
  char want[16];
  snprintf(want, sizeof want, "item-%05d", id);
  EXPECT_EQ(label, want);
}

}  // namespace CassPagingDetail
