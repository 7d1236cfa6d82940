/*
 * Turns a compiler type name into a plain one. It demangles through the C++ ABI, keeps the raw
 * name when demangling fails, then strips every namespace and class qualifier and any
 * anonymous-namespace marker.
 */
#include "QRVKUtils/Protocols/TypeDescribable.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace QRVKUtils {

std::string typeNameFromMangled(const char* mangledName)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), &std::free);
    // Status 0 with a non-null buffer is the only case that counts as success.
    std::string name = status == 0 && demangled ? demangled.get() : mangledName;
    // Drop every namespace or class qualifier ("a::b::Box<c::Int>" -> "Box<Int>").
    std::string out;
    std::string token;
    // Letters, digits and underscores build the current identifier, and "::" discards it as a
    // qualifier. Any other character flushes the identifier and is kept itself. So in
    // "a::Box<c::Int>", "a" and "c" are dropped while "Box", "<", "Int" and ">" remain.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            token.clear();
            // Steps past the second colon as well.
            ++i;
            continue;
        }
        char c = name[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            token += c;
            continue;
        }
        out += token;
        token.clear();
        out += c;
    }
    // Flushes a trailing identifier with no character after it.
    out += token;
    // "(anonymous namespace)" qualifiers leave their parentheses behind.
    for (std::string marker : { std::string("(anonymous namespace)") }) {
        for (auto at = out.find(marker); at != std::string::npos; at = out.find(marker))
            out.erase(at, marker.size());
    }
    return out;
}

} // namespace QRVKUtils
