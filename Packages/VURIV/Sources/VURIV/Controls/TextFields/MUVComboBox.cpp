/*
 * Selects a combo box item by comparing its title with each item title in order, optionally
 * ignoring case.
 */
#include "VURIV/Controls/TextFields/MUVComboBox.hpp"

#include "MUVUtils/Extensions/AppKit/AppKitHelpers.hpp"
#include "Platform/Foundation/TextOperations.hpp"

namespace VURIV {

using namespace platform;

MUVComboBox::MUVComboBox(const Rect& frame)
    : ComboBox(frame)
{
}

MUVComboBox::MUVComboBox(const Coder& coder)
    : ComboBox(coder)
{
}

void MUVComboBox::selectItem(const std::string& title, bool ignoreCase)
{
    // The titles are read once. With ignoreCase both sides are lower-cased, so "Tempo" matches
    // "TEMPO". When titles repeat, the first one wins.
    const auto titles = MUVUtils::itemTitles(*this);
    const std::string wanted = ignoreCase ? lowercased(title) : title;
    for (std::size_t index = 0; index < titles.size(); ++index) {
        if ((ignoreCase ? lowercased(titles[index]) : titles[index]) == wanted) {
            selectItemAtIndex(int(index));
            return;
        }
    }
}

} // namespace VURIV
