// Replays the stored inputs of one harness without libFuzzer: every file in
// the folders named on the command line goes through the harness once, in
// name order, so the inputs that once found a fault keep guarding against it
// in every test run, with any compiler. A harness that finds a fault aborts,
// which fails the run; the name of the input is printed before it runs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A harness need not have an initializer (libFuzzer's is optional too).
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fs::absolute(argv[i]), ec))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        if (ec) {
            std::fprintf(stderr, "replay: cannot read %s: %s\n", argv[i], ec.message().c_str());
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    // Read them all first: the harness may change the current directory.
    std::vector<std::vector<uint8_t>> contents;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::fprintf(stderr, "replay: %s\n", inputs[i].filename().c_str());
        LLVMFuzzerTestOneInput(contents[i].data(), contents[i].size());
    }
    std::fprintf(stderr, "replay: %zu inputs\n", inputs.size());
    return 0;
}
