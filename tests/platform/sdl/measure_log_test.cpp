// The measuring log's records, as the harnesses read them: the pass counting (a key reading after delay turns
// ends a pass; the turns of a pass are the calibration factor), the key, take and frame lines, and the audio
// callback's totals.
#include "platform/sdl/measure_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::sdl::MeasureLog;

std::vector<std::vector<std::string>> recordsOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> records;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        records.push_back(fields);
    }
    return records;
}

std::vector<std::vector<std::string>> recordsNamed(const std::vector<std::vector<std::string>>& all,
                                                   const std::string& name) {
    std::vector<std::vector<std::string>> named;
    for (const auto& record : all) {
        if (!record.empty() && record[0] == name) named.push_back(record);
    }
    return named;
}

class MeasureLogTest : public ::testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("measure_log_test_" + std::to_string(getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void TearDown() override { fs::remove(file); }
};

TEST_F(MeasureLogTest, APassIsAKeyReadingAfterDelayTurnsAndItsTurnsAreCounted) {
    {
        // A span of 0: every key reading that ends a pass writes the pass line at once.
        const auto log = MeasureLog::open(file.c_str(), 0);
        ASSERT_NE(log, nullptr);
        log->keyRead(false, 0);  // the title prompt polls without a delay: no pass
        log->keyRead(false, 0);
        for (int turn = 0; turn < 3; ++turn) log->turnMade(10);
        log->keyRead(false, 5);  // ends a pass of 3 turns of 10 counts
        for (int turn = 0; turn < 3; ++turn) log->turnMade(20);
        log->keyRead(true, 9);   // another, with a key taken
        log->keyRead(false, 9);  // no turns since: no pass
    }
    const auto records = recordsOf(file);
    const auto passes = recordsNamed(records, "passes");
    ASSERT_EQ(passes.size(), 2U);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        ASSERT_EQ(passes[i].size(), 7U);
        EXPECT_EQ(passes[i][3], "1");  // one pass in the span
        EXPECT_EQ(passes[i][4], "3");
        EXPECT_EQ(passes[i][5], "3");
    }
    EXPECT_EQ(passes[0][6], "10");
    EXPECT_EQ(passes[1][6], "20");

    const auto takes = recordsNamed(records, "take");
    ASSERT_EQ(takes.size(), 1U);
    EXPECT_EQ(takes[0][2], "9");
    const auto threads = recordsNamed(records, "thread");
    ASSERT_EQ(threads.size(), 1U);
    EXPECT_EQ(threads[0][1], "program");
    EXPECT_EQ(threads[0][2], std::to_string(gettid()));
}

TEST_F(MeasureLogTest, ASpanCountsEveryPassAndTheFewestAndMostTurns) {
    {
        const auto log = MeasureLog::open(file.c_str(), 3'600'000'000'000);  // an hour: one span to the end
        ASSERT_NE(log, nullptr);
        log->keyRead(false, 0);
        for (const int turns : {4, 2, 7}) {
            for (int turn = 0; turn < turns; ++turn) log->turnMade(1);
            log->keyRead(false, 0);
        }
    }
    // The span never ended, so nothing was written.
    EXPECT_TRUE(recordsNamed(recordsOf(file), "passes").empty());

    {
        const auto log = MeasureLog::open(file.c_str(), 1);  // 1 ns: the first reading after the first ends it
        ASSERT_NE(log, nullptr);
        log->keyRead(false, 0);
        for (const int turns : {4, 2, 7}) {
            for (int turn = 0; turn < turns; ++turn) log->turnMade(1);
            log->keyRead(false, 0);
        }
    }
    const auto passes = recordsNamed(recordsOf(file), "passes");
    ASSERT_FALSE(passes.empty());
    unsigned long total = 0;
    for (const auto& record : passes) {
        total += std::stoul(record[3]);
        EXPECT_GT(std::stoll(record[2]), 0);  // the span's length
    }
    EXPECT_EQ(total, 3UL);
}

TEST_F(MeasureLogTest, KeysFramesAndTheAudioTotalsAreWritten) {
    const std::int64_t start = MeasureLog::nowNs();
    {
        const auto log = MeasureLog::open(file.c_str());
        ASSERT_NE(log, nullptr);
        // The receipt carries the time it is given (taken before the key was queued), not the time of writing.
        log->keyReceived(1000, true);
        log->keyReceived(2000, false);
        log->framePresented(start, 42);
        log->windowClosed();
        log->audioBuffer(true, 512, 1000);
        log->audioBuffer(true, 512, 3000);
        log->audioBuffer(false, 512, 500);
        log->flush();
        log->flush();  // the totals go out once
    }
    const auto records = recordsOf(file);
    const auto keys = recordsNamed(records, "key");
    ASSERT_EQ(keys.size(), 2U);
    EXPECT_EQ(keys[0][2], "1");
    EXPECT_EQ(keys[1][2], "0");
    EXPECT_EQ(keys[0][1], "1000");
    EXPECT_EQ(keys[1][1], "2000");

    const auto closed = recordsNamed(records, "closed");
    ASSERT_EQ(closed.size(), 1U);
    EXPECT_GE(std::stoll(closed[0][1]), start);

    const auto frames = recordsNamed(records, "frame");
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_GE(std::stoll(frames[0][1]), std::stoll(frames[0][2]));  // presented after it began
    EXPECT_EQ(frames[0][3], "42");

    const auto audio = recordsNamed(records, "audio");
    ASSERT_EQ(audio.size(), 2U);
    EXPECT_EQ(audio[0], (std::vector<std::string>{"audio", "playing", "2", "1024", "4000", "3000"}));
    EXPECT_EQ(audio[1], (std::vector<std::string>{"audio", "idle", "1", "512", "500", "500"}));
}

TEST_F(MeasureLogTest, AFileThatCannotBeWrittenLeavesTheLogOff) {
    EXPECT_EQ(MeasureLog::open("/nonexistent-folder/measure.log"), nullptr);
}

}  // namespace
