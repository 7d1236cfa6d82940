#include "MainApplicationStandIn/StandInOptions.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/XPC/MachXPCHost.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace MainApplicationStandIn {

namespace {

    // Every parse error goes through here, so each one carries the domain "MainApplicationStandIn"
    // and code 1, which is what the header promises callers.
    [[noreturn]] void fail(const std::string& message)
    {
        throw platform::Error::withDescription("MainApplicationStandIn", 1, message);
    }

    // Accepts only a whole-string, finite, non-negative decimal. "2.5" gives 2.5. "2.5s" fails
    // because from_chars stops before the end. "-1" fails the sign check. "0" fails only when
    // allowZero is false, as for --duration; --playhead and --sequence-start accept it.
    double parseSeconds(const std::string& option, const std::string& text, bool allowZero)
    {
        double value = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value) || value < 0
            || (!allowZero && value == 0))
            fail(option + " needs a " + (allowZero ? "" : "positive ") + "number of seconds, not \"" + text + "\"");
        return value;
    }

    // True only when all of text is a number that fits T. An empty string, a trailing character or
    // an out-of-range value (such as "-1" for an unsigned T) gives false.
    template <typename T> bool parseInteger(const std::string& text, T& value)
    {
        auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        return result.ec == std::errc() && result.ptr == text.data() + text.size();
    }

    // Splits at the first slash: "1001/30000" gives CMTime(1001, 30000). "30", "1001/", "0/25" and
    // "1/-25" all fail. "1/2/3" also fails, because "2/3" is not a whole number.
    platform::CMTime parseFrameDuration(const std::string& text)
    {
        auto slash = text.find('/');
        std::int64_t value = 0;
        std::int32_t timescale = 0;
        if (slash == std::string::npos || !parseInteger(text.substr(0, slash), value)
            || !parseInteger(text.substr(slash + 1), timescale) || value <= 0 || timescale <= 0)
            fail("--frame-duration needs VALUE/TIMESCALE with positive whole numbers, not \"" + text + "\"");
        return platform::CMTime::make(value, timescale);
    }

} // namespace

StandInOptions StandInOptions::parse(const std::vector<std::string>& arguments)
{
    StandInOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Takes the next argument as this option's value by advancing i, so the loop does not read
        // it again as an option. When the option is the last argument it fails and names the
        // option, e.g. "--duration needs a value".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                fail(option + " needs a value");
            return arguments[++i];
        };
        if (option == "--help" || option == "-h")
            options.help = true;
        else if (option == "--play")
            options.play = true;
        else if (option == "--verbose")
            options.verbose = true;
        else if (option == "--playhead")
            options.playhead = parseSeconds(option, value(), true);
        else if (option == "--host") {
            options.hostName = value();
            // The host name must also pass MachXPCHost's own name check, and is refused here with
            // the text as given.
            if (!platform::MachXPCHost::isValidName(options.hostName))
                fail("--host needs a plain name, not \"" + options.hostName + "\"");
        } else if (option == "--identifier") {
            options.identifier = value();
            if (options.identifier.empty())
                fail("--identifier needs a name");
        } else if (option == "--duration")
            options.duration = parseSeconds(option, value(), false);
        else if (option == "--frame-duration")
            options.frameDuration = parseFrameDuration(value());
        else if (option == "--regions") {
            const auto& text = value();
            // parseInteger already refuses negatives and junk; values above 100000 are refused
            // too, with one message for both cases.
            if (!parseInteger(text, options.regionCount) || options.regionCount > 100000)
                fail("--regions needs a whole number up to 100000, not \"" + text + "\"");
        } else if (option == "--sequence-start")
            options.sequenceStart = parseSeconds(option, value(), true);
        else if (option == "--fixtures")
            options.fixturesFolder = value();
        else if (option == "--output")
            options.outputFolder = value();
        else if (option == "--record")
            options.recordFile = value();
        else
            fail("unknown option \"" + option + "\"");
    }
    return options;
}

std::string StandInOptions::usage()
{
    return "Usage: MainApplicationStandIn [options]\n"
           "Plays the main application for the panel: registers with the panel's named host and answers\n"
           "every remote call from a simulated timeline. Stops cleanly on SIGINT or SIGTERM.\n"
           "\n"
           "  --host NAME               the panel's host name (com.muvola.MUV.MUVFCPBridge)\n"
           "  --identifier ID           our identifier given with the registration (com.muvola.MUV)\n"
           "  --duration SECONDS        length of the timeline (300)\n"
           "  --frame-duration V/T      one frame as a media time (1001/30000)\n"
           "  --regions N               number of generated regions (8)\n"
           "  --sequence-start SECONDS  where the editor's sequence starts, for play requests (0)\n"
           "  --playhead SECONDS        where the playhead stands at start (0)\n"
           "  --play                    start playing at once\n"
           "  --verbose                 also log each playhead request and move (many a second)\n"
           "  --fixtures DIR            folder of Project.fcpxml and Reconform.fcpxml\n"
           "  --output DIR              folder for rendered files (a temporary folder, removed at exit)\n"
           "  --record FILE             append every call received to FILE as JSON lines\n"
           "  --help                    this text\n";
}

std::filesystem::path StandInOptions::resolvedFixturesFolder() const
{
    // Resolution order: the --fixtures folder as given (not checked for existence), else a
    // "Fixtures" folder beside the running executable, else the compiled-in source folder.
    if (fixturesFolder)
        return *fixturesFolder;
    std::error_code error;
    // The error_code overloads of read_symlink and is_directory report failure instead of
    // throwing. A missing link or folder therefore just falls through to the compiled-in path.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto beside = executable.parent_path() / "Fixtures";
        if (std::filesystem::is_directory(beside, error))
            return beside;
    }
    return MUV_STANDIN_SOURCE_FIXTURES;
}

} // namespace MainApplicationStandIn
