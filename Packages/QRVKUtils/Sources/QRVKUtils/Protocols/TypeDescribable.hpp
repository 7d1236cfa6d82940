#pragma once

#include <string>
#include <typeinfo>

namespace QRVKUtils {

// The plain name of a type: its own name without namespaces, with its template arguments
// ("Box<int>" for ns::Box<int>).
std::string typeNameFromMangled(const char* mangledName);

template<class T>
std::string typeName()
{
    return typeNameFromMangled(typeid(T).name());
}

// The dynamic type's name of a value (for a polymorphic value, the most derived type).
template<class T>
std::string typeName(const T& value)
{
    return typeNameFromMangled(typeid(value).name());
}

} // namespace QRVKUtils
