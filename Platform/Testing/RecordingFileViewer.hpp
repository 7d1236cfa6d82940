#pragma once

#include "Platform/AppKit/FileViewer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <memory>
#include <vector>

namespace platform::test {

// Installs, for its lifetime, a file-viewer back end that shows nothing and keeps each request.
class RecordingFileViewer {
public:
    struct Request {
        enum class Kind { openFolders, selectItems };
        Kind kind = Kind::openFolders;
        std::vector<Url> urls;
    };

    // The requests in the order they came.
    std::vector<Request>& requests() { return m_backend->requests; }

private:
    struct Backend final : FileViewerBackend {
        void openFolders(const std::vector<Url>& folders) override
        {
            requests.push_back({ Request::Kind::openFolders, folders });
        }
        void activateFileViewerSelecting(const std::vector<Url>& items) override
        {
            requests.push_back({ Request::Kind::selectItems, items });
        }
        std::vector<Request> requests;
    };

    ScopedBackend<Backend> m_backend { std::make_shared<Backend>() };
};

} // namespace platform::test
