// SPDX-License-Identifier: MIT
#include "platform/output/file_out.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace pc {

namespace {

std::string reason(int err) {
    return std::strerror(err);
}

// The temporary names of the files being written, for a process that dies
// before it could finish them: a signal handler removes them with unlink,
// which is async-signal-safe. A name is complete before its slot is marked
// used, and a slot is marked free before the name changes.
constexpr int kTempSlots = 8;
struct TempSlot {
    char path[4096];
    volatile sig_atomic_t used = 0;
};
TempSlot temp_slots[kTempSlots];

int hold_temp_name(const std::string& path) {
    if (path.size() >= sizeof temp_slots[0].path) return -1;
    for (int i = 0; i < kTempSlots; ++i) {
        if (temp_slots[i].used) continue;
        std::memcpy(temp_slots[i].path, path.c_str(), path.size() + 1);
        temp_slots[i].used = 1;
        return i;
    }
    return -1;
}

void release_temp_name(int slot) {
    if (slot >= 0) temp_slots[slot].used = 0;
}

}  // namespace

std::string stamped_path(const std::string& dir, const std::string& program,
                         const std::string& ext) {
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path;
    struct stat st;
    for (int n = 1;; ++n) {
        path = dir + "/" + program + "-" + stamp + "-" + std::to_string(n) + "." + ext;
        if (lstat(path.c_str(), &st) != 0) return path;
    }
}

void remove_unfinished_files() {
    for (TempSlot& slot : temp_slots)
        if (slot.used) {
            unlink(slot.path);
            slot.used = 0;
        }
}

FileOut::~FileOut() {
    discard();
}

bool FileOut::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    errno_ = 0;
    // A name that is something else than a file (/dev/null, a pipe) is
    // written as it stands: there is nothing to replace. A pipe that nobody
    // reads is refused rather than waited for.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            int flags = fcntl(fd, F_GETFL);
            if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            file_ = fdopen(fd, "wb");
            if (!file_) ::close(fd);
        }
        if (!file_) {
            error = "cannot write " + path + ": " +
                    (errno == ENXIO ? std::string("nothing reads from it") : reason(errno));
            return false;
        }
        return true;
    }
    // A temporary name in the same directory, so that the rename stays on
    // one file system; 0666 so that the umask decides, as for any file.
    std::string templ = path + ".XXXXXX";
    std::string buf = templ;
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + reason(errno);
        return false;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + reason(errno);
        ::close(fd);
        unlink(buf.c_str());
        return false;
    }
    temp_ = buf;
    temp_slot_ = hold_temp_name(temp_);
    errno_ = 0;
    return true;
}

void FileOut::write(const void* data, size_t n) {
    if (!file_ || errno_ || n == 0) return;
    if (std::fwrite(data, 1, n, file_) != n) errno_ = errno ? errno : EIO;
}

int64_t FileOut::seek(int64_t offset, int whence) {
    if (!seekable()) return -1;
    if (fseeko(file_, off_t(offset), whence) != 0) {
        if (!errno_) errno_ = errno ? errno : EIO;
        return -1;
    }
    return tell();
}

int64_t FileOut::tell() {
    if (!seekable()) return -1;
    off_t at = ftello(file_);
    return at < 0 ? -1 : int64_t(at);
}

bool FileOut::commit(std::string& error) {
    if (!file_) {
        error = "cannot write " + path_ + ": not open";
        return false;
    }
    int err = errno_;
    if (!err && std::fflush(file_) != 0) err = errno;
    if (std::fclose(file_) != 0 && !err) err = errno;
    file_ = nullptr;
    if (!err && !temp_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
    release_temp_name(temp_slot_);
    temp_slot_ = -1;
    if (err) {
        if (!temp_.empty()) unlink(temp_.c_str());
        temp_.clear();
        error = "cannot write " + path_ + ": " + reason(err);
        return false;
    }
    temp_.clear();
    return true;
}

void FileOut::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    release_temp_name(temp_slot_);
    temp_slot_ = -1;
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

bool write_file(const std::string& path, std::string_view data, std::string& error) {
    FileOut out;
    if (!out.open(path, error)) return false;
    out.write(data.data(), data.size());
    return out.commit(error);
}

}  // namespace pc
