// The process-wide symbol table, its arena, and CityHash64 1.1.
#include "gp/Symbol.h"

#include <boost/container/pmr/global_resource.hpp>
#include <boost/container/pmr/monotonic_buffer_resource.hpp>
#include <boost/intrusive/unordered_set.hpp>

#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace vel
{

// ---------------------------------------------------------------------------------------------
// CityHash64 1.1 (little-endian loads on every host)

namespace
{

// Interns texts: equal bytes lead to one shared entry, so symbols can be compared by pointer. A
// constructor passes its text to intern, which hashes it with city_hash64, then searches the table
// under the mutex and adds an entry if none matches. Entries and copied texts come from a growing
// arena guarded by that same mutex. An entry is complete before it is linked and is not changed
// afterwards apart from its table link, which is why the accessors read text and hash without
// locking.
constexpr std::uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr std::uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr std::uint64_t k2 = 0x9ae16a3b2f90404fULL;

inline std::uint64_t fetch64(const char* p) noexcept
{
    // memcpy permits a load from any address, aligned or not; the swap on big-endian hosts keeps
    // hash values equal across hosts.
    std::uint64_t u;
    std::memcpy(&u, p, sizeof u);
    if constexpr (std::endian::native == std::endian::big)
        u = __builtin_bswap64(u);
    return u;
}

inline std::uint32_t fetch32(const char* p) noexcept
{
    std::uint32_t u;
    std::memcpy(&u, p, sizeof u);
    if constexpr (std::endian::native == std::endian::big)
        u = __builtin_bswap32(u);
    return u;
}

inline std::uint64_t rotate(std::uint64_t u, int iShift) noexcept
{
    // A shift of 0 is handled apart because shifting a 64-bit value by 64 is undefined.
    return iShift == 0 ? u : ((u >> iShift) | (u << (64 - iShift)));
}

inline std::uint64_t shiftMix(std::uint64_t u) noexcept
{
    return u ^ (u >> 47);
}

inline std::uint64_t hashLen16(std::uint64_t u, std::uint64_t v, std::uint64_t mul) noexcept
{
    std::uint64_t a = (u ^ v) * mul;
    a ^= (a >> 47);
    std::uint64_t b = (v ^ a) * mul;
    b ^= (b >> 47);
    b *= mul;
    return b;
}

inline std::uint64_t hashLen16(std::uint64_t u, std::uint64_t v) noexcept
{
    return hashLen16(u, v, 0x9ddfea08eb382d69ULL);
}

// Three length ranges load the text differently, and the length enters the first two through mul.
// No load goes outside the given bytes, so the text needs no terminator.
std::uint64_t hashLen0to16(const char* s, std::size_t len) noexcept
{
    // The two loads overlap below 16 bytes: for length 10 they cover bytes 0 to 7 and 2 to 9.
    if (len >= 8)
    {
        const std::uint64_t mul = k2 + len * 2;
        const std::uint64_t a = fetch64(s) + k2;
        const std::uint64_t b = fetch64(s + len - 8);
        const std::uint64_t c = rotate(b, 37) * mul + a;
        const std::uint64_t d = (rotate(a, 25) + b) * mul;
        return hashLen16(c, d, mul);
    }
    if (len >= 4)
    {
        const std::uint64_t mul = k2 + len * 2;
        const std::uint64_t a = fetch32(s);
        return hashLen16(len + (a << 3), fetch32(s + len - 4), mul);
    }
    // First, middle and last byte stand for the whole text. For "abc" they are 97, 98 and 99,
    // giving y = 97 + 98 * 256 = 25185 and z = 3 + 99 * 4 = 399. With one byte, all three are the
    // same.
    if (len > 0)
    {
        const std::uint8_t a = static_cast<std::uint8_t>(s[0]);
        const std::uint8_t b = static_cast<std::uint8_t>(s[len >> 1]);
        const std::uint8_t c = static_cast<std::uint8_t>(s[len - 1]);
        const std::uint32_t y =
            static_cast<std::uint32_t>(a) + (static_cast<std::uint32_t>(b) << 8);
        const std::uint32_t z =
            static_cast<std::uint32_t>(len) + (static_cast<std::uint32_t>(c) << 2);
        return shiftMix(y * k2 ^ z * k0) * k2;
    }
    return k2;
}

// Reads the first 16 and the last 16 bytes, which overlap below 32: length 20 covers bytes 0 to 15
// and 4 to 19.
std::uint64_t hashLen17to32(const char* s, std::size_t len) noexcept
{
    const std::uint64_t mul = k2 + len * 2;
    const std::uint64_t a = fetch64(s) * k1;
    const std::uint64_t b = fetch64(s + 8);
    const std::uint64_t c = fetch64(s + len - 8) * mul;
    const std::uint64_t d = fetch64(s + len - 16) * k2;
    return hashLen16(rotate(a + b, 43) + rotate(c, 30) + d, a + rotate(b + k2, 18) + c, mul);
}

// Reads the first 32 and the last 32 bytes. The byte swaps belong to the algorithm and run on
// every host, unlike those in the fetch functions.
std::uint64_t hashLen33to64(const char* s, std::size_t len) noexcept
{
    const std::uint64_t mul = k2 + len * 2;
    std::uint64_t a = fetch64(s) * k2;
    std::uint64_t b = fetch64(s + 8);
    const std::uint64_t c = fetch64(s + len - 24);
    const std::uint64_t d = fetch64(s + len - 32);
    const std::uint64_t e = fetch64(s + 16) * k2;
    const std::uint64_t f = fetch64(s + 24) * 9;
    const std::uint64_t g = fetch64(s + len - 8);
    const std::uint64_t h = fetch64(s + len - 16) * mul;
    const std::uint64_t u = rotate(a + g, 43) + (rotate(b, 30) + c) * 9;
    const std::uint64_t v = ((a + g) ^ d) + f + 1;
    const std::uint64_t w = __builtin_bswap64((u + v) * mul) + h;
    const std::uint64_t x = rotate(e + f, 42) + c;
    const std::uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    const std::uint64_t z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = shiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

using Pair64 = std::pair<std::uint64_t, std::uint64_t>;

// Mixes four words into two seeds; city_hash64 uses it to fold 32 bytes at a time into v or w.
inline Pair64 weakHashLen32WithSeeds(std::uint64_t w, std::uint64_t x, std::uint64_t y,
                                     std::uint64_t z, std::uint64_t a, std::uint64_t b) noexcept
{
    a += w;
    b = rotate(b + a + z, 21);
    const std::uint64_t c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    return {a + z, b + c};
}

inline Pair64 weakHashLen32WithSeeds(const char* s, std::uint64_t a, std::uint64_t b) noexcept
{
    return weakHashLen32WithSeeds(fetch64(s), fetch64(s + 8), fetch64(s + 16), fetch64(s + 24), a,
                                  b);
}

} // namespace

std::uint64_t city_hash64(const char* s, std::size_t len) noexcept
{
    if (len <= 16)
        return hashLen0to16(s, len);
    if (len <= 32)
        return hashLen17to32(s, len);
    if (len <= 64)
        return hashLen33to64(s, len);

    // Longer texts: hash the end first, then keep 56 bytes of state over 64-byte chunks.
    std::uint64_t x = fetch64(s + len - 40);
    std::uint64_t y = fetch64(s + len - 16) + fetch64(s + len - 56);
    std::uint64_t z = hashLen16(fetch64(s + len - 48) + len, fetch64(s + len - 24));
    // The last 64 bytes go into v and w before the loop, so the loop can stop at a 64-byte
    // boundary without a separate tail step.
    Pair64 v = weakHashLen32WithSeeds(s + len - 64, len, z);
    Pair64 w = weakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + fetch64(s);

    // Rounds down to a multiple of 64 that is below the length. Lengths 65 and 128 both give one
    // round, length 129 gives two; the bytes after the last round were already read above. The
    // result is at least 64, as the do loop requires.
    len = (len - 1) & ~static_cast<std::size_t>(63);
    do
    {
        // The order of these updates is part of the hash: later lines use values already changed
        // in this round, and moving one changes the results.
        x = rotate(x + y + v.first + fetch64(s + 8), 37) * k1;
        y = rotate(y + v.second + fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + fetch64(s + 40);
        z = rotate(z + w.first, 33) * k1;
        v = weakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds(s + 32, z + w.second, y + fetch64(s + 16));
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return hashLen16(hashLen16(v.first, w.first) + shiftMix(y) * k1 + z,
                     hashLen16(v.second, w.second) + x);
}

// ---------------------------------------------------------------------------------------------
// The table

namespace bi = boost::intrusive;

struct alignas(16) symbol::symbol_data : bi::unordered_set_base_hook<>
{
    enum eKind : std::uint8_t
    {
        eCopied = 0,
        ePersistent = 1,
    };

    // Paired with m_uLength and not necessarily zero-terminated: copied texts are stored without a
    // terminator.
    const char* m_pText;
    std::size_t m_uLength;
    eKind m_eKind;
    std::uint64_t m_uHash;

    std::string_view text() const noexcept { return {m_pText, m_uLength}; }
};

namespace
{

using symbol_data = symbol::symbol_data;

// Every entry takes this much of the arena, whatever the host's layout of the fields.
constexpr std::size_t kEntrySize = 64;
constexpr std::size_t kEntryAlignment = 16;
// Guards the fixed entry size: a new field that pushes the struct past 64 bytes stops the build
// instead of overrunning its slot.
static_assert(sizeof(symbol_data) <= kEntrySize && alignof(symbol_data) == kEntryAlignment);

// Must stay a power of two, because the set is declared with power_2_buckets. The table is not
// grown here, so more symbols mean longer chains.
constexpr std::size_t kBucketCount = 4096;
// 73,728 bytes. An entry with a five-byte copy takes 64 + 5 bytes, padded to 80 by the next
// entry's alignment, so about 920 of these fit.
constexpr std::size_t kArenaBlockSize = 0x12000;

struct EntryHash
{
    // Must return the same value that TextHash gives for the entry's text, or look-ups would
    // search a different bucket.
    std::size_t operator()(const symbol_data& entry) const noexcept { return entry.m_uHash; }
};

struct EntryEqual
{
    bool operator()(const symbol_data& a, const symbol_data& b) const noexcept
    {
        return a.text() == b.text();
    }
};

// The text's hash, computed once before the table is locked.
struct TextHash
{
    std::uint64_t uHash;
    std::size_t operator()(std::string_view) const noexcept { return uHash; }
};

// Length and bytes decide; the stored hash is not compared first.
struct TextEqual
{
    bool operator()(std::string_view text, const symbol_data& entry) const noexcept
    {
        return text == entry.text();
    }
    bool operator()(const symbol_data& entry, std::string_view text) const noexcept
    {
        return text == entry.text();
    }
};

using EntrySet = bi::unordered_set<symbol_data, bi::hash<EntryHash>, bi::equal<EntryEqual>,
                                   bi::constant_time_size<false>, bi::power_2_buckets<true>>;

/// The table: 4,096 circular singly linked buckets and the mutex that guards them.
struct SymbolTable
{
    // Declared before the set, which is constructed on top of this array and needs it for as long
    // as it lives.
    EntrySet::bucket_type buckets[kBucketCount];
    EntrySet set{EntrySet::bucket_traits(buckets, kBucketCount)};
    std::mutex mtx;
};

// The arena's first block: static, so the first entries cost no heap call.
alignas(kEntryAlignment) unsigned char g_arrArenaBlock[kArenaBlockSize];

// Both are made on first use (symbols are made during static initialisation of other units)
// and never destroyed: static destructors elsewhere may still read symbols.
SymbolTable& table()
{
    static SymbolTable* s_pTable = new SymbolTable;
    return *s_pTable;
}

boost::container::pmr::memory_resource& arena()
{
    // Once the static block is used up, further blocks come from operator new. The resource does
    // no locking itself, so allocations must happen under the table's mutex.
    static auto* s_pArena = new boost::container::pmr::monotonic_buffer_resource(
        g_arrArenaBlock, sizeof g_arrArenaBlock, boost::container::pmr::new_delete_resource());
    return *s_pArena;
}

// Finds or creates the entry for a text. The persistent flag matters only when the entry is new;
// an existing entry keeps the storage it began with.
const symbol_data* intern(const char* pText, std::size_t uLength, bool bPersistent)
{
    SymbolTable& tbl = table();
    boost::container::pmr::memory_resource& res = arena();
    // A null pointer is accepted with length 0, as the literal "" replaces it.
    const std::string_view text(uLength ? pText : "", uLength);
    const std::uint64_t uHash = city_hash64(text.data(), uLength);

    // Held from the search to the insertion, so two threads interning the same new text cannot
    // both add it.
    std::lock_guard lock(tbl.mtx);
    EntrySet::insert_commit_data commit;
    // The commit data remembers the place found and stays valid only while the set is unchanged,
    // so nothing may be inserted before insert_commit.
    const auto [it, bFree] = tbl.set.insert_check(text, TextHash{uHash}, TextEqual(), commit);
    if (!bFree)
        return &*it;

    // If an allocation throws, the table has not been touched yet, and the lock is released on the
    // way out.
    void* pMemory = res.allocate(kEntrySize, kEntryAlignment);
    auto* pEntry = new (pMemory) symbol_data();
    if (bPersistent)
    {
        pEntry->m_pText = text.data();
        pEntry->m_eKind = symbol_data::ePersistent;
    }
    else
    {
        char* pCopy = static_cast<char*>(res.allocate(uLength ? uLength : 1, 1));
        if (uLength)
            std::memcpy(pCopy, text.data(), uLength);
        pEntry->m_pText = pCopy;
        pEntry->m_eKind = symbol_data::eCopied;
    }
    pEntry->m_uLength = uLength;
    pEntry->m_uHash = uHash;
    tbl.set.insert_commit(*pEntry, commit);
    return pEntry;
}

} // namespace

symbol::symbol()
{
    // Interned on the first call; later default constructions just read the pointer, without
    // hashing or taking the table's mutex.
    static const symbol_data* const s_pEmpty = intern("", 0, true);
    m_pData = s_pEmpty;
}

symbol::symbol(const char* pText, std::size_t uLength)
    : m_pData(intern(pText, uLength, false))
{
}

symbol::symbol(const std::string& strText)
    : m_pData(intern(strText.data(), strText.size(), false))
{
}

symbol::symbol(const char* pText, std::size_t uLength, string_in_persistent_memory_t)
    : m_pData(intern(pText, uLength, true))
{
}

bool symbol::operator==(const char* pszText) const noexcept
{
    // Null is unequal to every symbol, including the empty one.
    if (!pszText)
        return false;
    const std::size_t uLength = std::strlen(pszText);
    // The lengths are compared first, so memcmp stays inside both texts. A symbol containing a
    // zero byte equals no C text, since strlen stops at the first zero.
    return uLength == m_pData->m_uLength && std::memcmp(pszText, m_pData->m_pText, uLength) == 0;
}

std::string_view symbol::std_string_view() const noexcept
{
    return m_pData->text();
}

std::uint64_t symbol::hash() const noexcept
{
    return m_pData->m_uHash;
}

} // namespace vel
