// The layout tables and the layout editor's rewrite of their source.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/kit/kit.h"
#include "shell/ui/dlg_layout.h"

namespace {

using game::DlgTable;

// Reads the real source file from the source tree when the test runs, so the tree must still be at
// TEST_SOURCE_DIR.
std::string table_source() { return game::file_read_text(std::string(TEST_SOURCE_DIR) + "/shell/ui/dlg_layout.cpp"); }

// Writing every slot back where it stands changes nothing: the source rows
// are in the form the editor writes, and the tables read what the rows say.
TEST(DialogLayout, RewritingEverySlotInPlaceLeavesTheSourceAsItIs) {
  const std::string source = table_source();
  ASSERT_FALSE(source.empty());
  // The number is the count of slots in each table, so btn has slots 0 to 6. The checks after the
  // inner loop expect the next slot to be empty, so a row added to a table needs its number raised
  // here.
  const std::pair<DlgTable, int> tables[] = {{DlgTable::btn, 7}, {DlgTable::text, 4}, {DlgTable::pic, 3}};
  for (auto [table, slots] : tables) {
    for (int slot = 0; slot < slots; ++slot) {
      SCOPED_TRACE(game::layout_row(table, slot, 0, 0));
      auto pos = game::get_layout_pos(table, slot);
      ASSERT_TRUE(pos.has_value());
      EXPECT_EQ(game::layout_rewrite(source, table, slot, (*pos)[0], (*pos)[1]), std::optional{source});
    }
    EXPECT_FALSE(game::get_layout_pos(table, slots).has_value());
    EXPECT_FALSE(game::get_layout_pos(table, -1).has_value());
  }
}

TEST(DialogLayout, RewriteReplacesExactlyTheSlotsRow) {
  // The rows are chosen to be easily confused: btn 1 is a prefix of btn 10, and btn 1 and text 1
  // share their slot number.
  const std::string source =
      "a\n"
      "    /* btn 1 */ {1, {639, 449.5}},\n"
      "    /* btn 10 */ {10, {1, 2}},\n"
      "    /* text 1 */ {1, {512, 224.5}},\n";
  struct Case {
    DlgTable table;
    int slot;
    double x, y;
    std::optional<std::string> expected;
  };
  // The expected rows also fix the number format: 441.25 is kept, 3.333 becomes 3.33 and whole
  // numbers get no decimal point. A table or slot without a row gives nullopt, not an unchanged
  // source.
  const Case cases[] = {
      {DlgTable::btn, 1, 640, 441.25,
       "a\n    /* btn 1 */ {1, {640, 441.25}},\n    /* btn 10 */ {10, {1, 2}},\n    /* text 1 */ {1, {512, 224.5}},\n"},
      {DlgTable::btn, 10, 3.333, 4,
       "a\n    /* btn 1 */ {1, {639, 449.5}},\n    /* btn 10 */ {10, {3.33, 4}},\n    /* text 1 */ {1, {512, 224.5}},\n"},
      {DlgTable::text, 1, 512, 230,
       "a\n    /* btn 1 */ {1, {639, 449.5}},\n    /* btn 10 */ {10, {1, 2}},\n    /* text 1 */ {1, {512, 230}},\n"},
      {DlgTable::pic, 1, 0, 0, std::nullopt},
      {DlgTable::btn, 2, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(game::layout_row(c.table, c.slot, c.x, c.y));
    EXPECT_EQ(game::layout_rewrite(source, c.table, c.slot, c.x, c.y), c.expected);
  }
}

}  // namespace
