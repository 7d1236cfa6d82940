#pragma once

#include "Platform/AppKit/PasteboardItem.hpp"
#include "Platform/AppKit/PasteboardType.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Pasteboard;

// The object that declared a pasteboard's types: it is asked for a declared type's data when someone
// reads it and told when it lost the pasteboard. Held until the contents change.
class PasteboardOwner {
public:
    virtual ~PasteboardOwner() = default;
    // Supplies the data of `type`, through the pasteboard's setters.
    virtual void pasteboardProvideDataForType(Pasteboard&, const PasteboardType&) { }
    virtual void pasteboardChangedOwner(Pasteboard&) { }
};

// A named pasteboard: an ordered list of items, each offering values by type. The general pasteboard
// is bridged to the system clipboard (when a Qt application runs); the drag pasteboard carries the
// items of a drag. Reads that concern a type use the first item that offers it. Main thread only.
class Pasteboard : public std::enable_shared_from_this<Pasteboard> {
public:
    static constexpr const char* generalName = "Apple CFPasteboard general";
    static constexpr const char* dragName = "Apple CFPasteboard drag";

    static std::shared_ptr<Pasteboard> general();
    // The pasteboard of that name, made on first use and kept.
    static std::shared_ptr<Pasteboard> withName(const std::string& name);
    // A new pasteboard that no other name reaches.
    static std::shared_ptr<Pasteboard> withUniqueName();

    explicit Pasteboard(std::string name);
    ~Pasteboard();

    const std::string& name() const { return m_name; }
    // Grows by one with every change of owner or contents.
    long changeCount() const;

    // Removes every item and the owner; answers the new change count.
    long clearContents();
    // Clears the contents and offers `types` in one item whose data the owner supplies when asked
    // (or the setters give beforehand). Answers the new change count.
    long declareTypes(const std::vector<PasteboardType>& types, std::shared_ptr<PasteboardOwner> owner);
    // Adds types to the declared item (making it when there is none; no types make no item); answers
    // the change count.
    long addTypes(const std::vector<PasteboardType>& types, std::shared_ptr<PasteboardOwner> owner);
    // Appends one item per object: pasteboard items as they are, other writers as items whose values
    // they make when read. Answers whether anything was written.
    bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& objects);

    // Items in order.
    std::vector<std::shared_ptr<PasteboardItem>> pasteboardItems() const;
    // The types of all items, each once, the first item's first.
    std::vector<PasteboardType> types() const;
    // The first of `types` that some item offers.
    std::optional<PasteboardType> availableTypeFromArray(const std::vector<PasteboardType>& types) const;

    // Values of the first item offering the type.
    std::optional<Data> dataForType(const PasteboardType& type) const;
    // The same bytes, shared with the item when they were set as data (not copied).
    std::shared_ptr<const Data> sharedDataForType(const PasteboardType& type) const;
    std::optional<std::string> stringForType(const PasteboardType& type) const;
    std::optional<Value> propertyListForType(const PasteboardType& type) const;

    // Writes to the first item, making one when there is none.
    bool setDataForType(Data data, const PasteboardType& type);
    bool setStringForType(std::string string, const PasteboardType& type);
    bool setPropertyListForType(Value propertyList, const PasteboardType& type);

    std::string description() const;

private:
    std::shared_ptr<PasteboardItem> firstItemOffering(const PasteboardType& type) const;
    PasteboardItem& firstItem();
    void changed();
    void contentsDidChange();
    // The general pasteboard takes in what another program put on the system clipboard.
    void refreshFromSystem() const;

    std::string m_name;
    mutable long m_changeCount = 0;
    mutable std::vector<std::shared_ptr<PasteboardItem>> m_items;
    std::shared_ptr<PasteboardOwner> m_owner;
};

} // namespace platform
