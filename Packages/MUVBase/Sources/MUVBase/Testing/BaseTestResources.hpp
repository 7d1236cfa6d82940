#pragma once

#include "Platform/Foundation/Url.hpp"

#include <optional>
#include <vector>

namespace MUVBase {

// Well-known locations for tests: the temporary folder, the main application's caches folder and
// the sample media and XML files kept beside the audio package's tests in the source tree. Each
// location is worked out once. Fixtures are absent where the source tree is not (another machine,
// an installed product); a present one does not promise that its file exists.
struct BaseTestResources {
    BaseTestResources() = delete;

    static const platform::Url& tempDirectory();
    // ~/Library/Caches/com.muvola.MUV, whatever bundle runs.
    static const platform::Url& muvCachesDirectory();

    struct Audio {
        static const std::optional<platform::Url>& folder();
        static const std::optional<platform::Url>& bext();
        static const std::optional<platform::Url>& bext2();
        static const std::optional<platform::Url>& bext3();
        static const std::optional<platform::Url>& boom();
        static const std::optional<platform::Url>& counting();
        static const std::optional<platform::Url>& footstep();
        static const std::optional<platform::Url>& id3();
        static const std::optional<platform::Url>& chapters_mp3();
        static const std::optional<platform::Url>& zeroDuration();
        static const std::optional<platform::Url>& noDataChunk();

        // The everyday fixtures that are present, in a fixed order; settable for the process.
        // Reads and assignments may come from any thread.
        static std::vector<platform::Url> allCases();
        static void setAllCases(std::vector<platform::Url> cases);

        struct Formats {
            static const std::optional<platform::Url>& folder();
            static const std::optional<platform::Url>& tabla();
            static const std::optional<platform::Url>& tabla_aac();
            static const std::optional<platform::Url>& tabla_aif();
            static const std::optional<platform::Url>& tabla_amb();
            static const std::optional<platform::Url>& tabla_caf();
            static const std::optional<platform::Url>& tabla_flac();
            static const std::optional<platform::Url>& tabla_m4a();
            static const std::optional<platform::Url>& tabla_mov_mp4();
            static const std::optional<platform::Url>& tabla_mov_wav();
            static const std::optional<platform::Url>& tabla_mp2();
            static const std::optional<platform::Url>& tabla_mp3();
            static const std::optional<platform::Url>& tabla_mp4();
            static const std::optional<platform::Url>& tabla_multichannel_wav();
            static const std::optional<platform::Url>& tabla_ogg();
            static const std::optional<platform::Url>& tabla_opus();
            static const std::optional<platform::Url>& tabla_w64();
            static const std::optional<platform::Url>& tabla_wav();
            static const std::optional<platform::Url>& tabla_wv();
        };
    };

    struct XML {
        static const std::optional<platform::Url>& folder();
        static const std::optional<platform::Url>& demoPackIndex();
        static const std::optional<platform::Url>& syntheticDronesIndex();
    };

    // The fixture folder found by walking up from `start` (a file): the first folder on the way
    // that holds "MUVAudio/Tests/MUVAudioTests/TestResources". Folders that cannot be listed are
    // passed over.
    static std::optional<platform::Url> findResourcesFolder(const platform::Url& start);

private:
    static const std::optional<platform::Url>& resourcesFolder();
};

} // namespace MUVBase
