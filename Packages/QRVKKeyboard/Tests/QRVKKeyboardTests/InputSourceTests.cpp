/*
 * Checks the input-source layer: the fixed table of input-source identifiers, the platform
 * category and type texts, the InputSource value, the InputSourceRef query and selection calls,
 * and the trackers that follow the current keyboard. The fixture installs a FakeInputSourceBackend
 * into platform::TextInputSources for each test and restores the previous backend in TearDown, so
 * every InputSourceRef call and tracker refresh reads the fake's fields. Tests drive changes
 * through switchTo, which writes the current keyboard and layout and then posts the
 * selection-changed notification that trackers refresh on. Handlers are expected to run once when
 * set and afterwards only when the tracked value really differs.
 */
#include "TestTracker.hpp"

#include "QRVKKeyboard/Keyboard/InputSource.hpp"
#include "QRVKKeyboard/Keyboard/InputSourceRef.hpp"
#include "QRVKKeyboard/Keyboard/KeyboardGlobal.hpp"

#include "Platform/AppKit/SessionTextInputSourceBackend.hpp"
#include "Platform/Foundation/Thread.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace QRVKKeyboard;
using Keyboard::InputSource;
using ID = InputSource::ID;
using platform::TextInputSource;
using platform::TextInputSourceRef;
using QRVKKeyboardTests::TestTracker;

namespace {

// Builds a source from a property map alone: name, identifier, keyboard category and a type that
// defaults to keyboard layout, so tests can make sources with identifiers or types the table does
// not know.
TextInputSourceRef source(
    const std::string& name, const std::string& id, const std::string& type = TextInputSource::typeKeyboardLayout)
{
    // Sources are shared pointers, so list checks such as allEnabled compare the very us and
    // german objects by pointer, not by content.
    return std::make_shared<TextInputSource>(std::map<std::string, std::string> {
        { TextInputSource::propertyLocalizedName, name },
        { TextInputSource::propertyInputSourceID, id },
        { TextInputSource::propertyInputSourceCategory, TextInputSource::categoryKeyboard },
        { TextInputSource::propertyInputSourceType, type },
    });
}

// Sources that tests switch between; selecting one makes it current and reports the change as the
// session does.
class FakeInputSourceBackend : public platform::TextInputSourceBackend {
public:
    // The nullptr that SetUp puts here lets tests see that InputSourceRef lists drop null entries:
    // allEnabled expects just {us, german}.
    std::vector<TextInputSourceRef> enabled;
    // Appended only when all installed sources are asked for; with the null dropped, allInstalled
    // then sees three sources: U.S., German and Dvorak.
    std::vector<TextInputSourceRef> installedOnly;
    // current answers currentKeyboard, currentLayout answers currentKeyboardLayout, and ascii
    // answers both ASCII-capable queries and is the one non-null entry of asciiCapableSources.
    TextInputSourceRef current;
    TextInputSourceRef currentLayout;
    TextInputSourceRef ascii;

    std::vector<TextInputSourceRef> sources(bool includeAllInstalled) override
    {
        auto out = enabled;
        if (includeAllInstalled)
            out.insert(out.end(), installedOnly.begin(), installedOnly.end());
        return out;
    }
    // The trailing nullptr is why asciiCapable is expected to return {us} alone.
    std::vector<TextInputSourceRef> asciiCapableSources() override { return { ascii, nullptr }; }
    TextInputSourceRef currentKeyboard() override { return current; }
    TextInputSourceRef currentKeyboardLayout() override { return currentLayout; }
    TextInputSourceRef currentASCIICapableKeyboard() override { return ascii; }
    TextInputSourceRef currentASCIICapableKeyboardLayout() override { return ascii; }
    // Makes the source both keyboard and layout and reports noErr, which InputSourceRef::select is
    // expected to pass back as 0.
    std::int32_t select(const TextInputSourceRef& source) override
    {
        switchTo(source, source);
        return platform::noErr;
    }

    // The fields are written before the notification is posted, so anything refreshing on it reads
    // the new values; tests read handler counts right after this returns on the main thread.
    void switchTo(TextInputSourceRef keyboard, TextInputSourceRef layout)
    {
        current = std::move(keyboard);
        currentLayout = std::move(layout);
        platform::TextInputSources::postKeyboardSelectionDidChange();
    }
};

class InputSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        us = source("U.S.", "com.apple.keylayout.US");
        german = source("German", "com.apple.keylayout.German");
        backend = std::make_shared<FakeInputSourceBackend>();
        backend->enabled = { us, german, nullptr };
        backend->installedOnly = { source("Dvorak", "com.apple.keylayout.Dvorak") };
        backend->current = us;
        backend->currentLayout = us;
        backend->ascii = us;
        // The previous backend is kept so TearDown can put it back for later tests and for the
        // shared tracker.
        saved = platform::TextInputSources::backend();
        platform::TextInputSources::setBackend(backend);
    }
    void TearDown() override { platform::TextInputSources::setBackend(saved); }

    TextInputSourceRef us;
    TextInputSourceRef german;
    std::shared_ptr<FakeInputSourceBackend> backend;
    std::shared_ptr<platform::TextInputSourceBackend> saved;
};

} // namespace

// Each raw value must be unique and read back to its own ID, and lookup is exact: case, a leading
// space or an empty text give no ID, while "?" reads as other. Some raw values differ from the ID
// name, e.g. the German-DIN-2137 layout reads as germanStandard.
TEST(InputSourceID, IdentifiersReadBackExactlyAndOnlyExactly)
{
    const auto& all = InputSource::allIDs();
    // The count pins the table size, so adding or removing an ID must change this number.
    ASSERT_EQ(all.size(), 246u);
    std::set<std::string> seen;
    for (auto id : all) {
        const auto& raw = InputSource::rawValue(id);
        // A false second from insert means two IDs share a raw text, which would make
        // idFromRawValue ambiguous.
        EXPECT_TRUE(seen.insert(raw).second) << raw;
        EXPECT_EQ(InputSource::idFromRawValue(raw), id) << raw;
    }
    EXPECT_EQ(all.front(), ID::assistiveControl);
    EXPECT_EQ(all.back(), ID::other);

    struct Case {
        const char* text;
        std::optional<ID> id;
    };
    const Case cases[] = {
        { "com.apple.keylayout.US", ID::us },
        { "?", ID::other },
        { "com.apple.keylayout.us", std::nullopt },
        { "", std::nullopt },
        { "com.apple.keylayout.German-DIN-2137", ID::germanStandard },
        { "com.apple.inputmethod.Kotoeri.KanaTyping.Japanese.HalfWidthKana", ID::japaneseHalfWidthKatakana },
        { "com.apple.keylayout.Anjal", ID::tmailAnjalKL },
        { "com.apple.keylayout.UnicodeHexInput", ID::unicodeHexInput },
        { " com.apple.keylayout.US", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputSource::idFromRawValue(c.text), c.id) << c.text;
}

// Every category and type must map to its platform text and back; parsing is case-sensitive and
// per kind.
TEST(InputSourceID, CategoriesAndTypesMapToThePlatformTexts)
{
    using C = InputSource::Category;
    using T = InputSource::SourceType;
    const std::pair<C, const char*> categories[] = {
        { C::keyboard, "TISCategoryKeyboardInputSource" },
        { C::palette, "TISCategoryPaletteInputSource" },
        { C::ink, "TISCategoryInkInputSource" },
    };
    for (auto [category, text] : categories) {
        EXPECT_EQ(InputSource::cfString(category), text);
        EXPECT_EQ(InputSource::categoryFromCFString(text), category);
    }
    const std::pair<T, const char*> types[] = {
        { T::keyboardLayout, "TISTypeKeyboardLayout" },
        { T::keyboardInputMethodWithoutModes, "TISTypeKeyboardInputMethodWithoutModes" },
        { T::keyboardInputMethodModeEnabled, "TISTypeKeyboardInputMethodModeEnabled" },
        { T::keyboardInputMode, "TISTypeKeyboardInputMode" },
        { T::characterPalette, "TISTypeCharacterPalette" },
        { T::keyboardViewer, "TISTypeKeyboardViewer" },
        { T::ink, "TISTypeInk" },
    };
    for (auto [type, text] : types) {
        EXPECT_EQ(InputSource::cfString(type), text);
        EXPECT_EQ(InputSource::sourceTypeFromCFString(text), type);
    }
    // A type text is not a category text, even though both name ink.
    EXPECT_FALSE(InputSource::categoryFromCFString("TISTypeInk"));
    EXPECT_FALSE(InputSource::sourceTypeFromCFString("tistypeink"));
    EXPECT_EQ(InputSourceRef::cfString(InputSourceRef::Property::bundleID), "TISPropertyBundleID");
}

// Equality and hashing cover both the name and the ID; a default value is an empty name with ID
// other.
TEST(InputSourceValue, EqualityNeedsNameAndIdentifier)
{
    InputSource a { "U.S.", ID::us };
    EXPECT_EQ(a, (InputSource { "U.S.", ID::us }));
    EXPECT_NE(a, (InputSource { "US", ID::us }));
    EXPECT_NE(a, (InputSource { "U.S.", ID::abc }));
    // Equal values must hash equal so InputSource can key unordered containers.
    EXPECT_EQ(std::hash<InputSource> {}(a), std::hash<InputSource> {}(InputSource { "U.S.", ID::us }));
    EXPECT_EQ(InputSource {}, (InputSource { "", ID::other }));
}

TEST_F(InputSourceTest, SourceListsAndPropertiesComeFromTheBackEnd)
{
    EXPECT_EQ(InputSourceRef::allEnabled(), (std::vector<TextInputSourceRef> { us, german }));
    EXPECT_EQ(InputSourceRef::allInstalled().size(), 3u);
    EXPECT_EQ(InputSourceRef::asciiCapable(), (std::vector<TextInputSourceRef> { us }));

    EXPECT_EQ(InputSourceRef::getLocalizedName(german), "German");
    EXPECT_EQ(InputSourceRef::getInputSourceIDString(german), "com.apple.keylayout.German");
    EXPECT_EQ(InputSourceRef::getInputSourceID(german), ID::german);
    // The source helper sets no bundle-ID property, so reading it yields an empty optional.
    EXPECT_FALSE(InputSourceRef::getBundleID(german));
    EXPECT_EQ(InputSourceRef::getCategory(german), InputSource::Category::keyboard);
    EXPECT_EQ(InputSourceRef::getType(german), InputSource::SourceType::keyboardLayout);

    // The raw identifier string is still returned for an unknown source, while the typed ID and
    // type readers give empty optionals; a null source reads as no name.
    auto unknown = source("Neo 2", "xkb:de(neo)", "TISTypeSomethingElse");
    EXPECT_EQ(InputSourceRef::getInputSourceIDString(unknown), "xkb:de(neo)");
    EXPECT_FALSE(InputSourceRef::getInputSourceID(unknown));
    EXPECT_FALSE(InputSourceRef::getType(unknown));
    EXPECT_FALSE(InputSourceRef::getLocalizedName(nullptr));
}

TEST_F(InputSourceTest, ChangingSourcesAnswersTheBackEndsStatus)
{
    // 0 is the platform::noErr the fake's select returns, passed through unchanged.
    EXPECT_EQ(InputSourceRef::select(german), 0);
    EXPECT_EQ(backend->current, german);
    // What the back end cannot do, and requests without a source, answer -50.
    EXPECT_EQ(InputSourceRef::enable(german), -50);
    EXPECT_EQ(InputSourceRef::disable(german), -50);
    EXPECT_EQ(InputSourceRef::deselect(german), -50);
    EXPECT_EQ(InputSourceRef::select(nullptr), -50);
}

TEST_F(InputSourceTest, SettingAHandlerCallsItAtOnceAndThenOnlyOnChanges)
{
    // The tracker reads the fake when made, so both values are U.S. before any handler exists.
    auto tracker = TestTracker::make();
    EXPECT_EQ(tracker->keyboard(), (InputSource { "U.S.", ID::us }));
    EXPECT_EQ(tracker->lastASCIICapableKeyboardLayout(), (InputSource { "U.S.", ID::us }));

    int keyboardCalls = 0;
    int layoutCalls = 0;
    tracker->setCurrentKeyboardDidChangeHandler([&] { ++keyboardCalls; });
    tracker->setCurrentKeyboardLayoutDidChangeHandler([&] { ++layoutCalls; });
    // Each setter calls its new handler once immediately, which is why both counts start at 1.
    EXPECT_EQ(keyboardCalls, 1);
    EXPECT_EQ(layoutCalls, 1);

    // A notification that changes nothing calls nobody.
    platform::TextInputSources::postKeyboardSelectionDidChange();
    EXPECT_EQ(keyboardCalls, 1);

    // Switching layouts changes both fields: each handler runs once.
    backend->switchTo(german, german);
    EXPECT_EQ(keyboardCalls, 2);
    EXPECT_EQ(layoutCalls, 2);
    EXPECT_EQ(tracker->keyboardLayout(), (InputSource { "German", ID::german }));

    // An input method over the same layout changes the keyboard only; a renamed source counts.
    backend->switchTo(source("German", "com.apple.inputmethod.Korean"), german);
    EXPECT_EQ(keyboardCalls, 3);
    EXPECT_EQ(layoutCalls, 2);
    // Only the name differs from the previous keyboard, and that alone is a change, as InputSource
    // equality compares names too.
    backend->switchTo(source("Deutsch", "com.apple.inputmethod.Korean"), german);
    EXPECT_EQ(keyboardCalls, 4);

    // Setting no handler refreshes and calls nothing.
    tracker->setCurrentKeyboardDidChangeHandler(nullptr);
    // The tracker still refreshes with no handler, so keyboard() reports U.S. though the count
    // stays at 4.
    backend->switchTo(us, us);
    EXPECT_EQ(keyboardCalls, 4);
    EXPECT_EQ(tracker->keyboard(), (InputSource { "U.S.", ID::us }));
}

TEST_F(InputSourceTest, AHandlerMayReplaceItselfWhileItRuns)
{
    // The first handler swaps in the second and then still reads what it captured: the closure that
    // runs must live until it returns (the sanitizers see a destroyed one).
    auto tracker = TestTracker::make();
    auto log = std::make_shared<std::vector<std::string>>();
    tracker->setCurrentKeyboardLayoutDidChangeHandler(
        [tracker = tracker.get(), log, name = std::string("first handler")] {
            if (tracker->keyboardLayout().id == ID::german)
                tracker->setCurrentKeyboardLayoutDidChangeHandler([log] { log->push_back("second handler"); });
            log->push_back(name);
        });
    backend->switchTo(german, german);
    EXPECT_EQ(*log, (std::vector<std::string> { "first handler", "second handler", "first handler" }));
    backend->switchTo(us, us);
    // After the swap only the second handler remains to run.
    EXPECT_EQ(log->back(), "second handler");
}

TEST_F(InputSourceTest, UnknownSourcesAreTrackedAsOtherWithTheirOwnName)
{
    auto tracker = TestTracker::make();
    // An identifier outside the table tracks as other with its own name; a layout with an empty
    // name is still identified by its raw ID.
    backend->switchTo(source("Neo 2", "xkb:de(neo)"), source("", "com.apple.keylayout.German"));
    EXPECT_EQ(tracker->keyboard(), (InputSource { "Neo 2", ID::other }));
    EXPECT_EQ(tracker->keyboardLayout(), (InputSource { "", ID::german }));
}

TEST_F(InputSourceTest, ChangesReportedOffTheMainThreadAreHandledOnIt)
{
    auto tracker = TestTracker::make();
    std::atomic<int> calls = 0;
    std::atomic<bool> onMain = true;
    tracker->setCurrentKeyboardDidChangeHandler([&] {
        onMain = onMain && platform::Thread::isMainThread();
        ++calls;
    });
    ASSERT_EQ(calls, 1);
    // The backend is changed directly, without posting, so the only change reports come from the
    // two threads below.
    backend->current = german;
    // Both threads report the same U.S. to German change; once the first is handled on the main
    // thread, the second finds nothing new, so calls must stay at 2.
    std::thread([&] { tracker->handleKeyboardSelectionDidChange(); }).join();
    std::thread([] { platform::TextInputSources::postKeyboardSelectionDidChange(); }).join();
    // Handling is expected to be sent to the main loop, so the test spins it until the handler has
    // run, then spins a little longer so a late duplicate would show.
    ASSERT_TRUE(platform::test::spinMainLoopUntil([&] { return calls == 2; }));
    platform::test::spinMainLoop(0.02);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(tracker->keyboard().id, ID::german);
}

TEST_F(InputSourceTest, TheSharedTrackerIsMadeOnce)
{
    auto& shared = Keyboard::Global::currentInputSource();
    EXPECT_EQ(&shared, &Keyboard::Global::currentInputSource());
    int calls = 0;
    // Setting the handler refreshes the shared tracker from the fake backend, so it reports U.S.
    // even if an earlier test made the tracker.
    shared.setCurrentASCIICapableKeyboardDidChangeHandler([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shared.lastASCIICapableKeyboard(), (InputSource { "U.S.", ID::us }));
    // The handler captures the local calls by reference, so it is cleared before the test ends and
    // leaves the shared tracker.
    shared.setCurrentASCIICapableKeyboardDidChangeHandler(nullptr);
}
