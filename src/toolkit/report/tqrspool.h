#pragma once

#include <QIODevice>

// The pages of a job on their way to the printer: a file of the temporary folder that has no
// name once opened, so that nothing is left behind whatever ends the program. A write that
// fails keeps the system's error number, which the engine's PDF writer would not tell.
class TQRSpool : public QIODevice
{
    Q_OBJECT
public:
    explicit TQRSpool(QObject *parent = nullptr);
    ~TQRSpool() override;
    Q_DISABLE_COPY(TQRSpool)

    // Makes the file in the temporary folder; false, with error() set, when it can't be made.
    bool create();
    // Writes what is still buffered; false once any write has failed.
    bool flushAll();
    // The error number of the first failed call, or 0.
    int error() const { return m_error; }
    // The file, for reading it back from its start; it stays open until the spool is deleted.
    int descriptor() const { return m_fd; }
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool writeOut(const char *data, qint64 size);

    int m_fd = -1;
    int m_error = 0;
    qint64 m_written = 0;
    QByteArray m_buffer;
};
