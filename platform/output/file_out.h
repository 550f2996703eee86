// SPDX-License-Identifier: MIT
#pragma once
// Output files of a run (snapshots, dumps, logs, recordings). A file is
// written under a temporary name beside its final one and renamed when it is
// complete, so a name never holds a cut-off file; files are created with the
// user's umask. Every failure comes back as one line naming the file and the
// reason.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace pc {

// Writes the whole file; false with the reason in `error`.
bool write_file(const std::string& path, std::string_view data, std::string& error);

// A file written piece by piece (a recording), under a temporary name until
// commit().
class FileOut {
  public:
    FileOut() = default;
    FileOut(const FileOut&) = delete;
    FileOut& operator=(const FileOut&) = delete;
    ~FileOut();  // an uncommitted file is removed

    bool open(const std::string& path, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    // Appends; a failure is kept and reported by commit().
    void write(const void* data, size_t n);
    // A regular file can go back to patch what it wrote (a header whose
    // sizes are known at the end); a pipe or a device cannot.
    bool seekable() const { return file_ != nullptr && !temp_.empty(); }
    // Moves the write position as fseek does (SEEK_SET, SEEK_CUR, SEEK_END);
    // the new position, or -1 when the file cannot seek.
    int64_t seek(int64_t offset, int whence);
    // The write position (-1 when the file cannot seek).
    int64_t tell();
    // Flushes, closes and renames to the final name.
    bool commit(std::string& error);
    // Closes and removes the temporary file.
    void discard();
    const std::string& path() const { return path_; }

  private:
    std::FILE* file_ = nullptr;
    std::string path_, temp_;
    int errno_ = 0;       // the first write failure
    int temp_slot_ = -1;  // where remove_unfinished_files() finds temp_
};

// DIR/PROGRAM-YYYYMMDD-HHMMSS-N.EXT at the local time now, N the first
// number whose name is not taken, so that several in one second all keep
// their own: the names the window gives its screenshots and recordings.
std::string stamped_path(const std::string& dir, const std::string& program,
                         const std::string& ext);

// Removes the temporary files of every FileOut not yet committed; for a
// process about to die of a signal (async-signal-safe).
void remove_unfinished_files();

}  // namespace pc
