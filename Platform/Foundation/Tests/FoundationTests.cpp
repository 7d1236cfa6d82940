#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

Value sampleValue()
{
    return Value(ValueDictionary {
        { "flag", Value(true) },
        { "count", Value(-42) },
        { "big", Value(9007199254740993LL) },
        { "ratio", Value(0.25) },
        { "name", Value("Grüße\tand tabs") },
        { "bytes", Value(Data { 0, 1, 2, 255 }) },
        { "when", Value(Date { 123456 }) }, // XML dates keep whole seconds
        { "list", Value(ValueArray { Value(1), Value("two"), Value(ValueDictionary {}) }) },
    });
}

} // namespace

TEST(PropertyList, RoundTripsEveryKindInBothFormatsAndDetectsTheFormat)
{
    for (auto format : { PropertyList::Format::binary, PropertyList::Format::xml }) {
        auto data = PropertyList::write(sampleValue(), format);
        PropertyList::Format detected {};
        auto value = PropertyList::read(data, &detected);
        EXPECT_EQ(detected, format);
        EXPECT_EQ(value, sampleValue()) << value.description();
        // Booleans, integers and doubles stay apart.
        EXPECT_TRUE(value.find("flag")->isBool());
        EXPECT_TRUE(value.find("count")->isInteger());
        EXPECT_TRUE(value.find("ratio")->isReal());
    }
    auto fractional = PropertyList::read(PropertyList::write(Value(Date { 12.5 })));
    EXPECT_EQ(fractional.dateValue()->timeIntervalSinceReferenceDate, 12.5);
}

TEST(PropertyList, BadInputThrowsTheFormatError)
{
    auto binary = PropertyList::write(sampleValue(), PropertyList::Format::binary);
    Data truncated(binary.begin(), binary.begin() + static_cast<long>(binary.size() / 2));
    std::vector<Data> inputs {
        Data {},
        Data { 'h', 'e', 'l', 'l', 'o' },
        truncated,
        Data { 'b', 'p', 'l', 'i', 's', 't', '0', '0' },
    };
    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "<array>";
    inputs.push_back(Data(deep.begin(), deep.end()));
    for (auto& input : inputs) {
        try {
            PropertyList::read(input);
            ADD_FAILURE() << "accepted " << input.size() << " bytes";
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), NSCocoaErrorDomain);
            EXPECT_EQ(error.code(), 3840);
        }
    }
    EXPECT_THROW(PropertyList::write(Value()), Error);
}

TEST(Bundle, ReadsIdentifierInfoAndResourcesFromItsFolder)
{
    test::TestFolder folder;
    PropertyList::writeFile(folder.path() / "Info.plist",
        Value(ValueDictionary {
            { "CFBundleIdentifier", Value("com.example.thing") }, { "CFBundleShortVersionString", Value("2.4.1") } }),
        PropertyList::Format::xml);
    std::filesystem::create_directories(folder.path() / "Resources" / "Images");
    std::ofstream(folder.path() / "Resources" / "Images" / "play.svg") << "<svg/>";

    auto bundle = Bundle::at(folder.path());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.example.thing");
    EXPECT_EQ(bundle->stringForInfoDictionaryKey("CFBundleShortVersionString"), "2.4.1");
    EXPECT_EQ(bundle->stringForInfoDictionaryKey("Missing"), std::nullopt);
    EXPECT_TRUE(bundle->pathForResource("play", "svg", "Images"));
    EXPECT_TRUE(bundle->pathForResource("play.svg", "", "Images"));
    EXPECT_FALSE(bundle->pathForResource("play", "png", "Images"));
    EXPECT_FALSE(bundle->pathForResource("../Info", "plist"));
    EXPECT_FALSE(Bundle::at(folder.path() / "nothing"));
}

TEST(Bundle, TestsCanInstallAMainBundleWithOrWithoutAnIdentifier)
{
    EXPECT_FALSE(Bundle::main()->bundleIdentifier()) << "a plain test executable has no identifier";
    Bundle::setMain(Bundle::make("/tmp", { { "CFBundleIdentifier", Value("com.example.main") } }));
    EXPECT_EQ(Bundle::main()->bundleIdentifier(), "com.example.main");
    Bundle::setMain(nullptr);
    EXPECT_FALSE(Bundle::main()->bundleIdentifier());
}

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::setRoot(m_folder.path()); }
    void TearDown() override { UserDefaults::setRoot({}); }
    test::TestFolder m_folder;
};

TEST_F(UserDefaultsTest, TypedReadersFollowThePlatformConversions)
{
    auto defaults = UserDefaults::suite("com.example.prefs");
    defaults->set("flag", Value(true));
    defaults->set("number", Value(3.75));
    defaults->set("text", Value("YES"));
    defaults->set("count", Value(12));
    EXPECT_TRUE(defaults->boolean("flag"));
    EXPECT_TRUE(defaults->boolean("text"));
    EXPECT_FALSE(defaults->boolean("absent"));
    EXPECT_EQ(defaults->integer("number"), 3);
    EXPECT_DOUBLE_EQ(defaults->doubleValue("count"), 12.0);
    EXPECT_EQ(defaults->string("count"), "12");
    EXPECT_EQ(defaults->string("absent"), std::nullopt);
    EXPECT_FALSE(defaults->object("absent"));

    defaults->registerDefaults({ { "absent", Value(true) }, { "flag", Value(false) } });
    EXPECT_TRUE(defaults->boolean("absent")) << "registered defaults answer for absent keys";
    EXPECT_TRUE(defaults->boolean("flag")) << "stored values win over registered ones";

    defaults->removeObject("flag");
    EXPECT_FALSE(defaults->boolean("flag"));
    EXPECT_FALSE(UserDefaults::suite(""));
    EXPECT_FALSE(UserDefaults::suite("../escape"));
}

TEST_F(UserDefaultsTest, ValuesPersistAcrossProcesses)
{
    auto defaults = UserDefaults::suite("com.example.shared");
    defaults->set("fromParent", Value(1));
    ASSERT_TRUE(defaults->synchronize());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Not shared, so written at once: the forked child has none of the parent's other threads.
        UserDefaults other("com.example.shared");
        bool sawParent = other.integer("fromParent") == 1;
        other.set("fromChild", Value("hello"));
        _exit(sawParent ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child did not see the parent's value";
    EXPECT_EQ(defaults->string("fromChild"), "hello");
    EXPECT_EQ(defaults->integer("fromParent"), 1) << "the child's write kept the parent's value";
    EXPECT_TRUE(std::filesystem::exists(m_folder.path() / "com.example.shared.plist"));
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsLoggedAndReadsAsEmpty)
{
    std::ofstream(m_folder.path() / "com.example.broken.plist") << "not a property list";
    test::LogCapture capture;
    auto defaults = UserDefaults::suite("com.example.broken");
    EXPECT_FALSE(defaults->object("anything"));
    EXPECT_TRUE(capture.contains("Unreadable defaults file"));
    defaults->set("key", Value(2));
    EXPECT_EQ(defaults->integer("key"), 2);
}

// A file other readers refuse (here for a NaN date) is not read, and a save neither destroys it nor
// writes such a date back: the file is kept beside the new one.
TEST_F(UserDefaultsTest, AFileWithADateOutsideTheFormatsRangeIsKeptAsideNotWrittenBack)
{
    const auto path = m_folder.path() / "com.example.dates.plist";
    auto binary
        = PropertyList::write(Value(ValueDictionary { { "other", Value("kept") }, { "when", Value(Date { 0 }) } }),
            PropertyList::Format::binary);
    const std::uint8_t zero[] = { 0x33, 0, 0, 0, 0, 0, 0, 0, 0 };
    auto at = std::search(binary.begin(), binary.end(), std::begin(zero), std::end(zero));
    ASSERT_NE(at, binary.end());
    at[1] = 0x7F; // 7FF8…: NaN
    at[2] = 0xF8;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));

    test::LogCapture capture;
    auto defaults = UserDefaults::suite("com.example.dates");
    EXPECT_FALSE(defaults->object("when"));
    EXPECT_TRUE(capture.contains("not a time in the years 1 to 9999"));
    defaults->set("timelineSync", Value(true));
    EXPECT_TRUE(defaults->synchronize());

    EXPECT_EQ(PropertyList::readFile(path), Value(ValueDictionary { { "timelineSync", Value(true) } }));
    std::ifstream aside(m_folder.path() / "com.example.dates.plist.unreadable", std::ios::binary);
    EXPECT_EQ(Data(std::istreambuf_iterator<char>(aside), {}), binary);
}

// Changes are read back at once and reach the file shortly after without being asked to, several
// written together; changes made before another folder is chosen go to the folder they were made under.
TEST_F(UserDefaultsTest, ChangesReachTheFileSoonWithoutBeingAskedTo)
{
    auto defaults = UserDefaults::suite("com.example.soon");
    defaults->set("gone", Value(1));
    defaults->set("kept", Value(2));
    defaults->removeObject("gone");
    EXPECT_FALSE(defaults->object("gone"));
    EXPECT_EQ(defaults->integer("kept"), 2);
    EXPECT_EQ(defaults->persistentDomain(), (ValueDictionary { { "kept", Value(2) } }));

    const auto path = m_folder.path() / "com.example.soon.plist";
    auto fileHolds = [&](const ValueDictionary& values) {
        try {
            return PropertyList::readFile(path) == Value(values);
        } catch (const Error&) {
            return false;
        }
    };
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] {
            return fileHolds({ { "kept", Value(2) } });
        },
        10))
        << "not written without being asked to";

    defaults->set("late", Value(3));
    test::TestFolder other;
    UserDefaults::setRoot(other.path());
    EXPECT_TRUE(fileHolds({ { "kept", Value(2) }, { "late", Value(3) } }));
    EXPECT_FALSE(defaults->object("late")) << "the new folder holds nothing yet";
    UserDefaults::setRoot(m_folder.path());
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));
}

// Threads that change and read one domain while its writes run lose no change.
TEST_F(UserDefaultsTest, ChangesFromSeveralThreadsAreAllWritten)
{
    auto defaults = UserDefaults::suite("com.example.threads");
    constexpr int perThread = 40;
    auto work = [&](const std::string& prefix) {
        for (int index = 0; index < perThread; ++index) {
            defaults->set(prefix + std::to_string(index), Value(index));
            EXPECT_EQ(defaults->integer(prefix + std::to_string(index)), index);
            if (index % 10 == 0)
                defaults->synchronize();
        }
    };
    std::thread other(work, "other");
    work("main");
    other.join();
    ASSERT_TRUE(defaults->synchronize());
    const auto stored = PropertyList::readFile(m_folder.path() / "com.example.threads.plist");
    ASSERT_TRUE(stored.dictionaryValue());
    EXPECT_EQ(stored.dictionaryValue()->size(), 2u * perThread);
}

TEST(NotificationCenter, DeliversByNameAndSenderUntilTheObserverIsGone)
{
    auto center = NotificationCenter::make();
    auto sender = std::make_shared<int>(1);
    auto otherSender = std::make_shared<int>(2);
    std::vector<std::string> seen;
    auto any = center->addObserver("changed", nullptr, nullptr, [&](const Notification& n) {
        seen.push_back("any:" + std::to_string(n.userInfo.at("n").integerValue().value_or(-1)));
    });
    auto specific = center->addObserver(
        "changed", sender.get(), nullptr, [&](const Notification&) { seen.push_back("specific"); });
    center->post("changed", sender, { { "n", Value(1) } });
    center->post("changed", otherSender, { { "n", Value(2) } });
    center->post("other", sender, { { "n", Value(3) } });
    specific.reset(); // dropping the token removes the observer
    center->post("changed", sender, { { "n", Value(4) } });
    EXPECT_EQ(seen, (std::vector<std::string> { "any:1", "specific", "any:2", "any:4" }));
}

TEST(NotificationCenter, AnObserverWithAQueueRunsThereAndPostWaitsForIt)
{
    auto center = NotificationCenter::make();
    auto queue = DispatchQueue::make("test.notifications");
    bool ranOnQueue = false;
    auto token
        = center->addObserver("ping", nullptr, queue, [&](const Notification&) { ranOnQueue = queue->isCurrent(); });
    center->post("ping");
    EXPECT_TRUE(ranOnQueue);
}

TEST(NotificationCenter, RemovingByOwnerRemovesEveryObservation)
{
    auto center = NotificationCenter::make();
    int owner = 0;
    int calls = 0;
    auto first = center->addObserver(
        "a", nullptr, nullptr, [&](const Notification&) { ++calls; }, &owner);
    auto second = center->addObserver(
        "b", nullptr, nullptr, [&](const Notification&) { ++calls; }, &owner);
    center->removeObserver(&owner);
    center->post("a");
    center->post("b");
    EXPECT_EQ(calls, 0);
}

TEST(Error, CarriesDomainCodeAndDescription)
{
    auto error = Error::withDescription("Domain", 7, "Something failed");
    EXPECT_EQ(error.localizedDescription(), "Something failed");
    EXPECT_STREQ(error.what(), "Something failed");
    EXPECT_EQ(error.description(), "Error Domain=Domain Code=7 \"Something failed\"");
    auto posix = Error::posix(ENOENT, "/nowhere");
    EXPECT_EQ(posix.domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(posix.code(), ENOENT);
    EXPECT_EQ(*posix.userInfo().at(NSFilePathErrorKey).stringValue(), "/nowhere");
}
