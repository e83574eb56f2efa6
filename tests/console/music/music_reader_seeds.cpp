// The music reader's fuzz target (fuzz/music_reader_fuzz.cpp) over its seeds, in the ordinary builds and under
// their sanitizers: the same harness and checks, driven by this main instead of libFuzzer. A seed that breaks a
// check aborts the run.
//   music_reader_seeds SEED_DIR
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: music_reader_seeds SEED_DIR\n");
        return 2;
    }
    std::error_code error;
    std::vector<fs::path> seeds;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1], error)) {
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    }
    if (error || seeds.empty()) {
        std::fprintf(stderr, "music_reader_seeds: no seeds in %s\n", argv[1]);
        return 1;
    }
    std::sort(seeds.begin(), seeds.end());
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(input.data(), input.size());
        std::printf("music_reader_seeds: %s passed\n", seed.filename().c_str());
    }
    return 0;
}
