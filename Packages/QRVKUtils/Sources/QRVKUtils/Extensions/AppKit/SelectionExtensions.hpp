#pragma once

#include "Platform/AppKit/Browser.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ClipView.hpp"
#include "Platform/AppKit/OutlineView.hpp"
#include "Platform/AppKit/TableView.hpp"

namespace QRVKUtils {

// Keyboard-style row stepping that skips hidden rows. Both throw the system's error (code 1) and
// then leave the selection as it was: "This is the last row" when no visible row follows the
// selection, "This is the first row" when none comes before it (or nothing is selected).
void selectNextRow(platform::TableView& table, bool byExtendingSelection);
void selectPreviousRow(platform::TableView& table, bool byExtendingSelection);
void scrollSelectedRowToVisible(platform::TableView& table);

// Collapses (expands) the item of every selected row, from the highest row to the lowest, so that
// the rows still to be handled keep their indexes while rows below them come and go.
void collapseSelectedRows(platform::OutlineView& outline, bool collapseChildren);
void expandSelectedRows(platform::OutlineView& outline, bool expandChildren);

// Row stepping in a browser's selected column (the first column while nothing is selected): the
// next row stops at the column's last row, the previous one at row 0; nothing selected steps to
// row 0 either way, and an empty column is left alone. The flag is accepted for symmetry with tables: the step selects
// one row.
void selectNextRow(platform::Browser& browser, bool byExtendingSelection);
void selectPreviousRow(platform::Browser& browser, bool byExtendingSelection);
// Clears the browser's selection in every column.
void selectNone(platform::Browser& browser);

// Whether clicking a button of this type flips its state: push-on-push-off, toggle, switch and on-off.
bool isToggle(platform::ButtonType type);

// How a clip view scrolls to a rectangle.
enum class ScrollToBehavior {
    visible, // just enough to show it
    centerIfOutOfView, // centre it, only when its centre is not shown
    centerAlways, // centre it
};

// The duration callers pass when they want the standard animation, in seconds (0.3 at first).
double scrollToAnimationDuration();
void setScrollToAnimationDuration(double seconds);

// Scrolls the clip view to a rectangle of the document as the behaviour says; answers whether the
// position changed. Needs an enclosing scroll view (and, for `visible`, a document view). With a
// duration above 0 the clip view moves there over that many seconds; otherwise at once.
bool scrollTo(
    platform::ClipView& clipView, const platform::Rect& rect, ScrollToBehavior behavior, double animationDuration);

} // namespace QRVKUtils
