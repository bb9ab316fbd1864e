// Why the system did not do what a call of the platform seam asked.
//
// Every call of the seam that opens, reads, writes, creates, renames or
// removes a file answers with what it made, or with its reason: the system's
// own code (errno on POSIX systems, DJGPP's errno on DOS) and the words for
// it, turned into words where the code is known, in the implementation (as
// LevelDB's PosixError does). The programs quote the words in their messages
// and never guess at a reason. A few reasons the platform finds for itself
// rather than hears from the system have codes of their own, below zero.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/expected.h"

namespace zavi {

// Why the platform refused a file before it read or wrote a byte of it
// (platform.h, "Files and links"): the link or the file it refused, and
// whose they are.
struct Refusal {
    enum class Reason {
        // A link of another user that leads where that user could not go.
        kForeignLink,
        // A directory, FIFO, device or socket under the name of a file to write.
        kNotRegularFile,
    };
    Reason reason = Reason::kForeignLink;
    // That link, or that file, with its directory as the system names it.
    std::string path;
    // kForeignLink: the link's owner; for a file with more than one name,
    // the owner of the directory that holds this one, and nothing when
    // others may write there too, so that nobody can tell who made it.
    std::optional<std::uint32_t> linkOwner;
    // kForeignLink: the owner of the file the link leads to, or of the
    // directory a new file would land in.
    std::uint32_t fileOwner = 0;

    bool operator==(const Refusal&) const = default;
};

struct SystemError {
    // The system's code, or one of the platform's own below.
    int code = 0;
    // The words for it, in ASCII, as a sentence without its full stop:
    // "No such file or directory".
    std::string text;
    // What the platform refused, when it refused the file itself
    // (kForeignLink, kNotARegularFile); nothing when the system failed.
    std::optional<Refusal> refusal = std::nullopt;

    bool operator==(const SystemError&) const = default;
};

// The platform's own reasons; no system's code is below zero.
inline constexpr int kNotARegularFile = -1;  // a directory, FIFO, device or socket under the name
inline constexpr int kLockedByAnotherProgram = -2;  // the lock an open is asked to respect
inline constexpr int kForeignLink = -3;  // a link of another user, which the rule does not follow

// The reason is that nothing stands under the path: no such file, or a
// directory on its way is missing or is none. (The codes are errno's, which
// DJGPP gives DOS's answers too.)
inline bool namesNothing(const SystemError& error) {
    return error.code == ENOENT || error.code == ENOTDIR;
}

// The refusal an error carries; null when the system failed.
inline const Refusal* refusalOf(const SystemError& error) {
    return error.refusal ? &*error.refusal : nullptr;
}

// One of the platform's own reasons, with its words.
SystemError platformError(int code);

// The error of a refusal: kForeignLink, with words that say whose link leads
// to whose file ("A link of user 1000 to a file of user 0"), or
// kNotARegularFile; the refusal itself travels with it.
SystemError refusalError(const Refusal& refusal);

// The answer to a seam call that makes something: the value, or why the
// system did not make it.
template <typename T>
using SystemResult = Expected<T, SystemError>;

// The answer to a seam call that makes nothing: success, or its reason.
using SystemStatus = Expected<void, SystemError>;

// What an open gives: the open file, or why it did not open. It is a
// SystemResult of the file that reaches the file itself through * and ->.
template <typename File>
class [[nodiscard]] Opened : public Expected<std::unique_ptr<File>, SystemError> {
    using Base = Expected<std::unique_ptr<File>, SystemError>;

  public:
    // An open file, never null: a derived file's own pointer.
    template <typename Derived, typename = std::enable_if_t<std::is_convertible_v<Derived*, File*>>>
    Opened(std::unique_ptr<Derived> file) : Base(std::unique_ptr<File>(std::move(file))) {}
    Opened(SystemError error) : Base(std::move(error)) {}

    // Only for an open that succeeded.
    File& operator*() const { return *Base::operator*(); }
    File* operator->() const { return Base::operator*().get(); }
    // The open file handed over: null after a failure, for a caller that
    // needs no reason.
    operator std::unique_ptr<File>() && {
        return this->ok() ? std::move(Base::operator*()) : std::unique_ptr<File>();
    }
};

}  // namespace zavi
