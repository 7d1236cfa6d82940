#pragma once

#include "Platform/AppKit/PasteboardType.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/Qt/AppKit/MimePayload.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Pasteboard;

// Why a value could not be read: the drop reader's own reasons, passed up as they are.
using PasteboardReadFailure = qt::ReadFailure;

// An object that can go on a pasteboard: it names the types it offers and makes the value of one type
// only when a reader asks for it. The value is Data for raw bytes, a string for text, or any other
// property-list value (written to the pasteboard as an XML property list).
class PasteboardWriting {
public:
    virtual ~PasteboardWriting() = default;
    virtual std::vector<PasteboardType> writableTypesForPasteboard(const Pasteboard& pasteboard) const = 0;
    virtual std::optional<Value> pasteboardPropertyListForType(const PasteboardType& type) const = 0;
};

// One item of a pasteboard: values by type, in the order the types were added. Values come from the
// setters, from a writer asked once per type on first read, or from the pasteboard's owner for types
// that were declared without data. Main thread only.
class PasteboardItem : public PasteboardWriting, public std::enable_shared_from_this<PasteboardItem> {
public:
    // Asks for a declared type's value; the owner answers by setting it on the item.
    using Provider = std::function<void(PasteboardItem&, const PasteboardType&)>;
    // The bytes read, or why there are none; a failure has been logged with its reason where it was
    // found, so the caller only tells the person (a cancel is not a failure and is not logged as one).
    using LoadCompletion = std::function<void(std::shared_ptr<const Data>, std::optional<PasteboardReadFailure>)>;
    // Reads a declared type's bytes without holding up the main thread; answers what cancels the read.
    using Loader = std::function<std::function<void()>(std::size_t maximumBytes, LoadCompletion completion)>;

    static std::shared_ptr<PasteboardItem> make();
    // An item offering the writer's types, whose values the writer makes when they are read.
    static std::shared_ptr<PasteboardItem> withWriter(
        std::shared_ptr<const PasteboardWriting> writer, const Pasteboard& pasteboard);

    // Types in order, each once.
    std::vector<PasteboardType> types() const;
    // The first of `types` that the item offers.
    std::optional<PasteboardType> availableTypeFromArray(const std::vector<PasteboardType>& types) const;
    bool hasType(const PasteboardType& type) const;
    // Whether the type's value is made only when first read (by a writer or a provider) and has not
    // been made yet: asking for it would run that code.
    bool isPromisedType(const PasteboardType& type) const;

    // Setting a value for a type replaces its value in place, or adds the type at the end.
    bool setDataForType(Data data, const PasteboardType& type);
    bool setStringForType(std::string string, const PasteboardType& type);
    bool setPropertyListForType(Value propertyList, const PasteboardType& type);
    // Offers `type` without a value yet; `provider` is asked for it on first read.
    void addPromisedType(const PasteboardType& type, Provider provider);
    // The same, with `loader` for loadDataForType.
    void addPromisedType(const PasteboardType& type, Provider provider, Loader loader);

    // Reads the raw bytes of a type, at most `maximumBytes`, without holding up the main thread where
    // the item's owner hands them over slowly (a drop from another program): `completion` runs once on
    // the main thread, at once where the bytes are at hand or no loader waits to read them. The bytes
    // read are kept as the type's value. Answers what cancels the read (`completion` then hears
    // `cancelled`). Main thread only.
    std::function<void()> loadDataForType(
        const PasteboardType& type, std::size_t maximumBytes, LoadCompletion completion);

    // The raw bytes: text as UTF-8, a property list other than data or text as an XML property list.
    std::optional<Data> dataForType(const PasteboardType& type) const;
    // The same bytes, shared with the item rather than copied when they were set as data; null when
    // dataForType gives nothing.
    std::shared_ptr<const Data> sharedDataForType(const PasteboardType& type) const;
    // Text, or bytes that are valid UTF-8.
    std::optional<std::string> stringForType(const PasteboardType& type) const;
    // A property list: text as a string, bytes parsed as a property list.
    std::optional<Value> propertyListForType(const PasteboardType& type) const;

    // PasteboardWriting: an item written to another pasteboard offers its own types and values.
    std::vector<PasteboardType> writableTypesForPasteboard(const Pasteboard& pasteboard) const override;
    std::optional<Value> pasteboardPropertyListForType(const PasteboardType& type) const override;

    std::string description() const;

private:
    // A value set as data keeps its bytes in `data` (shared with readers that ask for them), any other
    // in `value`.
    struct Entry {
        PasteboardType type;
        std::optional<Value> value;
        bool resolved = true;
        Provider provider;
        std::shared_ptr<const Data> data;
        Loader loader;
        // The entry's bytes, shared or held as a data value; null when it holds none.
        const Data* bytes() const { return data ? data.get() : value ? value->dataValue() : nullptr; }
    };

    Entry* find(const PasteboardType& type) const;
    // The entry of `type` with its value made, or null when the item does not offer the type.
    const Entry* resolvedEntry(const PasteboardType& type) const;
    void set(const PasteboardType& type, Value value, std::shared_ptr<const Data> data = nullptr);

    mutable std::vector<Entry> m_entries;
    std::shared_ptr<const PasteboardWriting> m_writer;
};

} // namespace platform
