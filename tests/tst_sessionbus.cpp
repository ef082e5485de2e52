// When the program may tell the D-Bus library that there is no session bus: only when none of the
// places the library would look at can give one.
#include "ui/sessionbus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

constexpr auto kReadWrite =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
// Differs from kReadWrite only in the owner's execute bit, so a pair of cases can turn on whether
// a file can run.
constexpr auto kRunnable = kReadWrite | std::filesystem::perms::owner_exec;

// A scratch folder with a runtime folder, a launcher folder and two PATH folders, all empty.
class SessionBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array, and root_ can
        // take the name only after the call.
        char pattern[] = "/tmp/tst_sessionbus.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        for (const char* dir : {"/run", "/bin", "/path1", "/path2"})
            std::filesystem::create_directory(root_ + dir);
        places_ = {.address = "",
                   .runtimeDir = root_ + "/run",
                   .path = root_ + "/path1:" + root_ + "/path2",
                   .launcherDir = root_ + "/bin"};
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void Put(const std::string& file, std::filesystem::perms mode) {
        // The stream is a temporary, closed at the end of this statement, so the file exists
        // before its mode is set. That mode replaces the one left by the umask.
        std::ofstream(root_ + file) << "#!/bin/sh\n";
        std::filesystem::permissions(root_ + file, mode);
    }

    std::string root_;
    ui::SessionBusPlaces places_;
};

TEST_F(SessionBusTest, UnreachableOnlyWhenNoPlaceCanGiveABus) {
    EXPECT_TRUE(ui::SessionBusUnreachable(places_)) << "nothing anywhere";

    // Each variation changes a copy, so places_ keeps describing the empty folders.
    ui::SessionBusPlaces withAddress = places_;
    withAddress.address = "unix:path=/run/user/1000/bus";
    EXPECT_FALSE(ui::SessionBusUnreachable(withAddress)) << "an address is set";

    ui::SessionBusPlaces noRuntimeDir = places_;
    noRuntimeDir.runtimeDir.clear();
    EXPECT_TRUE(ui::SessionBusUnreachable(noRuntimeDir)) << "no runtime folder at all";
}

TEST_F(SessionBusTest, TheUsersSocketCounts) {
    // Put makes an ordinary file, so the test needs no listening socket at run/bus.
    Put("/run/bus", kReadWrite);
    EXPECT_FALSE(ui::SessionBusUnreachable(places_));
}

TEST_F(SessionBusTest, ALauncherThatCanRunCounts) {
    struct Case {
        const char* file;
        std::filesystem::perms mode;
        bool unreachable;
    };
    // The /path2 case needs the search to go past the first PATH entry; the last needs a runnable
    // file of another name to be ignored.
    for (const Case& c :
         {Case{"/bin/dbus-launch", kRunnable, false}, Case{"/path2/dbus-launch", kRunnable, false},
          Case{"/path1/dbus-launch", kReadWrite, true}, // cannot run
          Case{"/path1/dbus-daemon", kRunnable, true}}) {
        Put(c.file, c.mode);
        EXPECT_EQ(ui::SessionBusUnreachable(places_), c.unreachable) << c.file;
        // A launcher left over from one case would give false in the later cases that expect true.
        std::filesystem::remove(root_ + c.file);
    }
}

} // namespace
