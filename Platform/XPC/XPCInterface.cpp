/*
 * Gives each argument kind a printable name, checks whether a call's value holds the variant a
 * declared kind allows, and finds a selector's declaration in an interface's method table.
 */
#include "Platform/XPC/XPCInterface.hpp"

#include "Platform/XPC/XPCCoder.hpp"

namespace platform {

std::string description(XPCArgumentKind kind)
{
    switch (kind) {
    case XPCArgumentKind::double_:
        return "double";
    case XPCArgumentKind::int64:
        return "int64";
    case XPCArgumentKind::boolean:
        return "bool";
    case XPCArgumentKind::optionalData:
        return "data";
    case XPCArgumentKind::string:
        return "string";
    case XPCArgumentKind::mediaTime:
        return "media time";
    case XPCArgumentKind::object:
        return "object";
    }
    // Reached only for a value outside the enum's listed kinds.
    return "unknown";
}

bool matches(const XPCArgumentValue& value, XPCArgumentKind kind)
{
    switch (kind) {
    case XPCArgumentKind::double_:
        return std::holds_alternative<double>(value);
    case XPCArgumentKind::int64:
        return std::holds_alternative<std::int64_t>(value);
    case XPCArgumentKind::boolean:
        return std::holds_alternative<bool>(value);
    case XPCArgumentKind::optionalData:
        // Data may come either as an optional (possibly empty) or as sender-shared bytes; a null
        // shared pointer also matches, since null stands for absent data.
        return std::holds_alternative<std::optional<Data>>(value) || std::holds_alternative<XPCSharedData>(value);
    case XPCArgumentKind::string:
        return std::holds_alternative<std::string>(value);
    case XPCArgumentKind::mediaTime:
        return std::holds_alternative<CMTime>(value);
    case XPCArgumentKind::object: {
        auto* object = std::get_if<std::shared_ptr<XPCSecureCoding>>(&value);
        // An object matches only when the variant holds the object alternative and its pointer is
        // non-null.
        return object && *object;
    }
    }
    // Reached only for a kind outside the enum's listed values.
    return false;
}

XPCInterface::XPCInterface(std::string protocolName, std::vector<XPCMethod> methods)
    : m_protocolName(std::move(protocolName))
    , m_methods(std::move(methods))
{
}

const XPCMethod* XPCInterface::method(const std::string& selector) const
{
    // Linear search in declaration order: with duplicate selectors the first wins, and an unknown
    // selector gives nullptr.
    for (auto& method : m_methods) {
        if (method.selector == selector)
            return &method;
    }
    return nullptr;
}

} // namespace platform
