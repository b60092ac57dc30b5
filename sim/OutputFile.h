#pragma once

#include <QByteArray>
#include <QString>

// A file the simulator writes. A regular file (or a new one) is written whole or not at all:
// into a temporary file beside it, renamed over it once complete. Anything else that already
// exists (a device, a FIFO, /dev/stdout) is written directly and never replaced.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opened before the run, so that a name that cannot be written costs no time.
    bool open(const QString& name);
    // Writes everything and puts it in place; false with error() set if any step fails.
    bool commit(const QByteArray& contents);
    QString error() const { return error_; }

private:
    QByteArray target_;
    QByteArray temporary_; // empty when writing the target directly
    int descriptor_ = -1;
    QString error_;
};

// What an error number means, in Spanish, as a user reads it after a file's name.
QString systemErrorText(int number);
