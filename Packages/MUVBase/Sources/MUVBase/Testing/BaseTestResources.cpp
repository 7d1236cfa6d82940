/*
 * Works out test fixture locations once per process and hands them out as references to
 * function-local statics. The fixture root is found by walking up from this source file's path,
 * which the build supplies, to a folder holding the audio package's test resources. Each fixture
 * is its parent's location plus one component, and an absent parent makes every location below it
 * absent. A settable, lock-guarded list of the everyday audio fixtures starts from whichever of
 * seven of them are present.
 */
#include "MUVBase/Testing/BaseTestResources.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include <mutex>

// The build passes this file's absolute path, so that nothing committed names a folder of the
// machine that builds.
#ifndef MUV_BASE_TEST_RESOURCES_SOURCE
#define MUV_BASE_TEST_RESOURCES_SOURCE ""
#endif

namespace MUVBase {

namespace {

    // Keeps absence flowing down the chain: a missing parent yields a missing child, never a
    // relative path.
    std::optional<platform::Url> appending(const std::optional<platform::Url>& parent, const char* component)
    {
        if (!parent)
            return std::nullopt;
        return parent->appendingPathComponent(component);
    }

    // Each member is computed on first use under the static-local once-guard.
#define MUV_FIXTURE(Type, name, parent, component)                                                                     \
    const std::optional<platform::Url>& Type::name()                                                                   \
    {                                                                                                                  \
        static const auto value = appending(parent(), component);                                                      \
        return value;                                                                                                  \
    }

    // The list of fixtures that allCases() returns, together with the lock that guards it.
    struct AllCases {
        std::mutex mutex;
        std::vector<platform::Url> cases;
    };

} // namespace

const platform::Url& BaseTestResources::tempDirectory()
{
    // Read once; later changes to the temporary directory setting are not seen.
    static const auto value = platform::FileManager::defaultManager().temporaryDirectory();
    return value;
}

const platform::Url& BaseTestResources::muvCachesDirectory()
{
    // The path is fixed to the main application's bundle identifier, whichever bundle runs the
    // tests.
    static const auto value = platform::FileManager::defaultManager()
                                  .homeDirectoryForCurrentUser()
                                  .appendingPathComponent("Library")
                                  .appendingPathComponent("Caches")
                                  .appendingPathComponent("com.muvola.MUV");
    return value;
}

// Example: from Packages/MUVBase/Sources/Testing/BaseTestResources.cpp the walk lists Testing,
// then Sources, which holds a MUVAudio folder without the test resources and is passed over, then
// MUVBase, then Packages, whose MUVAudio holds them.
std::optional<platform::Url> BaseTestResources::findResourcesFolder(const platform::Url& start)
{
    auto& manager = platform::FileManager::defaultManager();
    auto folder = start;
    while (true) {
        // Dropping the last component first turns the starting file into its folder, and each
        // later pass climbs one level.
        folder = folder.deletingLastPathComponent();
        std::vector<std::string> names;
        try {
            // Only the names are read here; whether MUVAudio contains the resource path is checked
            // separately below.
            names = manager.contentsOfDirectory(folder.path());
        } catch (const platform::Error&) {
            // a folder that cannot be listed has nothing to offer; go on upwards
        }
        for (const auto& name : names) {
            if (name != "MUVAudio")
                continue;
            // The resource path is built as a string and tested for existence, so a MUVAudio
            // folder without it does not end the search.
            auto path = folder.appendingPathComponent("MUVAudio").path() + "/Tests/MUVAudioTests/TestResources";
            if (manager.fileExists(path))
                return QRVKUtils::fileURLWithPath(
                    path, std::nullopt, platform::BookmarkResolutionOptions::withSecurityScope);
        }
        // The check runs after the listing, so the root folder "/" is also searched before the
        // walk stops with nothing.
        if (folder.path().size() < 2)
            return std::nullopt;
    }
}

const std::optional<platform::Url>& BaseTestResources::resourcesFolder()
{
    // The lambda runs once, on first use, and its result is kept for the process.
    static const auto value = []() -> std::optional<platform::Url> {
        std::string source = MUV_BASE_TEST_RESOURCES_SOURCE;
        // An empty or relative source path, including the empty default, leaves the resources
        // folder absent, and with it every fixture.
        if (source.empty() || source.front() != '/')
            return std::nullopt;
        return findResourcesFolder(platform::Url::fileURLWithPath(source));
    }();
    return value;
}

// Inside each struct, the parent named folder is that struct's own folder, so Formats chains from
// Audio::folder and Audio from resourcesFolder; for example, bext resolves to the resources
// folder, then "audio", then "bext.wav".
MUV_FIXTURE(BaseTestResources::Audio, folder, BaseTestResources::resourcesFolder, "audio")
MUV_FIXTURE(BaseTestResources::Audio, bext, folder, "bext.wav")
MUV_FIXTURE(BaseTestResources::Audio, bext2, folder, "bext2.wav")
MUV_FIXTURE(BaseTestResources::Audio, bext3, folder, "bext3.wav")
MUV_FIXTURE(BaseTestResources::Audio, boom, folder, "Boom.muvAudio")
MUV_FIXTURE(BaseTestResources::Audio, counting, folder, "12345678910.wav")
MUV_FIXTURE(BaseTestResources::Audio, footstep, folder, "hoof.m4a")
MUV_FIXTURE(BaseTestResources::Audio, id3, folder, "id3.mp3")
MUV_FIXTURE(BaseTestResources::Audio, chapters_mp3, folder, "chapters.mp3")
MUV_FIXTURE(BaseTestResources::Audio, zeroDuration, folder, "zero_duration_invalid_file.wav")
MUV_FIXTURE(BaseTestResources::Audio, noDataChunk, folder, "no_data_chunk.wav")

MUV_FIXTURE(BaseTestResources::Audio::Formats, folder, BaseTestResources::Audio::folder, "formats")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla, folder, "tabla_m4a")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_aac, folder, "tabla.aac")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_aif, folder, "tabla.aif")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_amb, folder, "tabla.amb")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_caf, folder, "tabla.caf")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_flac, folder, "tabla.flac")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_m4a, folder, "tabla.m4a")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_mov_mp4, folder, "tabla-mp4.mov")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_mov_wav, folder, "tabla-wav.mov")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_mp2, folder, "tabla.mp2")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_mp3, folder, "tabla.mp3")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_mp4, folder, "tabla.mp4")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_multichannel_wav, folder, "tabla_6_channel.wav")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_ogg, folder, "tabla.ogg")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_opus, folder, "tabla.opus")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_w64, folder, "tabla.w64")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_wav, folder, "tabla.wav")
MUV_FIXTURE(BaseTestResources::Audio::Formats, tabla_wv, folder, "tabla.wv")

MUV_FIXTURE(BaseTestResources::XML, folder, BaseTestResources::resourcesFolder, "xml")
MUV_FIXTURE(BaseTestResources::XML, demoPackIndex, folder, "demoPackIndexMetadata.xml")
MUV_FIXTURE(BaseTestResources::XML, syntheticDronesIndex, folder, "syntheticDronesMetadata.xml")

#undef MUV_FIXTURE

namespace {

    // The settable list sits behind a lock: tests on several threads may read while one assigns.
    AllCases& allCasesStorage()
    {
        // The start list is built once, from seven fixtures in this order, leaving out absent
        // ones; bext3, zeroDuration, noDataChunk and the Formats files are not part of it.
        static AllCases storage { .cases = [] {
            std::vector<platform::Url> initial;
            using Audio = BaseTestResources::Audio;
            for (const auto* member : { &Audio::bext(), &Audio::bext2(), &Audio::boom(), &Audio::counting(),
                     &Audio::footstep(), &Audio::id3(), &Audio::chapters_mp3() })
                if (*member)
                    initial.push_back(**member);
            return initial;
        }() };
        return storage;
    }

} // namespace

// A copy is returned under the lock, so a later setAllCases does not change a vector the caller
// already holds.
std::vector<platform::Url> BaseTestResources::Audio::allCases()
{
    auto& storage = allCasesStorage();
    std::lock_guard lock(storage.mutex);
    return storage.cases;
}

// The whole list is replaced; the start list is not kept or merged.
void BaseTestResources::Audio::setAllCases(std::vector<platform::Url> cases)
{
    auto& storage = allCasesStorage();
    std::lock_guard lock(storage.mutex);
    storage.cases = std::move(cases);
}

} // namespace MUVBase
