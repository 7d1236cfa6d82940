#pragma once

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/XPC/Detail/XPCEnvelopeFields.hpp"
#include "Platform/XPC/XPCInterface.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One argument in the envelope: a tag, then the value. Numbers, booleans and text go as themselves;
// data, media times and objects as a binary property list, data of XPCMessageCoder::attachmentThreshold
// bytes or more as a reference to an attachment.
namespace platform::detail {

// Data outside the envelope: its bytes, and the sender's shared buffer when it has one.
struct XPCAttachment {
    const Data* bytes;
    const XPCSharedData* shared;
};

// Writes `argument`, listing its large data in `attachments`.
void writeArgument(
    XPCEnvelopeWriter& writer, const XPCArgumentValue& argument, std::vector<XPCAttachment>& attachments);

// Why argument `index` is refused for not being of the kind `declared` says.
std::string kindRefusal(std::size_t index, const XPCArgument& declared);
// Whether an argument's tag is one of the kind `declared` says: checked for every argument before any
// is read, so that the commonest refusal costs no exception.
bool tagFits(std::uint8_t tag, const XPCArgument& declared);

// Steps over argument `index`, checking only its tag and length; a fault is the reader's refusal.
void skipArgument(XPCEnvelopeReader& reader, std::size_t index);

// Reads argument `index` as `declared` says, spending from the message's `budget`: a value of another
// kind is refused before anything is built for it. A data argument takes its attachment (each is used
// once). Throws platform::Error (XPCErrorDomain) describing the fault.
XPCArgumentValue readArgument(XPCEnvelopeReader& reader, const XPCArgument& declared, std::size_t index,
    PropertyList::ReadBudget& budget, std::vector<std::optional<Data>>& attachments);

} // namespace platform::detail
