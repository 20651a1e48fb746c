/*
 * Holds the dialog positions as constants and lets the layout editor rewrite them in their own
 * source file. Lookups search a table by slot number. layout_save reads the source, has
 * layout_rewrite replace the one marked line, and writes the result back. The tables already
 * compiled in do not change, so a saved position reaches the lookups only after a rebuild.
 */
#include "engine/platform.h"
#include "shell/ui/dlg_layout.h"

#include <cmath>
#include <cstdio>
#include <span>

#include "shell/kit/kit.h"

namespace game {

namespace {

struct Row {
  int slot;
  DlgPos pos;
};

// One row per line: the layout editor finds a row by its marker.
constexpr Row kBtnPos[] = {
    /* btn 0 */ {0, {294, 449.50}},
    /* btn 1 */ {1, {639, 449.50}},
    /* btn 2 */ {2, {512, 430.50}},
    /* btn 3 */ {3, {512, 441.50}},
    /* btn 4 */ {4, {241, 458.50}},
    /* btn 5 */ {5, {512, 458.50}},
    /* btn 6 */ {6, {783, 458.50}},
};

constexpr Row kTextPos[] = {
    /* text 0 */ {0, {512, 100.50}},
    /* text 1 */ {1, {512, 224.50}},
    /* text 2 */ {2, {512, 298.50}},
    /* text 3 */ {3, {512, 288.50}},
};

constexpr Row kPicPos[] = {
    /* pic 0 */ {0, {512, 260.50}},
    /* pic 1 */ {1, {512, 175.50}},
    /* pic 2 */ {2, {512, 169.50}},
};

std::optional<DlgPos> find(std::span<const Row> rows, int slot) {
  for (const Row& r : rows)
    if (r.slot == slot) return r.pos;
  return std::nullopt;
}

const char* table_word(DlgTable t) {
  switch (t) {
    case DlgTable::btn: return "btn";
    case DlgTable::text: return "text";
    case DlgTable::pic: return "pic";
  }
  return "";
}

// Has to match the comments in front of the table rows character by character, blanks included.
// The closing part also keeps slot 1 from matching a slot 10.
std::string marker(DlgTable table, int slot) {
  return std::string("/* ") + table_word(table) + " " + std::to_string(slot) + " */";
}

}  // namespace

std::optional<DlgPos> get_btn_pos(int slot) { return find(kBtnPos, slot); }
std::optional<DlgPos> get_text_pos(int slot) { return find(kTextPos, slot); }
std::optional<DlgPos> get_pic_pos(int slot) { return find(kPicPos, slot); }

std::optional<DlgPos> get_layout_pos(DlgTable table, int slot) {
  switch (table) {
    case DlgTable::btn: return get_btn_pos(slot);
    case DlgTable::text: return get_text_pos(slot);
    case DlgTable::pic: return get_pic_pos(slot);
  }
  return std::nullopt;
}

std::string layout_number(double v) {
  char buf[64];
  // 294 is written as "294" and 449.5 as "449.50"; other fractions are rounded, so 100.126 becomes
  // "100.13".
  if (std::floor(v) == v)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string layout_row(DlgTable table, int slot, double x, double y) {
  // Builds the complete line, with indent, marker and trailing comma, because layout_rewrite swaps
  // whole lines. The marker must be written again or the next save would not find the row.
  return "    " + marker(table, slot) + " {" + std::to_string(slot) + ", {" + layout_number(x) + ", " +
         layout_number(y) + "}},";
}

std::optional<std::string> layout_rewrite(const std::string& source, DlgTable table, int slot, double x, double y) {
  std::vector<std::string> lines = text_read_lines(source);
  const std::string mark = marker(table, slot);
  for (std::string& line : lines) {
    // The first line with the marker is replaced and the search ends. The code that builds markers
    // does not match itself, since it puts them together from pieces.
    if (line.find(mark) == std::string::npos) continue;
    line = layout_row(table, slot, x, y);
    return text_write_lines(lines);
  }
  return std::nullopt;
}

std::string layout_source_path() { return get_project_dir() + "/shell/ui/dlg_layout.cpp"; }

bool layout_save(DlgTable table, int slot, double x, double y) {
  const std::string path = layout_source_path();
  const std::string text = file_read_text(path);
  // An empty text counts as a failed read, so an empty file is refused as well.
  if (text.empty()) {
    eng::platform::warn_line("layout not saved: cannot read " + path);
    return false;
  }
  std::optional<std::string> out = layout_rewrite(text, table, slot, x, y);
  // Checked before writing, so a slot without a row leaves the source file untouched.
  if (!out) {
    eng::platform::warn_line("layout not saved: no row " + marker(table, slot) + " in " + path);
    return false;
  }
  if (!file_write_text(path, *out)) {
    eng::platform::warn_line("layout not saved: cannot write " + path);
    return false;
  }
  sd("save: " + layout_row(table, slot, x, y));
  return true;
}

}  // namespace game
