#pragma once

#include <QString>

/// The store's text codecs, from the export "GetFabelBase" of "kfabelbase".
class IKFabelBase
{
public:
    /// A query part that carries `text` with its checksum.
    virtual QString signQuery(const QString &text) = 0;
    virtual QString encode(const QString &text) = 0;
    virtual QString decode(const QString &text) = 0;

protected:
    ~IKFabelBase() = default;
};
