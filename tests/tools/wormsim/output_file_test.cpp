// An output is put in place whole: until then a file at the target is untouched, and a failed or abandoned output
// leaves nothing behind.
#include "tools/wormsim/output_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("output_file_test_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        std::ofstream(dir_ / "target") << "old";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string contents(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::size_t filesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
};

TEST_F(OutputFileTest, TheTargetChangesOnlyWhenTheOutputIsCommitted) {
    recorder::OutputFile file("the trace", (dir_ / "target").string());
    ASSERT_TRUE(file.open());
    file.stream() << std::string(200000, 'n');  // more than the buffer holds, so most of it is in the file already
    const unsigned char header[] = {'N', 'E', 'W'};
    file.rewrite(0, header);
    EXPECT_EQ(contents("target"), "old");
    EXPECT_EQ(filesInFolder(), 2u);  // the temporary file beside it
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(contents("target"), "NEW" + std::string(200000 - 3, 'n'));
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(OutputFileTest, AFailedOrAbandonedOutputLeavesOnlyWhatWasThere) {
    {
        recorder::OutputFile file("the WAV file", (dir_ / "target").string());
        ASSERT_TRUE(file.open());
        file.stream() << "half";
        file.fail("too long");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.error(), "cannot write the WAV file " + (dir_ / "target").string() + ": too long");
    }
    {
        recorder::OutputFile abandoned("the trace", (dir_ / "target").string());
        ASSERT_TRUE(abandoned.open());
        abandoned.stream() << std::string(100000, 'x');
    }  // as when the run is cut short by an error
    EXPECT_EQ(contents("target"), "old");
    EXPECT_EQ(filesInFolder(), 1u);
}

}  // namespace
