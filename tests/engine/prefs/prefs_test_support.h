// Helpers for the preference store tests: a private folder, raw file bytes, and a disk
// that fails on demand.
#pragma once

#include <filesystem>
#include <string>

namespace engine::prefs_test {

// A fresh folder under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string read_bytes(const std::string& file);
void write_bytes(const std::string& file, const std::string& bytes);

// While alive, every SQLite file opened by default goes through a layer that can make writes
// fail as a full or dying disk does (a full disk also refuses to grow the shared-memory file
// a WAL store needs even to read), or make fsync fail.
class FaultyDisk {
public:
    enum class Fault { None, DiskFull, WriteFails, SyncFails };
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;
    void set(Fault fault);
    int syncs() const;  // fsyncs asked of the disk so far: one per committed transaction
};

// While alive, file modes bind this thread even when it runs as root (as CI does): root's
// power to read and write any file is dropped, and given back at the end.
class FileModesApply {
public:
    FileModesApply();
    ~FileModesApply();
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;

private:
    bool dropped_ = false;
    unsigned effective_[2] = {};
};

}  // namespace engine::prefs_test
