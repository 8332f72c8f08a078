#include "installer/FileCopy.h"

#include "installer/InstallerMessage.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace installer {
namespace {
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now so that a late write error is seen; 0 or the error.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && close(fd) != 0 ? errno : 0;
    }

private:
    int fd_;
};

int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Copies everything of `from` into `to`; 0 or the error.
int CopyContent(int from, int to) {
    constexpr std::size_t kChunk = 1 << 16;
    const auto buffer = std::make_unique<char[]>(kChunk);
    for (;;) {
        const ssize_t n = read(from, buffer.get(), kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (const int error = WriteAll(to, buffer.get(), static_cast<std::size_t>(n)))
            return error;
    }
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// One file of the step: copied to `temporary`, then swapped with the old file at `destination`
// (which moves to `temporary` until the step has succeeded) or renamed there when none exists.
struct StagedFile {
    std::string source;
    std::string destination;
    std::string folder;
    std::string temporary;
    bool committed = false;
    bool swapped = false; // the old file now sits at `temporary`

    ~StagedFile() {
        if (!temporary.empty() && (!committed || swapped))
            unlink(temporary.c_str());
    }

    // Copies the source to a fresh temporary file in the destination folder and flushes it.
    // 0, -1 for a failure without message (permissions), or the error of the failed copy.
    int Stage(const std::string& fileName) {
        // A folder in the way would be swapped aside rather than refused.
        struct stat existing {};
        if (lstat(destination.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
            return EISDIR;
        const FileDescriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.Get() < 0)
            return errno;
        struct stat info {};
        if (fstat(in.Get(), &info) != 0)
            return errno;
        if (!S_ISREG(info.st_mode))
            return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;

        // mkostemp creates the name exclusively: nothing found there is ever followed.
        std::string pattern = folder + "/." + fileName + ".XXXXXX";
        FileDescriptor out(mkostemp(pattern.data(), O_CLOEXEC));
        if (out.Get() < 0)
            return errno;
        temporary = pattern;
        if (const int error = CopyContent(in.Get(), out.Get()))
            return error;
        if (fsync(out.Get()) != 0)
            return errno;
        // The copy keeps the source's permissions but stays writable for later updates.
        const mode_t mode = (info.st_mode & 0777) | S_IWUSR;
        if (fchmod(out.Get(), mode) != 0)
            return -1;
        return out.Close();
    }

    // 0 or the error of the rename.
    int Commit() {
        // Swapping keeps the old file for a way back; file systems without the swap (or a
        // destination that does not exist yet) take a plain rename.
        if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(),
                      RENAME_EXCHANGE) == 0) {
            committed = true;
            swapped = true;
            return 0;
        }
        if (rename(temporary.c_str(), destination.c_str()) != 0)
            return errno;
        committed = true;
        return 0;
    }

    // Puts the old file back (or removes a file that did not exist before).
    void Rollback() {
        if (!committed)
            return;
        if (swapped) {
            if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(),
                          RENAME_EXCHANGE) != 0)
                return;
            swapped = false; // the new copy is back at `temporary` and goes with it
        } else {
            unlink(destination.c_str());
        }
        committed = false;
    }
};

void ShowCopyFailure(int error, const StagedFile& file) {
    ShowInstallerMessage(CopyFailedText(error, file.source, file.destination), kErrorCaption);
}
} // namespace

bool InstallFiles(const std::vector<FileToInstall>& files) {
    std::vector<StagedFile> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        StagedFile& file = staged[i];
        file.source = files[i].sourceFolder + "/" + files[i].fileName;
        file.folder = files[i].destinationFolder;
        file.destination = file.folder + "/" + files[i].fileName;
        const int error = file.Stage(files[i].fileName);
        if (error > 0)
            ShowCopyFailure(error, file);
        if (error != 0)
            return false; // the temporaries go with `staged`
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (const int error = staged[i].Commit()) {
            ShowCopyFailure(error, staged[i]);
            for (std::size_t j = i; j-- > 0;)
                staged[j].Rollback();
            return false;
        }
    }
    for (const StagedFile& file : staged)
        SyncFolder(file.folder);
    return true;
}
} // namespace installer
