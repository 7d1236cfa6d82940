/*
 * Tests the lookup tables behind ExportApplication, TimelineExportFormat and ExtensionApplication,
 * and the queries that go through the shared ApplicationWorkspace. The table tests walk a Case
 * array row by row against the matching all...() list, so both the members and their order are
 * checked. The workspace-dependent tests derive from WithFakeWorkspace, which makes a
 * FakeWorkspace the shared workspace around each test. They set up installed copies and running
 * identifiers through its public fields, then read back which URLs reached open. The update tests
 * write extension manifests into temporary folders and check the version read and whether an
 * update is needed.
 */
#include "MUVInterchange/IAC/ApplicationWorkspace.hpp"
#include "MUVInterchange/IAC/ExportApplication.hpp"
#include "MUVInterchange/IAC/ExtensionApplication.hpp"

#include "Platform/Foundation/PropertyListCoder.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace MUVInterchange;
using platform::Url;

namespace {

// Applications are "installed" by bundle identifier; opened URLs are recorded.
class FakeWorkspace : public ApplicationWorkspace {
public:
    // Maps a bundle identifier to the URLs reported for it; an identifier missing from the map
    // reports none.
    std::map<std::string, std::vector<Url>> installed;
    // Identifiers that isRunning reports as running, matched by exact string.
    std::set<std::string> running;
    // Every URL passed to open, as its absolute string and in call order; tests count it to see
    // which actions reached the workspace.
    std::vector<std::string> opened;
    // Returned for any file path; it stays null until a test sets it.
    std::shared_ptr<platform::Image> icon;

    std::vector<Url> urlsForApplications(const std::string& bundleIdentifier) const override
    {
        auto found = installed.find(bundleIdentifier);
        // find instead of operator[] keeps the method const and does not insert an empty entry for
        // unknown identifiers.
        return found == installed.end() ? std::vector<Url> {} : found->second;
    }
    bool isRunning(const std::string& bundleIdentifier) const override { return running.contains(bundleIdentifier); }
    bool open(const Url& url) override
    {
        opened.push_back(url.absoluteString());
        // Always reports success, so open never fails inside these tests.
        return true;
    }
    std::shared_ptr<platform::Image> iconForFile(const std::string&) const override { return icon; }
};

class WithFakeWorkspace : public ::testing::Test {
protected:
    // The free functions such as urls and open consult the shared workspace, so it is set before
    // each test; TearDown resets it to null so no later test sees this one's state.
    void SetUp() override { ApplicationWorkspace::setShared(workspace); }
    void TearDown() override { ApplicationWorkspace::setShared(nullptr); }
    // Each test gets a new workspace, so installs and the opened list start empty.
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
};

} // namespace

TEST(ExportApplication, TableOfApplicationsIdentifiersAndFormats)
{
    using enum ExportApplication;
    using F = TimelineExportFormat;
    struct Case {
        ExportApplication application;
        const char* raw;
        const char* name;
        std::size_t identifiers;
        const char* firstIdentifier;
        F format;
        bool hasDownload;
    };
    // Row i is compared with element i of allExportApplications, so the row order must match that
    // list.
    const Case cases[] = {
        { premiere, "premiere", "Adobe Premiere Pro", 14, "com.adobe.PremierePro.CC11", F::xmeml, true },
        { audition, "audition", "Adobe Audition", 1, "com.adobe.Audition", F::xmeml, false },
        { logic, "logic", "Logic Pro", 1, "com.apple.logic10", F::interleavedAAF, false },
        { finalCutPro, "finalCutPro", "Final Cut Pro", 3, "com.apple.FinalCut", F::fcpxml, true },
        { resolve, "resolve", "DaVinci Resolve", 2, "com.blackmagic-design.DaVinciResolve", F::interleavedAAF, true },
        { protools, "protools", "Pro Tools", 1, "com.avid.ProTools", F::protoolsAAF, false },
        { mediaComposer, "mediaComposer", "Media Composer", 1, "com.avid.mediacomposer", F::protoolsAAF, false },
        { studioOne, "studioOne", "Studio One", 1, "com.presonus.studioone2", F::interleavedAAF, false },
    };
    // Checking the count first keeps the index i inside both lists.
    ASSERT_EQ(allExportApplications().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allExportApplications()[i], c.application);
        EXPECT_EQ(rawValue(c.application), c.raw);
        EXPECT_EQ(exportApplicationFromRawValue(c.raw), c.application);
        EXPECT_EQ(exportApplicationFromName(c.name), c.application);
        EXPECT_EQ(name(c.application), c.name);
        // Asserting the size before calling front keeps front from being called on an empty list.
        ASSERT_EQ(bundleIDs(c.application).size(), c.identifiers);
        EXPECT_EQ(bundleIDs(c.application).front(), c.firstIdentifier);
        EXPECT_EQ(recommendedFormat(c.application), c.format);
        EXPECT_EQ(downloadURL(c.application).has_value(), c.hasDownload);
        // Every application has a catalogue image, even with no workspace set.
        EXPECT_TRUE(image(c.application));
        // The encoder writes the raw value as a plain string, so an encoded value is the case
        // name, not the display name.
        EXPECT_EQ(platform::Encoder::encodeToValue(c.application), platform::Value(std::string(c.raw)));
    }
    // For premiere, the first of the 14 identifiers ends in CC11 and the last in 30; later tests
    // install under the last identifier to show that lookups scan all of them.
    EXPECT_EQ(bundleIDs(premiere).back(), "com.adobe.PremierePro.30");
    // Display names and case names are not interchangeable.
    EXPECT_FALSE(exportApplicationFromName("logic"));
    // The reverse holds too: a display name is not a raw value.
    EXPECT_FALSE(exportApplicationFromRawValue("Logic Pro"));
}

TEST(TimelineExportFormat, TableOfDisplayNamesExtensionsAndApplications)
{
    using enum TimelineExportFormat;
    struct Case {
        TimelineExportFormat format;
        const char* raw;
        const char* extension;
        ExportApplication application;
    };
    // Format raw values are display texts, unlike application raw values; protoolsAAF and
    // interleavedAAF share the aaf extension, so the extension alone cannot tell them apart.
    const Case cases[] = {
        { protoolsAAF, "Pro Tools AAF", "aaf", ExportApplication::protools },
        { interleavedAAF, "Interleaved AAF", "aaf", ExportApplication::logic },
        { fcpxml, "Final Cut Pro XML", "fcpxml", ExportApplication::finalCutPro },
        { xmeml, "Premiere XML", "xml", ExportApplication::premiere },
    };
    ASSERT_EQ(allTimelineExportFormats().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allTimelineExportFormats()[i], c.format);
        EXPECT_EQ(timelineExportFormatFromRawValue(c.raw), c.format);
        EXPECT_EQ(pathExtension(c.format), c.extension);
        EXPECT_EQ(recommendedApplication(c.format), c.application);
    }
    // fcpxml is a case name and an extension but not a raw value, so it is refused.
    EXPECT_FALSE(timelineExportFormatFromRawValue("fcpxml"));
}

TEST_F(WithFakeWorkspace, InstalledCopiesComeOnePerIdentifierInIdentifierOrder)
{
    const auto v24 = Url::fileURLWithPath("/apps/premiere-24.desktop");
    const auto v25 = Url::fileURLWithPath("/apps/premiere-25.desktop");
    // The .25 identifier is installed first and has two URLs. The expected result v24, v25 shows
    // that urls follows the order of bundleIDs(premiere), not the order of installation, and keeps
    // only the first URL of each identifier, so other-25 is dropped.
    workspace->installed["com.adobe.PremierePro.25"] = { v25, Url::fileURLWithPath("/apps/other-25.desktop") };
    workspace->installed["com.adobe.PremierePro.24"] = { v24 };
    EXPECT_EQ(urls(ExportApplication::premiere), (std::vector { v24, v25 }));
    // url is the first entry of urls, here v24.
    EXPECT_EQ(url(ExportApplication::premiere), v24);
    // logic has nothing installed, so its url is empty.
    EXPECT_FALSE(url(ExportApplication::logic));

    open(ExportApplication::premiere);
    open(ExportApplication::logic); // not installed: nothing
    download(ExportApplication::audition); // no product page: nothing
    // Of these four calls, only premiere (opening v24) and resolve (its download page) reach the
    // workspace. audition's row in the table has no download URL.
    download(ExportApplication::resolve);
    // The two silent calls are why exactly two URLs were opened.
    ASSERT_EQ(workspace->opened.size(), 2u);
    EXPECT_EQ(workspace->opened[0], v24.absoluteString());
    EXPECT_EQ(workspace->opened[1], downloadURL(ExportApplication::resolve)->absoluteString());
}

TEST_F(WithFakeWorkspace, OpenAfterExportNeedsAnInstalledCopyOtherThanResolveOrMediaComposer)
{
    // With nothing installed, no application allows opening after export.
    for (auto application : allExportApplications())
        EXPECT_FALSE(allowsOpenAfterExport(application)) << rawValue(application);
    // Each application gets one copy, under the last of its identifiers, so allowsOpenAfterExport
    // must look past the first identifier to find it.
    for (auto application : allExportApplications())
        workspace->installed[bundleIDs(application).back()]
            = { Url::fileURLWithPath("/apps/" + rawValue(application)) };
    for (auto application : allExportApplications()) {
        // resolve and mediaComposer stay false even with a copy installed.
        const bool expected
            = application != ExportApplication::resolve && application != ExportApplication::mediaComposer;
        EXPECT_EQ(allowsOpenAfterExport(application), expected) << rawValue(application);
    }
}

TEST_F(WithFakeWorkspace, RunningAndIconFollowTheWorkspace)
{
    // The name of this test identifier differs from finalCutPro's first identifier,
    // com.apple.FinalCut, so isRunning must check more than the first identifier.
    workspace->running.insert("com.apple.FinalCutTrial");
    EXPECT_TRUE(isRunning(ExportApplication::finalCutPro));
    EXPECT_FALSE(isRunning(ExportApplication::logic));

    // The icon needs an installed copy whose file exists; otherwise the catalogue image stands in.
    platform::test::TestFolder folder;
    // The workspace has an icon before any copy exists, so a missing icon below can only come from
    // the file check.
    workspace->icon = platform::Image::withSize({ 8, 8 });
    // missing.desktop is never written, so the installed copy points at no file.
    workspace->installed["com.apple.FinalCut"] = { Url::fileURLWithPath(folder / "missing.desktop") };
    EXPECT_FALSE(finderIcon(ExportApplication::finalCutPro));
    // With no usable copy, the extension's image falls back to the export application's catalogue
    // image.
    EXPECT_EQ(image(ExtensionApplication::finalCutPro), image(ExportApplication::finalCutPro));
    // folder.write creates the file and returns its path, so this copy now exists on disk.
    workspace->installed["com.apple.FinalCut"] = { Url::fileURLWithPath(folder.write("fcp.desktop")) };
    EXPECT_EQ(finderIcon(ExportApplication::finalCutPro), workspace->icon);
    // Once the copy exists, the extension image is the workspace icon itself, the same shared
    // pointer.
    EXPECT_EQ(image(ExtensionApplication::finalCutPro), workspace->icon);
}

TEST(ExtensionApplication, TableOfHostsAndServices)
{
    using enum ExtensionApplication;
    struct Case {
        ExtensionApplication application;
        const char* raw;
        const char* name;
        std::optional<ExportApplication> exportApplication;
        std::optional<TimelineExportFormat> format;
        const char* version;
        bool webService;
        bool updateable;
    };
    // resolve recommends protoolsAAF here, while ExportApplication::resolve recommends
    // interleavedAAF, so the extension table carries its own format. Non-updateable rows have an
    // empty version.
    const Case cases[] = {
        { finalCutPro, "finalCutPro", "Final Cut Pro", ExportApplication::finalCutPro, TimelineExportFormat::fcpxml, "",
            false, false },
        { premiere, "premiere", "Adobe Premiere Pro", ExportApplication::premiere, TimelineExportFormat::xmeml, "1.0.4",
            false, true },
        { resolve, "resolve", "DaVinci Resolve", ExportApplication::resolve, TimelineExportFormat::protoolsAAF, "1.1.1",
            false, true },
        { epidemic, "epidemic", "Epidemic Sound", std::nullopt, std::nullopt, "", true, false },
        { frameIO, "frameIO", "Frame.io", std::nullopt, std::nullopt, "", true, false },
    };
    ASSERT_EQ(allExtensionApplications().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allExtensionApplications()[i], c.application);
        EXPECT_EQ(extensionApplicationFromRawValue(c.raw), c.application);
        EXPECT_EQ(extensionApplicationFromName(c.name), c.application);
        EXPECT_EQ(exportApplication(c.application), c.exportApplication);
        EXPECT_EQ(recommendedFormat(c.application), c.format);
        EXPECT_EQ(version(c.application), c.version);
        EXPECT_EQ(isWebService(c.application), c.webService);
        EXPECT_EQ(isUpdateable(c.application), c.updateable);
        // Every row shares one extension name.
        EXPECT_EQ(extensionName(c.application), "MUV Audio Zuvavu");
        EXPECT_TRUE(image(c.application));
        // Services are always "installed"; their addresses name nothing on disk.
        if (c.webService) {
            EXPECT_TRUE(isHostInstalled(c.application));
            EXPECT_FALSE(extensionInstalled(c.application));
        }
        // Only updateable rows are checked against needsUpdate; for the others it must be false
        // whatever is on disk.
        if (!c.updateable) {
            EXPECT_FALSE(needsUpdate(c.application));
        }
    }
    // finalCutPro has no extension path, and without one it is never reported as installed.
    EXPECT_FALSE(extensionPath(finalCutPro));
    EXPECT_FALSE(extensionInstalled(finalCutPro));
    // premiere's extension sits at a fixed absolute path, so this check does not depend on the
    // workspace.
    EXPECT_EQ(extensionPath(premiere), "/Library/Application Support/Adobe/CEP/extensions/com.muvola.talvex");
    // std::nullopt sits between the three hosts and the two web services in the list for the
    // interface.
    const std::vector<std::optional<ExtensionApplication>> forUI { finalCutPro, premiere, resolve, std::nullopt,
        epidemic, frameIO };
    EXPECT_EQ(extensionsForUI(), forUI);
}

TEST(ExtensionApplication, MarkerColoursAreMatchedByExactName)
{
    using enum ExtensionApplication;
    auto green = getMarkerColor(premiere, "Green");
    ASSERT_TRUE(green);
    // Only the red and blue components are checked here, against exact float values.
    EXPECT_FLOAT_EQ(float(green->redComponent()), 0.44315225f);
    EXPECT_FLOAT_EQ(float(green->blueComponent()), 0.21479481f);
    // The lowercase name finds nothing, so the match is case-sensitive.
    EXPECT_FALSE(getMarkerColor(premiere, "green"));
    // Mint exists for resolve but not for premiere, so each host has its own colour table.
    EXPECT_FALSE(getMarkerColor(premiere, "Mint"));
    auto mint = getMarkerColor(resolve, "Mint");
    ASSERT_TRUE(mint);
    EXPECT_FLOAT_EQ(float(mint->greenComponent()), 0.86069006f);
    EXPECT_DOUBLE_EQ(mint->alphaComponent(), 1);
    // finalCutPro and epidemic have no colour tables, so any name finds nothing.
    EXPECT_FALSE(getMarkerColor(finalCutPro, "Blue"));
    EXPECT_FALSE(getMarkerColor(epidemic, "Blue"));
}

TEST_F(WithFakeWorkspace, ServicesOpenTheirAddressAndHostsTheirApplication)
{
    // For a web service, open and download both open its extensionPath. For a host, download opens
    // the download page of the matching ExportApplication.
    open(ExtensionApplication::frameIO);
    download(ExtensionApplication::epidemic);
    download(ExtensionApplication::premiere);
    ASSERT_EQ(workspace->opened.size(), 3u);
    EXPECT_EQ(workspace->opened[0], *extensionPath(ExtensionApplication::frameIO));
    EXPECT_EQ(workspace->opened[1], *extensionPath(ExtensionApplication::epidemic));
    EXPECT_EQ(workspace->opened[2], downloadURL(ExportApplication::premiere)->absoluteString());
    // A host counts as installed only when the workspace lists a copy of its application, and this
    // workspace lists none.
    EXPECT_FALSE(isHostInstalled(ExtensionApplication::premiere));
}

TEST(ExtensionApplication, UpdateFollowsTheInstalledManifestAndSignature)
{
    using enum ExtensionApplication;
    const std::string premiereManifest = "CSXS/manifest.xml";
    const std::string signature = "META-INF/signatures.xml";
    // Builds a premiere manifest whose ExtensionBundleVersion attribute holds the given version.
    auto premiereXML = [](const std::string& version) {
        return "<ExtensionManifest ExtensionBundleVersion=\"" + version + "\"><x/></ExtensionManifest>";
    };
    struct Case {
        const char* name;
        ExtensionApplication application;
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<std::string> installed;
        bool needsUpdate;
    };
    // Each premiere row also writes an empty signature file. Only exactly 1.0.4 avoids an update:
    // 1.0.10 needs one too, so the installed version is compared for equality with the expected
    // one, not for being older.
    const Case cases[] = {
        { "same version", premiere, { { premiereManifest, premiereXML("1.0.4") }, { signature, "" } }, "1.0.4", false },
        { "older version", premiere, { { premiereManifest, premiereXML("1.0.3") }, { signature, "" } }, "1.0.3", true },
        { "newer version", premiere, { { premiereManifest, premiereXML("1.0.10") }, { signature, "" } }, "1.0.10",
            true },
        { "no version attribute", premiere, { { premiereManifest, "<ExtensionManifest/>" }, { signature, "" } },
            std::nullopt, true },
        { "manifest that does not parse", premiere, { { premiereManifest, "<ExtensionManifest" }, { signature, "" } },
            std::nullopt, true },
        // A document type that declares an entity is refused: nothing is expanded, no version is read.
        { "manifest with an entity", premiere,
            { { premiereManifest,
                  "<!DOCTYPE m [<!ENTITY v \"1.0.4\">]><ExtensionManifest ExtensionBundleVersion=\"&v;\"/>" },
                { signature, "" } },
            std::nullopt, true },
        { "resolve current", resolve,
            { { "manifest.xml", "<Manifest><Plugin><Version>1.1.1</Version></Plugin></Manifest>" } }, "1.1.1", false },
        { "resolve without version text", resolve,
            { { "manifest.xml", "<Manifest><Plugin><Version></Version></Plugin></Manifest>" } }, std::nullopt, true },
        { "resolve without plugin", resolve, { { "manifest.xml", "<Manifest><Version>1.1.1</Version></Manifest>" } },
            std::nullopt, true },
    };
    // Each case gets its own new folder, so files from one case never reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::test::TestFolder folder;
        for (const auto& [name, contents] : c.files)
            folder.write(name, contents);
        const auto url = Url::fileURLWithPath(folder.path().string(), true);
        // A version that cannot be read gives an empty optional, and that always means an update
        // is needed.
        EXPECT_EQ(installedVersion(c.application, url), c.installed);
        EXPECT_EQ(needsUpdate(c.application, url), c.needsUpdate);
    }

    // A missing extension needs an update; so does an unsigned one, which is logged.
    EXPECT_TRUE(needsUpdate(premiere, Url::fileURLWithPath("/nonexistent/com.muvola.talvex", true)));
    // This folder has the current manifest but no signature file.
    platform::test::TestFolder unsigned_;
    unsigned_.write(premiereManifest, premiereXML("1.0.4"));
    platform::test::LogCapture log;
    const auto url = Url::fileURLWithPath(unsigned_.path().string(), true);
    EXPECT_FALSE(isSigned(premiere, url));
    // resolve's signing check passes on the same folder, so the signature file is required only
    // for premiere.
    EXPECT_TRUE(isSigned(resolve, url));
    // The version matches, yet the missing signature still makes an update necessary.
    EXPECT_TRUE(needsUpdate(premiere, url));
    // The logged message names the folder's full path.
    EXPECT_TRUE(log.contains("This is an unsigned version of the extension " + unsigned_.path().string()
        + ". You must sign it before distribution."));
}

TEST(ApplicationWorkspace, IconOfADesktopEntryIsItsImageFileByAbsolutePath)
{
    platform::test::TestFolder folder;
    // folder.write returns the absolute path of the image file, which is put into the entry's Icon
    // key below.
    const auto icon = folder.write("icon.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>)");
    const auto withFile = folder.write("a.desktop", "[Desktop Entry]\nName=A\nIcon=" + icon + "\nExec=a\n");
    // A bare icon name rather than a path gives no image.
    const auto themed = folder.write("b.desktop", "[Desktop Entry]\nName=B\nIcon=audio-x-generic\nExec=b\n");
    const auto without = folder.write("c.desktop", "[Desktop Entry]\nName=C\nExec=c\n");
    // A directly constructed workspace, not the shared one, so this checks the real desktop-entry
    // reading.
    ApplicationWorkspace workspace;
    EXPECT_TRUE(workspace.iconForFile(withFile));
    EXPECT_FALSE(workspace.iconForFile(themed));
    EXPECT_FALSE(workspace.iconForFile(without));
    // A desktop file that does not exist gives no image, with no error thrown.
    EXPECT_FALSE(workspace.iconForFile(folder / "missing.desktop"));
}
