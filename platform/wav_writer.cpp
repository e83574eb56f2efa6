/*
 * Turns a run of 16-bit samples into a one-channel PCM WAV file. writeWavFile turns down input
 * that the header's 32-bit fields could not describe before it opens anything, then sends the
 * header from wavHeader and the samples, block by block, through one stream. Header fields and
 * samples go through the same little-endian byte buffer. Once the file is open, a failed write,
 * flush or close leads to its removal and to a result carrying the system's error text.
 */
#include "platform/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {
namespace {

constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBytesPerSample = kBitsPerSample / 8;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kPcmFormat = 1;

// WAV is little-endian whatever the machine is.
class LittleEndianBytes {
public:
    // The parameter type takes exactly four characters and their terminating zero, so a literal of
    // another length does not compile; the zero is not written.
    void text(const char (&fourCharacters)[5]) {
        for (int i = 0; i < 4; ++i) {
            bytes_.push_back(static_cast<unsigned char>(fourCharacters[i]));
        }
    }
    void byte(unsigned char value) { bytes_.push_back(value); }
    // Low byte first: 0x1234 goes out as 34 12.
    void u16(std::uint16_t value) {
        bytes_.push_back(static_cast<unsigned char>(value & 0xFFU));
        bytes_.push_back(static_cast<unsigned char>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value & 0xFFFFU));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    [[nodiscard]] const std::vector<unsigned char>& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    std::vector<unsigned char> bytes_;
};

WavWriteResult failure(const std::filesystem::path& path, const std::string& what) {
    return WavWriteResult{false, "cannot write the WAV file " + path.string() + ": " + what};
}

std::string systemError(int error) { return std::strerror(error); }

// A half-written file must not look like a result; devices and other special files are left alone.
void removeTruncatedFile(const std::filesystem::path& path) {
    // The overloads taking an error code do not throw on a file system error, so the caller still
    // gets to report the failure that led here.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) {
        std::filesystem::remove(path, ignored);
    }
}

}  // namespace

std::array<unsigned char, kWavHeaderBytes> wavHeader(std::uint32_t dataBytes, std::uint32_t sampleRateHz) {
    LittleEndianBytes header;
    header.text("RIFF");
    // The RIFF size leaves out the tag and the size field itself: 100 data bytes give 136. With
    // more than kWavMaxDataBytes the sum would wrap.
    header.u32(dataBytes + static_cast<std::uint32_t>(kWavHeaderBytes - 8));
    header.text("WAVE");
    header.text("fmt ");
    // The length of the six format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    header.u32(16);
    header.u16(kPcmFormat);
    header.u16(kChannels);
    header.u32(sampleRateHz);
    header.u32(sampleRateHz * kBytesPerSample * kChannels);
    header.u16(kBytesPerSample * kChannels);
    header.u16(kBitsPerSample);
    header.text("data");
    header.u32(dataBytes);

    std::array<unsigned char, kWavHeaderBytes> bytes{};
    std::copy(header.bytes().begin(), header.bytes().end(), bytes.begin());
    return bytes;
}

WavWriteResult writeWavFile(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                            std::uint32_t sampleRateHz) {
    // Widened before multiplying, so that a 32-bit size cannot wrap and slip past the check.
    const std::uint64_t dataBytes = std::uint64_t{samples.size()} * kBytesPerSample;
    if (dataBytes > kWavMaxDataBytes) {
        return failure(path, "too many samples for a WAV file (" + std::to_string(samples.size()) + ")");
    }
    // The header also stores the rate times two, in 32 bits, so the highest rate accepted is
    // 2147483647.
    if (sampleRateHz == 0 || sampleRateHz > std::numeric_limits<std::uint32_t>::max() / kBytesPerSample) {
        return failure(path, "unusable sample rate " + std::to_string(sampleRateHz) + " Hz");
    }

    LittleEndianBytes header;
    for (const unsigned char byte : wavHeader(static_cast<std::uint32_t>(dataBytes), sampleRateHz)) header.byte(byte);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return failure(path, systemError(errno));
    }
    auto writeBytes = [file](const std::vector<unsigned char>& bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    };
    bool written = writeBytes(header.bytes());
    // The samples go out in blocks, converted to little-endian on the way.
    constexpr std::size_t kSamplesPerBlock = 16384;
    LittleEndianBytes block;
    // 20000 samples go out as blocks of 16384 and 3616; an empty span leaves a file with the
    // header alone.
    for (std::size_t start = 0; written && start < samples.size(); start += kSamplesPerBlock) {
        block.clear();
        const std::size_t end = std::min(samples.size(), start + kSamplesPerBlock);
        for (std::size_t i = start; i < end; ++i) {
            // The cast keeps the bit pattern: -2 becomes 0xFFFE and is stored as FE FF.
            block.u16(static_cast<std::uint16_t>(samples[i]));
        }
        written = writeBytes(block.bytes());
    }
    // fwrite may only have filled the stream's buffer, so a full disk can first show here.
    if (written && std::fflush(file) != 0) {
        written = false;
    }
    // Kept now because fclose and the removal may change errno.
    const int writeError = errno;
    if (!written) {
        std::fclose(file);
        removeTruncatedFile(path);
        return failure(path, systemError(writeError));
    }
    if (std::fclose(file) != 0) {
        const int closeError = errno;
        removeTruncatedFile(path);
        return failure(path, systemError(closeError));
    }
    return WavWriteResult{};
}

}  // namespace platform
