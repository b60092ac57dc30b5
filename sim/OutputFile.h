#pragma once

#include <QByteArray>
#include <QString>

// A file the simulator writes. A new file is written whole or not at all: into an unnamed file
// in its folder, given its name once complete, so nothing is left if the run ends early. A file
// that exists is written into, as cp and the shell's ">" do: it keeps its owner, its mode and
// its other names, and a file the user may not write is refused. A device, a FIFO or
// /dev/stdout is written directly.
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
    enum class Kind { direct, inPlace, unnamed, hidden };

    bool openHidden();
    bool putInPlace(const QByteArray& contents);

    QByteArray target_;
    QByteArray temporary_; // the hidden name, where the folder takes no unnamed file
    Kind kind_ = Kind::direct;
    int descriptor_ = -1;
    QString error_;
};

// What an error number means, in Spanish, as a user reads it after a file's name.
QString systemErrorText(int number);
