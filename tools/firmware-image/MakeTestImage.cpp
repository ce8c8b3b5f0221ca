// Writes the deterministic stand-in for the controller firmware: a marker text, then bytes
// of a fixed xorshift sequence, exactly the size it is told (the real image's size).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: %s OUTPUT SIZE [SEED]\n", argv[0]);
        return 2;
    }
    const long iSize = std::strtol(argv[2], nullptr, 10);
    if (iSize <= 0)
        return 2;

    std::vector<unsigned char> coll(static_cast<std::size_t>(iSize));
    static const char kMarker[] = "PQ7R3 TEST FIRMWARE IMAGE - NOT FOR REAL HARDWARE";
    // Another seed gives another image of the same size (tests use it as a wrong image).
    std::uint32_t uState =
        argc == 4 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0)) : 0x51A7E27u;
    if (uState == 0)
        return 2;
    for (std::size_t i = 0; i < coll.size(); ++i)
    {
        uState ^= uState << 13;
        uState ^= uState >> 17;
        uState ^= uState << 5;
        coll[i] = i < sizeof kMarker ? static_cast<unsigned char>(kMarker[i])
                                     : static_cast<unsigned char>(uState >> 24);
    }

    std::FILE* pFile = std::fopen(argv[1], "wb");
    if (!pFile)
    {
        std::perror(argv[1]);
        return 1;
    }
    const bool bWritten = std::fwrite(coll.data(), 1, coll.size(), pFile) == coll.size();
    if (std::fclose(pFile) != 0 || !bWritten)
    {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
