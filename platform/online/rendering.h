#pragma once

#include <QStringList>

#include <vector>

/// A diagram is text: an indented outline for a mind map, "a -> b" lines for a flowchart. Labels
/// reach Graphviz and pandoc as escaped data, never as markup or arguments.
namespace online {

struct Topic
{
    QString label;
    std::vector<Topic> children = {};
};

/// The first line is the central topic, and all others lie below it.
Topic parseOutline(const QString &text);

/// The format is "png", "jpg", "svg" or "pdf".
QByteArray drawDiagram(const QString &text, bool isMindMap, const QString &format);
QByteArray drawThumbnail(const QString &text, bool isMindMap);
/// A title slide, and a slide for each main branch.
QByteArray writePresentation(const Topic &root);

} // namespace online
