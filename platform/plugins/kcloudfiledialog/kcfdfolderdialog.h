#pragma once

#include <tsulite/lite/klitecontentdlg.h>

#include <optional>

class QTreeWidget;

/// Lets the user choose a folder of the drive, among all groups of the account.
class KCfdFolderDialog : public KLiteContentDlg
{
    Q_OBJECT

public:
    struct Folder
    {
        QString groupId;
        QString id;   ///< "0" for a group's root.
        QString path; ///< For people to read, from the group's name on.
    };

    explicit KCfdFolderDialog(QWidget *parent);

    std::optional<Folder> chosenFolder() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void onLeftButtonClicked() override;

private:
    void requestFolders();
    void showFolders(const QByteArray &answer);

    QTreeWidget *m_tree;
    QLabel *m_notice;
};
