#pragma once

#include <QFile>
#include <QString>

namespace platform {

// A new empty file beside `target`, of a name of its own (".NAME.xxxx"),
// made with the mode a person's new files get (0666 less the umask). Throws
// std::runtime_error when none can be made.
QString newFileBeside(const QString& target);

// Renames `written` over `target`, synced first: whatever is at `target`,
// a symbolic link included, is replaced, never written through. False on
// failure, with errno set; `written` is then removed.
bool renameOver(const QString& written, const QString& target);

// A report file (an HTML page) written beside its place and renamed over it
// by commit(), so that a link at the place is replaced rather than followed
// and the place holds the old report or the whole new one. Unless
// committed, what was written is removed.
class ReportFile {
public:
    explicit ReportFile(const QString& path);
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    ~ReportFile();

    bool open();
    QIODevice& device() { return file_; }
    bool commit();
    QString errorString() const { return error_.isEmpty() ? file_.errorString() : error_; }

private:
    QString path_;
    QFile file_;
    QString error_;
};

} // namespace platform
