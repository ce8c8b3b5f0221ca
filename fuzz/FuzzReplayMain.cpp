// Runs a fuzz target over files and folders of inputs, the way libFuzzer replays a corpus:
// a fault shows as a crash or a sanitizer report. Missing folders are skipped; finding no
// input at all fails, so a wrong path cannot pass unnoticed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uSize);

namespace
{

void replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> collBytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(collBytes.data()),
                           collBytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t uInputs = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
        {
            std::vector<std::filesystem::path> collFiles;
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file())
                    collFiles.push_back(entry.path());
            std::sort(collFiles.begin(), collFiles.end());
            for (const auto& file : collFiles)
            {
                replay(file);
                ++uInputs;
            }
        }
        else if (std::filesystem::is_regular_file(path, error))
        {
            replay(path);
            ++uInputs;
        }
    }
    std::printf("replayed %zu inputs\n", uInputs);
    return uInputs > 0 ? 0 : 1;
}
