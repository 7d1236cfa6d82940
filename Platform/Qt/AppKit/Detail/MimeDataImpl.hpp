#pragma once

// QMimeData over pasteboard items, and reading one back.

#include "Platform/Qt/AppKit/MimePayload.hpp"

#include <QMimeData>

#include <optional>
#include <vector>

namespace platform::qt {

// Offers the items' types as MIME formats and asks an item for its bytes only when a format is read;
// plain text is the exception: text at hand is offered only when there is some, looked at once when
// the formats are first listed; text made on request is offered without making it.
class OutgoingMimeData final : public QMimeData {
public:
    explicit OutgoingMimeData(std::vector<OutgoingItem> items);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    bool hasText(std::size_t index) const;

    std::vector<OutgoingItem> m_items;
    // Per item: whether it has plain text, once asked.
    mutable std::vector<std::optional<bool>> m_hasText;
};

// Formats Qt adds for its own use, never a pasteboard type.
bool isInternalFormat(const QString& format);

// One item per URL of the data's URI list, with its URL (urlItemsOfList).
std::vector<IncomingItem> urlItemsOf(const QMimeData& data);

// Reads a QMimeData for as long as it lives.
class MimeDataSource final : public IncomingSource {
public:
    explicit MimeDataSource(const QMimeData& data)
        : m_data(data)
    {
    }
    std::vector<std::string> identifiers() const override;
    std::vector<IncomingItem> urlItems() const override;
    std::optional<Bytes> data(const std::string& identifier) const override;

private:
    const QMimeData& m_data;
};

} // namespace platform::qt
