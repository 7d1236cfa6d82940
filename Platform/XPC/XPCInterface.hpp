#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/Media/CMTime.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class XPCSecureCoding;

// The kinds of value a selector may take or answer with.
enum class XPCArgumentKind { double_, int64, boolean, optionalData, string, mediaTime, object };

std::string description(XPCArgumentKind kind);

// One argument of a call or of a reply. Objects carry the classes the receiver accepts.
struct XPCArgument {
    XPCArgumentKind kind;
    std::vector<std::string> allowedClasses;
};

// Data that a sender keeps and may send again: the link sends its bytes without copying them. It is of
// the data kind (null stands for absent) and always arrives as `std::optional<Data>`.
using XPCSharedData = std::shared_ptr<const Data>;

// One value of a call or a reply. `std::optional<Data>` is data that may be absent.
using XPCArgumentValue = std::variant<double, std::int64_t, bool, std::optional<Data>, std::string, CMTime,
    std::shared_ptr<XPCSecureCoding>, XPCSharedData>;

// Whether `value` holds the kind `kind` names (an object must be present).
bool matches(const XPCArgumentValue& value, XPCArgumentKind kind);

// One selector: its arguments and, when it answers, the arguments of its reply.
struct XPCMethod {
    std::string selector;
    std::vector<XPCArgument> arguments;
    std::optional<std::vector<XPCArgument>> reply;
};

// A protocol as a table of selectors, shared by both ends of a connection: the sender encodes with it,
// the receiver checks every message against it before anything reaches the exported object.
class XPCInterface {
public:
    XPCInterface(std::string protocolName, std::vector<XPCMethod> methods);

    const std::string& protocolName() const { return m_protocolName; }
    const std::vector<XPCMethod>& methods() const { return m_methods; }
    const XPCMethod* method(const std::string& selector) const;

private:
    std::string m_protocolName;
    std::vector<XPCMethod> m_methods;
};

} // namespace platform
