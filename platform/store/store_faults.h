// StoreFaults: a switch that makes the store's files misbehave on purpose (a read-only folder, a
// full disk, a process stopped dead after its N-th write), for tests and the crash-loop tool.
// The store always reaches its files through this layer; with nothing armed it only forwards.
// Root ignores permission bits, so this is how the suite shows those cases whoever runs it.
#pragma once

namespace wf::storefaults {

enum class Place {
    Fine,
    ReadOnlyFolder,  // no file can be created and existing ones open read-only
    FullDisk,        // no file can be created and nothing grows: writes fail with "disk full"
};

// What happens to writes once `writesLeft` reaches 0 (counted over every store file).
enum class AfterBudget {
    Fail,    // each later write fails as on a full disk
    Freeze,  // each later write, truncate and sync does nothing and reports success: the files
             // stay byte for byte as a kill at that moment would leave them
};

void setPlace(Place place);
// The next `writes` writes go through; then `after` applies. A negative budget means unlimited.
void setWriteBudget(long writes, AfterBudget after);
long writesSeen();     // writes that reached a file since the last reset
long writesRefused();  // writes failed or dropped by a fault since the last reset
void reset();          // everything fine again, counters at 0

// The name of the SQLite VFS the store opens its files through (registered on first use). On
// first use it also reads WF_STORE_FAULT ("read-only-folder" or "full-disk"), so tests of the
// whole binary can start a game on an unwritable folder whoever runs them.
const char* vfsName();
constexpr const char* kEnvironmentSwitch = "WF_STORE_FAULT";

}  // namespace wf::storefaults
