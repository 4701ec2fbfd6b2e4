/*
 * Reads, replaces, appends, moves and deletes whole files under one data folder through POSIX
 * calls, and hands failures back as a result with a reason. Operations that change a file first
 * pass ValidatePath and then the injected refusal, before they touch the disk; the two that write
 * text share WriteAll. The folder choice, the injected faults and the temporary-name counter live
 * in one static StorageState, which has no locking. SetDataFolder only records a choice: the next
 * DataFolder call resolves it and keeps the answer until SetDataFolder is called again.
 */
#include "engine/platform/Storage.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

constexpr std::string_view FOLDER_NAME = "tether-race";
// Upper bound for one write() call: 200 KiB go out as three chunks of 64 KiB and one of 8 KiB when
// each is taken in full.
constexpr size_t WRITE_CHUNK = 64 * 1024;

// An empty `explicitFolder` stands for the default folder, and `resolvedFolder` counts only while
// `resolved` is true.
struct StorageState {
    std::string explicitFolder;
    std::string resolvedFolder;
    bool resolved = false;
    StorageFaults faults;
    unsigned tempCounter = 0;
};

StorageState& State() {
    // Built at the first call, so Storage also works from other static initialisers, whatever
    // order they run in.
    static StorageState s;
    return s;
}

void SetReason(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
}

std::string ErrnoText(int err) { return std::strerror(err); }

/// A file descriptor closed on every way out of a scope.
class FileHandle {
public:
    // Takes ownership of the descriptor. The negative result of a failed open() is accepted too;
    // Valid() then returns false and nothing is closed.
    explicit FileHandle(int fd_) : fd(fd_) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd; }
    bool Valid() const { return fd >= 0; }
    /// Returns the result of close(); closing twice is harmless.
    int Close() {
        if (fd < 0) return 0;
        int r = ::close(fd);
        // Forgotten even when close() failed: Linux has released the number by then, and a second
        // close could hit a file opened since.
        fd = -1;
        return r;
    }

private:
    int fd;
};

/// Writes all of `data`, honouring the injected byte limit. Returns 0 or an errno value.
/// `alreadyWritten` counts bytes written earlier in the same operation (for the limit).
int WriteAll(int fd, const char* data, size_t size, size_t& alreadyWritten) {
    const long limit = State().faults.failWriteAfterBytes;
    size_t done = 0;
    while (done < size) {
        size_t chunk = std::min(size - done, WRITE_CHUNK);
        if (limit >= 0) {
            // With a limit of 10 and 4 bytes already written, a 20-byte text gets a chunk of 6;
            // the next round finds 0 allowed and returns `writeError`. A text that ends exactly at
            // the limit succeeds, because the loop ends before this test.
            size_t allowed = static_cast<size_t>(limit) > alreadyWritten ? static_cast<size_t>(limit) - alreadyWritten : 0;
            if (allowed == 0) return State().faults.writeError;
            chunk = std::min(chunk, allowed);
        }
        ssize_t r = ::write(fd, data + done, chunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // write() may take fewer bytes than asked, so progress follows its result and the loop
        // sends the rest.
        done += static_cast<size_t>(r);
        alreadyWritten += static_cast<size_t>(r);
    }
    return 0;
}

std::string ParentOf(const std::string& full) {
    size_t slash = full.rfind('/');
    // "/data/saves/slot0.json" gives "/data/saves".
    return slash == std::string::npos ? std::string(".") : full.substr(0, slash);
}

bool MakeParentFolders(const std::string& full, std::string_view path, std::string* reason) {
    std::error_code ec;
    std::filesystem::create_directories(ParentOf(full), ec);
    // The outcome is read from `ec`, because create_directories also returns false when the
    // folders already exist.
    if (ec) {
        SetReason(reason, "cannot create the folder for " + std::string(path) + ": " + ec.message());
        return false;
    }
    return true;
}

/// Removes the temporary files that writers of `base` left in `folder` when they were killed
/// half-way (".<base>.tmp.<pid>.<n>" of a process that is gone), so crashes never pile them up.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
    const std::string prefix = "." + base + ".tmp.";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // strtol stops at the dot after the pid, so ".prefs.json.tmp.4321.7" gives 4321. Text
        // without a number gives 0, which is skipped along with negative values because kill()
        // takes those as process groups.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means it
        // is gone; EPERM means it runs under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

/// The injected refusal of every change, as a read-only folder or a full disk gives it.
bool Refused(std::string_view what, std::string_view path, std::string* reason) {
    const int err = State().faults.refuseChanges;
    if (err == 0) return false;
    SetReason(reason, "cannot " + std::string(what) + " " + std::string(path) + ": " + ErrnoText(err));
    return true;
}

/// Best effort: makes a rename durable. A failure here does not undo the rename.
void SyncFolder(const std::string& folder) {
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid()) ::fsync(dir.Get());
}

}  // namespace

void Storage::SetDataFolder(std::string_view folder) {
    StorageState& s = State();
    s.resolved = false;
    s.explicitFolder.clear();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(folder), ec);
    // With /home/u as the current directory, "data/../run/" becomes "/home/u/run/", and the loop
    // below drops the last slash so that FullPath does not double it. A lone "/" is kept. If no
    // absolute form can be made, the text is used as given.
    s.explicitFolder = ec ? std::string(folder) : p.lexically_normal().string();
    while (s.explicitFolder.size() > 1 && s.explicitFolder.back() == '/') s.explicitFolder.pop_back();
}

const std::string& Storage::DataFolder() {
    StorageState& s = State();
    if (!s.resolved) {
        // Resolved once, so a later change to the environment does not move the folder in mid-run.
        s.resolvedFolder = s.explicitFolder.empty() ? DefaultDataFolder() : s.explicitFolder;
        s.resolved = true;
    }
    return s.resolvedFolder;
}

std::string Storage::DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the base-directory convention says.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + std::string(FOLDER_NAME);
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    // An empty HOME counts as unset. The user database is asked next, and the current directory is
    // the last resort.
    if (homeDir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) homeDir = ".";
    return homeDir + "/.local/share/" + std::string(FOLDER_NAME);
}

bool Storage::EnsureDataFolder(std::string* reason) {
    std::error_code ec;
    std::filesystem::create_directories(DataFolder(), ec);
    if (ec) {
        SetReason(reason, "cannot create the data folder " + DataFolder() + ": " + ec.message());
        return false;
    }
    return true;
}

std::string Storage::FullPath(std::string_view path) { return DataFolder() + "/" + std::string(path); }

bool Storage::ValidatePath(std::string_view path, std::string* reason) {
    auto refuse = [&](std::string_view why) {
        SetReason(reason, "refused file name \"" + std::string(path) + "\": " + std::string(why));
        return false;
    };
    if (path.empty()) return refuse("empty name");
    // The system calls take C strings and would stop at the NUL, acting on a shorter name than the
    // one checked here.
    if (path.find('\0') != std::string_view::npos) return refuse("contains a NUL character");
    if (path.front() == '/') return refuse("absolute paths are not allowed, names are relative to the data folder");
    if (path.back() == '/') return refuse("names a folder, not a file");
    bool onlyDots = true;
    size_t start = 0;
    // Walks the components between slashes; the last one sets `start` to size + 1, which ends the
    // loop. Whole components are compared, so "saves/../x" is refused while "a..b" passes.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") return refuse("\"..\" is not allowed");
        // Empty and "." components lead nowhere, so a name such as "./." leaves `onlyDots` true
        // and is refused below.
        if (!part.empty() && part != ".") onlyDots = false;
        start = end + 1;
    }
    if (onlyDots) return refuse("names the data folder itself");
    return true;
}

ReadResult Storage::ReadAllText(std::string_view path) {
    ReadResult result;
    if (!ValidatePath(path, &result.reason)) {
        result.status = ReadStatus::BAD_PATH;
        return result;
    }
    const std::string full = FullPath(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever. It
    // changes nothing for a regular file.
    FileHandle file(::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) {
        // Saved at once, since building the message may change errno.
        int err = errno;
        // ENOTDIR means that a parent in the path is itself a file, so nothing can exist at this
        // name and it counts as missing.
        result.status = (err == ENOENT || err == ENOTDIR) ? ReadStatus::MISSING : ReadStatus::UNREADABLE;
        result.reason = "cannot open " + full + ": " + ErrnoText(err);
        return result;
    }
    struct stat st {};
    // Checked on the open descriptor, so the test and the reads concern the same file. A folder
    // can be opened for reading and is turned away here.
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.status = ReadStatus::UNREADABLE;
        result.reason = full + " is not a regular file";
        return result;
    }
    std::string text;
    // The size is only a hint for the allocation; the loop reads until read() returns 0, so a file
    // that has grown since is still read to its end.
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[16 * 1024];
    for (;;) {
        ssize_t r = ::read(file.Get(), buffer, sizeof buffer);
        if (r < 0) {
            if (errno == EINTR) continue;
            result.status = ReadStatus::UNREADABLE;
            result.reason = "cannot read " + full + ": " + ErrnoText(errno);
            return result;
        }
        if (r == 0) break;
        text.append(buffer, static_cast<size_t>(r));
    }
    result.status = ReadStatus::OK;
    // Filled only on success, so a read that fails half-way hands back no partial text.
    result.text = std::move(text);
    return result;
}

bool Storage::WriteAllText(std::string_view path, std::string_view text, std::string* reason) {
    if (!ValidatePath(path, reason) || Refused("write", path, reason)) return false;
    const std::string full = FullPath(path);
    if (!MakeParentFolders(full, path, reason)) return false;

    StorageState& s = State();
    const std::string folder = ParentOf(full);
    // `full` is the folder, a slash and the file name, so the + 1 skips the slash.
    const std::string base = full.substr(folder.size() + 1);
    // The file sits beside its target because rename() cannot cross file systems. In process 4321
    // the first write, to "saves/slot0.json", uses ".slot0.json.tmp.4321.1"; the counter separates
    // writes of one process, and the pid lets RemoveStaleTemporaries tell whose file it is.
    const std::string temp = folder + "/." + base + ".tmp." + std::to_string(::getpid()) + "." +
                             std::to_string(++s.tempCounter);

    // `err` is passed by value, so the caller's errno is captured before unlink() can change it.
    auto fail = [&](std::string what, int err) {
        ::unlink(temp.c_str());
        SetReason(reason, "cannot write " + std::string(path) + ": " + what + ": " + ErrnoText(err));
        return false;
    };

    FileHandle file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file.Valid()) {
        // Does not go through `fail`: O_EXCL also refuses a file that already exists, and one this
        // call did not create must not be unlinked.
        int err = errno;
        SetReason(reason, "cannot write " + std::string(path) + ": creating the temporary file: " + ErrnoText(err));
        return false;
    }
    size_t written = 0;
    if (int err = WriteAll(file.Get(), text.data(), text.size(), written)) return fail("writing", err);
    if (s.faults.failSync) return fail("flushing to the disk", EIO);
    // The data has to reach the disk before the rename; otherwise a power cut could leave the new
    // name on an empty or partial file.
    if (::fsync(file.Get()) != 0) return fail("flushing to the disk", errno);
    // Closed by hand because some file systems report a write error only here, and the destructor
    // drops the result.
    if (file.Close() != 0) return fail("closing", errno);
    if (s.faults.failRename) return fail("replacing the previous file", EIO);
    // rename() swaps the target in one step, so a reader sees either the old file or the new one.
    if (::rename(temp.c_str(), full.c_str()) != 0) return fail("replacing the previous file", errno);
    SyncFolder(folder);
    // Cleans up only after a successful replacement, and its own failures do not change the
    // result.
    RemoveStaleTemporaries(folder, base);
    return true;
}

bool Storage::AppendText(std::string_view path, std::string_view text, std::string* reason) {
    if (!ValidatePath(path, reason) || Refused("append to", path, reason)) return false;
    const std::string full = FullPath(path);
    if (!MakeParentFolders(full, path, reason)) return false;

    // Read access is needed for the pread() of the last byte below, and O_APPEND sends each write
    // to the end of the file.
    FileHandle file(::open(full.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!file.Valid()) {
        SetReason(reason, "cannot append to " + std::string(path) + ": " + ErrnoText(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetReason(reason, "cannot append to " + std::string(path) + ": not a regular file");
        return false;
    }
    // A failed append is cut back to this size, which also takes away a line break added first.
    const off_t before = st.st_size;
    size_t written = 0;
    int err = 0;
    if (before > 0) {
        char last = '\n';
        // `written` runs on into the next WriteAll, so an injected limit covers both writes: with
        // a limit of 1, the line break goes out and the text then fails.
        if (::pread(file.Get(), &last, 1, before - 1) == 1 && last != '\n') err = WriteAll(file.Get(), "\n", 1, written);
    }
    if (err == 0) err = WriteAll(file.Get(), text.data(), text.size(), written);
    if (err != 0) {
        // Cut the torn tail off so the file holds exactly what it held before.
        if (::ftruncate(file.Get(), before) != 0) {
            SetReason(reason, "cannot append to " + std::string(path) + ": " + ErrnoText(err) +
                                  "; the partial line could not be removed: " + ErrnoText(errno));
            return false;
        }
        SetReason(reason, "cannot append to " + std::string(path) + ": " + ErrnoText(err));
        return false;
    }
    return true;
}

bool Storage::Exists(std::string_view path) {
    if (!ValidatePath(path)) return false;
    struct stat st {};
    return ::stat(FullPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Storage::Taken(std::string_view path) {
    if (!ValidatePath(path)) return false;
    struct stat st {};
    // lstat() looks at a link itself, so a link whose target is gone still counts as taken, while
    // the stat() in Exists would find nothing.
    return ::lstat(FullPath(path).c_str(), &st) == 0;
}

bool Storage::Delete(std::string_view path, std::string* reason) {
    if (!ValidatePath(path, reason) || Refused("delete", path, reason)) return false;
    const std::string full = FullPath(path);
    if (::unlink(full.c_str()) == 0) return true;
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) return true;
    SetReason(reason, "cannot delete " + std::string(path) + ": " + ErrnoText(err));
    return false;
}

bool Storage::Move(std::string_view from, std::string_view to, std::string* reason) {
    if (!ValidatePath(from, reason) || !ValidatePath(to, reason) || Refused("move", from, reason)) return false;
    const std::string src = FullPath(from);
    const std::string dst = FullPath(to);
    // rename() does not create folders, so those of the new name must exist first.
    if (!MakeParentFolders(dst, to, reason)) return false;
    if (::rename(src.c_str(), dst.c_str()) != 0) {
        SetReason(reason, "cannot move " + std::string(from) + " to " + std::string(to) + ": " + ErrnoText(errno));
        return false;
    }
    SyncFolder(ParentOf(dst));
    return true;
}

std::string Storage::KeepAside(std::string_view path, std::string* reason) {
    constexpr int MAX_KEPT = 1000;
    const std::string base(path);
    std::string target = base + ".bad";
    int n = 1;
    for (; Taken(target) && n < MAX_KEPT; ++n) target = base + ".bad." + std::to_string(n);
    if (n == MAX_KEPT) {
        SetReason(reason, "every name from .bad to .bad." + std::to_string(MAX_KEPT - 1) + " is taken");
        return {};
    }
    // `path` itself is not validated before this call. Move refuses a bad name, and a file that
    // does not exist fails in its rename, each with a reason.
    if (!Move(path, target, reason)) return {};
    return target;
}

// Replaces the whole set: a field left at its default switches off an earlier fault. The faults
// then apply to each later operation until they are replaced or cleared.
void Storage::InjectFaults(const StorageFaults& faults) { State().faults = faults; }
void Storage::ClearFaults() { State().faults = StorageFaults{}; }

}  // namespace engine
