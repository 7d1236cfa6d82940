#include "Platform/Foundation/TextComparison.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <cstring>
#include <memory>

namespace platform {

namespace {

    // A collator at secondary strength (case ignored, accents kept), numeric when asked. Each
    // thread keeps its own: ICU collators are not meant to be shared between threads.
    std::unique_ptr<icu::Collator> makeCollator(bool numeric)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Under the C locale ICU picks en_US_POSIX, whose collation is plain code-point order
        // (case and digits included); names then sort by the root order instead.
        auto locale = icu::Locale::getDefault();
        if (std::strcmp(locale.getName(), "en_US_POSIX") == 0)
            locale = icu::Locale::getRoot();
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !collator) {
            status = U_ZERO_ERROR;
            collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
            if (U_FAILURE(status))
                return nullptr;
        }
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, status);
        return collator;
    }

    ComparisonResult compare(icu::Collator* collator, std::string_view a, std::string_view b)
    {
        int result = 0;
        if (collator) {
            UErrorCode status = U_ZERO_ERROR;
            result = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
            if (U_FAILURE(status))
                result = a.compare(b);
        } else {
            result = a.compare(b);
        }
        return result < 0 ? ComparisonResult::orderedAscending
            : result > 0  ? ComparisonResult::orderedDescending
                          : ComparisonResult::orderedSame;
    }

} // namespace

namespace collation {

    ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b)
    {
        thread_local auto collator = makeCollator(true);
        return compare(collator.get(), a, b);
    }

    ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b)
    {
        thread_local auto collator = makeCollator(false);
        return compare(collator.get(), a, b);
    }

} // namespace collation

} // namespace platform
