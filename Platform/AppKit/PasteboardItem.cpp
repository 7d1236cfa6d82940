/*
 * Keeps a pasteboard item's values as entries in the order their types were added; each entry
 * holds its bytes either as shared data or as a Value, and is either resolved or still promised.
 * Every read goes through resolvedEntry, which makes a promised value on first read by running the
 * entry's provider once or asking the item's writer. Every setter goes through set, which replaces
 * an entry in place (dropping its provider and loader) or appends a new one. loadDataForType hands
 * a promised type to its loader once and keeps the bytes that come back; otherwise it answers at
 * once from the stored value, held to the byte limit.
 */
#include "Platform/AppKit/PasteboardItem.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Log/OSLog.hpp"

#include <sstream>

namespace platform {

namespace {

    // Made on the first call and kept for the life of the process.
    const OSLog& pasteboardLog()
    {
        static const OSLog log { "com.muvola.platform", "Pasteboard" };
        return log;
    }

} // namespace

// {string, png} gives "[public.utf8-plain-text, public.png]"; no types give "[]".
std::string describeTypes(const std::vector<PasteboardType>& types)
{
    std::string text = "[";
    for (std::size_t i = 0; i < types.size(); ++i)
        text += (i ? ", " : "") + types[i].rawValue;
    return text + "]";
}

std::shared_ptr<PasteboardItem> PasteboardItem::make()
{
    return std::make_shared<PasteboardItem>();
}

std::shared_ptr<PasteboardItem> PasteboardItem::withWriter(
    std::shared_ptr<const PasteboardWriting> writer, const Pasteboard& pasteboard)
{
    auto item = make();
    // A type the writer names twice is kept once. The entries start unresolved with no provider,
    // so resolvedEntry asks m_writer for each value on its first read.
    for (auto& type : writer->writableTypesForPasteboard(pasteboard))
        if (!item->find(type))
            item->m_entries.push_back({ type, std::nullopt, false, {} });
    item->m_writer = std::move(writer);
    return item;
}

// Linear search for the first match. It answers a mutable pointer from a const method because
// m_entries is mutable. The pointer dangles once m_entries grows.
PasteboardItem::Entry* PasteboardItem::find(const PasteboardType& type) const
{
    for (auto& entry : m_entries)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

std::vector<PasteboardType> PasteboardItem::types() const
{
    std::vector<PasteboardType> types;
    for (auto& entry : m_entries)
        types.push_back(entry.type);
    return types;
}

std::optional<PasteboardType> PasteboardItem::availableTypeFromArray(const std::vector<PasteboardType>& types) const
{
    for (auto& type : types)
        if (find(type))
            return type;
    return std::nullopt;
}

bool PasteboardItem::hasType(const PasteboardType& type) const
{
    return find(type) != nullptr;
}

bool PasteboardItem::isPromisedType(const PasteboardType& type) const
{
    auto* entry = find(type);
    return entry && !entry->resolved;
}

// Bytes given as data leave `value` empty, so an entry keeps its bytes in only one of the two. The
// entry ends resolved with no provider or loader, so a later read or load does not run them over
// the value set here.
void PasteboardItem::set(const PasteboardType& type, Value value, std::shared_ptr<const Data> data)
{
    std::optional<Value> kept;
    if (!data)
        kept = std::move(value);
    if (auto* entry = find(type)) {
        entry->value = std::move(kept);
        entry->data = std::move(data);
        entry->resolved = true;
        entry->provider = {};
        entry->loader = {};
        return;
    }
    m_entries.push_back({ type, std::move(kept), true, {}, std::move(data) });
}

bool PasteboardItem::setDataForType(Data data, const PasteboardType& type)
{
    // Kept shared: a large drop's bytes go on to their reader without a copy.
    set(type, {}, std::make_shared<const Data>(std::move(data)));
    return true;
}

bool PasteboardItem::setStringForType(std::string string, const PasteboardType& type)
{
    set(type, Value(std::move(string)));
    return true;
}

bool PasteboardItem::setPropertyListForType(Value propertyList, const PasteboardType& type)
{
    // A null property list is refused, and any existing value for the type is left as it was.
    if (propertyList.isNull())
        return false;
    set(type, std::move(propertyList));
    return true;
}

void PasteboardItem::addPromisedType(const PasteboardType& type, Provider provider)
{
    if (auto* entry = find(type)) {
        entry->value.reset();
        entry->data.reset();
        entry->resolved = false;
        entry->provider = std::move(provider);
        return;
    }
    m_entries.push_back({ type, std::nullopt, false, std::move(provider) });
}

void PasteboardItem::addPromisedType(const PasteboardType& type, Provider provider, Loader loader)
{
    addPromisedType(type, std::move(provider));
    // Never null here: the call above either found the entry or appended it.
    find(type)->loader = std::move(loader);
}

std::function<void()> PasteboardItem::loadDataForType(
    const PasteboardType& type, std::size_t maximumBytes, LoadCompletion completion)
{
    auto* entry = find(type);
    // The loader is taken out so that a second call cannot start a second read. The entry stays
    // promised until bytes arrive.
    if (entry && !entry->resolved && entry->loader) {
        auto loader = std::move(entry->loader);
        entry->loader = {};
        std::weak_ptr<PasteboardItem> weak = weak_from_this();
        return loader(maximumBytes,
            [weak, type, completion = std::move(completion)](
                std::shared_ptr<const Data> data, std::optional<PasteboardReadFailure> failure) {
                // The item may be gone when a slow read ends; the bytes still reach the completion
                // but are not kept. A failure or a cancel keeps nothing, and the next call falls
                // to the synchronous path below, which runs the provider.
                if (auto item = weak.lock(); item && data)
                    item->set(type, Value(), data);
                completion(std::move(data), failure);
            });
    }
    // Without a loader, the provider or the writer is run synchronously here. For example, 5000
    // bytes with maximumBytes 4096 give tooLarge.
    auto data = sharedDataForType(type);
    if (!data) {
        osLog(pasteboardLog(), LogType::error, "Could not read " + type.rawValue + ": the item holds no value for it");
        completion(nullptr, PasteboardReadFailure::unreadable);
    } else if (data->size() > maximumBytes) {
        // The limit at work, which the reader tells the person: no fault.
        osLog(pasteboardLog(), LogType::info,
            "Could not read " + type.rawValue + ": its " + std::to_string(data->size()) + " bytes are more than the "
                + std::to_string(maximumBytes) + " asked for");
        completion(nullptr, PasteboardReadFailure::tooLarge);
    } else
        completion(std::move(data), std::nullopt);
    // The completion has already run, so there is nothing to cancel.
    return [] {};
}

const PasteboardItem::Entry* PasteboardItem::resolvedEntry(const PasteboardType& type) const
{
    auto* entry = find(type);
    if (!entry)
        return nullptr;
    if (!entry->resolved) {
        // Marked first, so that a provider reading the same type cannot recurse.
        entry->resolved = true;
        if (entry->provider) {
            auto provider = std::move(entry->provider);
            entry->provider = {};
            // The provider is expected to answer through the setters, which resolve the entry. If
            // it sets nothing, the entry stays resolved and empty, reads give nothing, and it is
            // not asked again.
            provider(const_cast<PasteboardItem&>(*this), type);
            // Found again because a setter called by the provider may append to m_entries and move
            // the entries.
            entry = find(type);
        } else if (m_writer) {
            entry->value = m_writer->pasteboardPropertyListForType(type);
            // A null answer from the writer counts as no value.
            if (entry->value && entry->value->isNull())
                entry->value.reset();
        }
    }
    return entry;
}

std::shared_ptr<const Data> PasteboardItem::sharedDataForType(const PasteboardType& type) const
{
    auto* entry = resolvedEntry(type);
    if (entry && entry->data)
        return entry->data;
    auto data = dataForType(type);
    // A value not held as shared data is turned into new bytes on every call.
    return data ? std::make_shared<const Data>(std::move(*data)) : nullptr;
}

std::optional<Data> PasteboardItem::dataForType(const PasteboardType& type) const
{
    auto* entry = resolvedEntry(type);
    if (!entry)
        return std::nullopt;
    // The order of preference is stored bytes, then a string as its UTF-8 bytes ("hi" gives 2
    // bytes), then any other value written as an XML property list.
    if (auto* data = entry->bytes())
        return *data;
    const auto& value = entry->value;
    if (!value)
        return std::nullopt;
    if (auto* string = value->stringValue())
        return Data(string->begin(), string->end());
    try {
        auto xml = PropertyList::writeXML(*value);
        return Data(xml.begin(), xml.end());
    } catch (const Error& error) {
        NSLog("Pasteboard value for " + type.rawValue + " cannot be written: " + error.what());
        return std::nullopt;
    }
}

std::optional<std::string> PasteboardItem::stringForType(const PasteboardType& type) const
{
    auto* entry = resolvedEntry(type);
    if (!entry)
        return std::nullopt;
    if (entry->value) {
        if (auto* string = entry->value->stringValue())
            return *string;
    }
    // A non-string value that holds no bytes, such as a number, gives nothing.
    if (auto* data = entry->bytes(); data && isValidUTF8(*data))
        return std::string(data->begin(), data->end());
    return std::nullopt;
}

std::optional<Value> PasteboardItem::propertyListForType(const PasteboardType& type) const
{
    auto* entry = resolvedEntry(type);
    if (!entry || (!entry->data && !entry->value))
        return std::nullopt;
    // A Data value also counts as bytes here, so it is parsed rather than answered as it is;
    // unparseable bytes give nothing.
    const Data* data = entry->bytes();
    if (!data)
        return *entry->value;
    try {
        return PropertyList::read(*data);
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::vector<PasteboardType> PasteboardItem::writableTypesForPasteboard(const Pasteboard&) const
{
    return types();
}

std::optional<Value> PasteboardItem::pasteboardPropertyListForType(const PasteboardType& type) const
{
    auto* entry = resolvedEntry(type);
    if (!entry)
        return std::nullopt;
    // Shared bytes are handed to the other pasteboard wrapped in a Value.
    if (entry->data)
        return Value(*entry->data);
    return entry->value;
}

std::string PasteboardItem::description() const
{
    std::ostringstream out;
    out << "<PasteboardItem " << static_cast<const void*>(this) << " " << describeTypes(types()) << ">";
    return out.str();
}

} // namespace platform
