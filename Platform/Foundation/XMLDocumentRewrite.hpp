#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Outside XML text read with the checked reader (CheckedXML.hpp) and written again, for handing the
// document on: the declaration's version and standalone, the document type's name, comments,
// processing instructions and text come back as read; empty elements are written as one tag; the
// text is UTF-8 under a declaration that says so (a document without a declaration gets the
// default one). What a document type declared or referred to stays behind, so that the receiver is
// not led to resolve it either. Text the checked reader refuses throws its platform::Error. Any
// thread.
std::string rewrittenXMLDocument(std::string_view text, std::size_t maximumSize);

} // namespace platform
