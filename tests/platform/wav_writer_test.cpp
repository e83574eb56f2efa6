// The WAV writer: the exact bytes of the file, a reading by an independent tool, and the failures it must report.
#include "platform/wav_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the WAV writer against real files: each test writes into its own directory, then compares
// the bytes with a header built by hand, asks soxi to read the file, or inspects the reported
// error. SetUp creates that directory empty before the test body and TearDown removes it with
// everything in it, so tests leave their files and reports there without cleaning up.
class WavWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() /
                     ("wav_writer_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left files under this name. Removing a path
        // that does not exist is no error.
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    fs::path directory_;
};

std::vector<unsigned char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace, so sample bytes such as 0x20 or 0x0A survive. A
    // file that cannot be opened gives an empty vector, which matches no expected header.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 44-byte header of a 16-bit mono PCM file at 48000 Hz with `dataBytes` of samples, spelled out.
std::vector<unsigned char> expectedHeader(std::uint32_t dataBytes) {
    // The RIFF size leaves out its own field and the tag before it: 44 - 8 = 36 header bytes plus
    // the samples, so 12 data bytes give 48.
    const std::uint32_t riffSize = dataBytes + 36;
    return {
        'R',
        'I',
        'F',
        'F',
        static_cast<unsigned char>(riffSize),
        static_cast<unsigned char>(riffSize >> 8),
        static_cast<unsigned char>(riffSize >> 16),
        static_cast<unsigned char>(riffSize >> 24),
        'W',
        'A',
        'V',
        'E',
        'f',
        'm',
        't',
        ' ',
        16,
        0,
        0,
        0,
        1,
        0,  // PCM
        1,
        0,  // mono
        0x80,
        0xBB,
        0x00,
        0x00,  // 48000 samples a second
        0x00,
        0x77,
        0x01,
        0x00,  // 96000 bytes a second
        2,
        0,  // 2 bytes a frame
        16,
        0,  // 16 bits a sample
        'd',
        'a',
        't',
        'a',
        static_cast<unsigned char>(dataBytes),
        static_cast<unsigned char>(dataBytes >> 8),
        static_cast<unsigned char>(dataBytes >> 16),
        static_cast<unsigned char>(dataBytes >> 24),
    };
}

TEST_F(WavWriterTest, WritesTheHeaderAndLittleEndianSamples) {
    // Zero, both signs, both ends of the range and a value with two different bytes: 0x1234 must
    // come out as 34 12, which shows a swapped byte order.
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
    const fs::path path = directory_ / "tone.wav";
    const platform::WavWriteResult result = platform::writeWavFile(path, samples);
    ASSERT_TRUE(result.ok) << result.errorMessage;
    // Six samples of two bytes each.
    std::vector<unsigned char> expected = expectedHeader(12);
    const unsigned char data[] = {0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12};
    expected.insert(expected.end(), std::begin(data), std::end(data));
    EXPECT_EQ(fileBytes(path), expected);
}

TEST_F(WavWriterTest, WritesAnEmptyRecordingAsAValidFile) {
    const fs::path path = directory_ / "empty.wav";
    ASSERT_TRUE(platform::writeWavFile(path, {}).ok);
    EXPECT_EQ(fileBytes(path), expectedHeader(0));
}

TEST_F(WavWriterTest, ReplacesAnExistingFile) {
    const fs::path path = directory_ / "again.wav";
    ASSERT_TRUE(platform::writeWavFile(path, std::vector<std::int16_t>(1000, 7)).ok);
    ASSERT_TRUE(platform::writeWavFile(path, std::vector<std::int16_t>{5}).ok);
    // 44 header bytes plus one 2-byte sample. Had the first file's 2044 bytes not been cut off,
    // the size would still be 2044.
    EXPECT_EQ(fs::file_size(path), 46U);
}

TEST_F(WavWriterTest, SoxReadsTheRenderedTone) {
    if (std::system("command -v soxi >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "soxi (sox) is not installed";
    }
    const std::vector<platform::ToneSampleEvent> events = {
        {0, platform::ToneEventKind::SetToneDivisor, 1075},
        {0, platform::ToneEventKind::SpeakerOn},
    };
    const fs::path path = directory_ / "tone.wav";
    ASSERT_TRUE(platform::writeWavFile(path, platform::renderToneEvents(events, 4800)).ok);
    const fs::path report = directory_ / "soxi.txt";
    // Rate, channels, bits a sample and the number of samples, one a line.
    const std::string command =
        "for option in r c b s; do soxi -$option '" + path.string() + "'; done > '" + report.string() + "' 2>&1";
    // The loop's exit status is that of its last soxi call only. An earlier failure shows in the
    // text below instead, because error output goes to the report too.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "48000\n1\n16\n4800\n");
}

TEST_F(WavWriterTest, ReportsFilesThatCannotBeWritten) {
    struct Case {
        fs::path path;
        const char* cause;
    };
    // The causes are the system's English error texts.
    const Case cases[] = {
        {directory_ / "no such folder" / "tone.wav", "No such file or directory"},
        {directory_, "Is a directory"},
        {"/dev/full", "No space left on device"},  // the writes fail, not the opening
    };
    for (const Case& c : cases) {
        // The whole file is just 244 bytes, so a buffering writer may meet the full device only
        // when it flushes or closes.
        const platform::WavWriteResult result = platform::writeWavFile(c.path, std::vector<std::int16_t>(100, 3));
        EXPECT_FALSE(result.ok) << c.path;
        EXPECT_FALSE(static_cast<bool>(result));
        EXPECT_NE(result.errorMessage.find(c.path.string()), std::string::npos) << result.errorMessage;
        EXPECT_NE(result.errorMessage.find(c.cause), std::string::npos) << result.errorMessage;
    }
    // Cleaning up after a failed write must not delete the device itself.
    EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
