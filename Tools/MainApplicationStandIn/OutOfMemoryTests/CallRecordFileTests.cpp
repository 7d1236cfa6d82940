#include "MainApplicationStandIn/CallRecord.hpp"

#include "AllocationFailure.hpp"

#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace MainApplicationStandIn;

// Memory that runs out while a call's line is made leaves that line out, said once as soon as the
// saying can be made, and the record goes on; before, the line's JSON array took memory to destroy in a
// destructor that may not throw, and the stand-in ended.
TEST(CallRecordFile, ALineThatCannotBeMadeIsLeftOutAndSaidOnce)
{
    platform::test::TestFolder folder;
    const auto path = folder.path() / "calls.jsonl";
    std::vector<std::string> said;
    CallRecordFile file(path, [&](const std::string& line) { said.push_back(line); });
    CallRecord record;
    std::vector<RecordedCall> calls;
    for (int i = 0; i < 5; ++i)
        calls.push_back(record.append("muvRemoteMovePlayheadTo:", { std::to_string(i) + ".5" }));
    for (const auto& call : calls) {
        if (call.index % 2 == 0) {
            file.write(call);
            continue;
        }
        // Memory runs out at each allocation the line takes in turn.
        allocationsLeft() = 1'000'000;
        (void)call.jsonLine();
        const long needed = 1'000'000 - allocationsLeft();
        ASSERT_GT(needed, 0);
        for (long left = 0; left < needed; ++left) {
            allocationsLeft() = left;
            file.write(call);
            allocationsLeft() = -1;
        }
    }
    // Said with the next line that could be made, never again.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("not enough memory to make the line of call 1"), std::string::npos) << said[0];
    std::ifstream lines(path);
    std::vector<std::string> written;
    for (std::string line; std::getline(lines, line);)
        written.push_back(line);
    EXPECT_EQ(written, (std::vector<std::string> { calls[0].jsonLine(), calls[2].jsonLine(), calls[4].jsonLine() }));
}
