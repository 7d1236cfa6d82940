/*
 * Builds and reads the two frames of a named host's registration. The client's request and the
 * host's answer are each a dictionary written as a property list, and each carries
 * MachXPCHost::linkVersion. readRegistrationMessage reads either one back under a budget set by
 * its payload's size, and turns any failed read into a refusal. sendAnswerUnread frames a refusal
 * and sends it without waiting, and makeAddress fills a Unix socket address from a path.
 */
#include "Platform/XPC/Detail/XPCRegistrationWire.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/XPC/Detail/XPCEnvelopeFields.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <sys/socket.h>

#include <cstring>

namespace platform::detail {

Data registrationRequest(const std::string& identifier)
{
    return PropertyList::write(Value(ValueDictionary {
        { "type", "register" }, { "identifier", identifier }, { "version", Value(MachXPCHost::linkVersion) } }));
}

Data registrationAnswer(bool result, const std::string& refusal)
{
    ValueDictionary answer { { "type", "registered" }, { "result", result },
        { "version", Value(MachXPCHost::linkVersion) } };
    // An empty refusal adds no "reason" key, so a taken registration's answer holds three keys
    // only.
    if (!refusal.empty())
        answer.emplace("reason", refusal);
    return PropertyList::write(Value(std::move(answer)));
}

void sendAnswerUnread(int socket, const std::string& why)
{
    Data answer = registrationAnswer(false, why);
    // The header goes in front so that the answer is a frame of its own, as the peer's channel
    // reads frames.
    auto header = XPCFrame::header(answer.size());
    answer.insert(answer.begin(), header.begin(), header.end());
    // The send never waits and raises no SIGPIPE: a full buffer or a peer that has gone leaves the
    // answer unsent.
    [[maybe_unused]] auto sent = send(socket, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

Value readRegistrationMessage(const Data& payload)
{
    auto budget = XPCMessageCoder::readBudget(payload.size());
    try {
        // The budget is charged as the reader goes, so that a payload cannot decode to more than
        // its size allows.
        return PropertyList::readBinary(payload.data(), payload.size(), budget);
    } catch (const Error&) {
        // Any Error from the reader gives way to one of two reasons, chosen by whether the budget
        // ran out.
        refuseMessage(budget.exceeded ? "it holds more than its size allows" : "it is not a binary property list");
    }
}

std::string describeVersion(const Value* version)
{
    // A registration with no version key is described as coming from an older build.
    if (!version)
        return "no version of the link (a build from before versions)";
    if (auto number = version->integerValue())
        return "version " + std::to_string(*number) + " of the link";
    // An unsigned number that integerValue does not give is told as out of range, not as something
    // other than a number.
    if (version->isUnsignedInteger())
        return "a version of the link out of range";
    return "a version of the link that is not a number";
}

bool makeAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    // Zeroed first, so every byte past the copied path is zero.
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    auto text = path.string();
    // sun_path needs room for the terminating zero: on Linux, with 108 bytes, a path of 108
    // characters or more is refused.
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

} // namespace platform::detail
