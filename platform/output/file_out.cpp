#include "platform/output/file_out.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

namespace {

std::string reason(int err) {
    return std::strerror(err);
}

}  // namespace

FileOut::~FileOut() {
    discard();
}

bool FileOut::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    errno_ = 0;
    // A name that is something else than a file (/dev/null, a pipe) is
    // written as it stands: there is nothing to replace.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) {
            error = "cannot write " + path + ": " + reason(errno);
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
    errno_ = 0;
    return true;
}

void FileOut::write(const void* data, size_t n) {
    if (!file_ || errno_ || n == 0) return;
    if (std::fwrite(data, 1, n, file_) != n) errno_ = errno ? errno : EIO;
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
