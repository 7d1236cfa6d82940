/*
 * Holds the pasteboard type identifiers and type lists as function-local statics. Each is made on
 * the first call, and every later call returns a reference to the same object. The lists copy
 * values from the single-type accessors and the platform's own types. finalCutTypes fixes the
 * order in which sharedFCPXMLData asks for data.
 */
#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"

#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"

namespace MUVUtils::PasteboardTypes {

using platform::PasteboardType;

const PasteboardType& finalCutType_v10()
{
    static const PasteboardType type { "com.apple.finalcutpro.xml.v1-10" };
    return type;
}

const PasteboardType& finalCutType_v9()
{
    static const PasteboardType type { "com.apple.finalcutpro.xml.v1-10" };
    return type;
}

const PasteboardType& finalCutGeneralType()
{
    static const PasteboardType type { "com.apple.finalcutpro.xml" };
    return type;
}

const std::vector<PasteboardType>& finalCutTypes()
{
    // Three entries, two of them equal, so a lookup that gives nothing for the first entry repeats
    // the same request once.
    static const std::vector<PasteboardType> types { finalCutType_v10(), finalCutType_v9(), finalCutGeneralType() };
    return types;
}

const PasteboardType& plainText()
{
    static const PasteboardType type { "public.utf8-plain-text" };
    return type;
}

const PasteboardType& finderNode()
{
    static const PasteboardType type { "com.apple.finder.node" };
    return type;
}

const std::vector<PasteboardType>& dragTypes()
{
    // Built after QRVKUtils::filenamesPasteboardType and finderNode, whose values it copies on the
    // first call.
    static const std::vector<PasteboardType> types { PasteboardType::string, PasteboardType::fileURL,
        QRVKUtils::filenamesPasteboardType(), finderNode() };
    return types;
}

const std::vector<PasteboardType>& urlTypes()
{
    // The same members that setPasteboardFilenames declares, and it sets values for each of them.
    static const std::vector<PasteboardType> types { PasteboardType::fileURL, QRVKUtils::filenamesPasteboardType(),
        PasteboardType::URL };
    return types;
}

} // namespace MUVUtils::PasteboardTypes
