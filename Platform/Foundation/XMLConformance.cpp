#include "Platform/Foundation/XMLConformance.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>
#include <mutex>

namespace platform {

namespace {

    struct ContextDeleter {
        void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
    };
    struct DocumentDeleter {
        void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
    };

    // Errors are read from the context; nothing goes to standard error.
    void ignoreMessage(void*, const char*, ...) { }

    std::string trimmed(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

} // namespace

std::optional<std::string> xmlConformanceProblem(std::string_view text)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    if (text.size() > std::size_t(INT_MAX))
        return "The XML text is too large.";

    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    if (!context)
        return "The XML parser could not be made.";
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    // No entity substitution, no outside definitions, no network; errors only recorded.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlCtxtReadMemory(context.get(), text.data(), int(text.size()), nullptr, "UTF-8", options));
    if (!document || !context->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        std::string message = error && error->message ? trimmed(error->message) : "not well-formed";
        if (error)
            message += " (line " + std::to_string(error->line) + ")";
        return "The XML text is not well-formed: " + message + ".";
    }
    if (document->intSubset && document->intSubset->children)
        return "The XML text declares a document type with its own definitions.";
    return std::nullopt;
}

} // namespace platform
