#pragma once

#include <QString>

/// The mind map that is to be converted.
struct MindMapIdentity
{
    QString encryptedSession;
    QString fileId;
    QString groupId;
    QString parentId;
    QString fileName;
};
