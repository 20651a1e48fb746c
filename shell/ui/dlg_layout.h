// The dialog layout tables: where each slot of a dialog's buttons, texts and
// pictures stands, in room units of the 1024 x 575 reference view.
//
// The rows live in dlg_layout.cpp, one line per slot, each marked with its
// table and slot ("/* btn 3 */"). The layout editor of developer builds
// rewrites those lines in place, so keep the markers and one row per line.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace game {

using DlgPos = std::array<double, 2>;  // [x, y]

enum class DlgTable { btn, text, pic };

// Only the slots in the tables exist; any other slot gives nothing.
std::optional<DlgPos> get_btn_pos(int slot);
std::optional<DlgPos> get_text_pos(int slot);
std::optional<DlgPos> get_pic_pos(int slot);
std::optional<DlgPos> get_layout_pos(DlgTable table, int slot);

// ---- the layout editor's rewrite -------------------------------------------

// A number as the engine writes it: whole numbers bare ("449"), others with
// two decimals ("449.50").
std::string layout_number(double v);
// The row a slot gets when it is rewritten at (x, y).
std::string layout_row(DlgTable table, int slot, double x, double y);
// The source text with the slot's row replaced by layout_row(...); nothing
// when no line carries the slot's marker.
std::optional<std::string> layout_rewrite(const std::string& source, DlgTable table, int slot, double x, double y);
// The source file of the tables: the project folder + "/shell/ui/dlg_layout.cpp".
std::string layout_source_path();
// Rewrites the slot's row in the source file and logs "save: <row>"; when
// the file cannot be read or holds no such row, writes nothing and logs why.
// True when the file was written.
bool layout_save(DlgTable table, int slot, double x, double y);

}  // namespace game
