#pragma once

#include <QString>

namespace budget {

// The temporary file of a replacement being written (a compaction, a
// security copy), held by an advisory lock (flock) for as long as the
// object lives, so that another program tells a file being written from one
// left by a program that was killed.
class TemporaryClaim {
public:
    TemporaryClaim() = default;
    TemporaryClaim(const TemporaryClaim&) = delete;
    TemporaryClaim& operator=(const TemporaryClaim&) = delete;
    ~TemporaryClaim();

    // Creates the empty file at `path` (mode 0600) and locks it. A file
    // already there that no program holds is stale: it is removed (with its
    // journal) and the claim made afresh. False when another program holds
    // the file, when something else than a plain file (a FIFO, a directory,
    // a link) is at the name, which is left as it is, or when it cannot be
    // made; problem() then says why.
    bool claim(const QString& path);
    QString problem() const { return problem_; }

private:
    int fd_ = -1;
    QString problem_;
};

} // namespace budget
