#pragma once

#include "Platform/Foundation/Value.hpp"

#include <sys/un.h>

#include <cstddef>
#include <filesystem>
#include <string>

// A named host's registration on the wire (XPCMessage.hpp says the formats): the client's `register`
// and the host's `registered` answer, each a binary property-list dictionary in a frame of its own.
namespace platform::detail {

inline constexpr std::size_t kMaximumIdentifierLength = 1024;
inline constexpr std::size_t kMaximumAnswerSize = 64 * 1024;
// A registration is a short dictionary (an identifier of at most 1024 bytes) and one descriptor.
inline constexpr std::size_t kMaximumRegistrationSize = 64 * 1024;

// A client's registration under `identifier`; its listener's endpoint goes beside it.
Data registrationRequest(const std::string& identifier);

// Says the host's version, so that a client of another build can tell why it was refused, and a
// refusal's reason.
Data registrationAnswer(bool result, const std::string& refusal = {});
// Refuses a registration on `socket` before anything of it is read, saying `why`: the answer is small
// and the socket's buffer empty, so it goes whole or not at all, and never blocks.
void sendAnswerUnread(int socket, const std::string& why);

// Registrations and their answers are binary lists, so a peer that has not registered yet never
// reaches the XML reader; what one decodes to is bounded by its size as a message's is
// (XPCMessageCoder::readBudget): a registration is three short values. Throws platform::Error
// (XPCErrorDomain) saying why it is refused.
Value readRegistrationMessage(const Data& payload);

std::string describeVersion(const Value* version);

// The address of the socket at `path`; false when the path is too long for one.
bool makeAddress(const std::filesystem::path& path, sockaddr_un& address);

} // namespace platform::detail
