#pragma once

#include "Platform/AppKit/Cell.hpp"

#include <optional>
#include <string>

namespace platform {

// Numbers as plain decimal text for fields that show and take numbers: no grouping, a point as the
// decimal separator whatever the locale, at most `maximumFractionDigits` fraction digits shown
// (rounded, trailing zeros dropped). Reading takes the whole text as one finite decimal number
// (blanks around it allowed); anything else, infinities and "nan" included, is refused. Without
// floats a number read is truncated toward zero and saturated to the whole-number range.
// ICU's number formatter is not used: it writes and reads the locale's grouping and separators,
// which a numeric entry field must neither show nor require.
class NumberValueFormatter : public Formatter {
public:
    bool allowsFloats() const { return m_allowsFloats; }
    void setAllowsFloats(bool allows) { m_allowsFloats = allows; }
    int minimumFractionDigits() const { return m_minimumFractionDigits; }
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits);

    // The finite number the whole text stands for, or nothing.
    static std::optional<double> numberFromString(const std::string& text);
    // The text shown for a number; "nan", "inf" and "-inf" for values that are not finite.
    std::string stringFromNumber(double value) const;
    // The number saturated to the whole-number range and truncated toward zero; nothing for "nan".
    static std::optional<long long> wholeNumber(double value);

    std::optional<std::string> stringForObjectValue(const Value& value) const override;
    std::optional<Value> objectValueForString(const std::string& text) const override;

private:
    bool m_allowsFloats = true;
    int m_minimumFractionDigits = 0;
    int m_maximumFractionDigits = 3;
};

} // namespace platform
