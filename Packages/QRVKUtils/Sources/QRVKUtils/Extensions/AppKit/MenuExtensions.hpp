#pragma once

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Menu.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Responder;
class View;
} // namespace platform

namespace QRVKUtils {

// A menu used as a list of checked items: an item counts as checked in the on state only.

// The index of the first checked item; -1 when none is.
int firstCheckedIndex(const platform::Menu& menu);
// Checks the item at `index` and unchecks every other one; an index outside the menu unchecks all.
void setFirstCheckedIndex(platform::Menu& menu, int index);
// The titles of the checked items, in menu order.
std::vector<std::string> checkedItems(const platform::Menu& menu);
// Unchecks every item, then checks each item whose title is one of `titles` (exact match).
void setCheckedItems(platform::Menu& menu, const std::vector<std::string>& titles);
void checkNone(platform::Menu& menu);
// Appends a copy of each item of `menu` to `target`, in order; `menu` keeps its items.
void copyItems(const platform::Menu& menu, platform::Menu& target);

// Opens `menu` as a context menu 5 points below the view's bottom-left corner (in an unflipped view),
// with the items' enabled states as the caller set them. Nothing happens when the event is not a
// mouse event, from which the placed event is made.
void popUpContextMenuBeneath(
    const std::shared_ptr<platform::Menu>& menu, const platform::Event& event, platform::View& view);

// A menu item with its target and key-equivalent modifier mask set.
std::shared_ptr<platform::MenuItem> makeMenuItem(const std::string& title, const std::string& action,
    const std::shared_ptr<platform::Responder>& target, const std::string& keyEquivalent,
    platform::ModifierFlags keyEquivalentModifierMask);

} // namespace QRVKUtils
