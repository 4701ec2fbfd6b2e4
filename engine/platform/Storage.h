#pragma once
// The persistent data folder and the whole-file operations on it.
//
// The folder is chosen once per run: the one given explicitly (the program's --data-dir), else
// $XDG_DATA_HOME/tether-race, else ~/.local/share/tether-race. It is created on the first write.
// Every path a caller gives is relative to that folder ("prefs.json", "saves/slot0.json");
// absolute paths, ".." components, empty names and names ending in '/' are refused with a reason,
// so a name that comes from data can never reach a file outside the folder.
//
// Writes are atomic: the text goes to a temporary file beside the target, is flushed to the disk,
// and is renamed over the target. A write that fails at any point leaves the previous file as it
// was and removes the temporary file. Nothing here logs: every failure comes back to the caller
// with a reason, and the caller decides the level and the text of the message.
//
// Main thread only.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class ReadStatus {
    OK,
    MISSING,     // no file at that path
    UNREADABLE,  // something is there but could not be read (a folder, an I/O error, no permission)
    BAD_PATH,    // the name was refused (absolute, "..", empty...)
};

struct ReadResult {
    ReadStatus status = ReadStatus::MISSING;
    std::string text;    // the whole file when status is OK
    std::string reason;  // why, when status is not OK
    bool Ok() const { return status == ReadStatus::OK; }
    explicit operator bool() const { return Ok(); }
};

/// Faults a test can inject into the next writes (atomic writes and appends) to check that a
/// failure half-way loses nothing. Cleared by Storage::ClearFaults().
struct StorageFaults {
    long failWriteAfterBytes = -1;  // the data write stops with `writeError` after this many bytes (-1: never)
    int writeError = EIO;           // errno of that stop (ENOSPC: the disk is full)
    bool failSync = false;          // the flush to the disk fails
    bool failRename = false;        // the final rename over the target fails
    int refuseChanges = 0;          // errno with which every write, append, move and delete fails at
                                    // once (EROFS or EACCES: a read-only folder); 0: none
};

class Storage {
public:
    /// Uses `folder` as the data folder from now on (a relative folder is made absolute against
    /// the current directory). An empty text goes back to the default folder.
    static void SetDataFolder(std::string_view folder);
    /// The data folder in use (absolute; it may not exist yet).
    static const std::string& DataFolder();
    /// The default folder from the environment: $XDG_DATA_HOME/tether-race when that variable
    /// holds an absolute path, else $HOME/.local/share/tether-race (the user database's home
    /// folder when HOME is not set).
    static std::string DefaultDataFolder();
    /// Creates the data folder if needed; false with `reason` when it cannot be made.
    static bool EnsureDataFolder(std::string* reason = nullptr);

    /// The data folder, "/", and `path` joined (for messages; `path` is not checked).
    static std::string FullPath(std::string_view path);
    /// True when `path` is an acceptable name relative to the data folder; otherwise false with
    /// the reason.
    static bool ValidatePath(std::string_view path, std::string* reason = nullptr);

    /// Reads the whole file. MISSING and UNREADABLE are told apart so a caller can keep a file it
    /// failed to read instead of overwriting it. Anything that is not a regular file (a folder,
    /// a FIFO, a device) is UNREADABLE at once: the read never blocks.
    static ReadResult ReadAllText(std::string_view path);
    /// Replaces the file atomically with `text` (creating the folders on the way). False with
    /// `reason` on any failure; the previous file is then intact and no temporary file is left.
    static bool WriteAllText(std::string_view path, std::string_view text, std::string* reason = nullptr);
    /// Appends `text` to the file (created if missing). When the file does not end with a line
    /// break, one is written first, so a line torn by an earlier crash never swallows the new one.
    /// A failed append is cut back to the previous size: earlier content is never damaged.
    static bool AppendText(std::string_view path, std::string_view text, std::string* reason = nullptr);
    /// True when a regular file exists at `path` (false for a refused name).
    static bool Exists(std::string_view path);
    /// True when anything at all is at `path`: a file, a folder, a link, a special file (false
    /// for a refused name). A name that is taken cannot be moved to.
    static bool Taken(std::string_view path);
    /// Removes the file. True when no file is left at `path` (also when there was none); false
    /// with `reason` for a refused name or when the file could not be removed.
    static bool Delete(std::string_view path, std::string* reason = nullptr);
    /// Renames `from` to `to` inside the data folder, replacing a file at `to`.
    static bool Move(std::string_view from, std::string_view to, std::string* reason = nullptr);

    /// Moves an unusable file out of the way to "<path>.bad", or "<path>.bad.N" when that name
    /// is taken (by anything: a file kept earlier, a folder...), so nothing kept before is ever
    /// replaced. Returns the name it was given; empty with `reason` when it could not be moved.
    static std::string KeepAside(std::string_view path, std::string* reason = nullptr);

    static void InjectFaults(const StorageFaults& faults);
    static void ClearFaults();
};

}  // namespace engine
