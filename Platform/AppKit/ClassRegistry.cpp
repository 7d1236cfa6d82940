/*
 * Keeps a name-to-factories map of the platform's view and controller classes and builds objects
 * from it, either with no arguments or from an interface-file coder. The template in the header
 * decides which factories an entry gets from the type's constructors, so an entry may have either,
 * both or neither. shared() builds the registry once and installs the view controllers'
 * interface-file loader in the same step, so first touching the registry also enables that
 * loading. makeObject reports a miss by logging and returning nullptr, while decodeObject reports
 * one by throwing through the coder.
 */
#include "Platform/AppKit/ClassRegistry.hpp"

#include "Platform/AppKit/Box.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/ComboBox.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/OutlineView.hpp"
#include "Platform/AppKit/Popover.hpp"
#include "Platform/AppKit/ProgressIndicator.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/SearchField.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/SplitView.hpp"
#include "Platform/AppKit/StackView.hpp"
#include "Platform/AppKit/Stepper.hpp"
#include "Platform/AppKit/TabView.hpp"
#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/AppKit/TableView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Log/OSLog.hpp"

namespace platform {

ClassRegistry::ClassRegistry()
{
    // Order here does not matter, since the map is keyed by name; a later registration under the
    // same name replaces the earlier one.
    registerClass<View>("View");
    registerClass<Control>("Control");
    registerClass<Button>("Button");
    registerClass<TextField>("TextField");
    registerClass<ImageView>("ImageView");
    registerClass<Box>("Box");
    registerClass<StackView>("StackView");
    registerClass<Slider>("Slider");
    registerClass<SegmentedControl>("SegmentedControl");
    registerClass<ProgressIndicator>("ProgressIndicator");
    registerClass<Stepper>("Stepper");
    registerClass<TabView>("TabView");
    registerClass<TextView>("TextView");
    registerClass<ComboBox>("ComboBox");
    registerClass<SearchField>("SearchField");
    registerClass<ScrollView>("ScrollView");
    registerClass<ClipView>("ClipView");
    registerClass<TableView>("TableView");
    registerClass<OutlineView>("OutlineView");
    registerClass<TableRowView>("TableRowView");
    registerClass<TableCellView>("TableCellView");
    registerClass<SplitView>("SplitView");
    registerClass<ViewController>("ViewController");
    registerClass<Popover>("Popover");
}

ClassRegistry& ClassRegistry::shared()
{
    // The initializer runs once, on the first call; the registry lives on the heap behind a plain
    // pointer, so no destructor runs for it at exit.
    static ClassRegistry* registry = [] {
        auto* made = new ClassRegistry;
        // Installed inside the one-time initializer, so the loader is set exactly once, on first
        // use of the registry.
        ViewController::setNibLoader(&InterfaceFile::loadViewController);
        return made;
    }();
    return *registry;
}

void ClassRegistry::registerClass(const std::string& name, DecodingFactory decode, Factory make)
{
    // Assignment through operator[] replaces any earlier entry of that name; either factory may be
    // empty.
    m_classes[name] = Entry { std::move(decode), std::move(make) };
}

bool ClassRegistry::canDecode(const std::string& name) const
{
    auto found = m_classes.find(name);
    // A class counts as decodable only if it is registered and its decoding factory is not empty.
    return found != m_classes.end() && found->second.decode;
}

std::shared_ptr<Responder> ClassRegistry::makeObject(const std::string& name) const
{
    auto found = m_classes.find(name);
    // One log line covers both misses, and the message tells an unknown name from a class without
    // an argument-free factory.
    if (found == m_classes.end() || !found->second.make) {
        osLog({ "com.muvola.platform", "AppKit" }, LogType::error,
            found == m_classes.end() ? "no class named " + name
                                     : "class " + name + " has no argument-free constructor");
        return nullptr;
    }
    return found->second.make();
}

std::shared_ptr<Responder> ClassRegistry::decodeObject(const std::string& name, const Coder& coder) const
{
    auto found = m_classes.find(name);
    // fail never returns, so the lookup result is dereferenced below only when the name was found.
    if (found == m_classes.end())
        coder.fail("unknown class '" + name + "'");
    if (!found->second.decode)
        coder.fail("class '" + name + "' cannot be made from an interface file");
    // Reached only when both checks passed, so the decoding factory is present.
    return found->second.decode(coder);
}

} // namespace platform
