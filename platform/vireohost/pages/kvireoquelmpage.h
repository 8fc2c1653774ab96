#pragma once

#include "vireohost/pages/kvireoplainpage.h"

/// The page of a document application: Scrivo, Tabra or Slidra. The applications are products of
/// their own, so the page only shows what it was given.
class KVireoQuelmPage : public KVireoPlainPage
{
    Q_OBJECT

public:
    KVireoQuelmPage(WidgetType type, QWidget *parent);

    /// The application that opens a file, going by its suffix.
    static WidgetType typeForFile(const QString &path);

    QString pageTitle() const override;
    /// The first parameter is the path of the file.
    bool openDocuments(const QStringList &params, const QVariantList &arguments,
                       ProxyStrategy strategy, KVireoSubPage *subPage, const QVariantMap &options,
                       bool activate) override;

    QString file() const { return m_file; }
    /// Noted in "logs/shell.jsonl" under its name.
    void notifyAppcenterMsg(const QMap<QString, QString> &message);

private:
    void showFile(const QString &path);

    QString m_file;
};
