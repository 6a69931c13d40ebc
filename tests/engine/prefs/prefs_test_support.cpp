/*
 * Gives the tests a scratch folder, raw file access, an SQLite layer that fails on request, and a
 * thread bound by file modes. The SQLite part copies the default VFS and hands each opened file a
 * patched method table, whose hooks look at g_fault before they forward to the original methods.
 * That state is global, so one FaultyDisk may live at a time: a second would take the first for
 * the real layer and its open would call itself.
 */
#include "prefs_test_support.h"

#include <linux/capability.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace engine::prefs_test {

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so the path must be a buffer it can write to.
    std::string pattern = (std::filesystem::temp_directory_path() / "parkade-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ignored);
}

std::string read_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

namespace {

// The real file's methods with write and sync swapped; `methods` comes first so the file's
// method pointer leads back to the originals.
struct PatchedMethods {
    sqlite3_io_methods methods;
    const sqlite3_io_methods* original;
};

FaultyDisk::Fault g_fault = FaultyDisk::Fault::None;
// Runs on across FaultyDisk instances, so take the difference between two readings.
int g_syncs = 0;
sqlite3_vfs g_vfs;
sqlite3_vfs* g_real = nullptr;
std::deque<PatchedMethods> g_patched;  // one per distinct method table the real layer uses

const sqlite3_io_methods* original_of(sqlite3_file* file) {
    // The cast holds only for files that faulty_open patched, since their pMethods points at a
    // PatchedMethods' first member.
    return reinterpret_cast<const PatchedMethods*>(file->pMethods)->original;
}

int faulty_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (g_fault == FaultyDisk::Fault::DiskFull) return SQLITE_FULL;
    if (g_fault == FaultyDisk::Fault::WriteFails) return SQLITE_IOERR_WRITE;
    return original_of(file)->xWrite(file, data, amount, offset);
}

int faulty_sync(sqlite3_file* file, int flags) {
    ++g_syncs;
    if (g_fault == FaultyDisk::Fault::SyncFails) return SQLITE_IOERR_FSYNC;
    return original_of(file)->xSync(file, flags);
}

int faulty_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    // With extend at zero SQLite only asks for an existing region, so that still goes through.
    if (g_fault == FaultyDisk::Fault::DiskFull && extend) return SQLITE_IOERR_SHMSIZE;
    return original_of(file)->xShmMap(file, region, size, extend, out);
}

int faulty_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    int rc = g_real->xOpen(g_real, name, file, flags, out_flags);
    if (rc != SQLITE_OK || !file->pMethods) return rc;
    PatchedMethods* patched = nullptr;
    for (PatchedMethods& p : g_patched) {
        if (p.original == file->pMethods) patched = &p;
    }
    if (!patched) {
        // Open files keep pointers into this entry; a deque leaves its elements in place as it
        // grows.
        patched = &g_patched.emplace_back(PatchedMethods{*file->pMethods, file->pMethods});
        patched->methods.xWrite = faulty_write;
        patched->methods.xSync = faulty_sync;
        // Method tables gained xShmMap in version 2, so the version is checked before the member
        // is read.
        if (patched->methods.iVersion >= 2 && patched->methods.xShmMap) patched->methods.xShmMap = faulty_shm_map;
    }
    file->pMethods = &patched->methods;
    return rc;
}

}  // namespace

FaultyDisk::FaultyDisk() {
    g_real = sqlite3_vfs_find(nullptr);
    // The copy keeps szOsFile, so the buffer SQLite allocates is large enough for the real layer's
    // file object.
    g_vfs = *g_real;
    g_vfs.zName = "parkade-faulty-disk";
    g_vfs.xOpen = faulty_open;
    g_fault = Fault::None;
    sqlite3_vfs_register(&g_vfs, 1);
}

FaultyDisk::~FaultyDisk() {
    g_fault = Fault::None;
    sqlite3_vfs_unregister(&g_vfs);
    sqlite3_vfs_register(g_real, 1);
}

void FaultyDisk::set(Fault fault) {
    g_fault = fault;
}

int FaultyDisk::syncs() const {
    return g_syncs;
}

namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

FileModesApply::FileModesApply() {
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data, false) || !(data[0].effective & kOverrides)) return;
    effective_[0] = data[0].effective;
    effective_[1] = data[1].effective;
    // Only the effective set shrinks; the permitted set keeps the bits, so the destructor can
    // raise them again.
    data[0].effective &= ~kOverrides;
    dropped_ = capabilities(data, true);
    if (!dropped_) throw std::runtime_error("cannot drop the file override capabilities");
}

FileModesApply::~FileModesApply() {
    if (!dropped_) return;
    __user_cap_data_struct data[2] = {};
    capabilities(data, false);
    data[0].effective = effective_[0];
    data[1].effective = effective_[1];
    capabilities(data, true);
}

}  // namespace engine::prefs_test
