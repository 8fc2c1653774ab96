#include "online/rendering.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <array>

namespace online {
namespace {

constexpr size_t kDeepestLevel = 32;
constexpr int kLongestLabel = 400;

QByteArray runTool(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished() || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " has failed.");
    return tool.readAllStandardOutput();
}

QString cleaned(QString label)
{
    std::replace_if(
        label.begin(), label.end(), [](QChar c) { return c.category() == QChar::Other_Control; },
        QChar(' '));
    return label.simplified().left(kLongestLabel);
}

QString dotNode(int id, const QString &label, const QString &style)
{
    const QString escaped =
        QString(label).replace('\\', "\\\\").replace('"', "\\\"").replace('&', "&amp;");
    return QString("%1 [label=\"%2\" %3]\n").arg(QString::number(id), escaped, style);
}

QString flowchartBody(const QString &text)
{
    QString dot;
    QStringList labels;
    for (const QString &line : text.split('\n')) {
        int previous = -1;
        for (const QString &step : line.split("->")) {
            const QString label = cleaned(step);
            if (label.isEmpty())
                continue;
            if (!labels.contains(label)) {
                dot += dotNode(
                    labels.size(), label,
                    label.endsWith('?')
                        ? R"(shape=diamond style=filled margin=0.04 color="#d9921e" fillcolor="#fdf3df")"
                        : R"(color="#2f7de1" fillcolor="#e8f1fd")");
                labels << label;
            }
            const int current = labels.indexOf(label);
            if (previous >= 0)
                dot += QString("%1 -> %2\n").arg(previous).arg(current);
            previous = current;
        }
    }
    return dot;
}

struct Colors
{
    const char *line;
    const char *fill;
};

void addBranch(QString &dot, const Topic &topic, int parentId, int &lastId, const Colors &colors)
{
    const int id = ++lastId;
    dot += dotNode(id, topic.label,
                   QString(R"(color="%1" fillcolor="%2")")
                       .arg(colors.line, parentId == 0 ? colors.fill : "white"));
    dot += QString("%1:e -> %2:w [color=\"%3\"]\n").arg(parentId).arg(id).arg(colors.line);
    for (const Topic &child : topic.children)
        addBranch(dot, child, id, lastId, colors);
}

QString mindMapBody(const Topic &root)
{
    constexpr std::array<Colors, 4> kPalette{{{"#2f7de1", "#e8f1fd"},
                                              {"#d9921e", "#fdf3df"},
                                              {"#7c5ce6", "#f0ecfd"},
                                              {"#d6536d", "#fcebee"}}};
    QString dot =
        "rankdir=LR nodesep=0.18 edge [arrowhead=none penwidth=1.6]\n"
        + dotNode(0, root.label,
                  R"(color="#1fa37a" fillcolor="#1fa37a" fontcolor=white fontsize=15 height=0.55)");
    int lastId = 0;
    for (size_t i = 0; i < root.children.size(); ++i)
        addBranch(dot, root.children[i], 0, lastId, kPalette[i % kPalette.size()]);
    return dot;
}

QByteArray draw(const QString &text, bool isMindMap, const QStringList &options)
{
    const QString dot =
        "digraph {\n"
        "pad=0.25 bgcolor=white edge [color=\"#7a828e\" arrowsize=0.7]\n"
        "node [shape=box style=\"rounded,filled\" fontname=\"DejaVu Sans\" fontsize=12\n"
        "      fontcolor=\"#1f2329\" margin=\"0.18,0.06\" height=0.4]\n"
        + (isMindMap ? mindMapBody(parseOutline(text)) : flowchartBody(text)) + '}';
    return runTool("dot", options, dot.toUtf8());
}

QJsonObject element(const char *type, const QJsonValue &content)
{
    return {{"t", type}, {"c", content}};
}

QJsonArray inlines(const QString &text)
{
    return {element("Str", text)};
}

QJsonArray listOf(const QJsonValue &only)
{
    return QJsonArray() << only;
}

/// No block at all for a topic without children.
void addBullets(QJsonArray &blocks, const Topic &topic)
{
    QJsonArray items;
    for (const Topic &child : topic.children) {
        QJsonArray item = listOf(element("Plain", inlines(child.label)));
        addBullets(item, child);
        items.append(item);
    }
    if (!items.isEmpty())
        blocks << element("BulletList", items);
}

} // namespace

Topic parseOutline(const QString &text)
{
    Topic root;
    std::vector<std::pair<int, Topic *>> open; // The way down to the latest topic, with indents.
    for (QString line : text.split('\n')) {
        const QString label = cleaned(line);
        if (label.isEmpty())
            continue;
        if (open.empty()) {
            root.label = label;
            open.emplace_back(-1, &root);
            continue;
        }
        line.replace('\t', "    ");
        const auto indent =
            int(std::find_if(line.cbegin(), line.cend(), [](QChar c) { return c != ' '; })
                - line.cbegin());
        while (open.back().first >= indent || open.size() > kDeepestLevel)
            open.pop_back();
        open.emplace_back(indent, &open.back().second->children.emplace_back(Topic{label}));
    }
    return root;
}

QByteArray drawDiagram(const QString &text, bool isMindMap, const QString &format)
{
    const bool isRaster = format == "png" || format == "jpg";
    return draw(text, isMindMap, {"-T" + format, isRaster ? "-Gdpi=144" : "-Gdpi=72"});
}

QByteArray drawThumbnail(const QString &text, bool isMindMap)
{
    return draw(text, isMindMap, {"-Tpng", "-Gsize=5,3"});
}

QByteArray writePresentation(const Topic &root)
{
    QJsonArray blocks;
    for (const Topic &branch : root.children) {
        blocks << element("Header", QJsonArray{1, QJsonArray{"", QJsonArray(), QJsonArray()},
                                               inlines(branch.label)});
        addBullets(blocks, branch);
    }
    // An empty document carries the version of the format that this pandoc reads.
    static const QJsonObject empty =
        QJsonDocument::fromJson(runTool("pandoc", {"--to=json"}, {})).object();
    QJsonObject document = empty;
    document.insert("meta", QJsonObject{{"title", element("MetaInlines", inlines(root.label))}});
    document.insert("blocks", blocks);
    return runTool("pandoc", {"--from=json", "--to=pptx", "--slide-level=1", "--output=-"},
                   QJsonDocument(document).toJson());
}

} // namespace online
