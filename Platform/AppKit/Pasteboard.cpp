/*
 * Keeps pasteboards as lists of items; named ones are shared through a process-wide map, and
 * unique ones are made fresh. Only the general pasteboard is mirrored to the system clipboard.
 * Every reader and writer first calls refreshFromSystem, which swaps in any foreign clipboard
 * contents and drops the owner. Changes to items or offered types call contentsDidChange, which
 * publishes the items. Types declared with an owner are promised on the first item and filled by
 * asking the owner when they are read.
 */
#include "Platform/AppKit/Pasteboard.hpp"

#include "Platform/AppKit/Detail/OutgoingItems.hpp"

#include "Platform/Qt/AppKit/Clipboard.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <sstream>
#include <utility>

namespace platform {

namespace {

    std::map<std::string, std::shared_ptr<Pasteboard>>& namedPasteboards()
    {
        static std::map<std::string, std::shared_ptr<Pasteboard>> pasteboards;
        return pasteboards;
    }

} // namespace

std::shared_ptr<Pasteboard> Pasteboard::general()
{
    return withName(generalName);
}

std::shared_ptr<Pasteboard> Pasteboard::withName(const std::string& name)
{
    // operator[] inserts an empty entry for a new name, which is filled once; later calls return
    // that same object.
    auto& pasteboard = namedPasteboards()[name];
    if (!pasteboard)
        pasteboard = std::make_shared<Pasteboard>(name);
    return pasteboard;
}

std::shared_ptr<Pasteboard> Pasteboard::withUniqueName()
{
    static std::atomic<long> counter { 0 };
    // The atomic counter gives each call a new number; these pasteboards are not put in the map.
    return std::make_shared<Pasteboard>("Pasteboard-" + std::to_string(++counter));
}

Pasteboard::Pasteboard(std::string name)
    : m_name(std::move(name))
{
}

Pasteboard::~Pasteboard() = default;

long Pasteboard::changeCount() const
{
    // Refreshing first lets foreign clipboard contents raise the count before it is read.
    refreshFromSystem();
    return m_changeCount;
}

void Pasteboard::changed()
{
    ++m_changeCount;
}

void Pasteboard::contentsDidChange()
{
    // Other names never reach the system clipboard.
    if (m_name == generalName)
        qt::setClipboardItems(detail::outgoingItems(m_items));
}

void Pasteboard::refreshFromSystem() const
{
    if (m_name != generalName)
        return;
    auto foreign = qt::takeForeignClipboardItems();
    // Nothing returned leaves the items and the count as they are.
    if (!foreign)
        return;
    auto* self = const_cast<Pasteboard*>(this);
    // Foreign contents replace what the owner promised, so the owner is cleared and then told.
    if (auto owner = std::exchange(self->m_owner, nullptr))
        owner->pasteboardChangedOwner(*self);
    m_items.clear();
    for (auto& incoming : *foreign) {
        auto item = PasteboardItem::make();
        for (auto& [identifier, bytes] : incoming.values)
            item->setDataForType(std::move(bytes), PasteboardType(identifier));
        m_items.push_back(item);
    }
    ++m_changeCount;
}

long Pasteboard::clearContents()
{
    refreshFromSystem();
    // m_owner is cleared before the old owner is told, so the owner sees no ownership during the
    // call.
    if (auto owner = std::exchange(m_owner, nullptr))
        owner->pasteboardChangedOwner(*this);
    m_items.clear();
    changed();
    contentsDidChange();
    return m_changeCount;
}

long Pasteboard::declareTypes(const std::vector<PasteboardType>& types, std::shared_ptr<PasteboardOwner> owner)
{
    // Clears first, so the declared types start on an empty first item.
    clearContents();
    return addTypes(types, std::move(owner));
}

long Pasteboard::addTypes(const std::vector<PasteboardType>& types, std::shared_ptr<PasteboardOwner> owner)
{
    refreshFromSystem();
    // Any change of owner, including to nullptr, raises the count once, and the old owner is told.
    if (owner != m_owner) {
        if (auto old = std::exchange(m_owner, owner))
            old->pasteboardChangedOwner(*this);
        changed();
    }
    // An empty list changes only the owner and does not publish to the clipboard.
    if (types.empty())
        return m_changeCount;
    auto& item = firstItem();
    std::weak_ptr<Pasteboard> weak = weak_from_this();
    for (auto& type : types) {
        // Types the first item already has are left as they are, not promised again.
        if (item.hasType(type))
            continue;
        // The promise holds the pasteboard weakly and asks whoever owns it at read time; it does
        // nothing once the pasteboard or its owner is gone.
        item.addPromisedType(type, [weak](PasteboardItem&, const PasteboardType& type) {
            auto pasteboard = weak.lock();
            if (!pasteboard || !pasteboard->m_owner)
                return;
            // A local copy keeps the owner alive through the call even if the owner changes
            // meanwhile.
            auto owner = pasteboard->m_owner;
            owner->pasteboardProvideDataForType(*pasteboard, type);
        });
    }
    contentsDidChange();
    return m_changeCount;
}

bool Pasteboard::writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& objects)
{
    refreshFromSystem();
    bool wrote = false;
    for (auto& object : objects) {
        if (!object)
            continue;
        // Items are added as the same objects, so later changes through either handle show in
        // both; other writers are wrapped in a new item.
        if (auto item = std::dynamic_pointer_cast<const PasteboardItem>(object))
            m_items.push_back(std::const_pointer_cast<PasteboardItem>(item));
        else
            m_items.push_back(PasteboardItem::withWriter(object, *this));
        wrote = true;
    }
    // Writing nothing, or only nulls, changes neither the count nor the clipboard.
    if (wrote) {
        changed();
        contentsDidChange();
    }
    return wrote;
}

std::vector<std::shared_ptr<PasteboardItem>> Pasteboard::pasteboardItems() const
{
    refreshFromSystem();
    return m_items;
}

std::vector<PasteboardType> Pasteboard::types() const
{
    refreshFromSystem();
    std::vector<PasteboardType> types;
    // Types keep the order of first appearance: items offering A,B and B,C give A, B, C.
    for (auto& item : m_items)
        for (auto& type : item->types())
            if (std::find(types.begin(), types.end(), type) == types.end())
                types.push_back(type);
    return types;
}

std::optional<PasteboardType> Pasteboard::availableTypeFromArray(const std::vector<PasteboardType>& types) const
{
    auto offered = this->types();
    // The caller's order decides preference, not the items' order.
    for (auto& type : types)
        if (std::find(offered.begin(), offered.end(), type) != offered.end())
            return type;
    return std::nullopt;
}

std::shared_ptr<PasteboardItem> Pasteboard::firstItemOffering(const PasteboardType& type) const
{
    refreshFromSystem();
    // The first item with the type wins, even if later items offer it too.
    for (auto& item : m_items)
        if (item->hasType(type))
            return item;
    return nullptr;
}

std::optional<Data> Pasteboard::dataForType(const PasteboardType& type) const
{
    auto item = firstItemOffering(type);
    return item ? item->dataForType(type) : std::nullopt;
}

std::shared_ptr<const Data> Pasteboard::sharedDataForType(const PasteboardType& type) const
{
    auto item = firstItemOffering(type);
    return item ? item->sharedDataForType(type) : nullptr;
}

std::optional<std::string> Pasteboard::stringForType(const PasteboardType& type) const
{
    auto item = firstItemOffering(type);
    return item ? item->stringForType(type) : std::nullopt;
}

std::optional<Value> Pasteboard::propertyListForType(const PasteboardType& type) const
{
    auto item = firstItemOffering(type);
    return item ? item->propertyListForType(type) : std::nullopt;
}

PasteboardItem& Pasteboard::firstItem()
{
    if (m_items.empty())
        m_items.push_back(PasteboardItem::make());
    return *m_items.front();
}

bool Pasteboard::setDataForType(Data data, const PasteboardType& type)
{
    refreshFromSystem();
    // Only a new type changes what the clipboard offers; its values are read from the item on demand.
    bool isNew = m_items.empty() || !m_items.front()->hasType(type);
    bool done = firstItem().setDataForType(std::move(data), type);
    if (isNew)
        contentsDidChange();
    return done;
}

bool Pasteboard::setStringForType(std::string string, const PasteboardType& type)
{
    refreshFromSystem();
    // Only a new type changes what the clipboard offers; its values are read from the item on demand.
    bool isNew = m_items.empty() || !m_items.front()->hasType(type);
    bool done = firstItem().setStringForType(std::move(string), type);
    if (isNew)
        contentsDidChange();
    return done;
}

bool Pasteboard::setPropertyListForType(Value propertyList, const PasteboardType& type)
{
    refreshFromSystem();
    // Only a new type changes what the clipboard offers; its values are read from the item on demand.
    bool isNew = m_items.empty() || !m_items.front()->hasType(type);
    bool done = firstItem().setPropertyListForType(std::move(propertyList), type);
    if (isNew)
        contentsDidChange();
    return done;
}

std::string Pasteboard::description() const
{
    std::ostringstream out;
    out << "<Pasteboard " << m_name << " items: " << m_items.size() << " types: " << describeTypes(types()) << ">";
    return out.str();
}

namespace detail {

    std::vector<qt::OutgoingItem> outgoingItems(const std::vector<std::shared_ptr<PasteboardItem>>& items)
    {
        std::vector<qt::OutgoingItem> out;
        for (auto& item : items) {
            qt::OutgoingItem outgoing;
            for (auto& type : item->types())
                outgoing.identifiers.push_back(type.rawValue);
            // Held weakly so the clipboard does not keep items alive; once an item is gone, its
            // data is nothing and no type counts as promised.
            std::weak_ptr<PasteboardItem> weak = item;
            outgoing.data = [weak](const std::string& identifier) -> std::optional<qt::Bytes> {
                if (auto item = weak.lock())
                    return item->dataForType(PasteboardType(identifier));
                return std::nullopt;
            };
            // The item as it is when asked: a type declared first and given its data after is offered.
            outgoing.isPromised = [weak](const std::string& identifier) {
                auto item = weak.lock();
                return item && item->isPromisedType(PasteboardType(identifier));
            };
            out.push_back(std::move(outgoing));
        }
        return out;
    }

} // namespace detail

} // namespace platform
