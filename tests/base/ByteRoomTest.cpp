// The guard pages that prove every read of the data stays inside it: a byte
// past a room's end, or before its start, must stop the program, and a room
// keeps its bytes wherever it is placed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/ByteRoom.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lorvik {
namespace {

// A read the compiler cannot drop.
char ReadAt(const char* p) { return *static_cast<const volatile char*>(p); }

// A death test's child that reads a guard page ends at once, without the
// system's crash dialog (Wine's debugger) waiting for somebody to close it.
void NoCrashDialog() {
#ifdef _WIN32
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
#endif
}

TEST(ByteRoomTest, AReadPastTheEndOrBeforeTheStartOfAGuardedRoomStopsTheProgram) {
    if (!GuardPagesAvailable()) GTEST_SKIP() << "no guard pages on this system";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NoCrashDialog();
    for (const std::size_t byteCount : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{4096},
                                    std::size_t{65536 + 3}}) {
        SCOPED_TRACE(byteCount);
        const ByteRoom end = ByteRoom::AgainstGuardPage(byteCount, ByteRoom::GuardAt::End);
        if (byteCount > 0) {
            std::memset(end.data(), 'x', byteCount);
            EXPECT_EQ(ReadAt(end.data() + byteCount - 1), 'x');
        }
        EXPECT_DEATH(ReadAt(end.data() + byteCount), "");

        const ByteRoom start = ByteRoom::AgainstGuardPage(byteCount, ByteRoom::GuardAt::Start);
        if (byteCount > 0) {
            std::memset(start.data(), 'y', byteCount);
            EXPECT_EQ(ReadAt(start.data()), 'y');
        }
        EXPECT_DEATH(ReadAt(start.data() - 1), "");
    }
}

TEST(ByteRoomTest, GuardPagesPlaceEveryRoomMadeWhileTheyAreOn) {
    if (!GuardPagesAvailable()) GTEST_SKIP() << "no guard pages on this system";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NoCrashDialog();
    ASSERT_FALSE(GuardPagesOn());
    {
        const ScopedGuardPages guard;
        const ByteRoom room(1000);
        const ByteRoom cleared = ByteRoom::Cleared(70);
        EXPECT_EQ(std::string(cleared.data(), 70), std::string(70, '\0'));
        EXPECT_DEATH(ReadAt(room.data() + 1000), "");
        EXPECT_DEATH(ReadAt(cleared.data() + 70), "");
    }
    EXPECT_FALSE(GuardPagesOn());
    const ByteRoom heap = ByteRoom::Cleared(10);
    EXPECT_EQ(std::string(heap.data(), 10), std::string(10, '\0'));
}

}  // namespace
}  // namespace lorvik
