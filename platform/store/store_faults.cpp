// StoreFaults: a thin SQLite VFS over the default one that forwards every call and, when a
// fault is armed, refuses or drops what a broken folder or disk would.
#include "platform/store/store_faults.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace wf::storefaults {

namespace {

// Wraps SQLite's default VFS in a second one, registered under its own name, so that file work
// passes through hooks able to refuse or drop it. vfsName() finds the real VFS and fills the
// table; xOpen then pairs each SQLite handle with a real file, and the file methods forward to
// that. The armed fault lives in process-wide atomics that the hooks read on each call, so it can
// change while files are open. vfsName() has to run before SQLite opens anything by this name,
// because it sets gReal.
std::atomic<int> gPlace{int(Place::Fine)};
// Negative means unlimited; 0 means spent, which is when gAfter starts to matter.
std::atomic<long> gBudget{-1};
std::atomic<int> gAfter{int(AfterBudget::Fail)};
std::atomic<long> gWrites{0};
std::atomic<long> gRefused{0};

constexpr const char* kVfsName = "wf-store";

// Set in vfsName() before gVfs is registered, so the VFS hooks use it without a null check.
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gVfs{};

// SQLite sees only a sqlite3_file, so base must stay the first member for the casts between the
// two types to hold.
struct File {
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct, in the same block SQLite gave us
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

Place place() {
    return Place(gPlace.load());
}

enum class Verdict { Go, Fail, Drop };

// One write is about to happen: count it against the budget.
Verdict decide() {
    // A bad place outranks the budget: the write fails without using any of it, even when a Freeze
    // budget is already spent.
    if (place() != Place::Fine) return Verdict::Fail;
    long budget = gBudget.load();
    if (budget < 0) {
        gWrites.fetch_add(1);
        return Verdict::Go;
    }
    // With a budget of 2, two writes go through and bring it to 0, and the third stops here.
    // Returning before the subtraction matters, since a negative budget would read as unlimited.
    if (budget == 0)
        return AfterBudget(gAfter.load()) == AfterBudget::Freeze ? Verdict::Drop : Verdict::Fail;
    gBudget.fetch_sub(1);
    gWrites.fetch_add(1);
    return Verdict::Go;
}

// Adds the refusal count to decide(), so an attempted write lands in either gWrites or gRefused.
Verdict nextWrite() {
    Verdict v = decide();
    if (v != Verdict::Go) gRefused.fetch_add(1);
    return v;
}

// Truncate and sync ask this instead of nextWrite(), so they neither use up the budget nor count
// as writes.
bool frozen() {
    return gBudget.load() == 0 && AfterBudget(gAfter.load()) == AfterBudget::Freeze;
}

// Sets errno along with the SQLite code so that both tell the same cause. With the place Fine, as
// when a Fail budget is spent, the result is the disk-full pair.
int failCode() {
    errno = place() == Place::ReadOnlyFolder ? EROFS : ENOSPC;
    return place() == Place::ReadOnlyFolder ? SQLITE_READONLY : SQLITE_FULL;
}

int xClose(sqlite3_file* f) {
    int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    switch (nextWrite()) {
        case Verdict::Go:
            return real(f)->pMethods->xWrite(real(f), buf, n, off);
        // An error here would send SQLite into its failure handling; success lets it run on while
        // the file keeps its old bytes.
        case Verdict::Drop:
            return SQLITE_OK;
        case Verdict::Fail:
            break;
    }
    return failCode();
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (frozen()) return SQLITE_OK;
    // A spent Fail budget does not stop a truncate; only a bad place does.
    if (place() != Place::Fine) return failCode();
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (frozen()) return SQLITE_OK;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xLock(real(f), l);
}
int xUnlock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xUnlock(real(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// With extend at 0 the caller accepts that the region may not exist yet, so that call is forwarded
// even on a full disk.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // A full disk cannot give the shared-memory index its first pages either.
    if (extend && place() == Place::FullDisk) return SQLITE_FULL;
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int del) {
    return real(f)->pMethods->xShmUnmap(real(f), del);
}
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), off, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

// Version 3 tells SQLite that the shared-memory methods and xFetch/xUnfetch are present. The
// entries are positional and must keep the order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // The real VFS builds its own file struct in the bytes just past File, which szOsFile
    // reserves.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // SQLite calls xClose on any handle with pMethods set, even after a failed open, so it stays
    // null until there is a real file to close.
    f->pMethods = nullptr;
    // Temporary files carry none of these flags and open normally under a fault. SQLite may pass
    // them a null name, which must not reach access().
    const bool named =
        name != nullptr &&
        (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    if (named && place() != Place::Fine && (flags & SQLITE_OPEN_READWRITE)) {
        // A missing file would have to be created, which neither fault permits. On a full disk an
        // existing file keeps its read-write flags and fails later, at its first write.
        if (::access(name, F_OK) != 0) {
            errno = place() == Place::ReadOnlyFolder ? EROFS : ENOSPC;
            return SQLITE_CANTOPEN;
        }
        // What the default VFS does on a read-only file system: fall back to reading.
        if (place() == Place::ReadOnlyFolder)
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
    // Follows pMethods rather than rc: if the real VFS fails but leaves it set, SQLite still has
    // to reach the real xClose through ours.
    if (file->real->pMethods) f->pMethods = &kMethods;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    // Deleting needs no free space, so a full disk lets it through.
    if (place() == Place::ReadOnlyFolder) return SQLITE_IOERR_DELETE;
    return gReal->xDelete(gReal, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return gReal->xAccess(gReal, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gReal->xFullPathname(gReal, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return gReal->xDlOpen(gReal, name);
}
void xDlError(sqlite3_vfs*, int n, char* out) {
    gReal->xDlError(gReal, n, out);
}
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return gReal->xDlSym(gReal, h, sym);
}
void xDlClose(sqlite3_vfs*, void* h) {
    gReal->xDlClose(gReal, h);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return gReal->xRandomness(gReal, n, out);
}
int xSleep(sqlite3_vfs*, int us) {
    return gReal->xSleep(gReal, us);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return gReal->xCurrentTime(gReal, out);
}
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return gReal->xGetLastError(gReal, n, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return gReal->xCurrentTimeInt64(gReal, out);
}

}  // namespace

void setPlace(Place p) {
    gPlace.store(int(p));
}

void setWriteBudget(long writes, AfterBudget after) {
    // The mode goes in before the budget, so a write that sees the new budget also finds its
    // matching mode.
    gAfter.store(int(after));
    gBudget.store(writes);
}

long writesSeen() {
    return gWrites.load();
}

long writesRefused() {
    return gRefused.load();
}

// Also clears a fault that came from the environment, and it does not return, as vfsName() reads
// the variable once.
void reset() {
    gPlace.store(int(Place::Fine));
    gBudget.store(-1);
    gAfter.store(int(AfterBudget::Fail));
    gWrites.store(0);
    gRefused.store(0);
}

const char* vfsName() {
    static std::once_flag once;
    // Threads racing on the first call wait here until registration is done, so none gets the name
    // too early.
    std::call_once(once, [] {
        gReal = sqlite3_vfs_find(nullptr);
        // Version 2 makes SQLite use xCurrentTimeInt64; version 3 would promise system-call hooks
        // that this table does not fill.
        gVfs.iVersion = 2;
        gVfs.szOsFile = int(sizeof(File)) + gReal->szOsFile;
        gVfs.mxPathname = gReal->mxPathname;
        gVfs.zName = kVfsName;
        gVfs.xOpen = xOpen;
        gVfs.xDelete = xDelete;
        gVfs.xAccess = xAccess;
        gVfs.xFullPathname = xFullPathname;
        gVfs.xDlOpen = xDlOpen;
        gVfs.xDlError = xDlError;
        gVfs.xDlSym = xDlSym;
        gVfs.xDlClose = xDlClose;
        gVfs.xRandomness = xRandomness;
        gVfs.xSleep = xSleep;
        gVfs.xCurrentTime = xCurrentTime;
        gVfs.xGetLastError = xGetLastError;
        gVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 keeps this VFS from becoming the default, so connections that do not name it are
        // unaffected.
        sqlite3_vfs_register(&gVfs, 0);
        // A recognised value overrides a setPlace() made before the first vfsName() call; an
        // unknown one arms nothing.
        if (const char* fault = std::getenv(kEnvironmentSwitch)) {
            if (std::strcmp(fault, "read-only-folder") == 0) setPlace(Place::ReadOnlyFolder);
            if (std::strcmp(fault, "full-disk") == 0) setPlace(Place::FullDisk);
        }
    });
    return kVfsName;
}

}  // namespace wf::storefaults
