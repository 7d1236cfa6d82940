/*
 * Encodes and decodes one typed argument of an XPC message envelope. Doubles, integers, booleans
 * and text go as a tag byte plus raw fixed-width or length-prefixed bytes. Data, media times and
 * objects go as a length-prefixed binary property list. Data at or above the coder's attachment
 * threshold is not inlined: the list holds a dictionary with its index into an attachment vector,
 * and the reader takes each such attachment once. readArgument checks the tag against the declared
 * kind and charges a shared budget before it builds anything; skipArgument steps over an argument
 * by its tag alone.
 */
#include "Platform/XPC/Detail/XPCArgumentCoding.hpp"

#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/XPC/XPCCoder.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <cstring>
#include <limits>

namespace platform::detail {

namespace {

    constexpr const char* kAttachmentKey = "attachment";

    std::string argumentName(std::size_t index)
    {
        return "Argument " + std::to_string(index);
    }

    Value encodeData(const Data* value, const XPCSharedData* shared, std::vector<XPCAttachment>& attachments)
    {
        // Absent data differs from empty data: an empty array stands for absent.
        ValueArray array;
        // With threshold T, data of T bytes goes out of band as [{attachment: n}], while data of T
        // - 1 bytes goes inline as [data].
        if (value && value->size() >= XPCMessageCoder::attachmentThreshold) {
            // The index is the count taken before the push, so the first attachment is 0, the next
            // 1, and so on.
            array.emplace_back(ValueDictionary { { kAttachmentKey, static_cast<long long>(attachments.size()) } });
            attachments.push_back({ value, shared });
        } else if (value) {
            array.emplace_back(*value);
        }
        return array;
    }

    // The property list of an argument that goes as one: data, a media time or an object.
    Value encodeAsList(const XPCArgumentValue& argument, std::vector<XPCAttachment>& attachments)
    {
        if (auto* data = std::get_if<std::optional<Data>>(&argument))
            return encodeData(*data ? &**data : nullptr, nullptr, attachments);
        if (auto* shared = std::get_if<XPCSharedData>(&argument))
            return encodeData(shared->get(), shared, attachments);
        if (auto* time = std::get_if<CMTime>(&argument)) {
            return ValueDictionary { { "value", static_cast<long long>(time->value) },
                { "timescale", static_cast<long long>(time->timescale) },
                { "flags", static_cast<long long>(time->flags) }, { "epoch", static_cast<long long>(time->epoch) } };
        }
        auto& object = std::get<std::shared_ptr<XPCSecureCoding>>(argument);
        // A null object is written as an empty dictionary.
        if (!object)
            return ValueDictionary {};
        return XPCKeyedArchiver::archivedValue(*object);
    }

    std::int64_t integerField(const Value& dictionary, const char* key, std::int64_t minimum, std::int64_t maximum)
    {
        auto* field = dictionary.find(key);
        auto number = field ? field->integerValue() : std::nullopt;
        // The bounds are those of the CMTime field each value goes into, so nothing is altered by
        // the narrowing casts in decodeList; for example, a timescale of 2^31 is refused.
        if (!number || *number < minimum || *number > maximum)
            refuseMessage(std::string("The media time's \"") + key + "\" is missing or out of range");
        return *number;
    }

    [[noreturn]] void refuseKind(std::size_t index, const XPCArgument& declared)
    {
        refuseMessage(kindRefusal(index, declared));
    }

    [[noreturn]] void refuseOverBudget(std::size_t index)
    {
        refuseMessage(argumentName(index) + " takes the message past what its arguments may cost");
    }

    // A list argument, read against the message's budget: binary only, as the format says, so that no
    // XML reader is on a peer's path.
    Value readList(XPCEnvelopeReader& reader, std::size_t index, PropertyList::ReadBudget& budget)
    {
        auto size = reader.u32();
        auto* bytes = reader.take(size);
        try {
            return PropertyList::readBinary(bytes, size, budget);
        } catch (const Error&) {
            // Going over budget surfaces as an Error from the reader, and the flag tells it apart
            // from a malformed list so that the refusal names the right cause.
            if (budget.exceeded)
                refuseOverBudget(index);
            refuseMessage(argumentName(index) + " is not a binary property list");
        }
    }

    // Takes the list's values as they are: a data or an object's values are moved into the argument,
    // never copied, so that reading costs no more than the budget charged for the list.
    XPCArgumentValue decodeList(
        Value value, const XPCArgument& declared, std::size_t index, std::vector<std::optional<Data>>& attachments)
    {
        switch (declared.kind) {
        case XPCArgumentKind::optionalData: {
            auto* array = value.arrayValue();
            // At most one element: an empty array means absent, and one element is either inline
            // data or an attachment reference.
            if (!array || array->size() > 1)
                refuseKind(index, declared);
            if (array->empty())
                return std::optional<Data> {};
            if (auto* reference = (*array)[0].find(kAttachmentKey)) {
                auto number = reference->integerValue();
                // The index must lie within the received attachments and still be unused; a second
                // reference to the same index finds it reset and is refused.
                if (!number || *number < 0 || static_cast<std::uint64_t>(*number) >= attachments.size()
                    || !attachments[static_cast<std::size_t>(*number)])
                    refuseMessage(argumentName(index) + " names a missing attachment");
                auto& attachment = attachments[static_cast<std::size_t>(*number)];
                // Moving out of the optional leaves it engaged; the reset that follows is what
                // makes a later reference fail the check above.
                std::optional<Data> data = std::move(attachment);
                attachment.reset(); // each attachment is used once
                return data;
            }
            auto* data = (*array)[0].dataValue();
            if (!data)
                refuseKind(index, declared);
            return std::optional<Data> { std::move(*data) };
        }
        case XPCArgumentKind::mediaTime: {
            if (!value.isDictionary())
                refuseKind(index, declared);
            CMTime time;
            // The value and the epoch span all of int64, so for them only presence and being an
            // integer are checked.
            time.value = integerField(
                value, "value", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
            time.timescale = static_cast<std::int32_t>(integerField(value, "timescale",
                std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            time.flags = static_cast<std::uint32_t>(
                integerField(value, "flags", 0, std::numeric_limits<std::uint32_t>::max()));
            time.epoch = integerField(
                value, "epoch", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
            return time;
        }
        case XPCArgumentKind::object:
            if (!value.isDictionary())
                refuseKind(index, declared);
            // The dictionary is moved into the unarchiver, which is limited to the classes the
            // declaration allows.
            return XPCKeyedUnarchiver::unarchivedObject(std::move(value), declared.allowedClasses);
        // Scalar kinds never travel as a list.
        default:
            refuseKind(index, declared);
        }
    }

} // namespace

void writeArgument(XPCEnvelopeWriter& writer, const XPCArgumentValue& argument, std::vector<XPCAttachment>& attachments)
{
    if (auto* number = std::get_if<double>(&argument)) {
        std::uint64_t bits;
        // The double's bit pattern is sent as it is, so negative zero and NaN payloads survive;
        // readArgument copies the bits back the same way.
        std::memcpy(&bits, number, sizeof bits);
        writer.byte(kRealTag);
        writer.u64(bits);
    } else if (auto* integer = std::get_if<std::int64_t>(&argument)) {
        writer.byte(kIntegerTag);
        // A negative integer goes as its two's complement: -1 becomes 0xFFFFFFFFFFFFFFFF, and the
        // reader's cast turns it back into -1.
        writer.u64(static_cast<std::uint64_t>(*integer));
    } else if (auto* flag = std::get_if<bool>(&argument)) {
        // A boolean is carried by its tag alone, with no payload, which is why skipArgument takes
        // nothing for it.
        writer.byte(*flag ? kTrueTag : kFalseTag);
    } else if (auto* text = std::get_if<std::string>(&argument)) {
        writer.byte(kTextTag);
        writer.text(*text);
    } else {
        auto list = PropertyList::write(encodeAsList(argument, attachments), PropertyList::Format::binary);
        writer.byte(kPropertyListTag);
        // The reader takes this u32 length and then exactly that many bytes of list.
        writer.u32(static_cast<std::uint32_t>(list.size()));
        writer.bytes(list.data(), list.size());
    }
}

std::string kindRefusal(std::size_t index, const XPCArgument& declared)
{
    return argumentName(index) + " is not of kind " + description(declared.kind);
}

bool tagFits(std::uint8_t tag, const XPCArgument& declared)
{
    // Matches readArgument's tag checks for each kind, without reading anything.
    switch (declared.kind) {
    case XPCArgumentKind::double_:
        return tag == kRealTag;
    case XPCArgumentKind::int64:
        return tag == kIntegerTag;
    case XPCArgumentKind::boolean:
        return tag == kTrueTag || tag == kFalseTag;
    case XPCArgumentKind::string:
        return tag == kTextTag;
    case XPCArgumentKind::optionalData:
    case XPCArgumentKind::mediaTime:
    case XPCArgumentKind::object:
        return tag == kPropertyListTag;
    }
    // Reached only for a kind value outside the enumeration.
    return false;
}

void skipArgument(XPCEnvelopeReader& reader, std::size_t index)
{
    switch (reader.byte()) {
    case kIntegerTag:
    case kRealTag:
        reader.take(8);
        return;
    case kFalseTag:
    case kTrueTag:
        return;
    case kTextTag:
    case kPropertyListTag:
        reader.take(reader.u32());
        return;
    default:
        // An unknown tag is marked on the reader instead of thrown, and an earlier refusal is
        // never overwritten.
        if (!reader.refused())
            reader.refuse(argumentName(index) + " is of no known kind");
    }
}

XPCArgumentValue readArgument(XPCEnvelopeReader& reader, const XPCArgument& declared, std::size_t index,
    PropertyList::ReadBudget& budget, std::vector<std::optional<Data>>& attachments)
{
    auto tag = reader.byte();
    // Each argument is an object of the message, as it was when the whole envelope was one list.
    if (!budget.spend(1, 0))
        refuseOverBudget(index);
    switch (declared.kind) {
    case XPCArgumentKind::double_: {
        if (tag != kRealTag)
            refuseKind(index, declared);
        auto bits = reader.u64();
        double number;
        std::memcpy(&number, &bits, sizeof number);
        return number;
    }
    case XPCArgumentKind::int64:
        if (tag != kIntegerTag)
            refuseKind(index, declared);
        return static_cast<std::int64_t>(reader.u64());
    case XPCArgumentKind::boolean:
        if (tag != kTrueTag && tag != kFalseTag)
            refuseKind(index, declared);
        return tag == kTrueTag;
    case XPCArgumentKind::string: {
        if (tag != kTextTag)
            refuseKind(index, declared);
        auto size = reader.u32();
        auto* bytes = reader.take(size);
        // Text is charged, as a heap block of size plus one, before the string is built, so text
        // over the budget is refused without being allocated.
        if (!budget.spend(0, PropertyList::ReadBudget::heapBlock(std::size_t { size } + 1), std::size_t { size } + 1))
            refuseOverBudget(index);
        std::string_view text(reinterpret_cast<const char*>(bytes), size);
        // A peer's bytes become a std::string only once they are valid UTF-8.
        if (!isValidUTF8(text))
            refuseMessage(argumentName(index) + " is not UTF-8 text");
        return std::string(text);
    }
    case XPCArgumentKind::optionalData:
    case XPCArgumentKind::mediaTime:
    case XPCArgumentKind::object:
        if (tag != kPropertyListTag)
            refuseKind(index, declared);
        // The list is read under the budget first; decodeList then checks its shape against the
        // declared kind.
        return decodeList(readList(reader, index, budget), declared, index, attachments);
    }
    // Reached only for a declared kind outside the enumeration.
    refuseKind(index, declared);
}

} // namespace platform::detail
