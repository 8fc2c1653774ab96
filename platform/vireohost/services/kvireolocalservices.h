#pragma once

#include <QString>

#include <memory>

class QProcess;

/// The local online services: a child process that works on the open profile and lives as long as
/// this object.
class KVireoLocalServices
{
public:
    KVireoLocalServices();
    ~KVireoLocalServices();

    /// Waits until the services listen, and gives their addresses to the domain manager.
    bool start(QString *error);

private:
    QByteArray readFirstLine();
    void stop();

    std::unique_ptr<QProcess> m_process;
};
